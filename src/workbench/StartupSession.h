#pragma once
// What the main window does, without the window: the choice and creation of the payroll
// database file, the defaults of empty employer settings, connecting and disconnecting with
// the pay model, the rights of the main actions, and the copies of the database file out
// (backup) and back in (restore). The window only gathers the operator's choices (file
// dialogs) and shows the state.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TBVProfile;
class TDatabaseHold;
class TPayeInf;
struct sqlite3;

/// The actions of the main window.
enum class MainAction {
    Connect,
    Disconnect,
    SaveDatabase,
    RestoreDatabase,
    Quit,
    Positions,
    GradeConfiguration,
    Presets,
    Users,
    ChangePassword,
    Calculator,
    Options,
    Help,
    Print,
};

/// Copies the database open on `source` into `target` with SQLite's online backup, checks
/// the copy (PRAGMA quick_check) and only then puts it in place, replacing `target`
/// atomically. On failure `target` is left as it was and `error` says why.
bool BackupDatabase(sqlite3* source, const QString& target, QString* error);

/// Empty when `file` can be opened read-only as a payroll database of this program's
/// version (table version holding DATABASE_VERSION), or of an earlier version that the
/// connection converts when `earlierToo`; otherwise the reason, in French.
QString CheckPayrollDatabase(const QString& file, bool earlierToo = false);

/// The session of the one operator with the one payroll database: connected through the
/// program's data module `fdb`, with the pay model `PayeInf` built while connected.
class TVelmoraSession {
public:
    /// `exeDir`: the program folder (template, databases, update files, help document);
    /// `profile`: the settings store; `arguments`: the command-line arguments without the
    /// program name (the first may name the database of the first connection).
    TVelmoraSession(const QString& exeDir, TBVProfile& profile, const QStringList& arguments);
    /// Frees the pay model; the window disconnects before (the data module may be gone).
    ~TVelmoraSession();
    TVelmoraSession(const TVelmoraSession&) = delete;
    TVelmoraSession& operator=(const TVelmoraSession&) = delete;

    /// Open dialog over the database files, starting in `folder`: the chosen file, empty
    /// when cancelled. Used by the connection and the restore. Unset: always cancelled.
    std::function<QString(const QString& folder)> ChooseDatabaseFile;
    /// Save dialog starting in `folder` with `current` preselected: the chosen file, empty
    /// when cancelled. Unset: always cancelled.
    std::function<QString(const QString& folder, const QString& current)> ChooseBackupFile;
    /// Called after every change of the connected state (to refresh the window).
    std::function<void()> StateChanged;

    QString TemplateFile() const;     ///< program folder + "/DBModele.new"
    QString DatabasesFolder() const;  ///< program folder + "/databases"
    QString UpdateMask() const;       ///< update files of the connection
    QString HelpFile() const;         ///< program folder + "/Recommandations.doc"
    /// The institution's name shown at the bottom of the window (setting ENTETE_FR_3).
    QString InstitutionName() const;

    /// True while the database session of `fdb` is active.
    bool IsConnected() const;
    /// The connected database file (empty while disconnected).
    QString DatabaseFile() const;
    /// True while an action runs: a second one (a shortcut or the start-up timer reached
    /// while window messages are let through) is refused.
    bool IsBusy() const { return mBusy; }
    /// Connection attempts since start or since the last restore (0: the first connection).
    int ConnectCount() const { return mConnectCount; }

    /// Each empty employer setting gets its default, written to the store only when it reads
    /// empty: COMPTABLE_ASSIGNATAIRE (three signature lines when INSTITUTION_REGION is
    /// "31", else "LE GESTIONNAIRE"), USER_FAIT_A (INSTITUTION_VILLE), EMPLOYEUR_NOM,
    /// EMPLOYEUR_RAISON_SOCIALE.
    static void ApplySettingDefaults(TBVProfile& profile);

    /// The database file of the next connection (counts the attempt): on the first
    /// connection of the run the first argument when it names an existing file, else the
    /// DATABASENAME setting; a new DBBVPaye.mdb copied from the template when that file is
    /// missing and the databases folder holds no file; otherwise the open dialog. Applies
    /// the setting defaults on the way. Empty when the dialog was cancelled.
    QString ResolveDatabaseFile();

    /// What a connection status means for the connect action: true to go on (0). Status 2
    /// (another database version, left after a conversion) tells the operator that the
    /// version is not supported, status 3 that the file could not be opened (`reason`: the
    /// engine's words); the other statuses were reported by the connection itself.
    static bool AcceptConnectStatus(int status, const QString& file, const QString& reason = {});

    /// Connects (nothing while connected or busy): file choice, connection with login and
    /// update files (a database of an earlier version is converted first, UpgradeDatabase,
    /// and connected again without the progress window), DATABASENAME, employees' pay
    /// flags, pay model. True when connected.
    bool Connect();
    /// Saves the settings, frees the pay model and closes the database session.
    void Disconnect();

    /// Priority letters an action asks of the operator (empty: none).
    static QString RequiredPriority(MainAction action);
    /// Whether a refused priority shows the "Priorité insuffisante" box.
    static bool RefusalShown(MainAction action);
    /// Asks the current operator's priority for the action (CheckPriority).
    static bool MayRun(MainAction action);
    /// Enabled state of an action: `windowAvailable` tells whether the window it opens
    /// exists in this program (actions that open no window of another unit ignore it).
    static bool IsEnabled(MainAction action, bool connected, bool windowAvailable = true);

    /// Backup of the connected database into a file chosen by the operator (priority A or
    /// B), under a name the restore accepts (RestorableBackupName). True when a checked copy
    /// was written; the operator is told either way.
    bool SaveDatabase();
    /// The backup's file for the name the operator chose: ".mdb" added to a name without
    /// extension; for a name the restore refuses (a dot before its extension), the accepted
    /// name (AcceptedDatabaseFileName) when the operator agrees to it. A file the added
    /// extension would replace is replaced only when the operator agrees. Empty: no backup.
    QString RestorableBackupName(const QString& chosen);
    /// Restore of a payroll database file chosen by the operator (priority A or B) into the
    /// databases folder, then connection to it (a file of an earlier version is converted
    /// there, as at every connection). Everything that can refuse the file (its name, its
    /// content, its version, the copy) is checked while the current database is still
    /// connected: a refused restore leaves it connected. A file of the same name is
    /// replaced only when the operator agrees. True when the restored copy is in place; the
    /// operator is then told which file is open and what became of the former one.
    bool RestoreDatabase();
    /// Name of the file the open dialog over `folder` preselects: the database of the last
    /// connection or restore (DATABASENAME) when it lies there; empty otherwise.
    QString PreselectedDatabaseFile(const QString& folder) const;

    /// "Utilisateurs": administrators edit the user list, others change their password.
    void ManageUsersOrPassword();
    /// "Mot de Passe": the operator changes the own password.
    void ChangePassword();
    /// After the grade configuration window: grade list and both definition sets reloaded.
    void AfterGradeConfiguration();
    /// After a configuration preset was loaded: pay model rebuilt whole, employee and
    /// computation tables refreshed.
    void AfterPresetLoaded();

    /// Runs `action` as the one running action; false (nothing run) while another runs, or
    /// when the connected database file was replaced or moved (then told and disconnected).
    /// A database found replaced while the action runs is disconnected when it ends.
    bool RunExclusive(const std::function<void()>& action);

    /// Whether the connected database is still the file at its path (true while
    /// disconnected); when it is not, the operator is told once and the session disconnects.
    /// Checked before each action that reads or writes the database; a statement run on a
    /// replaced file fails and tells the same way (Database::SetFileReplacedHandler).
    bool DatabaseStillInPlace();
    /// The mark of the held database (empty when none is held or none could be made).
    QString HoldMarkFile() const;

private:
    bool DoConnect();
    /// `keepHold`: the database stays marked as held (a restore connects again at once).
    void DoDisconnect(bool keepHold = false);
    /// Holds `file` for this workbench (already held: nothing to do). False when another
    /// workbench holds it and the operator was told.
    bool HoldDatabase(const QString& file);
    void DatabaseReplaced();
    void NotifyStateChanged();
    bool CheckFolderWritable(const QString& folder);

    QString mExeDir;
    TBVProfile& mProfile;
    QStringList mArguments;
    int mConnectCount = 0;
    bool mArgumentTaken = false;   // the command line names the database of the first connection only
    bool mBusy = false;
    bool mFolderWarned = false;    // an unwritable program folder is told once per run
    bool mSettingsWarned = false;  // so is a settings file that cannot be saved
    std::unique_ptr<TPayeInf> mPayeInf;
    std::unique_ptr<TDatabaseHold> mHold;  // the mark of the connected database
    bool mReplacedTold = false;            // a replaced file is told once per connection
    bool mDisconnectPending = false;       // found replaced while an action runs
};
