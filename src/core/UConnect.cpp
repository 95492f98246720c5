#include "core/UConnect.h"

#include "common/EngineFailure.h"
#include "common/BVLib.h"
#include "common/BVLibFiles.h"
#include "common/Clock.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "common/ScriptRunner.h"
#include "core/UDB.h"
#include "core/UPayeTypeBareme.h"
#include "core/UUsers.h"
#include "platform/db/DataModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <map>

namespace {
QString gAlias;
QString gDatabaseFile;

QString Key(const QString& s) { return Trimmed(s).toUpper(); }

const QByteArray kDataSources = QByteArrayLiteral("ODBC Data Sources");

// An update file can add a pay-scale period but not its grid: such a period is priced on
// another period's grid (or on none), which the operator learns here, once per connection.
void TellPeriodsWithoutGrid(const Tfdb& db)
{
    const TPeriode_bareme periodes(db);
    const TBareme bareme(db);
    const QString text = TextePeriodesSansGrille(PeriodesSansGrille(periodes, bareme));
    if (!text.isEmpty())
        ShowMessageBox(QStringLiteral("Connexion"),
                       text + QStringLiteral("\nUn fichier de mise à jour peut ajouter une période de barème, mais "
                                             "pas sa grille : vérifiez les paies de ces périodes."),
                       MsgIcon::Warning);
}

/// An ini file kept as its bytes, line by line: each line keeps its own end ("\r" before
/// the "\n" of a CR LF file), so that every line we do not touch is written back as it was,
/// whatever its encoding.
class IniBytes {
public:
    explicit IniBytes(QByteArray content)
    {
        // A byte-order mark is kept, but is no part of the first line.
        if (content.startsWith(kBom)) {
            mBom = true;
            content.remove(0, kBom.size());
        }
        if (content.isEmpty())
            return;
        mLines = content.split('\n');
        mFinalBreak = content.endsWith('\n');
        if (mFinalBreak)
            mLines.removeLast();
        mCr = std::any_of(mLines.begin(), mLines.end(), [](const QByteArray& l) { return l.endsWith('\r'); });
    }

    QByteArray Content() const
    {
        QByteArray out = (mBom ? kBom : QByteArray()) + mLines.join('\n');
        if (mFinalBreak)
            out += '\n';
        return out;
    }
    bool Changed() const { return mChanged; }

    /// Sets `key`=`value` in `section` (names compared ignoring case, as the ODBC manager
    /// does); adds the section or the key when missing; nothing when the value is already so.
    void Set(const QByteArray& section, const QByteArray& key, const QByteArray& value)
    {
        int start = -1;  // line of the section header
        int end = int(mLines.size());
        for (int i = 0; i < int(mLines.size()); ++i) {
            const QByteArray name = SectionName(mLines[i]);
            if (name.isNull())
                continue;
            if (start >= 0) {
                end = i;
                break;
            }
            if (qstricmp(name.constData(), section.constData()) == 0)
                start = i;
        }
        const QByteArray entry = key + '=' + value;
        if (start < 0) {
            if (!mLines.isEmpty() && !mLines.last().trimmed().isEmpty())
                Append({});
            Append('[' + section + ']');
            Append(entry);
            return;
        }
        int last = start;  // last non-blank line of the section
        for (int i = start + 1; i < end; ++i) {
            const QByteArray t = mLines[i].trimmed();
            if (t.isEmpty())
                continue;
            last = i;
            const qsizetype eq = t.indexOf('=');
            if (eq > 0 && qstricmp(t.left(eq).trimmed().constData(), key.constData()) == 0) {
                if (t.mid(eq + 1).trimmed() == value)
                    return;
                mLines[i] = entry + (mLines[i].endsWith('\r') ? "\r" : "");
                mChanged = true;
                return;
            }
        }
        if (last == int(mLines.size()) - 1)
            Append(entry);
        else
            mLines.insert(last + 1, Line(entry));
        mChanged = true;
    }

private:
    static inline const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

    /// The name of the section a line opens ("[name]", blanks and a comment after it allowed);
    /// a null array when the line opens none.
    static QByteArray SectionName(const QByteArray& line)
    {
        const QByteArray t = line.trimmed();
        const qsizetype close = t.indexOf(']');
        if (!t.startsWith('[') || close < 0)
            return {};
        const QByteArray rest = t.mid(close + 1).trimmed();
        if (!rest.isEmpty() && !rest.startsWith(';') && !rest.startsWith('#'))
            return {};
        return t.mid(1, close - 1).trimmed();
    }

    QByteArray Line(const QByteArray& text) const { return mCr ? text + '\r' : text; }
    /// A new last line: the line before it gets its break, and so does the file.
    void Append(const QByteArray& text)
    {
        if (!mFinalBreak && !mLines.isEmpty() && mCr && !mLines.last().endsWith('\r'))
            mLines.last() += '\r';
        mLines << Line(text);
        mFinalBreak = true;
        mChanged = true;
    }

    QByteArrayList mLines;
    bool mBom = false;
    bool mFinalBreak = false;
    bool mCr = false;
    bool mChanged = false;
};
} // namespace

bool HoldsControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString ControlCharactersShown(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return text;
}

bool DatabaseFileNameAccepted(const QString& file)
{
    return !QFileInfo(file).completeBaseName().contains(QLatin1Char('.')) &&
           !HoldsControlCharacter(QFileInfo(file).absoluteFilePath());
}

QString AcceptedDatabaseFileName(const QString& file)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    const bool database = suffix.compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0
                          || suffix.compare(QLatin1String("accdb"), Qt::CaseInsensitive) == 0;
    QString base = database ? info.completeBaseName() : info.fileName();
    base.replace(QLatin1Char('.'), QLatin1Char('-'));
    // The folder as it was given, whatever its form.
    return file.left(file.size() - info.fileName().size()) + base + QLatin1Char('.')
           + (database ? suffix : QStringLiteral("mdb"));
}

bool CheckDatabaseFileName(const QString& file)
{
    if (DatabaseFileNameAccepted(file))
        return true;
    if (HoldsControlCharacter(QFileInfo(file).absoluteFilePath()))
        ShowMessage(QStringLiteral("Nom du fichier de base de données incorrecte : il contient un caractère de "
                                   "contrôle (un saut de ligne, par exemple), remplacé ici par « ? ».\r\n")
                    + ControlCharactersShown(file));
    else
        ShowMessage(QStringLiteral("Nom du fichier de base de données incorrecte\r\n") + file);
    return false;
}

QString CurrentAlias() { return gAlias; }
QString CurrentDatabaseFile() { return gDatabaseFile; }

QString UserDsnFile()
{
    const QString env = qEnvironmentVariable("ODBCINI");
    return env.isEmpty() ? QDir::home().filePath(QStringLiteral(".odbc.ini")) : env;
}

bool RegisterAccessDSN(const QString& dsn, const QString& file)
{
    // A line break in a value would open lines, even sections, of its own.
    if (HoldsControlCharacter(dsn) || HoldsControlCharacter(QFileInfo(file).absoluteFilePath()))
        return false;
    const QString path = UserDsnFile();
    QByteArray content;
    QFile in(path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return false;
        content = in.readAll();
        in.close();
    }
    const QByteArray name = dsn.toUtf8();
    IniBytes ini(content);
    ini.Set(kDataSources, name, QByteArrayLiteral("SQLite3"));
    ini.Set(name, QByteArrayLiteral("Description"), name);
    ini.Set(name, QByteArrayLiteral("Driver"), QByteArrayLiteral("SQLite3"));
    ini.Set(name, QByteArrayLiteral("Database"), QFile::encodeName(QFileInfo(file).absoluteFilePath()));
    if (!ini.Changed())
        return true;

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(ini.Content());
    return out.commit();
}

bool ApplySQLUpdates(Database& db, const QString& updateMask, int* appliedCount)
{
    if (updateMask.isEmpty())
        return true;
    db.TryExecute(QStringLiteral("create table UPDATESQLFILEHIST (sqlfile char(45) primary key,date_maj date)"));

    QString error;
    auto history = db.OpenQuery(QStringLiteral("select sqlfile from UPDATESQLFILEHIST"), &error);
    if (!history) {
        // Without the history every file would run again over the database.
        ShowMessageBox(QStringLiteral("Mise à jour"),
                       QStringLiteral("L'historique des mises à jour de la base de données ne peut pas être "
                                      "lu ; aucune mise à jour n'a été appliquée.\n%1")
                           .arg(error),
                       MsgIcon::Error);
        return false;
    }
    QSet<QString> applied;
    for (history->First(); !history->Eof(); history->Next())
        applied.insert(Key(history->Str(QStringLiteral("sqlfile"))));

    // The names on disk are matched and compared ignoring case but opened as they are.
    const QFileInfo mask(updateMask);
    QDir folder = mask.dir();
    folder.setNameFilters({mask.fileName()});
    folder.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    std::map<QString, QString> pending;  // upper-cased name → real path, in name order
    const QStringList entries = folder.entryList(QDir::NoFilter, QDir::Name);
    for (const QString& name : entries) {
        const QString key = Key(name);
        if (!applied.contains(key) && !pending.count(key))
            pending.emplace(key, folder.filePath(name));
    }

    const QString today = StoredDateText(Today());
    int appliedNow = 0;
    for (const auto& [key, path] : pending) {
        try {
            Transaction transaction(db);
            QString refusal;
            if (!RunSQLScript(db, path, &refusal)) {
                if (refusal.isEmpty())
                    continue;  // no marker: nothing ran, nothing to record
                // Nothing of it ran; the files after it may build on it: they wait for it.
                ShowMessageBox(QStringLiteral("Mise à jour"),
                               refusal + QStringLiteral("\nLes mises à jour suivantes n'ont pas été appliquées."),
                               MsgIcon::Error);
                return false;
            }
            db.Execute(QStringLiteral("insert into UPDATESQLFILEHIST values(") + SQLQuote(key)
                       + QStringLiteral(",") + SQLQuote(today) + QStringLiteral(")"));
            transaction.Commit();
            ++appliedNow;
            if (appliedCount)
                ++*appliedCount;
        } catch (const DbError& e) {
            // Later files build on this one: stop here; the file runs again next time. The
            // files before it are committed: the database did change.
            QString what = QStringLiteral("La mise à jour %1 n'a pas pu être enregistrée ; elle a été annulée, "
                                          "ainsi que les suivantes.")
                               .arg(QFileInfo(path).fileName());
            if (appliedNow > 0)
                what += QStringLiteral(" Les mises à jour appliquées avant elle le restent.");
            ShowEngineFailure(what, e.message(), QStringLiteral("Mise à jour"), appliedNow == 0);
            return false;
        }
    }
    return true;
}

int ConnectDatabase(DataModule* owner, const QString& alias, const QString& file, const QString& version,
                    bool withLogin, bool withProgress, const QString& updateMask)
{
    gAlias = alias;
    gDatabaseFile = file;
    CurrentUserName.clear();
    CurrentPassword.clear();
    CurrentUserPriority = QStringLiteral("A");

    if (!owner)
        return CONNECT_NO_DATABASE;
    if (!CheckDatabaseFileName(file))
        return CONNECT_BAD_FILE_NAME;

    // A database copied from a read-only medium must still take the updates and the pay runs.
    ClearFileAttributes(file);
    RegisterAccessDSN(alias, file);

    // A module connected before keeps nothing of its previous database.
    for (KeyedTable* table : owner->DataSets())
        table->Close();
    Database& db = owner->Db();
    db.Close();
    if (!db.Open(file))
        return CONNECT_FAILED;

    if (!version.isEmpty()) {
        QString marker;
        auto q = db.OpenQuery(QStringLiteral("select * from version"));
        if (q && q->RecordCount() == 1)
            marker = q->Str(QStringLiteral("version"));
        if (Key(marker) != Key(version)) {
            db.Close();
            return CONNECT_VERSION_MISMATCH;
        }
    }

    int updatesApplied = 0;
    if (db.IsReadOnly()) {
        // A write-protected medium: the operator learns it here, once, rather than from each
        // save that fails; no update file can be applied either.
        ShowMessageBox(QStringLiteral("Connexion"),
                       QStringLiteral("La base de données %1 est ouverte en lecture seule (support protégé en "
                                      "écriture ou fichier non modifiable) : elle peut être consultée, mais rien "
                                      "ne pourra y être enregistré, et ses mises à jour n'ont pas été appliquées.")
                           .arg(QDir::toNativeSeparators(file)),
                       MsgIcon::Warning);
    } else if (!updateMask.isEmpty()) {
        ApplySQLUpdates(db, updateMask, &updatesApplied);
    }

    if (withLogin) {
        db.TryExecute(QStringLiteral(
            "create table users (username char(30) primary key,password char(8), priorite char(1))"));
        if (!LoginUser(db)) {
            db.Close();
            return CONNECT_LOGIN_REFUSED;
        }
    }

    const auto& dataSets = owner->DataSets();
    if (withProgress) {
        ProgressCreate();
        ProgressStart(int(dataSets.size()),
                      QStringLiteral("Ouverture de la base de données… s.v.p patientez"));
    }
    QStringList errors;
    for (KeyedTable* table : dataSets) {
        try {
            table->Open();
        } catch (const std::exception& e) {
            table->Close();
            ProcessPendingMessages();
            const auto* dbError = dynamic_cast<const DbError*>(&e);
            errors << QStringLiteral("%1 : %2").arg(
                table->TableName(), dbError ? dbError->message() : QString::fromLocal8Bit(e.what()));
        }
        if (withProgress)
            ProgressStep(1);
    }
    // Opening writes nothing; update files applied just before did change the database.
    if (!errors.isEmpty())
        ShowMessage(EngineFailureText(QStringLiteral("Certaines tables de la base de données n'ont pas pu être ouvertes."),
                                      errors.join(QStringLiteral("\n------------\n")), updatesApplied == 0));
    if (withProgress)
        ProgressClose();
    if (const auto* payroll = dynamic_cast<const Tfdb*>(owner))
        TellPeriodsWithoutGrid(*payroll);
    return CONNECT_OK;
}
