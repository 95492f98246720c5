// The monthly salary of one employee: building the calculation (employee look-up, stored
// computation load, one full computation) and recomputing after an input change, over a
// synthetic database of N employees.
#include "SyntheticPayroll.h"

#include "common/Clock.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/ucalcul.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

/// A synthetic database of `n` employees opened as the program's data module, with its pay model.
struct PayrollFixture {
    explicit PayrollFixture(int n)
    {
        const QString tpl = QDir(QStringLiteral(VELMORA_BIN_DIR)).filePath(QStringLiteral("DBModele.new"));
        const QString file = dir.filePath(QStringLiteral("bench.mdb"));
        QString error;
        ok = GenerateSyntheticPayroll(tpl, file, n, 11, &error) && db.Db().Open(file, &error);
        if (!ok) {
            message = error;
            return;
        }
        fdb = &db;
        db.db_bv_personne.Open();
        model = std::make_unique<TPayeInf>(db);
    }
    ~PayrollFixture()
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

void BM_ConstructAndCompute(benchmark::State& state)
{
    const int n = int(state.range(0));
    PayrollFixture f(n);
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
}

void BM_RecomputeAfterEchelonChange(benchmark::State& state)
{
    const int n = int(state.range(0));
    PayrollFixture f(n);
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

BENCHMARK(BM_ConstructAndCompute)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecomputeAfterEchelonChange)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);
