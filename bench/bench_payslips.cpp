// Monthly pay slips of every employee of a synthetic database written to one PDF, data
// preparation included (the employee query, the merged computation of each employee, the
// layout of each page), beside its floor: the merged computations alone.
#include "PayrollFixture.h"

#include "common/Clock.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/UTraitementCumuler.h"
#include "reports/PaySlip.h"
#include "reports/UFPrn1.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{


// range(0): employees; range(1): 1 with the bonus folded in.
void BM_PaySlipsToPdf(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int avecPrime = int(state.range(1));
    PayrollFixture f(n, 23);
    for (int m = 1; m <= n; ++m)
        f.db.SelectedMatricules << QString::number(m);
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.message));
        return;
    }
    const QString pdf = f.dir.filePath(QStringLiteral("fiches.pdf"));
    for (auto _ : state) {
        TDocumentPdfOutput out(pdf);
        PrintFichePaye(1, 2024, 6, QDate(2024, 6, 15), QStringLiteral("ORAN"), avecPrime);
        if (out.PageCount() != n) {
            state.SkipWithError("pages missing");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["MB"] = double(QFileInfo(pdf).size()) / 1e6;
}

void BM_PaySlipComputationsOnly(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool avecPrime = state.range(1) == 1;
    PayrollFixture f(n, 23);
    for (int m = 1; m <= n; ++m)
        f.db.SelectedMatricules << QString::number(m);
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.message));
        return;
    }
    for (auto _ : state)
        for (int m = 1; m <= n; ++m) {
            auto c = CreateTraitementCumuler(m, avecPrime);
            benchmark::DoNotOptimize(c->Montant(1));
        }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_PaySlipsToPdf)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaySlipComputationsOnly)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
