#include "workbench/StartupSession.h"

#include "common/BVLib.h"
#include "common/BVLibFiles.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "core/UConnect.h"
#include "core/UConvertAccess.h"
#include "core/UConvertDatabase.h"
#include "core/UDB.h"
#include "core/UDatabaseHold.h"
#include "core/UPayeType.h"
#include "core/UUsers.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QThread>

#include <sqlite3.h>

#include <filesystem>

namespace {

const QString kAlias = QStringLiteral("DBVELMORA");
const QString kFirstDatabase = QStringLiteral("DBBVPaye.mdb");
const QString kRestoreTitle = QStringLiteral("Restaurer la base de données");
const QString kSaveTitle = QStringLiteral("Sauvegarder la Base de Données");

/// Raises the busy flag for one action.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~BusyScope() { mFlag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& mFlag;
};

QString Key(const QString& s) { return Trimmed(s).toUpper(); }

/// Two names of one file: the same upper-cased, trimmed absolute name, or the same file on
/// disk reached through another path.
bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(Trimmed(a)), fb(Trimmed(b));
    if (Key(QDir::cleanPath(fa.absoluteFilePath())) == Key(QDir::cleanPath(fb.absoluteFilePath())))
        return true;
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

/// Removes from `folder` the copies that a backup or a restore stopped in the middle left
/// there (and the probes of the program folder's check): the names QTemporaryFile gave them
/// below, nothing else.
void RemoveStaleCopies(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".velmora-copie-??????"), QStringLiteral(".velmora-copie-?????\?-journal"),
                       QStringLiteral(".velmora-essai-??????")},
                      QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        QFile::remove(dir.filePath(name));
}

QString EngineText(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

/// A database file written beside its final place and moved there only once checked.
class DatabaseCopy {
public:
    explicit DatabaseCopy(const QString& target)
        : mTarget(QFileInfo(target).absoluteFilePath()),
          mTemp(QFileInfo(mTarget).dir().filePath(QStringLiteral(".velmora-copie-XXXXXX")))
    {
    }

    /// Backup of `source` into the temporary file, then the integrity check.
    bool Fill(sqlite3* source, QString* error)
    {
        if (!mTemp.open()) {
            *error = QStringLiteral("le dossier %1 n'est pas accessible en écriture (%2)")
                         .arg(QDir::toNativeSeparators(QFileInfo(mTarget).path()), mTemp.errorString());
            return false;
        }
        mTemp.close();  // an empty file is an empty database to SQLite
        sqlite3* dest = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(mTemp.fileName()).constData(), &dest, SQLITE_OPEN_READWRITE,
                            nullptr)
            != SQLITE_OK) {
            *error = dest ? EngineText(dest) : QStringLiteral("mémoire insuffisante");
            sqlite3_close_v2(dest);
            return false;
        }
        const bool ok = Backup(source, dest, error) && QuickCheck(dest, error);
        if (sqlite3_close(dest) != SQLITE_OK && ok) {
            *error = EngineText(dest);
            sqlite3_close_v2(dest);
            return false;
        }
        return ok;
    }

    /// Puts the checked copy in place, replacing the target. The temporary file was made
    /// private to the program; the copy takes the permissions of `modeFrom`: masked by the
    /// file-creation mask when it is the copy's source (`masked`), as they are when the copy
    /// takes the place of that file. Never more readable than what it copies or replaces.
    bool Commit(QString* error, const QString& modeFrom, bool masked)
    {
        // When neither can be read, the copy stays private.
        if (masked)
            GiveSourceMode(mTemp.fileName(), modeFrom);
        else
            GiveModeOf(mTemp.fileName(), modeFrom);
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(mTemp.fileName()).toStdString(),
                                QFile::encodeName(mTarget).toStdString(), ec);
        if (ec) {
            *error = QString::fromLocal8Bit(ec.message().c_str());
            return false;
        }
        mTemp.setAutoRemove(false);
        return true;
    }

private:
    static bool Backup(sqlite3* source, sqlite3* dest, QString* error)
    {
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
        if (!backup) {
            *error = EngineText(dest);
            return false;
        }
        int rc;
        int waits = 0;
        // Another connection writing the source holds its lock a moment: wait up to 5 s.
        while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++waits > 50)
                break;
            QThread::msleep(100);
        }
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) {
            *error = QString::fromUtf8(sqlite3_errstr(rc));
            return false;
        }
        if (sqlite3_errcode(dest) != SQLITE_OK) {
            *error = EngineText(dest);
            return false;
        }
        return true;
    }

    static bool QuickCheck(sqlite3* db, QString* error)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK) {
            *error = EngineText(db);
            return false;
        }
        QStringList problems;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            problems << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            *error = EngineText(db);
            return false;
        }
        if (problems != QStringList{QStringLiteral("ok")}) {
            *error = QStringLiteral("la copie est endommagée (%1)").arg(problems.join(QStringLiteral("; ")));
            return false;
        }
        return true;
    }

    QString mTarget;
    QTemporaryFile mTemp;
};

} // namespace

bool BackupDatabase(sqlite3* source, const QString& target, QString* error)
{
    QString reason;
    if (!source) {
        reason = QStringLiteral("aucune base de données n'est ouverte");
    } else {
        DatabaseCopy copy(target);
        const char* sourceFile = sqlite3_db_filename(source, "main");
        if (copy.Fill(source, &reason) && copy.Commit(&reason, QFile::decodeName(sourceFile ? sourceFile : ""), true))
            return true;
    }
    if (error)
        *error = reason;
    return false;
}

QString CheckPayrollDatabase(const QString& file, bool earlierToo)
{
    if (!QFileInfo(file).isFile())
        return QStringLiteral("le fichier n'existe pas");
    Database db;
    QString error;
    if (!db.Open(file, &error, true))
        return error;
    if (!db.TableExists(QStringLiteral("version")))
        return QStringLiteral("ce n'est pas une base de données de paye (la table version est absente)");
    QString marker;
    auto q = db.OpenQuery(QStringLiteral("select * from version"));
    if (q && q->RecordCount() == 1)
        marker = q->Str(QStringLiteral("version"));
    if (Key(marker) == Key(DATABASE_VERSION))
        return {};
    if (earlierToo) {
        for (const TUpgradeSource& earlier : UpgradeSources())
            if (Key(marker) == Key(earlier.Version))
                return {};
    }
    return QStringLiteral("sa version (%1) n'est pas prise en charge ; la version attendue est %2")
        .arg(Trimmed(marker).isEmpty() ? QStringLiteral("inconnue") : Trimmed(marker), DATABASE_VERSION);
}

TVelmoraSession::TVelmoraSession(const QString& exeDir, TBVProfile& profile, const QStringList& arguments)
    : mExeDir(exeDir), mProfile(profile), mArguments(arguments)
{
    // What an earlier run stopped in the middle left in the folders it works in.
    QStringList folders = {DatabasesFolder()};
    const QString last = mProfile.ReadString(ProfileKey::DATABASENAME);
    if (!last.isEmpty() && !folders.contains(QFileInfo(last).absolutePath()))
        folders << QFileInfo(last).absolutePath();
    for (const QString& folder : std::as_const(folders)) {
        RemoveStaleCopies(folder);
        RemoveStaleConversionFiles(folder);
        RemoveStaleAccessConversions(folder);
    }
}

TVelmoraSession::~TVelmoraSession()
{
    if (fdb)
        fdb->Db().SetFileReplacedHandler(nullptr);
}

QString TVelmoraSession::HoldMarkFile() const { return mHold && mHold->Marked() ? mHold->MarkFile() : QString(); }

bool TVelmoraSession::HoldDatabase(const QString& file)
{
    if (mHold && mHold->Covers(file))
        return true;
    auto hold = TDatabaseHold::Take(file, QStringLiteral("Connexion"),
                                    QStringLiteral("Elle n'a pas été ouverte sur ce poste."));
    if (!hold)
        return false;
    mHold = std::move(hold);
    return true;
}

void TVelmoraSession::DatabaseReplaced()
{
    if (!mReplacedTold) {
        mReplacedTold = true;
        ShowMessageBox(QStringLiteral("Connexion"),
                       QStringLiteral("%1 :\n%2.").arg(QDir::toNativeSeparators(DatabaseFile()),
                                                       Database::FileReplacedText()),
                       MsgIcon::Error);
    }
    mDisconnectPending = true;
}

bool TVelmoraSession::DatabaseStillInPlace()
{
    if (!IsConnected() || fdb->Db().FileStillInPlace())
        return true;
    DatabaseReplaced();
    mDisconnectPending = false;
    DoDisconnect();
    return false;
}

QString TVelmoraSession::TemplateFile() const { return QDir(mExeDir).filePath(QStringLiteral("DBModele.new")); }
QString TVelmoraSession::DatabasesFolder() const { return QDir(mExeDir).filePath(QStringLiteral("databases")); }
QString TVelmoraSession::UpdateMask() const
{
    return QDir(mExeDir).filePath(QStringLiteral("update/updatevelmorabv.????.??.??.bv"));
}
QString TVelmoraSession::HelpFile() const { return QDir(mExeDir).filePath(QStringLiteral("Recommandations.doc")); }
QString TVelmoraSession::InstitutionName() const { return mProfile.ReadString(ProfileKey::ENTETE_FR_3); }

bool TVelmoraSession::IsConnected() const { return fdb && fdb->Db().IsOpen(); }
QString TVelmoraSession::DatabaseFile() const { return IsConnected() ? fdb->Db().FileName() : QString(); }

void TVelmoraSession::ApplySettingDefaults(TBVProfile& profile)
{
    auto setDefault = [&profile](const char* key, const QString& value) {
        if (profile.ReadString(QLatin1String(key)).isEmpty())
            profile.WriteString(QLatin1String(key), value);
    };
    // In region 31 the accountant's block is signed by delegation of the education director.
    setDefault(ProfileKey::COMPTABLE_ASSIGNATAIRE,
               profile.ReadString(ProfileKey::INSTITUTION_REGION) == QLatin1String("31")
                   ? QStringLiteral("P/LE DIRECTEUR DE L'EDUCATION\r\nET PAR DELEGATION DE SIGNATURE\r\n"
                                    "LE CHEF D'ETABLISSEMENT")
                   : QStringLiteral("LE GESTIONNAIRE"));
    setDefault(ProfileKey::USER_FAIT_A, profile.ReadString(ProfileKey::INSTITUTION_VILLE));
    setDefault(ProfileKey::EMPLOYEUR_NOM, QStringLiteral("DIRECTION DE L'EDUCATION (w) ")
                                              + profile.ReadString(ProfileKey::INSTITUTION_WILAYA));
    setDefault(ProfileKey::EMPLOYEUR_RAISON_SOCIALE, QStringLiteral("ENSEIGNEMENT"));
}

bool TVelmoraSession::CheckFolderWritable(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".velmora-essai-XXXXXX")));
    if (QFileInfo(folder).isDir() && probe.open())
        return true;
    if (!mFolderWarned) {
        mFolderWarned = true;
        ShowMessageBox(QStringLiteral("Dossier du programme"),
                       QStringLiteral("Le dossier %1 n'existe pas ou n'est pas accessible en écriture.\n"
                                      "Velmora enregistre ses paramètres (Profile.txt) dans le dossier du "
                                      "programme et ses bases de données dans son sous-dossier databases : "
                                      "donnez au compte courant le droit d'écrire dans %2.")
                           .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(mExeDir)),
                       MsgIcon::Warning);
    }
    return false;
}

QString TVelmoraSession::ResolveDatabaseFile()
{
    const QString folder = DatabasesFolder();
    QDir().mkpath(folder);
    const bool writable = CheckFolderWritable(mExeDir) && CheckFolderWritable(folder);

    QString file;
    if (mConnectCount == 0) {
        // The command line names the database of the start only, not of a restore.
        const QString argument = mArguments.value(0);
        if (!mArgumentTaken && !argument.isEmpty() && QFileInfo(argument).isFile())
            file = argument;
        else
            file = mProfile.ReadString(ProfileKey::DATABASENAME);
        mArgumentTaken = true;
    }

    ApplySettingDefaults(mProfile);

    // A first start: the databases folder is empty, the first database is made from the template.
    // (A mark a stopped workbench left beside a database since removed is no database.)
    QStringList present = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    present.removeIf(IsHoldMarkFile);
    const bool folderEmpty = present.isEmpty();
    if (!QFileInfo(file).isFile() && QFileInfo(TemplateFile()).isFile() && folderEmpty) {
        file = QDir(folder).filePath(kFirstDatabase);
        if (!CopyFileOver(TemplateFile(), file) && writable)
            ShowMessageBox(QStringLiteral("Nouvelle base de données"),
                           QStringLiteral("La base de données %1 n'a pas pu être créée à partir du modèle %2.")
                               .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(TemplateFile())),
                           MsgIcon::Error);
    }

    ++mConnectCount;

    if (!QFileInfo(file).isFile()) {
        file = ChooseDatabaseFile ? ChooseDatabaseFile(folder) : QString();
        if (file.isEmpty())
            return {};
        ProcessPendingMessages();
    }
    return file;
}

bool TVelmoraSession::AcceptConnectStatus(int status, const QString& file, const QString& reason)
{
    if (status == CONNECT_OK)
        return true;
    // A file that cannot be opened (unreadable, damaged, not a database) must not leave the
    // operator before a silent black window.
    if (status == CONNECT_FAILED)
        ShowMessageBox(QStringLiteral("Connexion"),
                       QStringLiteral("La base de données %1 n'a pas pu être ouverte.%2")
                           .arg(QDir::toNativeSeparators(file),
                                reason.isEmpty() ? QString() : QStringLiteral("\n") + reason),
                       MsgIcon::Error);
    if (status == CONNECT_VERSION_MISMATCH)
        ShowMessageBox(QStringLiteral("Version de la base de données"),
                       QStringLiteral("La base de données %1 n'est pas dans la version prise en charge par "
                                      "Velmora (%2) : elle n'a pas été ouverte.")
                           .arg(QDir::toNativeSeparators(file), DATABASE_VERSION),
                       MsgIcon::Error);
    return false;
}

bool TVelmoraSession::Connect()
{
    if (mBusy || IsConnected())
        return false;
    BusyScope busy(mBusy);
    return DoConnect();
}

bool TVelmoraSession::DoConnect()
{
    const QString file = ResolveDatabaseFile();
    if (file.isEmpty())
        return false;
    // A name the connection refuses is refused before anything is marked or converted (an
    // Access file's conversion and its backup would be left behind).
    if (!CheckDatabaseFileName(file))
        return false;
    // Held before anything is converted or opened: a file another workbench has open is
    // neither replaced by a conversion nor worked on by two operators at once.
    if (!HoldDatabase(file))
        return false;
    bool connected = false;
    const auto release = qScopeGuard([this, &connected] {
        if (!connected)
            mHold.reset();
    });
    // An office's Access file is converted in place first, then opened without the progress
    // window, as after any conversion.
    const bool fromAccess = IsAccessDatabase(file);
    if (fromAccess && !ConvertAccessDatabase(file, TemplateFile()))
        return false;  // the conversion told the operator why
    int status = ConnectDatabase(fdb, kAlias, file, DATABASE_VERSION, true, !fromAccess, UpdateMask());
    if (status == CONNECT_VERSION_MISMATCH) {
        // A database of an earlier version is converted, then opened again without the
        // progress window; the pay flags are rebuilt below as at every connection.
        if (!UpgradeDatabase(file, TemplateFile()))
            return false;  // the conversion told the operator why
        status = ConnectDatabase(fdb, kAlias, file, DATABASE_VERSION, true, false, UpdateMask());
    }
    if (!AcceptConnectStatus(status, file, fdb->Db().LastError()))
        return false;

    connected = true;
    mReplacedTold = false;
    mDisconnectPending = false;
    fdb->Db().SetFileReplacedHandler([this] { DatabaseReplaced(); });
    mProfile.WriteString(ProfileKey::DATABASENAME, QFileInfo(file).absoluteFilePath());
    fdb->Actualise_paye();
    mPayeInf.reset();
    mPayeInf = std::make_unique<TPayeInf>(*fdb);
    ProcessPendingMessages();
    NotifyStateChanged();
    return true;
}

void TVelmoraSession::Disconnect()
{
    if (mBusy)
        return;
    BusyScope busy(mBusy);
    DoDisconnect();
}

void TVelmoraSession::DoDisconnect(bool keepHold)
{
    if (!mProfile.Save() && !mSettingsWarned) {
        mSettingsWarned = true;
        ShowMessageBox(QStringLiteral("Paramètres"),
                       QStringLiteral("Les paramètres n'ont pas pu être enregistrés dans %1 : le dossier du "
                                      "programme n'est pas accessible en écriture.")
                           .arg(QDir::toNativeSeparators(mProfile.FilePath())),
                       MsgIcon::Warning);
    }
    mPayeInf.reset();
    if (fdb) {
        for (KeyedTable* table : fdb->DataSets())
            table->Close();
        fdb->Db().Close();
    }
    if (!keepHold)
        mHold.reset();
    mDisconnectPending = false;
    NotifyStateChanged();
    ProcessPendingMessages();
}

void TVelmoraSession::NotifyStateChanged()
{
    if (StateChanged)
        StateChanged();
}

QString TVelmoraSession::RequiredPriority(MainAction action)
{
    switch (action) {
    case MainAction::SaveDatabase:
    case MainAction::RestoreDatabase:
        return QStringLiteral("AB");
    case MainAction::GradeConfiguration:
    case MainAction::Presets:
    case MainAction::Users:
        return QStringLiteral("A");
    default:
        return {};
    }
}

bool TVelmoraSession::RefusalShown(MainAction action)
{
    // "Utilisateurs" falls back to the operator's own password instead of refusing.
    return action != MainAction::Users;
}

bool TVelmoraSession::MayRun(MainAction action)
{
    const QString rights = RequiredPriority(action);
    return rights.isEmpty() || CheckPriority(rights, RefusalShown(action));
}

bool TVelmoraSession::IsEnabled(MainAction action, bool connected, bool windowAvailable)
{
    switch (action) {
    case MainAction::Connect:
        return !connected;
    case MainAction::Quit:
    case MainAction::Calculator:
        return true;
    case MainAction::Positions:
    case MainAction::GradeConfiguration:
    case MainAction::Presets:
    case MainAction::Options:
    case MainAction::Help:
    case MainAction::Print:
        return connected && windowAvailable;
    default:
        return connected;
    }
}

QString TVelmoraSession::RestorableBackupName(const QString& chosen)
{
    // A name typed without extension is a database's; a name the restore would refuse (a dot
    // before its extension, as in a date) is changed only with the operator's consent.
    QString target = QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".mdb") : chosen;
    if (!DatabaseFileNameAccepted(target)) {
        const QString accepted = AcceptedDatabaseFileName(target);
        QString question = QStringLiteral("Le nom du fichier (%1) contient un point avant son extension : une "
                                          "sauvegarde sous ce nom ne pourrait pas être restaurée.\nVoulez-vous "
                                          "sauvegarder la base de données sous le nom %2 ?")
                               .arg(QFileInfo(target).fileName(), QFileInfo(accepted).fileName());
        if (QFileInfo::exists(accepted))
            question += QStringLiteral("\nLe fichier %1 existe déjà : il sera remplacé.")
                            .arg(QDir::toNativeSeparators(accepted));
        return AskYesNo(kSaveTitle, question, MsgAnswer::Yes) ? accepted : QString();
    }
    if (target != chosen && QFileInfo::exists(target)
        && !AskYesNo(kSaveTitle,
                     QStringLiteral("Le fichier %1 existe déjà.\nVoulez-vous le remplacer par la sauvegarde ?")
                         .arg(QDir::toNativeSeparators(target)),
                     MsgAnswer::No))
        return {};
    return target;
}

bool TVelmoraSession::SaveDatabase()
{
    if (mBusy || !IsConnected())
        return false;
    BusyScope busy(mBusy);
    if (!DatabaseStillInPlace() || !MayRun(MainAction::SaveDatabase))
        return false;
    const QString current = DatabaseFile();
    const QString chosen = ChooseBackupFile ? ChooseBackupFile(QFileInfo(current).path(), current) : QString();
    if (chosen.isEmpty())
        return false;
    const QString target = RestorableBackupName(chosen);
    if (target.isEmpty())
        return false;
    if (SameFile(target, current)) {
        ShowMessageBox(kSaveTitle,
                       QStringLiteral("La base de données ne peut pas être sauvegardée sur elle-même : "
                                      "choisissez un autre fichier. Aucune sauvegarde n'a été faite."),
                       MsgIcon::Warning);
        return false;
    }
    // No backup written over a database another workbench has open.
    const auto targetHold = TDatabaseHold::Take(
        target, kSaveTitle,
        QStringLiteral("La sauvegarde dans ce fichier, qui le remplacerait, est refusée. Aucune sauvegarde n'a "
                       "été faite."));
    if (!targetHold)
        return false;
    RemoveStaleCopies(QFileInfo(target).absolutePath());
    QString error;
    if (!BackupDatabase(fdb->Db().Handle(), target, &error)) {
        ShowMessageBox(kSaveTitle,
                       QStringLiteral("La sauvegarde dans %1 a échoué : %2.\nAucune sauvegarde n'a été faite.")
                           .arg(QDir::toNativeSeparators(target), error),
                       MsgIcon::Error);
        return false;
    }
    ShowMessageBox(kSaveTitle,
                   QStringLiteral("La base de données a été sauvegardée dans %1 et la copie a été vérifiée.")
                       .arg(QDir::toNativeSeparators(target)));
    return true;
}

bool TVelmoraSession::RestoreDatabase()
{
    if (mBusy || !IsConnected())
        return false;
    BusyScope busy(mBusy);
    if (!DatabaseStillInPlace() || !MayRun(MainAction::RestoreDatabase))
        return false;
    const QString current = DatabaseFile();
    const QString source = ChooseDatabaseFile ? ChooseDatabaseFile(QFileInfo(current).path()) : QString();
    if (source.isEmpty())
        return false;
    auto refuse = [](const QString& text, MsgIcon icon = MsgIcon::Warning) {
        ShowMessageBox(kRestoreTitle, text, icon);
        return false;
    };
    const QString nativeSource = QDir::toNativeSeparators(source);
    if (SameFile(source, current))
        return refuse(QStringLiteral("%1 est la base de données ouverte : il n'y a rien à restaurer.")
                          .arg(nativeSource));
    const QString target = QDir(DatabasesFolder()).filePath(QFileInfo(source).fileName());
    if (SameFile(source, target))
        return refuse(QStringLiteral("%1 est déjà dans le dossier des bases de données : un fichier ne peut "
                                     "pas être restauré sur lui-même. Ouvrez-le par « Connect ».")
                          .arg(nativeSource));
    if (HoldsControlCharacter(QFileInfo(target).absoluteFilePath()))
        return refuse(QStringLiteral("%1 ne peut pas être restauré : le nom du fichier contient un caractère de "
                                     "contrôle (un saut de ligne, par exemple, remplacé ici par « ? »), ce que la "
                                     "connexion refuse ; copiez-le sous un autre nom et restaurez cette copie.\nLa "
                                     "base de données ouverte reste connectée.")
                          .arg(ControlCharactersShown(nativeSource)));
    if (!DatabaseFileNameAccepted(target))
        return refuse(QStringLiteral("%1 ne peut pas être restauré : le nom du fichier (%2) contient un point "
                                     "avant son extension, ce que la connexion refuse ; copiez-le sous un nom "
                                     "sans point, par exemple %3, et restaurez cette copie.\nLa base de données "
                                     "ouverte reste connectée.")
                          .arg(nativeSource, QFileInfo(source).fileName(),
                               QFileInfo(AcceptedDatabaseFileName(source)).fileName()));
    const bool fromAccess = IsAccessDatabase(source);
    QString problem = fromAccess ? QString() : CheckPayrollDatabase(source, true);
    // A file of an earlier version is converted at its connection, from the template.
    if (!fromAccess && problem.isEmpty() && !CheckPayrollDatabase(source).isEmpty()
        && !QFileInfo(TemplateFile()).isFile())
        problem = QStringLiteral("il est d'une version antérieure et la base modèle %1, qui sert à le convertir, "
                                 "est introuvable")
                      .arg(QDir::toNativeSeparators(TemplateFile()));
    if (!problem.isEmpty())
        return refuse(QStringLiteral("%1 ne peut pas être restauré : %2.\nLa base de données ouverte reste "
                                     "connectée.")
                          .arg(nativeSource, problem));
    // No restore over a file another workbench has open: it would go on with the former file.
    std::unique_ptr<TDatabaseHold> targetHold;
    if (!(mHold && mHold->Covers(target))) {
        targetHold = TDatabaseHold::Take(
            target, kRestoreTitle,
            QStringLiteral("La restauration de %1, qui la remplacerait, est refusée.\nLa base de données ouverte "
                           "reste connectée.")
                .arg(nativeSource));
        if (!targetHold)
            return false;
    }
    if (QFileInfo::exists(target)) {
        const QString question =
            SameFile(target, current)
                ? QStringLiteral("La copie restaurée remplacera la base de données ouverte %1.\nVoulez-vous "
                                 "continuer ?")
                : QStringLiteral("Le fichier %1 existe déjà dans le dossier des bases de données.\nVoulez-vous "
                                 "le remplacer par la copie restaurée ?");
        if (!AskYesNo(kRestoreTitle, question.arg(QDir::toNativeSeparators(target)), MsgAnswer::No))
            return false;
    }

    // An Access file is converted once the operator has agreed to the restore (its messages name
    // the backup and the list of rows left out that follow), while the open database stays
    // connected.
    TAccessConversion access(source, target);
    QDir().mkpath(DatabasesFolder());
    if (fromAccess && !access.ReadAndConvert(DatabasesFolder(), TemplateFile()))
        return false;  // told

    // The copy is made and checked while the current database is still connected, so that a
    // failed copy changes nothing.
    // A database reached through a symbolic link is replaced where it lies; the link stays.
    const QString replaced = DesignatedFile(target);
    RemoveStaleCopies(QFileInfo(replaced).absolutePath());
    DatabaseCopy copy(replaced);
    QString error;
    {
        Database in;
        if (!in.Open(fromAccess ? access.WorkingFile() : source, &error, true) || !copy.Fill(in.Handle(), &error))
            return refuse(QStringLiteral("La restauration de %1 a échoué : %2.\nLa base de données ouverte "
                                         "reste connectée.")
                              .arg(nativeSource, error),
                          MsgIcon::Error);
    }
    // The Access file stays beside its restored conversion as its next ".bak." copy.
    const QString accessBackup = fromAccess ? access.KeepAccessFile(replaced) : QString();
    if (fromAccess && accessBackup.isEmpty())
        return false;  // told

    DoDisconnect(true);
    ProcessPendingMessages();
    // A copy replacing a database keeps that database's permissions; a new one takes its
    // source's, as any copy.
    const bool replacing = QFileInfo::exists(replaced);
    if (!copy.Commit(&error, replacing ? replaced : source, !replacing)) {
        if (!accessBackup.isEmpty())
            QFile::remove(accessBackup);
        refuse(QStringLiteral("La copie restaurée n'a pas pu remplacer %1 : %2.\nLa base de données %3 va être "
                              "connectée de nouveau.")
                   .arg(QDir::toNativeSeparators(target), error, QDir::toNativeSeparators(current)),
               MsgIcon::Error);
        mProfile.WriteString(ProfileKey::DATABASENAME, current);
        mConnectCount = 0;
        DoConnect();
        return false;
    }
    if (targetHold)
        mHold = std::move(targetHold);
    mProfile.WriteString(ProfileKey::DATABASENAME, target);
    mConnectCount = 0;
    const bool connected = DoConnect() && SameFile(DatabaseFile(), target);
    // Which file is in use now, and what became of the one that was.
    const QString former = SameFile(target, current)
                               ? QStringLiteral("L'ancienne base de données du même nom a été remplacée par la copie.")
                               : QStringLiteral("L'ancienne base de données %1 n'est plus ouverte ; elle reste "
                                                "inchangée à sa place.")
                                     .arg(QDir::toNativeSeparators(current));
    ShowMessageBox(kRestoreTitle,
                   (connected ? QStringLiteral("%1 a été restauré : la base de données ouverte est maintenant %2.")
                              : QStringLiteral("%1 a été restauré dans %2, qui n'a pas été ouverte : « Connect » "
                                               "la propose."))
                           .arg(nativeSource, QDir::toNativeSeparators(target))
                       + QLatin1Char('\n') + former,
                   connected ? MsgIcon::Information : MsgIcon::Warning);
    return true;
}

QString TVelmoraSession::PreselectedDatabaseFile(const QString& folder) const
{
    const QFileInfo last(mProfile.ReadString(ProfileKey::DATABASENAME));
    return last.isFile() && SameFile(last.absolutePath(), folder) ? last.fileName() : QString();
}

void TVelmoraSession::ManageUsersOrPassword()
{
    RunExclusive([this] {
        if (!IsConnected())
            return;
        if (MayRun(MainAction::Users))
            ManageUsers(fdb->Db());
        else
            ChangeUserPassword(fdb->Db());
    });
}

void TVelmoraSession::ChangePassword()
{
    RunExclusive([this] {
        if (IsConnected())
            ChangeUserPassword(fdb->Db());
    });
}

void TVelmoraSession::AfterGradeConfiguration()
{
    // Grade values whose two amounts are 0 are skipped when the model loads: nothing to purge.
    if (mPayeInf)
        mPayeInf->ReloadGradesAndRubriques();
}

void TVelmoraSession::AfterPresetLoaded()
{
    if (!IsConnected())
        return;
    mPayeInf.reset();
    mPayeInf = std::make_unique<TPayeInf>(*fdb);
    for (KeyedTable* table : {&fdb->db_bv_personne, &fdb->db_bv_personne_traitement}) {
        try {
            if (table->IsOpen())
                table->Refresh();
        } catch (const std::exception&) {
            // A table that cannot be read again stays as it was; the next connection reopens it.
        }
    }
    NotifyStateChanged();
}

bool TVelmoraSession::RunExclusive(const std::function<void()>& action)
{
    if (mBusy)
        return false;
    if (!DatabaseStillInPlace())
        return false;
    {
        BusyScope busy(mBusy);
        action();
    }
    if (mDisconnectPending && IsConnected())
        DoDisconnect();
    mDisconnectPending = false;
    return true;
}
