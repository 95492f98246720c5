// Cost of building the synthetic database itself (the floor of every other benchmark's setup).
#include "SyntheticPayroll.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_GenerateSyntheticPayroll(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString tpl = QDir(QStringLiteral(VELMORA_BIN_DIR)).filePath(QStringLiteral("DBModele.new"));
    for (auto _ : state) {
        QString error;
        if (!GenerateSyntheticPayroll(tpl, dir.filePath(QStringLiteral("gen.mdb")), int(state.range(0)), 7, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenerateSyntheticPayroll)->Arg(1000)->Unit(benchmark::kMillisecond);
