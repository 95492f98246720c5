#pragma once
// A synthetic database of N employees opened as the program's data module, with its pay
// model and today fixed at 15/06/2024, for the benchmarks.
#include "SyntheticPayroll.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>

#include "common/Clock.h"
#include "common/Prompter.h"
#include "core/UDB.h"
#include "core/UPayeType.h"

#include <QDir>
#include <QTemporaryDir>

#include <malloc.h>

#include <memory>

/// Consents to every question, silently (a benchmark has no operator).
class SilentPrompter : public Prompter {
public:
    MsgAnswer Ask(MsgIcon, const QString&, const QString&, MsgButtons buttons, MsgAnswer) override
    {
        switch (buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            return MsgAnswer::Yes;
        default:
            return MsgAnswer::Ok;
        }
    }
};

/// A memory line of /proc/self/status ("VmHWM", "VmRSS") in MB; 0 when unknown.
inline double ProcessMemoryMB(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

/// Resident memory of the process now, in MB.
inline double ResidentMemoryMB() { return ProcessMemoryMB("VmRSS"); }

/// Peak resident memory of the process in MB, and its reset to the current size so that
/// each benchmark reports its own peak.
inline double PeakMemoryMB() { return ProcessMemoryMB("VmHWM"); }
inline void ResetPeakMemory()
{
    malloc_trim(0);  // what the previous benchmark freed goes back to the system first
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

/// Writes the synthetic database of (employees, seed) into `target`; with `stored`, every
/// employee also has a monthly salary, a back pay and a bonus stored. A database is
/// generated once and kept in the build folder (the large ones take seconds to write), under
/// a name that changes with the template and the generator; each fixture works on a copy.
inline bool SyntheticPayrollFile(int employees, unsigned seed, bool stored, const QString& target, QString* error)
{
    // Raise when the generator writes other rows: the kept databases are then made again.
    constexpr int kGeneratorVersion = 1;
    static QHash<QString, QString> made;
    const QString tpl = QDir(QStringLiteral(VELMORA_BIN_DIR)).filePath(QStringLiteral("DBModele.new"));
    const QFileInfo tplInfo(tpl);
    const QString key = QStringLiteral("%1-%2-%3-g%4-t%5-%6")
                            .arg(employees)
                            .arg(seed)
                            .arg(stored)
                            .arg(kGeneratorVersion)
                            .arg(tplInfo.size())
                            .arg(tplInfo.lastModified().toSecsSinceEpoch());
    if (!made.contains(key)) {
        const QDir cache(QStringLiteral(VELMORA_BENCH_CACHE));
        cache.mkpath(QStringLiteral("."));
        const QString file = cache.filePath(key + QStringLiteral(".mdb"));
        if (!QFile::exists(file)) {
            // Written beside and renamed: an interrupted run leaves no half-made database.
            const QString partial = file + QStringLiteral(".part");
            if (!GenerateSyntheticPayroll(tpl, partial, employees, seed, error) ||
                (stored && !StoreSyntheticComputations(partial, seed, error)) || !QFile::rename(partial, file)) {
                QFile::remove(partial);
                return false;
            }
        }
        made.insert(key, file);
    }
    QFile::remove(target);
    if (!QFile::copy(made.value(key), target)) {
        if (error)
            *error = QStringLiteral("Copie impossible vers %1").arg(target);
        return false;
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

/// Folder of a fixture's working copy: on the memory file system when there is one, so that
/// the disk's flush at each commit, the same for the system's path and for its bare floor but
/// varying from one run to the next, does not hide the work measured.
inline QString WorkFolderTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("velmora-bench-XXXXXX"));
}

struct PayrollFixture {
    /// `stored`: every employee has a monthly salary, a back pay and a bonus stored.
    /// `open`: the data sets are opened and the pay model built, as after a connection.
    PayrollFixture(int employees, unsigned seed, bool stored = false, bool open = true)
    {
        file = dir.filePath(QStringLiteral("bench.mdb"));
        ok = SyntheticPayrollFile(employees, seed, stored, file, &message) && db.Db().Open(file, &message);
        ResetPeakMemory();
        if (!ok)
            return;
        fdb = &db;
        if (!open)
            return;
        for (KeyedTable* t : db.DataSets())
            t->Open();
        model = std::make_unique<TPayeInf>(db);
    }
    ~PayrollFixture()
    {
        model.reset();
        fdb = nullptr;
    }
    PayrollFixture(const PayrollFixture&) = delete;
    PayrollFixture& operator=(const PayrollFixture&) = delete;

    QTemporaryDir dir{WorkFolderTemplate()};
    QString file;
    FixedClock clock{QDate(2024, 6, 15)};
    ScopedClock clockScope{clock};
    SilentPrompter prompter;
    ScopedPrompter prompterScope{prompter};
    Tfdb db;
    std::unique_ptr<TPayeInf> model;
    bool ok = false;
    QString message;
};
