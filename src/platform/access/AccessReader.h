#pragma once
// Microsoft Access database files (Jet 3, Jet 4 and the later ACE format), read through
// libmdb into a new SQLite database: what the Windows database engine's Access driver did for
// the payroll files that offices already have. Read only: the Access file is never written.
#include <QString>

#include <functional>
#include <vector>

/// Whether `file` begins like an Access database: "Standard Jet DB" or "Standard ACE DB" at
/// byte 4. The extension does not count.
bool IsAccessFile(const QString& file);

/// Where a reading stands; reported when a table starts and every few hundred rows.
struct AccessReadProgress {
    int table = 0;  ///< number of the table being read, from 1
    int tables = 0; ///< user tables of the file
    QString tableName;
    qint64 tableRows = 0; ///< rows the table announces
    qint64 rows = 0;      ///< rows read so far, all tables together
    qint64 totalRows = 0; ///< rows all tables announce
};
using AccessProgressFn = std::function<void(const AccessReadProgress&)>;

/// Reads every user table of the Access file `accessFile` into the SQLite database
/// `targetFile`, created here (a file already there is refused). Each table keeps its name and
/// its columns' names and order; values are written as the payroll databases store them:
/// date/time values as "dd/mm/yyyy" text (followed by " hh:mm:ss" when they carry a time),
/// numbers as numbers (currency exact to the ten-thousandth, yes/no as 1 or 0), text as text,
/// OLE and binary values as bytes, an empty value as NULL. Jet 4 and later text is Unicode;
/// Jet 3 text (names included) is decoded from code page 1256, the code page the payroll
/// files were written in. A table whose rows cannot all be read, a value out of the file's
/// range, a file cut short or in an unknown format fails the reading: false, the reason in
/// French in `error`, and the target removed.
bool ReadAccessDatabase(const QString& accessFile, const QString& targetFile,
                        const AccessProgressFn& progress, QString* error);

/// What the definition of a table says of one of its columns.
struct AccessColumnDef {
    QString name;
    int number = 0;      ///< its number in the rows, counting the columns deleted since
    int type = 0;        ///< the Access type byte (0x01 yes/no, 0x03 integer, 0x04 long integer, ...)
    int size = 0;        ///< bytes its values take
    bool fixed = false;  ///< kept in the fixed part of the rows
    int fixedOffset = 0; ///< where in that part, when fixed
};

/// Why the column definitions of a table cannot be sound, in French; empty when they can be.
/// `maxColumns` is the count of columns the table records, those deleted since included: a
/// number that repeats another or is not below it, a column of a fixed-size type whose size
/// is not its type's, and fixed columns that overlap are damage. A table whose office deleted
/// columns keeps gaps in its numbers below that count; they are lawful.
QString AccessColumnsFault(const std::vector<AccessColumnDef>& columns, int maxColumns);

/// Limits of a reading made by the separate reading program.
struct AccessReadLimits {
    /// The reading program; empty: velmora_access_reader beside the running program.
    QString program;
    /// Resident memory the reading may take: this much, plus `memoryPerFileByte` times the
    /// size of the Access file.
    qint64 memoryBase = qint64(512) << 20;
    int memoryPerFileByte = 16;
    /// Longest time without a sign of progress (a table, a few hundred rows).
    int stallMs = 30000;
};

/// Once in a while during a reading (a few times a second): lets the window messages run;
/// false stops the reading (the operator cancelled it).
using AccessKeepGoingFn = std::function<bool()>;

/// How the reading program ended, for a caller that must tell a refusal from a breakdown.
struct AccessReadingEnd {
    enum Kind {
        NotStarted, ///< it could not be started
        Exited,     ///< it ended by itself, `code` its exit status
        Signal,     ///< a signal ended it, `code` the signal, without being stopped from here
        Stopped,    ///< stopped from here: a limit passed, or the operator cancelled
    };
    Kind kind = NotStarted;
    int code = 0;
};

/// ReadAccessDatabase made by the separate reading program (`limits.program`), so that a
/// damaged file that makes the reading library loop, take all memory or crash costs only that
/// program: it is stopped when its resident memory passes its limit or when it shows no
/// progress for `limits.stallMs`, and a crash ends it alone. Its progress comes back through
/// `progress`; the library's own output on its standard error is dropped. `keepGoing` returning
/// false stops it too. On any failure: false, the reason in French in `error`, and the target
/// removed; the Access file is only ever read. The reading program ends with the program that
/// started it, however that one ends. `end`, when given, tells how the reading program ended.
bool ReadAccessDatabaseApart(const QString& accessFile, const QString& targetFile,
                             const AccessProgressFn& progress, const AccessKeepGoingFn& keepGoing,
                             QString* error, const AccessReadLimits& limits = {}, AccessReadingEnd* end = nullptr);
