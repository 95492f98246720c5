// What the operator waits for around a session, on databases where every employee has a
// monthly salary, a back pay and a bonus stored: connecting (data sets opened, pay flags
// rebuilt, pay model built) with the resident memory it leaves, a backup with its check, and
// opening and closing the positions list.
#include "PayrollFixture.h"

#include "core/UConnect.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "workbench/StartupSession.h"
#include "workbench/UFPoste_Liste.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

void BM_ConnectWithPayModel(benchmark::State& state)
{
    PayrollFixture f(int(state.range(0)), 3, true, false);
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.message));
        return;
    }
    // The data source entry goes to a file of the benchmark, not the user's.
    const QByteArray odbcIni = qgetenv("ODBCINI");
    qputenv("ODBCINI", f.dir.filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
    for (auto _ : state) {
        f.model.reset();
        if (ConnectDatabase(&f.db, QStringLiteral("DBVELMORA"), f.file, DATABASE_VERSION, true, false, QString()) !=
            CONNECT_OK) {
            state.SkipWithError("connection refused");
            break;
        }
        f.db.Actualise_paye();
        f.model = std::make_unique<TPayeInf>(f.db);
    }
    // What the connected program holds: the process's resident memory after the last one.
    state.counters["rss_MB"] = ResidentMemoryMB();
    if (odbcIni.isNull())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", odbcIni);
    state.counters["peak_MB"] = PeakMemoryMB();
}

void BM_BackupWithCheck(benchmark::State& state)
{
    PayrollFixture f(int(state.range(0)), 3, true);
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.message));
        return;
    }
    const QString target = f.dir.filePath(QStringLiteral("sauvegarde.mdb"));
    for (auto _ : state) {
        QString error;
        if (!BackupDatabase(f.db.Db().Handle(), target, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.counters["MB"] = double(QFileInfo(target).size()) / 1e6;
    state.counters["peak_MB"] = PeakMemoryMB();
}

// The main window's action: from it to the list on screen with its rows painted (the time),
// and from the list's closing back to the main window (close_ms, median).
void BM_OpenPositionsList(benchmark::State& state)
{
    PayrollFixture f(int(state.range(0)), 3, true);
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.message));
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> closing;
    for (auto _ : state) {
        const auto start = Clock::now();
        Clock::time_point shown;
        // Once the list is on screen and painted, the operator closes it.
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (!FPoste_Liste || !FPoste_Liste->isVisible())
                return;
            closer.stop();
            QApplication::processEvents();
            benchmark::DoNotOptimize(FPoste_Liste->Logic().Count());
            shown = Clock::now();
            FPoste_Liste->reject();
        });
        closer.start();
        ShowPosteListe();
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        closing.push_back(std::chrono::duration<double, std::milli>(Clock::now() - shown).count());
    }
    std::sort(closing.begin(), closing.end());
    state.counters["close_ms"] = closing.empty() ? 0 : closing[closing.size() / 2];
    state.counters["peak_MB"] = PeakMemoryMB();
}

}  // namespace

BENCHMARK(BM_ConnectWithPayModel)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BackupWithCheck)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenPositionsList)->Arg(1000)->Arg(20000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(5);
