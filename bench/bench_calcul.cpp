// The monthly salary of one employee: building the calculation (employee look-up, stored
// computation load, one full computation) and recomputing after an input change, over a
// synthetic database of N employees who all have their computations stored.
#include "PayrollFixture.h"

#include "common/Clock.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/ucalcul.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {


void BM_ConstructAndCompute(benchmark::State& state)
{
    const int n = int(state.range(0));
    PayrollFixture f(n, 11, true);
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.message));
        return;
    }
    int m = 0;
    for (auto _ : state) {
        m = m % n + 1;
        auto t = CreateTraitement(m, TypePayeTraitement);
        benchmark::DoNotOptimize(t->FindLigne(1)->Montant[1]);
    }
    state.counters["peak_MB"] = PeakMemoryMB();
}

void BM_RecomputeAfterEchelonChange(benchmark::State& state)
{
    const int n = int(state.range(0));
    PayrollFixture f(n, 11, true);
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.message));
        return;
    }
    auto t = CreateTraitement(n / 2, TypePayeTraitement);
    TSituationData data = t->Situation1->Data;
    for (auto _ : state) {
        data.echelon = data.echelon % 12 + 1;
        t->Situation1->SetData(data);  // raises the change event, which recomputes
        benchmark::DoNotOptimize(t->FindLigne(1)->Montant[1]);
    }
}

}  // namespace

BENCHMARK(BM_ConstructAndCompute)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecomputeAfterEchelonChange)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);
