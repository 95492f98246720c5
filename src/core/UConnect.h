#pragma once
// Connection of a payroll database file to a data module: data source registration,
// schema version check, update files, login and the opening of the module's data sets.
#include <QString>

class Database;
class DataModule;

/// Schema version marker of the databases this program works on.
inline const QString DATABASE_VERSION = QStringLiteral("PAYE2010-02-27");

/// Results of ConnectDatabase.
enum ConnectStatus {
    CONNECT_OK = 0,               ///< connected; data sets opened as far as they could be
    CONNECT_LOGIN_REFUSED = 1,    ///< login refused, cancelled or users unreadable; closed
    CONNECT_VERSION_MISMATCH = 2, ///< the version marker differs; closed
    CONNECT_FAILED = 3,           ///< missing file or not a database (nothing is created)
    CONNECT_NO_DATABASE = 4,      ///< no data module given
    CONNECT_BAD_FILE_NAME = 5,    ///< the file's base name holds a "." (message shown)
};

/// Opens `file` on `owner`'s connection and returns a ConnectStatus.
/// In order: resets the current user; refuses a base name holding "."; registers `alias`
/// as the data source of the file; opens the file; when `version` is not empty, checks the
/// marker of table version against it (case and surrounding blanks ignored); tells the
/// operator once when the file opened read-only (then no update file is applied); when
/// `updateMask` is not empty, applies the update files (ApplySQLUpdates); when `withLogin`,
/// makes sure table users exists and logs the operator in; then opens every data set of
/// the module (counted by the progress window when `withProgress`), reporting the ones
/// that failed in one message without failing the connection.
int ConnectDatabase(DataModule* owner, const QString& alias, const QString& file, const QString& version,
                    bool withLogin, bool withProgress, const QString& updateMask);

/// False when the connection refuses the name of `file`: its base name (without folder and
/// last extension) holds a ".", or its path a control character (a line break would reach
/// the data-source file as lines of its own).
bool DatabaseFileNameAccepted(const QString& file);
/// The name the connection accepts for `file`, in its folder: the dots of its base name
/// become "-"; a name that does not end in a database extension (".mdb", ".accdb", any case),
/// which may end in a date ("Sauvegarde 13.12.2026"), is a base name whole and gets ".mdb".
/// "Paie.2010.mdb" gives "Paie-2010.mdb", "Sauvegarde 13.12.2026" "Sauvegarde 13-12-2026.mdb".
QString AcceptedDatabaseFileName(const QString& file);
/// Whether `text` holds a control character (line break, tab, ...).
bool HoldsControlCharacter(const QString& text);
/// `text` with each control character shown as "?".
QString ControlCharactersShown(QString text);
/// DatabaseFileNameAccepted, and when the name is refused, the connection's message
/// ("Nom du fichier de base de données incorrecte" and the file) is shown.
bool CheckDatabaseFileName(const QString& file);

/// Alias and file of the last ConnectDatabase call.
QString CurrentAlias();
QString CurrentDatabaseFile();

/// The user data source file: $ODBCINI, else ~/.odbc.ini.
QString UserDsnFile();
/// Registers `file` as the user data source `dsn` (section [dsn] with Driver=SQLite3 and
/// Database=<file>, listed under [ODBC Data Sources]); the rest of the file is kept and it
/// is written atomically. False when it cannot be written, or when the name or the file
/// holds a control character (nothing is written then).
bool RegisterAccessDSN(const QString& dsn, const QString& file);

/// Applies the update files matching `updateMask` ("<folder>/updatevelmorabv.????.??.??.bv",
/// names matched ignoring case) that table UPDATESQLFILEHIST does not list yet, in name
/// order. Each file runs with its history row in one transaction and is recorded only when
/// its script ran (marker found). When the history cannot be read nothing is applied.
/// False when something was not applied (the operator was told). `appliedCount`, when given, is
/// increased by the number of files applied.
bool ApplySQLUpdates(Database& db, const QString& updateMask, int* appliedCount = nullptr);
