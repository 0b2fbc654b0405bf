#include "platform/process.h"
#include "support/temp_folder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace platform;

TEST(Process, ExecutableNameHasNoFolderOrExtension) {
    EXPECT_EQ(executableName(), QStringLiteral("platform_tests"));
}

TEST(Process, ApplicationFolderFollowsOverrideAndEndsInSeparator) {
    const QByteArray saved = qgetenv("BRELKATO_HOME");
    qputenv("BRELKATO_HOME", "/opt/brelkato");
    EXPECT_EQ(applicationFolder(), QStringLiteral("/opt/brelkato/"));
    qunsetenv("BRELKATO_HOME");
    EXPECT_TRUE(applicationFolder().endsWith(QDir::separator()));
    EXPECT_TRUE(QDir(applicationFolder()).exists(QStringLiteral("platform_tests")));
    if (!saved.isEmpty())
        qputenv("BRELKATO_HOME", saved);
}

TEST(Process, WritableApplicationFolderKeepsTheDataFiles) {
    testing_support::TempFolder home;
    const QByteArray saved = qgetenv("BRELKATO_HOME");
    qputenv("BRELKATO_HOME", home.path().toUtf8());
    EXPECT_EQ(dataFolder(), applicationFolder());
    EXPECT_EQ(dataFile(QStringLiteral("DVERR.LOG")), applicationFolder() + QStringLiteral("DVERR.LOG"));
    saved.isEmpty() ? qunsetenv("BRELKATO_HOME") : qputenv("BRELKATO_HOME", saved);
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
    EXPECT_EQ(environmentVariable(QStringLiteral("brelkato_probe")), QStringLiteral("x"));
    EXPECT_EQ(environmentVariable(QStringLiteral("brelkato_missing")), QString());
    EXPECT_TRUE(temporaryFolder().endsWith(QDir::separator()));
}

TEST(Process, EndProgramIsObservable) {
    struct Ended {
        int status;
    };
    setEndProgramHook([](int status) { throw Ended{status}; });
    try {
        endProgram(3);
        FAIL() << "the program went on";
    } catch (const Ended& ended) {
        EXPECT_EQ(ended.status, 3);
    }
    setEndProgramHook({});
}
