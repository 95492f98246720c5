#pragma once
// Small file chores: reading a text file of the Arabic code page, making a file writable
// again and copying a file over another.
#include <QString>
#include <QStringList>

/// The lines of a text file in code page 1256 (CR+LF, LF or CR end a line; the break that
/// ends the last line opens no new one). Empty when the file cannot be read.
QStringList ReadCp1256Lines(const QString& path);

/// Makes an existing file writable by its owner when it is not (the read-only flag of a
/// copied or restored file); a missing file is left alone.
void ClearFileAttributes(const QString& path);

/// Copies `source` onto `target`, replacing it: the target is made writable first, then
/// replaced atomically, so a failed copy leaves the previous target whole. Callers ignore
/// failures; the answer says whether the copy was made.
bool CopyFileOver(const QString& source, const QString& target);
