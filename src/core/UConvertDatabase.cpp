#include "core/UConvertDatabase.h"

#include "common/BVLib.h"
#include "common/BVLibFiles.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "core/UConnect.h"
#include "core/ucalcul.h"
#include "platform/db/Database.h"
#include "platform/db/SqlValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

using dbdetail::QuoteName;

namespace
{

ProgressSink* gConvertSink = nullptr;

const QString kTitle = QStringLiteral("Conversion de la base de données");
const QString kWorkingFile = QStringLiteral("NEW.MDB");
// Laid beside a working copy while the conversion runs: the copy is the program's own.
const QString kWorkingNote = QStringLiteral(".velmora-conversion-");

QString Key(const QString& s)
{
    return Trimmed(s).toUpper();
}
QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

/// A failed step of the conversion, with the reason told to the operator.
struct ConvertFailure {
    QString reason;
};

/// The version marker of an open database (empty when table version holds no single row).
QString VersionMarker(const Database& db)
{
    auto q = db.OpenQuery(QStringLiteral("select * from version"));
    return q && q->RecordCount() == 1 ? q->Str(QStringLiteral("version")) : QString();
}

/// What the copy needs to know of a destination column.
struct ColumnInfo {
    QString name;
    bool text = false;           // text affinity: bytes stored there are code-page 1256 text
    bool defaultForNull = false; // refuses NULL and has a default that stands in for it
    bool key = false;
    bool integer = false;        // integer affinity
    bool number = false;         // holds numbers (integer, real or numeric affinity, not dates)
    QString defaultValue;        // the declared default as written, empty when none
};

std::vector<ColumnInfo> ColumnInfos(const Database& db, const QString& table)
{
    std::vector<ColumnInfo> columns;
    auto q = db.OpenQuery(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteName(table)));
    if (!q)
        return columns;
    for (q->First(); !q->Eof(); q->Next()) {
        ColumnInfo c;
        c.name = q->Str(QStringLiteral("name"));
        // The engine's affinity rules: INT first, then the text types.
        const QString type = q->Str(QStringLiteral("type")).toUpper();
        c.text = !type.contains(QLatin1String("INT")) &&
                 (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
                  type.contains(QLatin1String("TEXT")));
        c.defaultForNull =
            q->Int(QStringLiteral("notnull")) != 0 && q->Value(QStringLiteral("dflt_value")).isValid();
        c.key = q->Int(QStringLiteral("pk")) > 0;
        c.defaultValue = q->Str(QStringLiteral("dflt_value"));
        c.integer = type.contains(QLatin1String("INT"));
        c.number = c.integer || (!c.text && !type.contains(QLatin1String("BLOB")) &&
                                 !type.contains(QLatin1String("DATE")) && !type.contains(QLatin1String("TIME")));
        columns.push_back(c);
    }
    return columns;
}

/// "matricule=12, num_situation=0": the key of a row, to name it in a message.
QString DescribeRow(const TConvertRecord& row, const std::vector<ColumnInfo>& columns)
{
    QStringList parts;
    for (const ColumnInfo& c : columns)
        if (c.key)
            parts << QStringLiteral("%1=%2").arg(c.name, row.Value(c.name).toString());
    if (parts.isEmpty() && !columns.empty())
        parts << QStringLiteral("%1=%2").arg(columns.front().name,
                                             row.Value(columns.front().name).toString());
    return parts.join(QStringLiteral(", "));
}

/// A value as the list of rows left out writes it: on one line, with no " ; " of its own.
QString Escaped(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char(';'), QStringLiteral("\\;"));
    return text;
}

/// A value as stored in the old table, for the list: NULL, bytes in hexadecimal (code-page
/// 1256 text when the new column holds text), everything else as its text, escaped.
QString StoredText(const QVariant& value, bool text)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QByteArray)
        return text ? Escaped(PackedBytesToText(value.toByteArray()))
                    : QStringLiteral("x'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    return Escaped(value.toString());
}

/// "matricule=12 ; nj=30 ; rub1=...": every value of the source row as the old file stores it
/// (before any adjustment), to write a row left out.
QString DescribeSourceRow(const Query& rows, const std::vector<ColumnInfo>& columns)
{
    QStringList parts;
    for (int i = 0; i < int(rows.Columns().size()); ++i) {
        const QString field = rows.Columns()[i];
        // An operator's password never leaves the database in clear.
        if (field.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            continue;
        bool text = false;
        for (const ColumnInfo& c : columns)
            text = text || (c.text && c.name.compare(field, Qt::CaseInsensitive) == 0);
        parts << QStringLiteral("%1=%2").arg(field, StoredText(rows.Value(i), text));
    }
    return parts.join(QStringLiteral(" ; "));
}

/// Whether a key value is a whole number (a whole number of another type included).
bool WholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    case QMetaType::Double: {
        const double d = value.toDouble();
        return std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9e15;
    }
    case QMetaType::QString: {
        bool ok = false;
        value.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    default:
        return false;
    }
}

/// Whether a value given to a number column reads as a number (text that the engine would
/// keep as text does not).
bool ReadsAsNumber(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return false;
    if (value.typeId() != QMetaType::QString)
        return true;
    bool ok = false;
    value.toString().trimmed().toDouble(&ok);
    return ok;
}

/// True when the engine refused the row itself (a constraint, a value of the wrong type),
/// not when it failed to write (disk, lock): only then is the row left out.
bool RowRefused(const Database& db)
{
    const int code = sqlite3_extended_errcode(db.Handle()) & 0xff;
    return code == SQLITE_CONSTRAINT || code == SQLITE_MISMATCH;
}

bool ContainsField(const QStringList& fields, const QString& field)
{
    return fields.contains(field, Qt::CaseInsensitive);
}

QString Lines(int n)
{
    return n == 1 ? QStringLiteral("1 ligne") : QStringLiteral("%1 lignes").arg(n);
}

/// What a conversion tells once it is done: the rows and values the new tables refused,
/// the columns the old tables lacked with the value they took, and the tables of the old
/// file that hold rows and are not carried over.
/// The columns of a carried table that its old shape lacked, each with the value it took.
struct AbsentColumns {
    QString table;
    int rows = 0;
    std::vector<std::pair<QString, QString>> columns;  // the ones the upgrade fills first

    /// "bv_grades : colonne visible absente, 1 pour les 18 lignes", or for several columns
    /// "bv_personne : colonnes absentes, pour les 3 lignes : a (vide), b (0)"; with `most`,
    /// the first `most` columns and their count.
    QString Text(int most = -1) const
    {
        const QString lignes =
            rows == 1 ? QStringLiteral("pour la ligne") : QStringLiteral("pour les %1 lignes").arg(rows);
        if (columns.size() == 1)
            return QStringLiteral("%1 : colonne %2 absente, %3 %4")
                .arg(table, columns.front().first, columns.front().second, lignes);
        QStringList named;
        for (const auto& [column, value] : columns) {
            if (most >= 0 && named.size() == most)
                break;
            named << QStringLiteral("%1 (%2)").arg(column, value);
        }
        if (named.size() < int(columns.size()))
            named << QStringLiteral("… (%1 colonnes)").arg(columns.size());
        return QStringLiteral("%1 : colonnes absentes, %2 : %3").arg(table, lignes, named.join(QStringLiteral(", ")));
    }
};

struct ConvertNotes {
    std::vector<TRefusedRow> refused;
    std::vector<AbsentColumns> absentColumns;
    QStringList tablesLeft;
    bool Empty() const { return refused.empty() && absentColumns.empty() && tablesLeft.isEmpty(); }
};

/// The file of the rows left out, beside the backup. Empty when written, else the reason.
QString WriteLeftOutRows(const QString& path, const QString& databaseFile, const QString& backup,
                         const QString& targetVersion, const ConvertNotes& notes)
{
    const std::vector<TRefusedRow>& refused = notes.refused;
    QString text = QStringLiteral("Conversion de %1 à la version %2 : lignes refusées par la nouvelle base "
                                  "et écartées, valeurs refusées et remplacées par la valeur par défaut de "
                                  "leur colonne, telles que l'ancien fichier les garde.\nL'ancien fichier est "
                                  "conservé tel quel dans %3.\n")
                       .arg(Native(databaseFile), targetVersion, Native(backup));
    QString table;
    for (const TRefusedRow& row : refused) {
        if (row.Table != table) {
            table = row.Table;
            text += QLatin1Char('\n');
        }
        text += row.Field.isEmpty()
                    ? QStringLiteral("%1 : %2 ; raison : %3\n").arg(row.Table, row.Values, Escaped(row.Reason))
                    : QStringLiteral("%1 (ligne gardée, %2) : %3 ; raison : %4\n")
                          .arg(row.Table, row.Key, row.Values, Escaped(row.Reason));
    }
    if (!notes.absentColumns.empty()) {
        text += QStringLiteral("\nColonnes absentes de l'ancien fichier :\n");
        for (const AbsentColumns& absent : notes.absentColumns)
            text += absent.Text() + QLatin1Char('\n');
    }
    if (!notes.tablesLeft.isEmpty())
        text += QStringLiteral("\nTables de l'ancien fichier :\n") + notes.tablesLeft.join(QLatin1Char('\n')) +
                QLatin1Char('\n');
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return file.errorString();
    return {};
}

/// The one message after a conversion that left rows out, carried tables whose old shape
/// lacked columns, or left tables of the old file behind.
void TellConvertNotes(const QString& databaseFile, const QString& backup, const QString& targetVersion,
                      const ConvertNotes& notes)
{
    const std::vector<TRefusedRow>& refused = notes.refused;
    const QString leftOutFile = backup + QStringLiteral(".lignes-ecartees.txt");
    const QString written = WriteLeftOutRows(leftOutFile, databaseFile, backup, targetVersion, notes);

    // Per table: how many, and the first keys (the values too, for values refused).
    auto summary = [&refused](bool values, auto count) {
        constexpr int kKeysShown = 3;
        QString lines;
        for (size_t i = 0; i < refused.size();) {
            size_t end = i;
            QStringList keys;
            int n = 0;
            for (; end < refused.size() && refused[end].Table == refused[i].Table; ++end) {
                if (refused[end].Field.isEmpty() == values)
                    continue;
                ++n;
                if (keys.size() < kKeysShown)
                    keys << (values ? refused[end].Key + QStringLiteral(" : ") + refused[end].Values : refused[end].Key);
                else if (keys.size() == kKeysShown)
                    keys << QStringLiteral("…");
            }
            if (n > 0)
                lines += QStringLiteral("- %1 : %2 (%3)\n").arg(refused[i].Table, count(n), keys.join(QStringLiteral(" ; ")));
            i = end;
        }
        return lines;
    };
    const int values = int(std::count_if(refused.begin(), refused.end(), [](const TRefusedRow& r) { return !r.Field.isEmpty(); }));
    const int rows = int(refused.size()) - values;
    QString text = QStringLiteral("La base de données %1 a été convertie à la version %2, mais :\n")
                       .arg(Native(databaseFile), targetVersion);
    if (rows > 0)
        text += QStringLiteral("la nouvelle base a refusé %1, %2 :\n")
                    .arg(Lines(rows), rows == 1 ? QStringLiteral("qui a été écartée") : QStringLiteral("qui ont été écartées"))
                + summary(false, Lines);
    if (values > 0)
        text += QStringLiteral("%1 : la colonne garde sa valeur par défaut et la ligne est gardée :\n")
                    .arg(values == 1 ? QStringLiteral("1 valeur n'est pas un nombre")
                                     : QStringLiteral("%1 valeurs ne sont pas des nombres").arg(values))
                + summary(true, [](int n) {
                      return n == 1 ? QStringLiteral("1 valeur") : QStringLiteral("%1 valeurs").arg(n);
                  });
    if (!notes.absentColumns.empty()) {
        // A table that lacked many columns is summed up here; the report names them all.
        constexpr int kColumnsShown = 4;
        text += QStringLiteral("des colonnes manquaient à l'ancien fichier :\n");
        for (const AbsentColumns& absent : notes.absentColumns)
            text += QStringLiteral("- %1\n").arg(absent.Text(kColumnsShown));
    }
    for (const QString& table : notes.tablesLeft)
        text += table + QLatin1Char('\n');
    const QString what = refused.empty() ? QStringLiteral("Ce compte rendu") : QStringLiteral("Ces lignes");
    text += written.isEmpty()
                ? QStringLiteral("%1 %2 dans %3.\n")
                      .arg(what, refused.empty() ? QStringLiteral("est écrit") : QStringLiteral("sont écrites"),
                           Native(leftOutFile))
                : QStringLiteral("%1 n'%2 pas pu être %3 dans %4 (%5).\n")
                      .arg(what, refused.empty() ? QStringLiteral("a") : QStringLiteral("ont"),
                           refused.empty() ? QStringLiteral("écrit") : QStringLiteral("écrites"), Native(leftOutFile),
                           written);
    text += QStringLiteral("L'ancien fichier est conservé tel quel dans %1.").arg(Native(backup));
    const bool onlyColumns = refused.empty() && notes.tablesLeft.isEmpty();
    ShowMessageBox(kTitle, text, onlyColumns ? MsgIcon::Information : MsgIcon::Warning);
}

/// The columns of a carried table that its old shape lacked, with the value each took.
AbsentColumns AbsentColumnsOf(const QString& table, const std::vector<ColumnInfo>& columns,
                              const QStringList& oldFields, int rows)
{
    AbsentColumns absent{table, rows, {}};
    size_t upgraded = 0;  // the columns the upgrade fills come first
    for (const ColumnInfo& c : columns) {
        if (ContainsField(oldFields, c.name))
            continue;
        QString value = UpgradedAbsentColumn(table, c.name);
        if (!value.isEmpty()) {
            absent.columns.insert(absent.columns.begin() + qsizetype(upgraded++), {c.name, value});
            continue;
        }
        value = c.defaultValue;
        if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
            value = value.mid(1, value.size() - 2);
        if (value.isEmpty() || value.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("vide");
        absent.columns.push_back({c.name, value});
    }
    return absent;
}

/// The tables of the old file that hold rows and that the conversion does not carry over,
/// each said with its rows and what it means. The version marker and the update history
/// are the converted file's own and are not named.
QStringList TablesLeftBehind(const Database& old, const Database& work, const QStringList& carriedOld)
{
    QStringList lines;
    const QStringList names = old.TableNames();
    auto count = [](const Database& db, const QString& sql) -> qint64 {
        auto c = db.OpenQuery(sql);
        return c && !c->Eof() ? c->Value(0).toLongLong() : 0;
    };
    for (const QString& name : names) {
        const QString key = Key(name);
        if (carriedOld.contains(key) || key == QLatin1String("VERSION") || key == QLatin1String("UPDATESQLFILEHIST"))
            continue;
        const qint64 rows = count(old, QStringLiteral("select count(*) from ") + QuoteName(name));
        if (rows <= 0)
            continue;
        const QString head = QStringLiteral("la table %1 de l'ancien fichier (%2) n'est pas reprise : ")
                                 .arg(name, Lines(int(std::min<qint64>(rows, INT32_MAX))));
        const bool backPays =
            key == QLatin1String("BV_SITUATIONS") && old.TableExists(QStringLiteral("bv_personne_traitement")) &&
            count(old, QStringLiteral("select count(*) from bv_personne_traitement where num_situation = 1")) > 0;
        if (backPays)
            lines << head + QStringLiteral("les rappels enregistrés s'ouvriront sans leur ancienne situation");
        else if (work.TableExists(name))
            lines << head + QStringLiteral("la base convertie garde celle de la nouvelle version");
        else
            lines << head + QStringLiteral("la base convertie n'a pas de table de ce nom");
    }
    return lines;
}

void QuickCheck(const Database& db)
{
    QString error;
    auto q = db.OpenQuery(QStringLiteral("PRAGMA quick_check"), &error);
    if (!q)
        throw ConvertFailure{QStringLiteral("la base convertie n'a pas pu être vérifiée (%1)").arg(error)};
    QStringList problems;
    for (q->First(); !q->Eof(); q->Next())
        problems << q->Value(0).toString();
    if (problems != QStringList{QStringLiteral("ok")})
        throw ConvertFailure{
            QStringLiteral("la base convertie est endommagée (%1)").arg(problems.join(QStringLiteral("; ")))};
}

/// The note that tells a working copy as the program's, its file name after it.
QString WorkingNote(const QString& workingFile)
{
    const QFileInfo info(workingFile);
    return info.dir().filePath(kWorkingNote + info.fileName());
}

void RemoveWorkingFile(const QString& workingFile)
{
    QFile::remove(workingFile);
    QFile::remove(workingFile + QStringLiteral("-journal"));
    QFile::remove(WorkingNote(workingFile));
}

/// The progress display of one conversion: the conversion sink stands in for the program's
/// while it lasts; the display closes however the conversion ends.
class ConvertProgress
{
  public:
    ConvertProgress(int steps, const QString& caption)
    {
        if (gConvertSink)
            mScope = std::make_unique<ScopedProgressSink>(*gConvertSink);
        ProgressCreate();
        ProgressStart(steps, caption);
    }
    ~ConvertProgress() { ProgressClose(); }
    ConvertProgress(const ConvertProgress&) = delete;
    ConvertProgress& operator=(const ConvertProgress&) = delete;

  private:
    std::unique_ptr<ScopedProgressSink> mScope;
};

/// Fills the working copy from the old database, in one transaction, and checks it.
void FillWorkingCopy(Database& work, const Database& old, const QString& databaseFile,
                     const TConvertRecordProc& onRecord, const QStringList& tables,
                     const QString& sourceVersion, const QString& targetVersion, ConvertNotes& notes)
{
    ConvertProgress progress(int(tables.size()), Native(databaseFile));
    // An upgrade says which columns the old tables lacked (a file of the current version
    // has the same shape; what an office's file lacks is said by its own reading).
    const bool upgrade = Key(sourceVersion) != Key(targetVersion);
    try {
        Transaction transaction(work);
        QStringList carriedOld;
        for (const QString& entry : tables) {
            const QString spelled = entry.section(QLatin1Char(';'), 0, 0).trimmed();
            const QString newName = Key(spelled);
            const QString oldName =
                entry.contains(QLatin1Char(';')) ? Key(entry.section(QLatin1Char(';'), 1)) : newName;
            // A table missing on either side keeps the template's rows (and one of the old
            // file without a table of its name in the new version is said to be left behind).
            if (!newName.isEmpty() && !oldName.isEmpty() && work.TableExists(newName) &&
                old.TableExists(oldName)) {
                carriedOld << oldName;
                const QStringList newFields = work.TableColumns(newName);
                const QStringList oldFields = old.TableColumns(oldName);
                work.Execute(QStringLiteral("delete from ") + QuoteName(newName));
                const int rows = CopyTable(work, newName, old, oldName, targetVersion, sourceVersion, newFields,
                                           oldFields, onRecord, &notes.refused);
                if (upgrade && rows > 0) {
                    AbsentColumns absent = AbsentColumnsOf(spelled, ColumnInfos(work, newName), oldFields, rows);
                    if (!absent.columns.empty())
                        notes.absentColumns.push_back(std::move(absent));
                }
            }
            ProgressStep(1);
            ProcessPendingMessages();
        }
        notes.tablesLeft = TablesLeftBehind(old, work, carriedOld);
        transaction.Commit();
    } catch (const DbError& e) {
        throw ConvertFailure{e.message()};
    }
    QuickCheck(work);
}

/// Keeps the old file as its first free ".bak." copy, then puts the working copy in its
/// place (one rename, so the database file is whole at every moment). Returns the backup.
QString ReplaceDatabase(const QString& databaseFile, const QString& workingFile)
{
    const QString backup = NumberedBackupName(databaseFile);
    // The converted file takes the place of the operator's file: it keeps its permissions.
    QFile::setPermissions(workingFile, QFileInfo(databaseFile).permissions());
    if (!CopyFileOver(databaseFile, backup))
        throw ConvertFailure{
            QStringLiteral("la copie de sauvegarde %1 n'a pas pu être écrite").arg(Native(backup))};
    // The note goes first: once renamed, the copy is the database, never to be removed.
    QFile::remove(WorkingNote(workingFile));
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(workingFile).toStdString(),
                            QFile::encodeName(databaseFile).toStdString(), ec);
    if (ec) {
        QFile::remove(backup);
        throw ConvertFailure{QStringLiteral("la base convertie n'a pas pu prendre la place du fichier (%1)")
                                 .arg(QString::fromLocal8Bit(ec.message().c_str()))};
    }
    return backup;
}

void TellFailure(const QString& databaseFile, const QString& targetVersion, const QString& reason)
{
    ShowMessageBox(
        kTitle,
        QStringLiteral("La base de données %1 n'a pas pu être convertie à la version %2 ; elle n'a "
                       "pas été modifiée.\n%3")
            .arg(Native(databaseFile), targetVersion, reason),
        MsgIcon::Error);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TConvertRecord

TConvertRecord::TConvertRecord(QString table, QStringList fields)
    : mTable(std::move(table)), mFields(std::move(fields)), mValues(mFields.size()),
      mSet(mFields.size(), false)
{
}

int TConvertRecord::IndexOf(const QString& field) const
{
    for (int i = 0; i < int(mFields.size()); ++i)
        if (mFields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TConvertRecord::Value(const QString& field) const
{
    const int i = IndexOf(field);
    return i >= 0 && mSet[i] ? mValues[i] : QVariant();
}

bool TConvertRecord::SetValue(const QString& field, const QVariant& value)
{
    const int i = IndexOf(field);
    if (i < 0)
        return false;
    mValues[i] = value;
    mSet[i] = true;
    return true;
}

void TConvertRecord::Unset(const QString& field)
{
    const int i = IndexOf(field);
    if (i >= 0) {
        mValues[i] = QVariant();
        mSet[i] = false;
    }
}

bool TConvertRecord::IsSet(const QString& field) const
{
    const int i = IndexOf(field);
    return i >= 0 && mSet[i];
}

// ---------------------------------------------------------------------------------------------
// Copy

int CopyTable(Database& destination, const QString& destinationTable, const Database& source,
              const QString& sourceTable, const QString& targetVersion, const QString& sourceVersion,
              const QStringList& destinationFields, const QStringList& sourceFields,
              const TConvertRecordProc& onRecord, std::vector<TRefusedRow>* refused)
{
    QString error;
    auto rows = source.OpenQuery(QStringLiteral("select * from ") + QuoteName(sourceTable), &error);
    if (!rows)
        throw DbError(QStringLiteral("la table %1 ne peut pas être lue (%2)").arg(sourceTable, error));

    const std::vector<ColumnInfo> columns = ColumnInfos(destination, destinationTable);
    const std::vector<ColumnInfo> sourceColumns = ColumnInfos(source, sourceTable);
    auto sourceInfo = [&sourceColumns](const QString& field) -> const ColumnInfo* {
        for (const ColumnInfo& c : sourceColumns)
            if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    };
    auto info = [&columns](const QString& field) -> const ColumnInfo* {
        for (const ColumnInfo& c : columns)
            if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    };

    int copied = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        TConvertRecord row(destinationTable, destinationFields);
        for (const QString& field : destinationFields) {
            const int from = rows->ColumnIndex(field);
            if (from < 0)
                continue; // a column the earlier version did not have keeps its default
            QVariant value = rows->Value(from);
            const ColumnInfo* c = info(field);
            if (c && c->text && value.typeId() == QMetaType::QByteArray)
                value = PackedBytesToText(value.toByteArray());
            if (!value.isValid() && c && c->defaultForNull)
                continue;
            row.SetValue(field, value);
        }
        if (onRecord)
            onRecord(row, *rows, targetVersion, destinationFields, sourceFields, sourceVersion);

        // A key is never made up: the engine would number a row whose integer key is empty.
        QString keyProblem;
        for (const ColumnInfo& c : columns) {
            if (!c.key || !keyProblem.isEmpty())
                continue;
            const QVariant key = row.Value(c.name);
            if (!key.isValid() || key.isNull())
                keyProblem = QStringLiteral("la clé %1 est vide").arg(c.name);
            else if (c.integer && !WholeNumber(key))
                keyProblem = QStringLiteral("la clé %1 n'est pas un nombre entier").arg(c.name);
        }
        if (!keyProblem.isEmpty()) {
            if (refused)
                refused->push_back({destinationTable, DescribeRow(row, columns), DescribeSourceRow(*rows, columns),
                                    keyProblem, {}});
            continue;
        }
        // Text where a number belongs: the column keeps its default, the value is listed,
        // whether the old column held numbers or text (a column that an earlier version kept
        // as text is read as its upgrade leaves it). Blank text in such a column was never
        // typed: it too keeps the default, unlisted.
        for (const ColumnInfo& c : columns) {
            const QVariant value = row.Value(c.name);
            const ColumnInfo* old = sourceInfo(c.name);
            if (c.key || !c.number || !old || !row.IsSet(c.name) || !value.isValid() || value.isNull() ||
                ReadsAsNumber(value))
                continue;
            if (!old->number && value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()) {
                row.Unset(c.name);
                continue;
            }
            const int from = rows->ColumnIndex(c.name);
            if (refused)
                refused->push_back({destinationTable, DescribeRow(row, columns),
                                    QStringLiteral("%1=%2").arg(c.name, StoredText(from >= 0 ? rows->Value(from) : value, false)),
                                    QStringLiteral("ce n'est pas un nombre, la colonne garde sa valeur par défaut"),
                                    c.name});
            row.Unset(c.name);
        }

        QStringList names, marks;
        QVariantList values;
        for (const QString& field : destinationFields) {
            if (!row.IsSet(field))
                continue;
            names << QuoteName(field);
            marks << QStringLiteral("?%1").arg(values.size() + 1);
            values << row.Value(field);
        }
        const QString sql =
            names.isEmpty()
                ? QStringLiteral("insert into %1 default values").arg(QuoteName(destinationTable))
                : QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(QuoteName(destinationTable), names.join(QLatin1Char(',')),
                           marks.join(QLatin1Char(',')));
        try {
            destination.Execute(sql, values);
        } catch (const DbError& e) {
            if (RowRefused(destination)) {
                if (refused)
                    refused->push_back({destinationTable, DescribeRow(row, columns), DescribeSourceRow(*rows, columns),
                                        e.message(), {}});
                continue;
            }
            throw DbError(QStringLiteral("la ligne %1 de la table %2 n'a pas pu être écrite (%3)")
                              .arg(DescribeRow(row, columns), destinationTable, e.message()));
        }
        ++copied;
    }
    return copied;
}

ConvertStatus ConvertDatabase(const QString& reachedFile, const QString& templateFile,
                              const TConvertRecordProc& onRecord, const QStringList& tables,
                              const QString& sourceVersion, const QString& targetVersion)
{
    // A database reached through a symbolic link is converted where it lies: the link stays a
    // link, and the backup goes beside the file it designates.
    const QString databaseFile = DesignatedFile(reachedFile);
    const QFileInfo fileInfo(databaseFile);
    RemoveStaleConversionFiles(fileInfo.path());
    // The working copy lies beside the database, so that it takes its place by a rename.
    // A file already there under that name (the database itself, or a file of the operator's)
    // is never overwritten: the working copy then takes the first free numbered name.
    QString workingFile = fileInfo.dir().filePath(kWorkingFile);
    for (int n = 1; QFileInfo::exists(workingFile); ++n)
        workingFile = fileInfo.dir().filePath(QStringLiteral("%1.%2.tmp").arg(kWorkingFile).arg(n));
    bool workingMade = false;
    ConvertNotes notes;

    try {
        if (tables.isEmpty())
            throw ConvertFailure{QStringLiteral("aucune table n'est à convertir")};
        if (!fileInfo.isFile())
            throw ConvertFailure{QStringLiteral("le fichier n'existe pas")};
        if (!QFileInfo(templateFile).isFile())
            throw ConvertFailure{
                QStringLiteral("la base modèle %1 est introuvable").arg(Native(templateFile))};

        // The old file is only read: whatever happens later, it stays as it was.
        Database old;
        QString error;
        if (!old.Open(databaseFile, &error, true))
            throw ConvertFailure{QStringLiteral("elle ne peut pas être lue (%1)").arg(error)};
        if (Key(VersionMarker(old)) != Key(sourceVersion))
            return ConvertStatus::OtherVersion;

        workingMade = true;
        if (!CopyFileOver(templateFile, workingFile))
            throw ConvertFailure{QStringLiteral("la base modèle %1 n'a pas pu être copiée dans %2")
                                     .arg(Native(templateFile), Native(workingFile))};
        {
            QFile note(WorkingNote(workingFile));
            note.open(QIODevice::WriteOnly);  // without it the copy stays if the program is stopped
        }
        {
            Database work;
            if (!work.Open(workingFile, &error))
                throw ConvertFailure{QStringLiteral("la copie de travail %1 ne s'ouvre pas (%2)")
                                         .arg(Native(workingFile), error)};
            if (Key(VersionMarker(work)) != Key(targetVersion))
                throw ConvertFailure{QStringLiteral("la base modèle %1 n'est pas de la version %2")
                                         .arg(Native(templateFile), targetVersion)};
            FillWorkingCopy(work, old, databaseFile, onRecord, tables, sourceVersion, targetVersion, notes);
        }
        old.Close();
        const QString backup = ReplaceDatabase(databaseFile, workingFile);
        if (!notes.Empty())
            TellConvertNotes(databaseFile, backup, targetVersion, notes);
        return ConvertStatus::Converted;
    } catch (const ConvertFailure& failure) {
        if (workingMade)
            RemoveWorkingFile(workingFile);
        TellFailure(databaseFile, targetVersion, failure.reason);
        return ConvertStatus::Failed;
    }
}

// ---------------------------------------------------------------------------------------------
// Upgrade

void UpgradeRecord(TConvertRecord& destination, const Query&, const QString&, const QStringList&,
                   const QStringList& sourceFields, const QString&)
{
    const QString table = destination.TableName().toUpper();
    if (table == QLatin1String("BV_PERSONNE_TRAITEMENT_DETAIL")) {
        // Details stored before the pay-scale periods were numbered belong to period 7, the
        // grid in force when those versions were current.
        bool ok = false;
        const QVariant periode = destination.Value(QStringLiteral("periode_bareme"));
        if (periode.isValid() && periode.toInt(&ok) == 0 && ok)
            destination.SetValue(QStringLiteral("periode_bareme"), 7);
        destination.SetValue(QStringLiteral("payeperiode_bareme"), 7);
    } else if (table == QLatin1String("BV_PERSONNE_TRAITEMENT")) {
        // The note was typed as text: "12,5" and " 12.5 " are 12.5, a blank note is none;
        // what is no number stays text, which the copy leaves out and lists.
        const QString field = QStringLiteral("note");
        const QVariant note = destination.Value(field);
        if (note.isValid() && !note.isNull()) {
            QString text = note.toString().trimmed();
            if (text.isEmpty()) {
                destination.SetValue(field, QVariant());
            } else {
                text.replace(QLatin1Char(','), QLatin1Char('.'));
                bool ok = false;
                const double value = text.toDouble(&ok); // C locale
                if (ok && std::isfinite(value))
                    destination.SetValue(field, value);
            }
        }
    } else if (table == QLatin1String("BV_GRADES")) {
        // Grades of a table without the column were all in use: they stay visible.
        if (!ContainsField(sourceFields, QStringLiteral("visible")))
            destination.SetValue(QStringLiteral("visible"), 1);
    } else if (table == QLatin1String("BV_RUB_GRADES")) {
        // One amount per grade before the second column: the office paid it in every period.
        if (!ContainsField(sourceFields, QStringLiteral("valeur2008")))
            destination.SetValue(QStringLiteral("valeur2008"), destination.Value(QStringLiteral("valeur2007")));
    }
}

QString UpgradedAbsentColumn(const QString& table, const QString& column)
{
    const QString t = table.toUpper();
    const QString c = column.toLower();
    if (t == QLatin1String("BV_GRADES") && c == QLatin1String("visible"))
        return QStringLiteral("1");
    if (t == QLatin1String("BV_RUB_GRADES") && c == QLatin1String("valeur2008"))
        return QStringLiteral("la valeur de valeur2007 de chaque ligne");
    if (t == QLatin1String("BV_PERSONNE") &&
        (c == QLatin1String("paye_trait") || c == QLatin1String("paye_rappel") ||
         c == QLatin1String("paye_prime") || c == QLatin1String("paye_hs")))
        return QStringLiteral("recalculée à la connexion d'après les calculs enregistrés");
    return {};
}

const std::vector<TUpgradeSource>& UpgradeSources()
{
    static const QStringList withGrades = {
        QStringLiteral("USERS"),
        QStringLiteral("bv_grades"),
        QStringLiteral("bv_rub_grades"),
        QStringLiteral("bv_personne"),
        QStringLiteral("bv_personne_traitement"),
        QStringLiteral("bv_personne_traitement_detail"),
        QStringLiteral("bv_enfants"),
    };
    // From 2009 on the template's grades and grade values stand.
    static const QStringList withoutGrades = {
        QStringLiteral("USERS"),
        QStringLiteral("bv_personne"),
        QStringLiteral("bv_personne_traitement"),
        QStringLiteral("bv_personne_traitement_detail"),
        QStringLiteral("bv_enfants"),
        QStringLiteral("bv_situations"),
    };
    static const std::vector<TUpgradeSource> sources = {
        {QStringLiteral("PAYE2008-03-19"), withGrades},
        {QStringLiteral("PAYE2008-05-10"), withGrades + QStringList{QStringLiteral("bv_situations")}},
        {QStringLiteral("PAYE2009-02-20"), withoutGrades},
        {QStringLiteral("PAYE2009-03-20"), withoutGrades},
        {QStringLiteral("PAYE2009-03-25"), withoutGrades},
    };
    return sources;
}

bool UpgradeDatabase(const QString& databaseFile, const QString& templateFile)
{
    const QString model =
        templateFile.isEmpty() ? QDir(ExeDir).filePath(QStringLiteral("DBModele.new")) : templateFile;
    for (const TUpgradeSource& source : UpgradeSources()) {
        switch (ConvertDatabase(databaseFile, model, UpgradeRecord, source.Tables, source.Version,
                                DATABASE_VERSION)) {
        case ConvertStatus::Converted:
            return true;
        case ConvertStatus::Failed:
            return false; // told already
        case ConvertStatus::OtherVersion:
            break;
        }
    }

    QString marker;
    {
        Database db;
        if (db.Open(databaseFile, nullptr, true))
            marker = Trimmed(VersionMarker(db));
    }
    QStringList known;
    for (const TUpgradeSource& source : UpgradeSources())
        known << source.Version;
    ShowMessageBox(
        kTitle,
        QStringLiteral("La base de données %1 est de la version %2, qu'aucune conversion ne connaît : "
                       "elle n'a été ni convertie ni ouverte.\nVersions convertibles à la version %3 : %4.")
            .arg(Native(databaseFile), marker.isEmpty() ? QStringLiteral("inconnue") : marker,
                 DATABASE_VERSION, known.join(QStringLiteral(", "))),
        MsgIcon::Error);
    return false;
}

void RemoveStaleConversionFiles(const QString& folder)
{
    const QDir dir(folder);
    static const QRegularExpression workingName(QStringLiteral("^NEW\\.MDB(\\.[0-9]+\\.tmp)?$"));
    const QStringList notes =
        dir.entryList({kWorkingNote + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& note : notes) {
        const QString working = note.mid(kWorkingNote.size());
        if (workingName.match(working).hasMatch())
            RemoveWorkingFile(dir.filePath(working));
        QFile::remove(dir.filePath(note));
    }
}

void SetConvertProgressSink(ProgressSink* sink)
{
    gConvertSink = sink;
}
ProgressSink* ConvertProgressSink()
{
    return gConvertSink;
}
