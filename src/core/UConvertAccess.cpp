#include "core/UConvertAccess.h"

#include "common/BVLib.h"
#include "common/BVLibFiles.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "core/UConnect.h"
#include "core/UConvertDatabase.h"
#include "platform/access/AccessReader.h"
#include "platform/db/Database.h"
#include "platform/db/SqlValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <filesystem>

using dbdetail::QuoteName;

namespace
{

const QString kTitle = QStringLiteral("Conversion de la base de données");
// The working folder of one reading, made by QTemporaryDir.
const QString kWorkingFolder = QStringLiteral(".velmora-conversion-XXXXXX");
constexpr int kPumpEvery = 200; // rows copied between two looks at the window messages

QString Key(const QString& s)
{
    return Trimmed(s).toUpper();
}
QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

/// The progress display of a conversion: the conversion's own when the program set one.
class ConvertDisplay
{
  public:
    ConvertDisplay()
    {
        if (ProgressSink* sink = ConvertProgressSink())
            mScope = std::make_unique<ScopedProgressSink>(*sink);
    }

  private:
    std::unique_ptr<ScopedProgressSink> mScope;
};

/// Shows the tables and rows read: the bar counts the rows of the whole file, the caption
/// names the file and the table being read.
class ReadProgress
{
  public:
    explicit ReadProgress(QString file) : mFile(std::move(file))
    {
        // Shown before the first table: reading the list of tables of a damaged file may take
        // until the reading is stopped.
        ProgressCreate();
        ProgressStart(1, QStringLiteral("%1\nLecture de la liste des tables").arg(Native(mFile)));
        ProgressOfferCancel();
    }
    ~ReadProgress() { ProgressClose(); }
    ReadProgress(const ReadProgress&) = delete;
    ReadProgress& operator=(const ReadProgress&) = delete;

    void Show(const AccessReadProgress& p)
    {
        if (p.table != mTable) {
            mTable = p.table;
            ProgressStart(int(std::clamp<qint64>(p.totalRows, 1, INT_MAX)),
                          QStringLiteral("%1\nLecture de la table %2 sur %3 : %4 (%5 lignes)")
                              .arg(Native(mFile))
                              .arg(p.table)
                              .arg(p.tables)
                              .arg(p.tableName)
                              .arg(p.tableRows));
            mShown = 0;
        }
        if (p.rows > mShown)
            ProgressStep(int(p.rows - mShown));
        mShown = p.rows;
        ProcessPendingMessages();
    }

  private:
    QString mFile;
    int mTable = 0;
    qint64 mShown = 0;
};

/// Passes the conversion's progress on under the Access file's name, not the working copy's.
class RenamingSink : public ProgressSink
{
  public:
    RenamingSink(ProgressSink* target, QString caption) : mTarget(target), mCaption(std::move(caption)) {}
    void Create() override
    {
        if (mTarget)
            mTarget->Create();
    }
    void Start(int max, const QString&) override
    {
        if (mTarget)
            mTarget->Start(max, mCaption);
    }
    void Step(int delta) override
    {
        if (mTarget)
            mTarget->Step(delta);
    }
    void Close() override
    {
        if (mTarget)
            mTarget->Close();
    }
    void ProcessMessages() override
    {
        if (mTarget)
            mTarget->ProcessMessages();
    }

  private:
    ProgressSink* mTarget;
    QString mCaption;
};

/// Passes the conversion's messages on, naming the Access file instead of the working copy.
/// `text` with every name of a working file replaced by the name the operator knows.
QString Renamed(QString text, const QList<std::pair<QString, QString>>& renames)
{
    for (const auto& [from, to] : renames)
        text.replace(from, to);
    return text;
}

class RenamingPrompter : public Prompter
{
  public:
    /// Each pair (from, to) is replaced in turn.
    explicit RenamingPrompter(QList<std::pair<QString, QString>> renames)
        : mPrevious(&AppPrompter()), mRenames(std::move(renames))
    {
        SetAppPrompter(this);
    }
    ~RenamingPrompter() override { SetAppPrompter(mPrevious); }
    RenamingPrompter(const RenamingPrompter&) = delete;
    RenamingPrompter& operator=(const RenamingPrompter&) = delete;

    MsgAnswer Ask(MsgIcon icon, const QString& title, const QString& text, MsgButtons buttons,
                  MsgAnswer defaultAnswer) override
    {
        return mPrevious->Ask(icon, title, Renamed(text, mRenames), buttons, defaultAnswer);
    }

  private:
    Prompter* mPrevious;
    QList<std::pair<QString, QString>> mRenames;
};

/// The version marker of a database file; empty when table version holds no single row. False
/// in `isPayroll` when the table is missing.
QString VersionOf(const QString& file, bool& isPayroll)
{
    Database db;
    isPayroll = db.Open(file, nullptr, true) && db.TableExists(QStringLiteral("version"));
    if (!isPayroll)
        return {};
    auto q = db.OpenQuery(QStringLiteral("select * from version"));
    return q && q->RecordCount() == 1 ? Trimmed(q->Str(QStringLiteral("version"))) : QString();
}

/// Every table of the template but its version marker: what the current version carries over.
QStringList TemplateTables(const QString& templateFile)
{
    QStringList tables;
    Database db;
    if (!db.Open(templateFile, nullptr, true))
        return tables;
    for (const QString& name : db.TableNames())
        if (Key(name) != QLatin1String("VERSION"))
            tables << name;
    return tables;
}

/// Where the start-up of the program looks for what an interrupted reading left.
QString NotesFolder()
{
    const QString folder = ExeDir.isEmpty() ? QString() : QDir(ExeDir).filePath(QStringLiteral("databases"));
    return QFileInfo(folder).isDir() ? folder : QString();
}

// A note names a working folder made elsewhere: ".velmora-lecture-" and the folder's six
// letters or digits.
const QString kNotePrefix = QStringLiteral(".velmora-lecture-");

/// The kind of values a column's declared type holds, after the names the reading and the
/// template give them.
enum class ColumnKind { Unknown, Integer, Number, Text, Bytes, Date };

ColumnKind KindOf(const QString& declared)
{
    const QString type = declared.toUpper();
    if (type.isEmpty())
        return ColumnKind::Unknown;
    if (type.contains(QLatin1String("INT")) || type == QLatin1String("BIT"))
        return ColumnKind::Integer;
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return ColumnKind::Date;
    for (const char* text : {"CHAR", "TEXT", "CLOB"})
        if (type.contains(QLatin1String(text)))
            return ColumnKind::Text;
    for (const char* bytes : {"BIN", "BLOB", "GUID"})
        if (type.contains(QLatin1String(bytes)))
            return ColumnKind::Bytes;
    return ColumnKind::Number;
}

struct Column {
    QString name;
    QString type;
    bool key = false;
};

std::vector<Column> ColumnsOf(const Database& db, const QString& table)
{
    std::vector<Column> columns;
    auto q = db.OpenQuery(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteName(table)));
    if (!q)
        return columns;
    for (q->First(); !q->Eof(); q->Next())
        columns.push_back({q->Str(QStringLiteral("name")), q->Str(QStringLiteral("type")),
                           q->Int(QStringLiteral("pk")) > 0});
    return columns;
}

const Column* Find(const std::vector<Column>& columns, const QString& name)
{
    for (const Column& c : columns)
        if (Key(c.name) == Key(name))
            return &c;
    return nullptr;
}

/// Whether `name` could be `known` with one character changed by a damaged byte.
bool NearMiss(const QString& name, const QString& known)
{
    if (name.size() != known.size())
        return false;
    int differences = 0;
    for (qsizetype i = 0; i < name.size(); ++i)
        differences += name[i].toUpper() != known[i].toUpper();
    return differences == 1;
}

/// Whether a column name looks like what a damaged byte makes of a name, rather than a name an
/// office gave (whatever its letters, accents, signs or script): empty, or holding a control
/// character, the replacement character of an undecodable byte, a lone surrogate, a private or
/// unassigned code point.
bool DamagedName(const QString& name)
{
    if (Trimmed(name).isEmpty())
        return true;
    for (const QChar c : name) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return true;
        default:
            if (c == QChar::ReplacementCharacter)
                return true;
        }
    }
    return false;
}

/// Whether the values of `column` of `table` can all be carried exactly into a column of the
/// kind `want`: a whole number into a decimal one, never a decimal number into a whole one,
/// nor a date or text into a number, nor a number or text into a date. A column whose values
/// are decimal numbers that all happen to be whole is carried.
bool CarriedExactly(const Database& db, const QString& table, const Column& column, ColumnKind want)
{
    const ColumnKind got = KindOf(column.type);
    if (got == ColumnKind::Unknown || got == want)
        return true;
    switch (want) {
    case ColumnKind::Integer: {
        if (got != ColumnKind::Number)
            return false;
        auto q = db.OpenQuery(QStringLiteral("select count(*) from %1 where typeof(%2) = 'real' and %2 <> cast(%2 as "
                                             "integer)")
                                  .arg(QuoteName(table), QuoteName(column.name)));
        return q && !q->IsEmpty() && q->Value(0).toLongLong() == 0;
    }
    case ColumnKind::Number:
        return got == ColumnKind::Integer;
    case ColumnKind::Date:
        return false;
    default: // text and bytes take whatever they are given, as the copy writes it
        return true;
    }
}

/// A column whose name the reading gave with blanks around the name of a known column.
struct Rename {
    QString table, from, to;
};

/// What the reading gave of the tables carried over, against the columns the template knows:
/// the damage that refuses the conversion (empty when none), in `absent` the known columns the
/// file does not have ("TABLE : a, b"), which keep their default, and in `renames` the columns
/// to be given their known name before the copy. `current`: the file is of the current
/// version, whose columns all have the template's kinds (an earlier version typed its notes).
QString CheckStructure(const QString& workingFile, const QString& templateFile, const QStringList& tables,
                       bool current, QStringList& absent, std::vector<Rename>& renames)
{
    Database working, model;
    if (!working.Open(workingFile, nullptr, true) || !model.Open(templateFile, nullptr, true))
        return {};  // the conversion tells why it cannot open them
    for (const QString& entry : tables) {
        const QString newName = Key(entry.section(QLatin1Char(';'), 0, 0));
        const QString oldName = entry.contains(QLatin1Char(';')) ? Key(entry.section(QLatin1Char(';'), 1)) : newName;
        if (!working.TableExists(oldName) || !model.TableExists(newName))
            continue;
        const std::vector<Column> read = ColumnsOf(working, oldName);
        const std::vector<Column> known = ColumnsOf(model, newName);
        for (const Column& c : read) {
            if (const Column* k = Find(known, c.name)) {
                if (Find(read, c.name) != &c)
                    return QStringLiteral("la colonne %1 de la table %2 y figure deux fois").arg(k->name, newName);
                if (c.name != Trimmed(c.name))
                    renames.push_back({oldName, c.name, k->name});
                continue;
            }
            // A file may hold columns of its own (an earlier version's dropped since, an
            // office's); not one that reads as a known column that is missing, nor one whose
            // name no one could have given.
            bool damaged = DamagedName(c.name);
            for (const Column& k : known)
                damaged = damaged || (!Find(read, k.name) && NearMiss(c.name, k.name));
            if (damaged)
                return QStringLiteral("la colonne %1 de la table %2 n'est pas une colonne connue de cette table")
                    .arg(c.name, newName);
        }
        QStringList missing;
        for (const Column& k : known) {
            const bool packed = Key(k.name) == QLatin1String("RUB1") || Key(k.name) == QLatin1String("RUB2");
            const Column* c = Find(read, k.name);
            if (!c && (k.key || packed))
                return QStringLiteral("la colonne %1 de la table %2 est absente").arg(k.name, newName);
            if (!c) {
                missing << k.name;
                continue;
            }
            const ColumnKind kind = KindOf(c->type);
            // The notes of an earlier version are text, which its upgrade makes numbers; the
            // fixed rates beside their number are only copied, whatever they hold.
            const bool anyKind = (!current && newName == QLatin1String("BV_PERSONNE_TRAITEMENT") &&
                                  Key(k.name) == QLatin1String("NOTE")) ||
                                 (newName == QLatin1String("TAUXFIXE") && Key(k.name) != QLatin1String("NTAUX"));
            const bool expected =
                packed  ? kind == ColumnKind::Unknown || kind == ColumnKind::Text || kind == ColumnKind::Bytes
                : k.key ? kind == ColumnKind::Unknown || kind == KindOf(k.type)
                        : anyKind || CarriedExactly(working, oldName, *c, KindOf(k.type));
            if (!expected)
                return QStringLiteral("la colonne %1 de la table %2 contient des valeurs d'un autre type (%3) "
                                      "que celles de cette colonne")
                    .arg(c->name, newName, c->type);
        }
        if (!missing.isEmpty())
            absent << QStringLiteral("%1 : %2").arg(newName, missing.join(QStringLiteral(", ")));
    }
    return {};
}

bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

bool IsAccessDatabase(const QString& file)
{
    return IsAccessFile(file);
}

TAccessConversion::TAccessConversion(QString accessFile, QString target)
    : mAccessFile(std::move(accessFile)), mTarget(target.isEmpty() ? mAccessFile : std::move(target))
{
}

TAccessConversion::~TAccessConversion() = default;

void TAccessConversion::Fail(const QString& reason) const
{
    ShowMessageBox(kTitle,
                   QStringLiteral("Le fichier Access %1 n'a pas été converti ; il n'a pas été modifié.\n%2")
                       .arg(Native(mAccessFile), reason),
                   MsgIcon::Error);
}

bool TAccessConversion::Read(const QString& workFolder)
{
    RemoveStaleAccessConversions(workFolder);
    mFolder = std::make_unique<QTemporaryDir>(QDir(workFolder).filePath(kWorkingFolder));
    if (!mFolder->isValid()) {
        Fail(QStringLiteral("Le dossier %1 n'est pas accessible en écriture (%2).")
                 .arg(Native(workFolder), mFolder->errorString()));
        return false;
    }
    mFolderNote = std::make_unique<WorkingFolderNote>(mFolder->path());
    mWorkingFile = mFolder->filePath(QFileInfo(mAccessFile).fileName());
    QString error;
    bool read = false;
    bool cancelled = false;
    {
        ConvertDisplay display;
        ReadProgress progress(mAccessFile);
        read = ReadAccessDatabaseApart(
            mAccessFile, mWorkingFile, [&progress](const AccessReadProgress& p) { progress.Show(p); },
            [&cancelled] {
                ProcessPendingMessages();
                cancelled = ProgressCancelRequested();
                return !cancelled;
            },
            &error, mLimits);
    }
    if (read)
        return true;
    mFolderNote.reset();
    mFolder.reset();
    Fail(cancelled ? QStringLiteral("Sa lecture a été annulée.")
                   : QStringLiteral("Il ne peut pas être lu : %1.").arg(error));
    return false;
}

bool TAccessConversion::Convert(const QString& workingFile, const QString& templateFile)
{
    mWorkingFile = workingFile;
    bool isPayroll = false;
    const QString version = VersionOf(workingFile, isPayroll);
    if (!isPayroll) {
        Fail(QStringLiteral("Ce n'est pas une base de données de paye : la table version est absente."));
        return false;
    }

    // Whatever the version, the window keeps answering while the rows are copied.
    int rows = 0;
    auto pump = [&rows] {
        if (++rows % kPumpEvery == 0)
            ProcessPendingMessages();
    };
    QStringList tables;
    TConvertRecordProc onRecord;
    if (Key(version) == Key(DATABASE_VERSION)) {
        tables = TemplateTables(templateFile);
        onRecord = [&pump](TConvertRecord&, const Query&, const QString&, const QStringList&,
                           const QStringList&, const QString&) { pump(); };
    } else {
        for (const TUpgradeSource& source : UpgradeSources())
            if (Key(source.Version) == Key(version))
                tables = source.Tables;
        onRecord = [&pump](TConvertRecord& destination, const Query& source, const QString& target,
                           const QStringList& destinationFields, const QStringList& sourceFields,
                           const QString& sourceVersion) {
            UpgradeRecord(destination, source, target, destinationFields, sourceFields, sourceVersion);
            pump();
        };
    }
    if (tables.isEmpty()) {
        QStringList known{DATABASE_VERSION};
        for (const TUpgradeSource& source : UpgradeSources())
            known << source.Version;
        Fail(QStringLiteral("Sa version (%1) n'est pas connue ; versions prises en charge : %2.")
                 .arg(version.isEmpty() ? QStringLiteral("inconnue") : version,
                      known.join(QStringLiteral(", "))));
        return false;
    }

    QStringList absent;
    std::vector<Rename> renames;
    const bool current = Key(version) == Key(DATABASE_VERSION);
    const QString damage = CheckStructure(workingFile, templateFile, tables, current, absent, renames);
    if (!damage.isEmpty()) {
        Fail(QStringLiteral("Sa structure est endommagée : %1.").arg(damage));
        return false;
    }
    // The copy then finds them under their known names.
    if (!renames.empty()) {
        Database working;
        QString error;
        try {
            if (!working.Open(workingFile, &error))
                throw DbError(error);
            for (const Rename& r : renames)
                working.Execute(QStringLiteral("alter table %1 rename column %2 to %3")
                                    .arg(QuoteName(r.table), QuoteName(r.from), QuoteName(r.to)));
        } catch (const DbError& e) {
            Fail(QStringLiteral("Sa copie de travail n'a pas pu être préparée (%1).").arg(e.message()));
            return false;
        }
    }

    ConvertDisplay display;
    RenamingSink renaming(AppProgressSink(), Native(mAccessFile));
    ProgressSink* previousSink = ConvertProgressSink();
    SetConvertProgressSink(&renaming);
    // Messages name the Access file and the backup it will have, not the working files; the
    // conversion keeps the working database's former state as its first free ".bak.N".
    mWorkingBackup = NumberedBackupName(workingFile);
    RenamingPrompter prompter({{Native(mWorkingBackup), Native(NumberedBackupName(mTarget))},
                               {Native(workingFile), Native(mAccessFile)}});
    const ConvertStatus status =
        ConvertDatabase(workingFile, templateFile, onRecord, tables, version, DATABASE_VERSION);
    SetConvertProgressSink(previousSink);
    if (status == ConvertStatus::OtherVersion) // cannot happen: the marker was read above
        Fail(QStringLiteral("Sa version (%1) a changé pendant la conversion.").arg(version));
    // (an earlier version's conversion names the columns its tables lacked, with their values)
    if (status == ConvertStatus::Converted && !absent.isEmpty() && current)
        ShowMessageBox(kTitle,
                       QStringLiteral("Conversion du fichier Access %1 : ces colonnes, absentes de l'ancien fichier, "
                                      "prennent leur valeur par défaut :\n- %2\n")
                           .arg(Native(mAccessFile), absent.join(QStringLiteral("\n- "))),
                       MsgIcon::Information);
    return status == ConvertStatus::Converted;
}

bool TAccessConversion::ReadAndConvert(const QString& workFolder, const QString& templateFile)
{
    return Read(workFolder) && Convert(mWorkingFile, templateFile);
}

QString TAccessConversion::KeepAccessFile(const QString& target)
{
    const QString backup = NumberedBackupName(target);
    std::error_code ec;
    if (SameFile(mAccessFile, target))
        std::filesystem::create_hard_link(QFile::encodeName(mAccessFile).toStdString(),
                                          QFile::encodeName(backup).toStdString(), ec);
    if ((!SameFile(mAccessFile, target) || ec) && !CopyFileOver(mAccessFile, backup)) {
        Fail(QStringLiteral("Sa copie de sauvegarde %1 n'a pas pu être écrite.").arg(Native(backup)));
        return {};
    }
    KeepLeftOutRows(backup);
    return backup;
}

void TAccessConversion::KeepLeftOutRows(const QString& backup) const
{
    const QString suffix = QStringLiteral(".lignes-ecartees.txt");
    QFile leftOut(mWorkingBackup + suffix);
    if (mWorkingBackup.isEmpty() || !leftOut.open(QIODevice::ReadOnly))
        return;
    const QString text = Renamed(QString::fromUtf8(leftOut.readAll()),
                                 {{Native(mWorkingBackup), Native(backup)}, {Native(mWorkingFile), Native(mAccessFile)}});
    QSaveFile kept(backup + suffix);
    if (kept.open(QIODevice::WriteOnly) && kept.write(text.toUtf8()) >= 0 && kept.commit())
        return;
    // The working list goes with the working folder; the rows themselves are in the backup.
    ShowMessageBox(kTitle,
                   QStringLiteral("La liste des lignes écartées n'a pas pu être écrite dans %1 (%2) ; ces lignes "
                                  "restent dans l'ancien fichier, conservé tel quel dans %3.")
                       .arg(Native(backup + suffix), kept.errorString(), Native(backup)),
                   MsgIcon::Warning);
}

bool TAccessConversion::Install(const QString& target)
{
    const QString backup = KeepAccessFile(target);
    if (backup.isEmpty())
        return false;
    // The converted database takes the place of the operator's file: it keeps its permissions.
    QFile::setPermissions(mWorkingFile, QFileInfo(mAccessFile).permissions());
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(mWorkingFile).toStdString(),
                            QFile::encodeName(target).toStdString(), ec);
    if (ec) {
        QFile::remove(backup);
        Fail(QStringLiteral("La base convertie n'a pas pu prendre la place du fichier (%1).")
                 .arg(QString::fromLocal8Bit(ec.message().c_str())));
        return false;
    }
    return true;
}

WorkingFolderNote::WorkingFolderNote(const QString& workingFolder)
{
    const QString notes = NotesFolder();
    if (notes.isEmpty() || SameFile(notes, QFileInfo(workingFolder).absolutePath()))
        return;  // the start-up looks there already
    mNote = QDir(notes).filePath(kNotePrefix + QFileInfo(workingFolder).fileName().right(6));
    QFile note(mNote);
    if (!note.open(QIODevice::WriteOnly) || note.write(QFile::encodeName(QFileInfo(workingFolder).absoluteFilePath())) < 0)
        mNote.clear();
}

WorkingFolderNote::~WorkingFolderNote()
{
    if (!mNote.isEmpty())
        QFile::remove(mNote);
}

void RemoveStaleAccessConversions(const QString& folder)
{
    // kWorkingFolder once QTemporaryDir has put its six letters or digits for the X.
    static const QRegularExpression ours(QStringLiteral("^\\.velmora-conversion-[A-Za-z0-9]{6}$"));
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names)
        if (ours.match(name).hasMatch())
            QDir(dir.filePath(name)).removeRecursively();
    // Notes of working folders made elsewhere: the folder they name, when it is one of ours.
    static const QRegularExpression note(QStringLiteral("^\\.velmora-lecture-([A-Za-z0-9]{6})$"));
    const QStringList notes = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : notes) {
        const QRegularExpressionMatch match = note.match(name);
        if (!match.hasMatch())
            continue;
        QFile file(dir.filePath(name));
        const QString working = file.open(QIODevice::ReadOnly) ? QFile::decodeName(file.readAll()) : QString();
        file.close();
        const QFileInfo info(working);
        if (info.isAbsolute() && info.fileName() == kWorkingFolder.chopped(6) + match.captured(1) && info.isDir() &&
            !info.isSymLink())
            QDir(working).removeRecursively();
        QFile::remove(dir.filePath(name));
    }
}

bool ConvertAccessDatabase(const QString& accessFile, const QString& templateFile)
{
    // Reached through a symbolic link: converted where it lies, the link left as it is.
    const QString file = DesignatedFile(accessFile);
    TAccessConversion conversion(file);
    return conversion.ReadAndConvert(QFileInfo(file).absolutePath(), templateFile) && conversion.Install(file);
}
