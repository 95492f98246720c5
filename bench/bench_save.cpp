// Saving a monthly salary through the system's save path, against its floor: one bare
// SQLite transaction writing the same rows (employee situation, computation row, detail
// row, pay-kind flag).
#include "PayrollFixture.h"

#include "common/Clock.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/ucalcul.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {


void BM_SaveMonthlySalary(benchmark::State& state)
{
    PayrollFixture f(1000, 5);
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.message));
        return;
    }
    auto t = CreateTraitement(500, TypePayeTraitement);
    TSituationData data = t->Situation1->Data;
    for (auto _ : state) {
        state.PauseTiming();
        data.echelon = data.echelon % 12 + 1;
        t->Situation1->SetData(data);
        state.ResumeTiming();
        if (!t->Enregistrer())
            state.SkipWithError("save refused");
    }
}

void BM_SaveFloorBareTransaction(benchmark::State& state)
{
    PayrollFixture f(1000, 5);
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.message));
        return;
    }
    Database& db = f.db.Db();
    int echelon = 1;
    const QByteArray codes(60, '(');
    const QByteArray amounts(120, '(');
    for (auto _ : state) {
        echelon = echelon % 12 + 1;
        Transaction tr(db);
        db.Execute(QStringLiteral("update bv_personne set SITUATION_ECHELON=?1 where MATRICULE=500"), {echelon});
        if (db.Execute(QStringLiteral("update bv_personne_traitement set nj=30,nj_absence=0,periode_du='01/06/2024',"
                                      "periode_au='30/06/2024',automatic=0,note=40,obs='' where matricule=500 "
                                      "and num_situation=0")) == 0)
            db.Execute(QStringLiteral("insert into bv_personne_traitement values(500,0,30,0,'01/06/2024',"
                                      "'30/06/2024',0,40,'')"));
        db.Execute(QStringLiteral("delete from bv_personne_traitement_detail where matricule=500 and num_situation=0"));
        db.Execute(QStringLiteral("insert into bv_personne_traitement_detail values(500,0,10,30,0,?1,?2)"),
                   {QString::fromLatin1(codes), QString::fromLatin1(amounts)});
        db.Execute(QStringLiteral("update bv_personne set paye_trait=1 where matricule=500"));
        tr.Commit();
    }
}

}  // namespace

BENCHMARK(BM_SaveMonthlySalary)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_SaveFloorBareTransaction)->Unit(benchmark::kMicrosecond)->Iterations(300);
