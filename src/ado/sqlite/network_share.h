#pragma once

#include <QString>

namespace ado::sqlite {

// Write-ahead logging needs memory shared by every process that opens the file, which a network
// file system cannot give: two workstations opening one SQLite file on a share corrupt it. These
// tell such a file apart so it is refused when opened.

// The name of the network file system whose statfs type is `fileSystemType` (NFS, SMB, CIFS),
// empty for any other.
QString networkFileSystemName(unsigned long fileSystemType);

// The network file system the file (or, when it does not exist yet, its folder) lives on,
// empty when it is local or cannot be told.
QString networkFileSystemOf(const QString& path);

// The operator's message for a database file found on a network share.
QString networkShareMessage(const QString& path, const QString& fileSystem);

} // namespace ado::sqlite
