#pragma once
// The bonus and pay-item screens over a copy of the template database with a few teachers,
// and reading back what they saved.
#include "test_pay_screen_fixture.h"

#include "workbench/PosteHooks.h"

class PayrollScreenTest : public PayScreenTest
{
  protected:
    void SetUp() override
    {
        PayScreenTest::SetUp();
        // Two teachers (one of them on a post blocked except family benefits) and a
        // secondary-school teacher whose grade caps the bonus mark at 30.
        Exec(QString::fromUtf8(
            "insert into bv_personne (MATRICULE, nom_fr, nom_ar, sexe, Etat, RIB_BANQUE, RIB_AGENCE, "
            "RIB_COMPTE, RIB_CLE, SITUATION_QUALIFICATION, SITUATION_SF, SITUATION_CT, SITUATION_NEA, "
            "SITUATION_NE10, SITUATION_NESCOL, SITUATION_ICAF, SITUATION_TAUXMUNA, SITUATION_TAUXEXONIRG, "
            "SITUATION_NPBONI, SITUATION_TAUXIEPAS, SITUATION_GRADE_ORIGINE, SITUATION_GRADE_ACTUEL, "
            "SITUATION_GRADE_FONCTION, SITUATION_ECHELON, paye_trait, paye_prime) values "
            "(11, 'BENALI KARIM', 'بن علي كريم', 1, 1, '001', '00123', '0001234567', '42', 0, 1, 1, 3, 1, 2, "
            "0, "
            "1.5, 2, 4, 2.25, 1101, 1101, 1101, 3, 0, 0), "
            "(12, 'HADDAD SAMIA', '', 2, 0, '', '', '', '', 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1201, 1201, "
            "1201, 1, "
            "0, 0), "
            "(13, 'MEZIANE OMAR', '', 1, 0, '', '', '', '', 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1301, 1301, "
            "1301, 5, "
            "0, 0)"));
        Exec(QStringLiteral("update bv_rub_grades set valeur2007=30, valeur2008=30 where code_rub=407 and "
                            "code_grade=1301"));
        ChargeModele();
    }

    void TearDown() override
    {
        PayScreenHooks::ShowConfigRubrique = nullptr;
        PosteHooks = TPosteHooks{};
        PayScreenTest::TearDown();
    }

    /// Questions asked with that title, Yes/No or OK/Cancel.
    int Questions(const QString& titre) const
    {
        return PayScreenTest::Questions(titre, {MsgButtons::YesNo, MsgButtons::OkCancel});
    }

    double DoubleOf(const QString& sql) const
    {
        auto q = mDb.GetQuery(sql);
        if (!q || q->Eof() || q->Columns().isEmpty())
            return -1.0;
        double v = -1.0;
        q->Read(q->Columns().first(), v);
        return v;
    }

    /// The columns of the first row of `sql`, as texts joined by "|".
    QString Valeurs(const QString& sql) const
    {
        QStringList t;
        auto q = mDb.GetQuery(sql);
        if (q && !q->Eof())
            for (const QString& c : q->Columns())
                t << q->Str(c);
        return t.join(QLatin1Char('|'));
    }
};
