// Monthly pay slips of every employee of a synthetic database written to one PDF, data
// preparation included (the employee query, the merged computation of each employee, the
// layout of each page), beside its floor: the merged computations alone.
#include "SyntheticPayroll.h"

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

/// A synthetic database of `n` employees as the program's data module, every employee
/// selected for printing.
struct PaySlipFixture {
    explicit PaySlipFixture(int n)
    {
        const QString tpl = QDir(QStringLiteral(VELMORA_BIN_DIR)).filePath(QStringLiteral("DBModele.new"));
        const QString file = dir.filePath(QStringLiteral("bench.mdb"));
        QString error;
        ok = GenerateSyntheticPayroll(tpl, file, n, 23, &error) && db.Db().Open(file, &error);
        if (!ok) {
            message = error;
            return;
        }
        fdb = &db;
        for (KeyedTable* t : db.DataSets())
            t->Open();
        model = std::make_unique<TPayeInf>(db);
        for (int m = 1; m <= n; ++m)
            db.SelectedMatricules << QString::number(m);
    }
    ~PaySlipFixture()
    {
        model.reset();
        fdb = nullptr;
    }
    QTemporaryDir dir;
    FixedClock clock{QDate(2024, 6, 15)};
    ScopedClock clockScope{clock};
    Tfdb db;
    std::unique_ptr<TPayeInf> model;
    bool ok = false;
    QString message;
};

// range(0): employees; range(1): 1 with the bonus folded in.
void BM_PaySlipsToPdf(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int avecPrime = int(state.range(1));
    PaySlipFixture f(n);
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
    PaySlipFixture f(n);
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
