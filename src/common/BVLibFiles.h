#pragma once
// Small file chores: making a file writable again, copying a file over another, and reading
// the code-page 1256 text files the system exchanges.
#include <QString>
#include <QStringList>

#include <sys/types.h>

/// Makes an existing file writable by its owner when it is not (the read-only flag of a
/// copied or restored file); a missing file is left alone.
void ClearFileAttributes(const QString& path);

/// Gives an existing file the mode a new file of the user gets (read and write as the
/// process's file-creation mask allows), for copies first made private to the program.
bool GiveNewFileMode(const QString& path);

/// The process's file-creation mask.
mode_t CurrentUmask();

/// Gives `copy` the permissions of `source` as a copy takes them: the source's permission bits
/// masked by the file-creation mask, so that a copy is never more readable than its source.
bool GiveSourceMode(const QString& copy, const QString& source);

/// Gives `file` the permission bits of `replaced`, the file it takes the place of.
bool GiveModeOf(const QString& file, const QString& replaced);

/// The file `path` designates: at the end of its symbolic links when it is one (a database
/// reached through a link is replaced where it lies, never the link itself), `path` made
/// absolute otherwise.
QString DesignatedFile(const QString& path);

/// Copies `source` onto `target`, replacing it: the target is made writable first, then
/// replaced atomically, so a failed copy leaves the previous target whole. A new target takes
/// the source's permissions masked by the file-creation mask (GiveSourceMode); a replaced one
/// keeps its own. Callers ignore failures; the answer says whether the copy was made.
bool CopyFileOver(const QString& source, const QString& target);

/// The first free name of a numbered backup of `path`: `path` + ".bak." + 1, 2, ...
QString NumberedBackupName(const QString& path);

/// The lines of a code-page 1256 text file; CR+LF, LF and CR all end a line, and the break
/// that ends the last line opens no new one. Empty when the file cannot be read.
QStringList ReadCp1256Lines(const QString& path);
/// The lines of a script file (update file, configuration preset): code-page 1256 text, or
/// UTF-8 after a byte-order mark, which an editor saving in UTF-8 puts first; lines as
/// ReadCp1256Lines cuts them.
QStringList ReadScriptFileLines(const QString& path);
