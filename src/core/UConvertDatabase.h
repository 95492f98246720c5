#pragma once
// Conversion of a payroll database of an earlier version: its data is carried over into a
// fresh copy of the template database, which then takes the file's place; the former file
// stays beside it as a numbered ".bak." copy. A row that a new table refuses is left out and
// the conversion goes on; the rows left out are told and written beside the backup. Any
// other failure leaves the file as it was and tells the operator why.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class Database;
class ProgressSink;
class Query;

/// One row being carried over into a table of the new database: the destination's columns
/// with the values set so far. A column that is never set keeps its default.
class TConvertRecord
{
  public:
    /// `table`: the destination table (upper-cased); `fields`: its columns.
    TConvertRecord(QString table, QStringList fields);

    QString TableName() const { return mTable; }
    const QStringList& Fields() const { return mFields; }
    /// The value set for a column (case ignored); invalid when unset, NULL or unknown.
    QVariant Value(const QString& field) const;
    /// Sets a column (case ignored); false, nothing set, when the table has no such column.
    bool SetValue(const QString& field, const QVariant& value);
    /// Leaves a column unset again, so that it keeps its default.
    void Unset(const QString& field);
    bool IsSet(const QString& field) const;

  private:
    int IndexOf(const QString& field) const;
    QString mTable;
    QStringList mFields;
    std::vector<QVariant> mValues;
    std::vector<bool> mSet;
};

/// Adjusts a row after its fields were copied and before it is written: the destination
/// row, the source row (the query stands on it), the target version, the destination and
/// source field names, and the source version.
using TConvertRecordProc = std::function<void(
    TConvertRecord& destination, const Query& source, const QString& targetVersion,
    const QStringList& destinationFields, const QStringList& sourceFields, const QString& sourceVersion)>;

/// A row that its new table refused (a duplicate key, a key that is not a number...), left
/// out of the conversion.
/// Also a value refused in a row that was kept: text where a number belongs (`Field` set).
struct TRefusedRow {
    QString Table;   ///< the destination table (upper-cased)
    QString Key;     ///< "matricule=12, num_situation=0": its key values
    QString Values;  ///< "matricule=12 ; num_situation=0 ; nj=30": every value of the old row as
                     ///< stored (only the refused one when `Field` is set), escaped to one line
    QString Reason;  ///< why
    QString Field;   ///< the column whose value was refused; it kept its default, the row was kept
};

/// Outcome of ConvertDatabase.
enum class ConvertStatus {
    Converted,    ///< the file now holds the converted database; the former one is a ".bak." copy
    OtherVersion, ///< the file carries another version marker than the source version; untouched
    Failed,       ///< the conversion failed, the file is untouched and the operator was told
};

/// Converts `databaseFile` of version `sourceVersion` into a copy of `templateFile` (which
/// must carry `targetVersion`). The copy is made in the working file "NEW.MDB" beside the
/// database; every entry of `tables` ("name", or "new name;old name" for a renamed table)
/// present on both sides is emptied in the copy and filled from the old table (CopyTable),
/// with `onRecord` called for every row; tables missing on either side are skipped. The
/// copy is written in one transaction and checked (PRAGMA quick_check); only then is the
/// old file kept as `databaseFile` + ".bak." + the first free number and the copy put in
/// its place. The old file is only ever read. Rows a new table refuses are left out: they
/// are written to the backup's name + ".lignes-ecartees.txt" and one message tells, per
/// table, how many there were with the first keys. Progress: one step per table through
/// common/Progress.h (the conversion sink when one is set), with the file as caption.
ConvertStatus ConvertDatabase(const QString& databaseFile, const QString& templateFile,
                              const TConvertRecordProc& onRecord, const QStringList& tables,
                              const QString& sourceVersion, const QString& targetVersion);

/// Appends every row of `sourceTable` (on `source`) to `destinationTable` (on
/// `destination`, not emptied here), each destination field taking the value of the source field of the
/// same name (case ignored). A field the source lacks keeps its default, and so does a
/// NULL for a column that refuses NULL and has a default. Bytes stored in a text column of
/// the old table (code-page 1256 text, the packed pay details) become text. `onRecord`
/// runs before each row is written. A row whose key is empty, or not a whole number in an
/// integer key, is left out (never numbered by the engine); text where a number belongs (a
/// key aside) leaves that column its default and is listed in `refused`. Throws DbError,
/// naming the table and the row's first values, when the source cannot be read or a row cannot be written for another reason than
/// the table refusing it (a constraint, a value of the wrong type): such a row is left out,
/// added to `refused` when given, and the copy goes on. Returns the rows copied.
int CopyTable(Database& destination, const QString& destinationTable, const Database& source,
              const QString& sourceTable, const QString& targetVersion, const QString& sourceVersion,
              const QStringList& destinationFields, const QStringList& sourceFields,
              const TConvertRecordProc& onRecord, std::vector<TRefusedRow>* refused = nullptr);

/// The per-row adjustment of an upgrade, by destination table:
/// BV_PERSONNE_TRAITEMENT_DETAIL: a periode_bareme of 0 becomes 7 (the pay-scale period of
/// the earlier single grid), payeperiode_bareme (when the table has it) becomes 7;
/// BV_PERSONNE_TRAITEMENT: note is stored as a floating-point number, read with either
/// decimal separator and blanks around it ignored; a blank note becomes NULL; a note that is
/// no number stays as copied (the copy then leaves it out and lists it);
/// BV_GRADES without a visible column: every grade visible; BV_RUB_GRADES without valeur2008:
/// each row's valeur2007.
void UpgradeRecord(TConvertRecord& destination, const Query& source, const QString& targetVersion,
                   const QStringList& destinationFields, const QStringList& sourceFields,
                   const QString& sourceVersion);

/// The value that UpgradeRecord gives a column of `table` that the old table lacks, as the
/// conversion's message says it ("1" for the grades' visible flag, each row's valeur2007 for
/// valeur2008, rebuilt at connection for the employees' pay flags); empty for a column that
/// keeps its default.
QString UpgradedAbsentColumn(const QString& table, const QString& column);

/// One earlier version that can be upgraded and the tables carried over from it.
struct TUpgradeSource {
    QString Version;
    QStringList Tables;
};
/// The earlier versions, in the order they are tried.
const std::vector<TUpgradeSource>& UpgradeSources();

/// Converts `databaseFile` to the current version (DATABASE_VERSION) from the template
/// `templateFile` (empty: DBModele.new in the program folder), trying the earlier versions
/// in order with UpgradeRecord and stopping at the first that matches. False when the file
/// was not converted; the operator was then told why (a version no conversion knows
/// included) and the file is as it was.
bool UpgradeDatabase(const QString& databaseFile, const QString& templateFile = {});

/// Removes from `folder` what a conversion stopped in the middle (the program killed, the
/// machine off) left there: its working copy with its journal, known by the hidden note the
/// conversion lays beside it while it runs. Nothing else is touched. ConvertDatabase does it
/// in the database's folder before it starts; the program at start in its usual folders.
void RemoveStaleConversionFiles(const QString& folder);

/// The progress display of conversions (the conversion window, set by the program; not
/// owned). While a conversion runs it stands in for the program's progress sink; nullptr:
/// the program's sink.
void SetConvertProgressSink(ProgressSink* sink);
ProgressSink* ConvertProgressSink();
