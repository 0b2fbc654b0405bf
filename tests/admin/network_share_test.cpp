// The refusal of SQLite files on a network share, through the file-system check itself.
#include "ado/sqlite/network_share.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

using ado::sqlite::networkFileSystemName;
using ado::sqlite::networkFileSystemOf;
using ado::sqlite::networkShareMessage;

TEST(networkShare, StatfsTypesOfNetworkFileSystemsAreNamed) {
    struct Case {
        unsigned long type;
        const char* name;
    };
    // statfs(2)'s magic numbers; the local ones give no name.
    const Case cases[] = {
        {0x6969UL, "NFS"},
        {0x517BUL, "SMB"},
        {0xFF534D42UL, "CIFS"},
        {0xFE534D42UL, "SMB2"},
        {0xEF53UL, ""} /* ext4 */,
        {0x58465342UL, ""} /* xfs */,
        {0x01021994UL, ""} /* tmpfs */,
        {0x9123683EUL, ""} /* btrfs */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(networkFileSystemName(c.type), QLatin1String(c.name)) << std::hex << c.type;
}

TEST(networkShare, ALocalFileOrFolderIsNotAShare) {
    testing_support::TempFolder folder;
    EXPECT_EQ(networkFileSystemOf(folder.path()), QString());
    // A file still to be made is judged by its folder.
    EXPECT_EQ(networkFileSystemOf(folder.file(QStringLiteral("nueva.db"))), QString());
}

TEST(networkShare, TheMessageNamesTheFileTheShareAndTheRoadForSeveralWorkstations) {
    const QString message =
        networkShareMessage(QStringLiteral("/mnt/oficina/empresa.db"), QStringLiteral("CIFS"));
    EXPECT_TRUE(message.contains(QStringLiteral("'/mnt/oficina/empresa.db'"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("carpeta de red (CIFS)")));
    EXPECT_TRUE(message.contains(QStringLiteral("servidor PostgreSQL")));
    EXPECT_TRUE(message.contains(QStringLiteral("\"Pointing it at PostgreSQL\"")));
}
