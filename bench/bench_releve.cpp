// The quarterly pay statement of every employee of a synthetic database (stored monthly
// salaries and bonuses), from the employee query to the saved workbook: one block per
// employee, copied from the template's block with its merged cells. Its time per employee
// must not grow with the payroll: at 10,000 employees it fails when it is more than 1.5
// times what it is at 1,000 (the run at 1,000 comes first).
#include "BenchFailure.h"
#include "PayrollFixture.h"

#include "../tests/support/OpeningDesktop.h"

#include "common/BVLibEnv.h"
#include "common/BVLibExcel.h"
#include "reports/ReleveTrimestriel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <map>

namespace
{

constexpr double kMostGrowth = 1.5;

// Seconds per employee of the statement, by payroll size, as measured in this run.
std::map<int, double>& PerEmployee()
{
    static std::map<int, double> measured;
    return measured;
}

void BM_QuarterlyStatement(benchmark::State& state)
{
    const int n = int(state.range(0));
    PayrollFixture f(n, 23, true);
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.message));
        return;
    }
    // The program's folder: the template beside it, the workbook saved in exports/ under it
    // and handed to a desktop that only records it.
    const QString savedExeDir = ExeDir;
    ExeDir = f.dir.path();
    const QString name = QStringLiteral("releve_paye_trimestriel.xlt");
    if (!QFile::copy(QDir(QStringLiteral(VELMORA_BIN_DIR)).filePath(name), QDir(ExeDir).filePath(name))) {
        ExeDir = savedExeDir;
        state.SkipWithError("template missing");
        return;
    }
    OpeningDesktop desktop;
    SetDesktopServices(&desktop);

    double seconds = 0;
    for (auto _ : state) {
        desktop.opened.clear();
        QElapsedTimer timer;
        timer.start();
        ExportRelevePayeTrimestriel(1, 2024, 2, QString(), QDate(2024, 6, 15));
        seconds += double(timer.nsecsElapsed()) / 1e9;
        if (desktop.opened.size() != 1) {
            state.SkipWithError("no workbook saved");
            break;
        }
        state.counters["MB"] = double(QFileInfo(desktop.opened.first()).size()) / 1e6;
        QFile::remove(desktop.opened.first());
    }
    SetDesktopServices(nullptr);
    ExeDir = savedExeDir;
    if (state.iterations() == 0 || desktop.opened.isEmpty())
        return;

    const double perEmployee = seconds / double(state.iterations()) / n;
    PerEmployee()[n] = perEmployee;
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ms_per_employee"] = perEmployee * 1e3;
    const auto first = PerEmployee().find(1000);
    if (n > 1000 && first != PerEmployee().end()) {
        const double growth = perEmployee / first->second;
        state.counters["growth_vs_1000"] = growth;
        if (growth > kMostGrowth) {
            BenchmarkTargetMissed() = true;
            state.SkipWithError(qPrintable(QStringLiteral("time per employee at %1 is %2 times that at 1000 (at most %3)")
                                               .arg(n)
                                               .arg(growth, 0, 'f', 2)
                                               .arg(kMostGrowth)));
        }
    }
}

} // namespace

BENCHMARK(BM_QuarterlyStatement)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
