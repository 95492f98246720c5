#pragma once
// A synthetic database of N employees opened as the program's data module, with its pay
// model and today fixed at 15/06/2024, for the benchmarks.
#include "SyntheticPayroll.h"

#include <QFile>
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

/// Peak resident memory of the process in MB (VmHWM), and its reset to the current size so
/// that each benchmark reports its own peak.
inline double PeakMemoryMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
inline void ResetPeakMemory()
{
    malloc_trim(0);  // what the previous benchmark freed goes back to the system first
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

/// Writes the synthetic database of (employees, seed) into `target`; with `stored`, every
/// employee also has a monthly salary, a back pay and a bonus stored. A database is
/// generated once per run and copied for each fixture.
inline bool SyntheticPayrollFile(int employees, unsigned seed, bool stored, const QString& target, QString* error)
{
    static QTemporaryDir cache;
    static QHash<QString, QString> made;
    const QString key = QStringLiteral("%1-%2-%3").arg(employees).arg(seed).arg(stored);
    if (!made.contains(key)) {
        const QString tpl = QDir(QStringLiteral(VELMORA_BIN_DIR)).filePath(QStringLiteral("DBModele.new"));
        const QString file = cache.filePath(key + QStringLiteral(".mdb"));
        if (!GenerateSyntheticPayroll(tpl, file, employees, seed, error) ||
            (stored && !StoreSyntheticComputations(file, seed, error)))
            return false;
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

struct PayrollFixture {
    /// `stored`: every employee has a monthly salary, a back pay and a bonus stored.
    PayrollFixture(int employees, unsigned seed, bool stored = false)
    {
        file = dir.filePath(QStringLiteral("bench.mdb"));
        ok = SyntheticPayrollFile(employees, seed, stored, file, &message) && db.Db().Open(file, &message);
        ResetPeakMemory();
        if (!ok)
            return;
        fdb = &db;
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

    QTemporaryDir dir;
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
