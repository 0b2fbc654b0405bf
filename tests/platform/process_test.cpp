/*
 * Checks where the program finds its folders and what it learns about its own run. BRELKATO_HOME
 * overrides the application folder, while XDG_DATA_HOME and XDG_CONFIG_HOME place the per-user
 * folders. Each test sets these variables and restores the earlier values, and the Folders guard
 * does this on scope exit. A writable install keeps data beside the program. A marker file makes
 * the install shared and sends data to the user's folder, which is created only when dataFolder is
 * asked for it.
 */
#include "platform/process.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace platform;

TEST(Process, ExecutableNameHasNoFolderOrExtension) {
    EXPECT_EQ(executableName(), QStringLiteral("platform_tests"));
}

TEST(Process, ApplicationFolderFollowsOverrideAndEndsInSeparator) {
    const QByteArray saved = qgetenv("BRELKATO_HOME");
    qputenv("BRELKATO_HOME", "/opt/brelkato");
    // The override value gets a trailing separator appended.
    EXPECT_EQ(applicationFolder(), QStringLiteral("/opt/brelkato/"));
    qunsetenv("BRELKATO_HOME");
    EXPECT_TRUE(applicationFolder().endsWith(QDir::separator()));
    // Without the override, the folder is the one holding the running test binary.
    EXPECT_TRUE(QDir(applicationFolder()).exists(QStringLiteral("platform_tests")));
    // An empty saved value is taken as unset, so it is not put back.
    if (!saved.isEmpty())
        qputenv("BRELKATO_HOME", saved);
}

TEST(Process, WritableApplicationFolderKeepsTheDataFiles) {
    testing_support::TempFolder home;
    const QByteArray saved = qgetenv("BRELKATO_HOME");
    qputenv("BRELKATO_HOME", home.path().toUtf8());
    // A writable folder with no marker keeps the data files itself, and dataFile just appends the
    // name.
    EXPECT_EQ(dataFolder(), applicationFolder());
    EXPECT_EQ(dataFile(QStringLiteral("DVERR.LOG")), applicationFolder() + QStringLiteral("DVERR.LOG"));
    saved.isEmpty() ? qunsetenv("BRELKATO_HOME") : qputenv("BRELKATO_HOME", saved);
}

namespace {

// Points BRELKATO_HOME and XDG_DATA_HOME at the folders given for one test, restoring both after.
class Folders {
public:
    // Saves both variables before overwriting them. On destruction, an empty saved value counts as
    // unset and the variable is removed.
    Folders(const QString& application, const QString& dataHome)
        : savedHome_(qgetenv("BRELKATO_HOME")), savedData_(qgetenv("XDG_DATA_HOME")) {
        qputenv("BRELKATO_HOME", application.toUtf8());
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    }
    ~Folders() {
        savedHome_.isEmpty() ? qunsetenv("BRELKATO_HOME") : qputenv("BRELKATO_HOME", savedHome_);
        savedData_.isEmpty() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", savedData_);
    }

private:
    QByteArray savedHome_;
    QByteArray savedData_;
};

} // namespace

// A shared install (the package's folder) keeps no user's files, even when this user may write
// there (root does), and nothing of it is copied into the user's folder.
TEST(Process, SharedInstallSendsEveryUserToTheirOwnFolder) {
    testing_support::TempFolder install;
    testing_support::TempFolder dataHome;
    const Folders folders(install.path(), dataHome.path());
    {
        // The marker's presence alone marks the install as shared. The inner scope closes the file
        // before the code under test looks for it.
        QFile marker(install.file(QLatin1StringView(SharedInstallMarker)));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    {
        QFile left(install.file(QStringLiteral("BASES.TXT")));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        // This data file is left in the install and must not reach the user's folder.
        left.write("EMPRESA / SRV,EMPRESA,EMPRESA,clave,SRV\r\n");
    }
    const QString user = dataHome.path() + QStringLiteral("/brelkato/");

    EXPECT_EQ(dataFolderLocation(), user);
    EXPECT_FALSE(QDir(user).exists()) << "dataFolderLocation only tells where";
    // Unlike dataFolderLocation, dataFolder creates the folder it returns.
    EXPECT_EQ(dataFolder(), user);
    EXPECT_TRUE(QDir(user).exists());
    // The lower-case name is joined as given, and nothing is copied from the install.
    EXPECT_EQ(dataFile(QStringLiteral("bases.txt")), user + QStringLiteral("bases.txt"));
    EXPECT_FALSE(QFile::exists(user + QStringLiteral("BASES.TXT"))) << "copied from the install folder";
    EXPECT_FALSE(QFile::exists(user + QStringLiteral("bases.txt")));
}

TEST(Process, DataFolderLocationMatchesTheDataFolderOfAWritableInstall) {
    testing_support::TempFolder install;
    testing_support::TempFolder dataHome;
    const Folders folders(install.path(), dataHome.path());
    EXPECT_EQ(dataFolderLocation(), applicationFolder());
    EXPECT_EQ(dataFolder(), applicationFolder());
    // With a writable install, the user's data folder under XDG_DATA_HOME is not created.
    EXPECT_FALSE(QDir(dataHome.path() + QStringLiteral("/brelkato")).exists());
}

TEST(Process, UserConfigFolderFollowsTheUsersConfigHomeWithoutCreatingIt) {
    testing_support::TempFolder configHome;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    EXPECT_EQ(userConfigFolder(), configHome.path() + QStringLiteral("/brelkato/"));
    // Unlike userDataFolder, this only computes the path.
    EXPECT_FALSE(QDir(userConfigFolder()).exists());
    saved.isEmpty() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", saved);
}

TEST(Process, UserDataFolderFollowsTheUsersDataHome) {
    testing_support::TempFolder dataHome;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    EXPECT_EQ(userDataFolder(), dataHome.path() + QStringLiteral("/brelkato/"));
    EXPECT_TRUE(QDir(userDataFolder()).exists());
    saved.isEmpty() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", saved);
}

TEST(Process, LaunchTextAndEnvironment) {
    setLaunchText(QStringLiteral("@Server=sqlite;@DbName=demo.db;"));
    EXPECT_EQ(launchText(), QStringLiteral("@Server=sqlite;@DbName=demo.db;"));
    qputenv("BRELKATO_Probe", "x");
    // The lookup ignores the letter case of the name, and a missing variable gives empty text.
    EXPECT_EQ(environmentVariable(QStringLiteral("brelkato_probe")), QStringLiteral("x"));
    EXPECT_EQ(environmentVariable(QStringLiteral("brelkato_missing")), QString());
    EXPECT_TRUE(temporaryFolder().endsWith(QDir::separator()));
}

TEST(Process, EndProgramIsObservable) {
    struct Ended {
        int status;
    };
    // Throwing from the hook gives control back to the test instead of ending the process.
    setEndProgramHook([](int status) { throw Ended{status}; });
    try {
        endProgram(3);
        FAIL() << "the program went on";
    } catch (const Ended& ended) {
        EXPECT_EQ(ended.status, 3);
    }
    // An empty hook is installed so the throwing one does not outlive this test.
    setEndProgramHook({});
}
