#pragma once
// Small file chores: making a file writable again and copying a file over another.
#include <QString>

/// Makes an existing file writable by its owner when it is not (the read-only flag of a
/// copied or restored file); a missing file is left alone.
void ClearFileAttributes(const QString& path);

/// Copies `source` onto `target`, replacing it: the target is made writable first, then
/// replaced atomically, so a failed copy leaves the previous target whole. Callers ignore
/// failures; the answer says whether the copy was made.
bool CopyFileOver(const QString& source, const QString& target);
