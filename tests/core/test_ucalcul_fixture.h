#pragma once
// A small payroll database for the pay calculation tests: the real schema (a copy of the
// template) with its own pay-scale periods, grid, grades, pay-item definitions and one
// employee, whose amounts can be worked out by hand.
//
// Grid: category 10 (grade 9001) has base index 400 and 20 points per echelon: base salary
// 18000.00 and echelon e 900.00 x e in periods 7, 10 and 11. On the former grid the grade
// sits in category 12 section 2: base 6000.00 and echelon e 100.00 x e in periods 1 to 5,
// 7000.00 and 120.00 x e in period 6.
// Employee 100: married, spouse not working, 4 children (2 counted for 602, 3 at school),
// full-rate family allowance, mutual 1.5 %, grade 9001 everywhere, echelon 5.
#include "LockedDatabase.h"
#include "TestSupport.h"
#include "common/Clock.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/ucalcul.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace fixture {


inline const char* kSeed = R"SQL(
delete from bv_periode_bareme;
insert into bv_periode_bareme (periode_bareme, ddebut, dfin) values
  (1, '01/01/1990', '31/12/1999'), (2, '01/01/2000', '31/12/2002'), (3, '01/01/2003', '31/12/2003'),
  (4, '01/01/2004', '31/12/2004'), (5, '01/01/2005', '30/06/2006'), (6, '01/07/2006', '31/12/2007'),
  (7, '01/01/2008', '28/02/2022'), (8, '01/03/2022', '31/12/2022'), (9, '01/01/2023', '31/12/2023'),
  (10, '01/01/2024', '31/12/2024'), (11, '01/01/2025', '31/12/9999');

delete from bv_bareme_indice;
delete from bv_bareme_rp;
insert into bv_bareme_indice values
  (1, 10, 0, 400, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240),
  (1, 11, 0, 419, 21, 42, 63, 84, 105, 126, 147, 168, 189, 210, 230, 251),
  (1, 12, 2, 300, 15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 0, 0),
  (1, 13, 1, 320, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 0, 0);
insert into bv_bareme_rp values
  (1, 7, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (1, 7, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
insert into bv_bareme_rp
  with recursive p(n) as (select 1 union all select n + 1 from p where n < 5)
  select 1, n, 12, 2, 6000, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 0, 0 from p;
insert into bv_bareme_rp values (1, 6, 12, 2, 7000, 120, 240, 360, 480, 600, 720, 840, 960, 1080, 1200, 0, 0);
insert into bv_bareme_rp
  with recursive p(n) as (select 1 union all select n + 1 from p where n < 6)
  select 1, n, 13, 1, 6500, 110, 220, 330, 440, 550, 660, 770, 880, 990, 1100, 0, 0 from p;

delete from bv_grades;
insert into bv_grades values
  (9001, 1, 'Agent de test', '', 1, 10, 12, 2, 40, 1),
  (9002, 1, 'Second grade', '', 1, 11, 13, 1, 40, 1);

delete from bv_rubriques;
delete from bv_rubriques1;
delete from bv_rub_grades;
delete from bv_rub_Categories;
-- code, libelle_fr, libelle_ar, abrev_fr, abrev_ar, status, bareme, mode, soumis_ss, attribution, valeur_type, valeur
insert into bv_rubriques values
  (1, 'Net', '', 'NET', '', 1, 0, 255, 0, 0, 0, 0),
  (2, 'Brut', '', 'BRUT', '', 1, 0, 255, 0, 0, 0, 0),
  (3, 'Assiette', '', 'SS', '', 1, 0, 255, 0, 0, 0, 0),
  (4, 'Principal', '', 'R4', '', 1, 0, 255, 0, 0, 0, 0),
  (5, 'Indemnites', '', 'R5', '', 1, 0, 255, 0, 0, 0, 0),
  (6, 'Famille', '', 'R6', '', 1, 0, 255, 0, 0, 0, 0),
  (7, 'Retenues', '', 'R7', '', 1, 0, 255, 0, 0, 0, 0),
  (401, 'Base', '', 'TB', '', 1, 0, 255, 1, 0, 0, 0),
  (402, 'IEP', '', 'IEP', '', 1, 0, 255, 1, 0, 0, 0),
  (404, 'Majoration IEP', '', 'MAJ', '', 2, 0, 255, 1, 0, 0, 0),
  (405, 'ICR', '', 'ICR', '', 3, 2, 255, 1, 0, 0, 0),
  (407, 'Rendement', '', 'PRI', '', 0, 0, 255, 1, 0, 1, 30),
  (408, 'Rendement 2', '', 'PRI2', '', 0, 0, 255, 1, 0, 1, 30),
  (409, 'Rendement 3', '', 'PRI3', '', 0, 0, 255, 1, 0, 1, 30),
  (410, 'Complement', '', 'CPL', '', 1, 0, 255, 1, 0, 2, 20000),
  (501, 'Fixe', '', 'FIX', '', 1, 0, 1, 1, 0, 2, 12000),
  (502, 'Taux base', '', 'TX', '', 1, 0, 3, 1, 0, 1, 10),
  (503, 'Par grade', '', 'PG', '', 1, 0, 1, 0, 1, 2, 0),
  (511, 'Par categorie', '', 'PC', '', 1, 0, 1, 0, 2, 2, 0),
  (523, 'Forfait categorie', '', 'FC', '', 1, 0, 255, 0, 0, 0, 0),
  (533, 'Depuis 2015', '', 'D15', '', 0, 0, 1, 0, 0, 2, 100),
  (601, 'Allocations familiales', '', 'AF', '', 1, 0, 255, 0, 0, 2, 300),
  (602, 'Enfants de 10 ans', '', 'E10', '', 1, 0, 255, 0, 0, 2, 800),
  (605, 'Salaire unique', '', 'SU', '', 1, 0, 255, 0, 0, 0, 0),
  (606, 'Scolarite', '', 'SCO', '', 1, 0, 255, 0, 0, 2, 400),
  (701, 'Securite sociale', '', 'SS', '', 1, 0, 255, 0, 0, 1, 9),
  (702, 'Mutuelle', '', 'MUT', '', 1, 0, 255, 0, 0, 0, 0),
  (706, 'IRG', '', 'IRG', '', 1, 0, 255, 0, 0, 0, 0),
  (750, 'Absences', '', 'ABS', '', 1, 0, 255, 0, 0, 0, 0),
  (799, 'Retenue saisie', '', 'RS', '', 1, 0, 0, 0, 0, 0, 0);
insert into bv_rubriques values (414,'Bonification (Fils de Chahid)','','BONI','BONI',0,1,255,1,0,2,0.00);
-- The bonus set: totals, base, a fixed item and the deductions as in set 0, then its own.
insert into bv_rubriques1 select * from bv_rubriques where code_rub in (1, 2, 3, 4, 5, 7, 401, 501, 701);
insert into bv_rubriques1 values
  (407, 'Rendement', '', 'PRI', '', 1, 0, 255, 1, 0, 1, 0),
  (707, 'Impot prime', '', 'IMP', '', 1, 0, 255, 0, 0, 1, 10);
insert into bv_rub_grades values (407, 9001, 25, 35), (503, 9001, 1000, 1500);
insert into bv_rub_Categories values (511, 10, 800);

delete from bv_personne;
delete from bv_situations;
delete from bv_personne_traitement;
delete from bv_personne_traitement_detail;
insert into bv_personne (MATRICULE, nom_fr, sexe, num_situation, Etat,
  SITUATION_QUALIFICATION, SITUATION_SF, SITUATION_CT, SITUATION_NEA, SITUATION_NE10,
  SITUATION_NESCOL, SITUATION_ICAF, SITUATION_IPSU7000, SITUATION_TAUXIEPAS, SITUATION_TAUXMUNA,
  SITUATION_TAUX_ISP, SITUATION_TAUXEXONIRG, SITUATION_GRADE_ORIGINE, SITUATION_GRADE_ACTUEL,
  SITUATION_GRADE_FONCTION, SITUATION_ECHELON, SITUATION_NPBONI,
  paye_trait, paye_rappel, paye_prime, paye_hs)
values (100, 'EMPLOYE TEST', 1, 0, 0, 0, 1, 0, 4, 2, 3, 0, 0, 0, 1.5, 0, 0, 9001, 9001, 9001, 5, 0,
        0, 0, 0, 0);
)SQL";

/// A fixture database, its data module and pay model, with a fixed clock and a recording
/// prompter, for one test.
class CalculTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        const QString path = CopyTemplateDatabase(mDir);
        ASSERT_FALSE(path.isEmpty());
        mDb = std::make_unique<Tfdb>();
        QString error;
        ASSERT_TRUE(mDb->Db().Open(path, &error)) << error.toStdString();
        mDb->Db().ExecuteScript(QString::fromUtf8(kSeed));
        fdb = mDb.get();
        OpenTables();
        mModel = std::make_unique<TPayeInf>(*mDb);
    }

    void TearDown() override
    {
        mModel.reset();
        fdb = nullptr;
        mDb.reset();
    }

    void OpenTables()
    {
        for (KeyedTable* t : mDb->DataSets())
            t->Open();
    }

    /// A calculation of employee 100 (asserted to exist).
    std::unique_ptr<TTraitement> Calcul(int typePaye, int matricule = 100)
    {
        auto t = CreateTraitement(matricule, typePaye);
        EXPECT_NE(t, nullptr);
        return t;
    }

    /// Sets the run's first day and days (which recomputes).
    static void SetPeriode(TTraitement& t, const QDate& du, int nj, int absence = 0)
    {
        TParametresData d = t.Parametres->Data;
        d.periode_du = du;
        d.nj = nj;
        d.nj_absence = absence;
        t.Parametres->SetData(d);
    }

    static void SetSituation(TTraitement& t, int i, const std::function<void(TSituationData&)>& edit)
    {
        TSituationData d = t.GetSituation(i)->Data;
        edit(d);
        t.GetSituation(i)->SetData(d);
    }

    static TRubrique_Def* Def(int set, int code) { return PayeInf->Rubriques[size_t(set)]->FindByCode(code); }

    /// Amount of a line of the first detail (0 when the line is missing).
    static double M(const TTraitement& t, int code, int column = 1)
    {
        const TTraitement_detail* d = t.GetDetail(0);
        const TLigneRubrique* l = d ? d->FindLigne(code) : nullptr;
        return l ? l->Montant[size_t(column)] : 0.0;
    }

    /// Total of a line over all details.
    static double Total(const TTraitement& t, int code, int column = 1)
    {
        const TLigneRubrique* l = t.FindLigne(code);
        return l ? l->Montant[size_t(column)] : 0.0;
    }

    FixedClock mClock{QDate(2025, 3, 10)};
    ScopedClock mClockScope{mClock};
    PrompterGuard mPrompter;
    QTemporaryDir mDir;
    std::unique_ptr<Tfdb> mDb;
    std::unique_ptr<TPayeInf> mModel;
};

} // namespace fixture
