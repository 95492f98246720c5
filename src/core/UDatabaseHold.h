#pragma once
// One workbench at a time on one payroll database: a connected workbench marks its database
// with a companion file beside it, naming the machine, the operator, the process and the time
// of connection. The file itself is the mark (a shared drive may not show one machine's locks
// to another); a lock that its holder keeps on it tells the workbenches of the same machine
// whether that holder still runs. A mark is never judged by its age: a workbench stays
// connected for hours.
#include <QDateTime>
#include <QString>

#include <memory>

/// Who holds a database, as its mark says.
struct TDatabaseHolder {
    QString Host;     ///< the machine
    QString User;     ///< the operator's account there
    qint64 Pid = 0;   ///< the workbench's process there
    QDateTime Since;  ///< the time of connection, that machine's local time
};

/// "la base est ouverte sur le poste NOM par UTILISATEUR depuis le JJ/MM/AAAA à HH:MM"
QString HolderText(const TDatabaseHolder& holder);

/// The mark of `databaseFile`: beside the file it designates (through symbolic links), under
/// its name followed by ".verrou", so that every way of reaching the file finds the same mark.
QString HoldMarkFile(const QString& databaseFile);
/// Whether `fileName` is named as the mark of a database.
bool IsHoldMarkFile(const QString& fileName);

/// The holder a mark names; false when the file is missing or names nobody readable.
bool ReadHoldMark(const QString& markFile, TDatabaseHolder& holder);

/// This workbench, as its mark names it (the time: now).
TDatabaseHolder ThisWorkbench();

/// The mark of one database held by this workbench, removed when the object goes (at
/// disconnection and at exit), unless another workbench has made it its own since.
class TDatabaseHold {
public:
    /// Marks `databaseFile` as held by this workbench. A mark already there:
    /// - left on this machine by a workbench that no longer runs: taken over without a word;
    /// - of a workbench of this machine that runs: the operator is told who holds the file
    ///   and since when, followed by `refusal` (what is not done), and the answer is null;
    /// - of another machine: shown, and the operator chooses to give up (null) or to take it
    ///   over (the other machine may have stopped without disconnecting).
    /// Where no mark can be made (a folder or medium that cannot be written), the answer is a
    /// hold without a mark: the workbench goes on as it would without marks. `title`: the
    /// title of the messages.
    static std::unique_ptr<TDatabaseHold> Take(const QString& databaseFile, const QString& title,
                                               const QString& refusal);
    ~TDatabaseHold();
    TDatabaseHold(const TDatabaseHold&) = delete;
    TDatabaseHold& operator=(const TDatabaseHold&) = delete;

    /// Whether this hold is the one of `databaseFile` (the same mark).
    bool Covers(const QString& databaseFile) const;
    /// Whether a mark was made (false in a folder where none can be).
    bool Marked() const { return mFd >= 0; }
    QString MarkFile() const { return mMark; }

private:
    explicit TDatabaseHold(QString mark) : mMark(std::move(mark)) {}
    QString mMark;
    QByteArray mContent;  // what this workbench wrote in it
    int mFd = -1;         // open, and locked where the file system allows, while held
};
