#pragma once
// Small file chores: making a file writable again, copying a file over another, and reading
// the code-page 1256 text files the system exchanges.
#include <QString>
#include <QStringList>

/// Makes an existing file writable by its owner when it is not (the read-only flag of a
/// copied or restored file); a missing file is left alone.
void ClearFileAttributes(const QString& path);

/// Gives an existing file the mode a new file of the user gets (read and write as the
/// process's file-creation mask allows), for copies first made private to the program.
bool GiveNewFileMode(const QString& path);

/// Copies `source` onto `target`, replacing it: the target is made writable first, then
/// replaced atomically, so a failed copy leaves the previous target whole. Callers ignore
/// failures; the answer says whether the copy was made.
bool CopyFileOver(const QString& source, const QString& target);

/// The first free name of a numbered backup of `path`: `path` + ".bak." + 1, 2, ...
QString NumberedBackupName(const QString& path);

/// The lines of a code-page 1256 text file; CR+LF, LF and CR all end a line, and the break
/// that ends the last line opens no new one. Empty when the file cannot be read.
QStringList ReadCp1256Lines(const QString& path);
