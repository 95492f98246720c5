// The pay-item property dialog over a copy of the template database: a definition shown,
// the enabling rules, the properties and the per-grade and per-category amounts edited and
// saved, refused confirmations, cancels and failed saves that leave the definition as it
// was, the grade picker, and the dialog opened from the pay screens.
#include "test_prime_fixture.h"

#include "common/BVLib.h"
#include "workbench/UFConfigRubrique.h"
#include "workbench/UFPoste_Rappel.h"
#include "workbench/UFPoste_Traitement.h"
#include "workbench/UFPoste_compare_trait.h"
#include "workbench/UFPoste_prime.h"
#include "workbench/ucalculex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace
{

// Fixture for the property-dialog tests. Every test starts from the rows adjusted in SetUp and
// from a model rebuilt over them, so that Def hands out definitions carrying those adjustments.
class ProprieteRubrique : public PayrollScreenTest
{
  protected:
    // The base SetUp has to run first, because Exec, mDb and mModel all come from it. The rows are
    // then altered, and only after that is the model rebuilt.
    void SetUp() override
    {
        PayrollScreenTest::SetUp();
        // The documentation allowance: an amount of its own and no amount for two grades;
        // the school-support rate: its own value beside four category rates.
        Exec(QStringLiteral("delete from bv_rub_grades where code_rub=511 and code_grade in (1101, 1102)"));
        // 700 becomes item 511's own amount. A grade added later through the dialog starts at this
        // value in both periods, as PerGradeAmountsAddedEditedAndRemoved checks.
        Exec(QStringLiteral("update bv_rubriques set valeur=700 where code_rub=511"));
        // 5 becomes item 528's own rate. The categories added by BAjouterCategorie take it, so
        // category 700 reads 5 while the pre-existing category 11 keeps 10.
        Exec(QStringLiteral("update bv_rubriques set valeur=5 where code_rub=528"));
        // A model loaded before the updates above would still hold the old amounts. It is
        // therefore dropped and rebuilt over the same database.
        mModel.reset();
        mModel = std::make_unique<TPayeInf>(mDb);
    }

    // Looks the item up by code in collection `set`, where 0 is the monthly side and 1 the bonus
    // side. The pointer is dereferenced unchecked, so the code must exist in that set. The result
    // is a reference into the live model: assigning through it, as with mode_calcul = 9, changes
    // what the dialog then opens on.
    TRubrique_Def& Def(int set, int code) const { return *mModel->Rubriques[size_t(set)]->FindByCode(code); }

    /// Everything a definition holds, amounts included, as one text.
    static QString Empreinte(const TRubrique_Def& d)
    {
        // The fields go in a fixed order, joined by '|'. The value passes through FormatReal2, so
        // it compares at two decimals. Two fingerprints that are equal mean nothing the test can
        // see has changed.
        QStringList t{QString::number(d.code_rub),
                      d.libelle_fr,
                      d.libelle_ar,
                      d.abrev_fr,
                      d.abrev_ar,
                      QString::number(d.status),
                      QString::number(d.bareme),
                      QString::number(d.mode_calcul),
                      QString::number(d.soumis_ss),
                      QString::number(d.attribution),
                      QString::number(d.valeur_type),
                      FormatReal2(d.valeur)};
        // Grades are appended in list order as "G<code>:<2007>/<2008>", and categories as
        // "C<cat>:<value>". An added, removed or reordered entry therefore changes the text, and
        // so does any changed amount.
        for (int i = 0; i < d.GradeBenef->Count(); ++i) {
            const TGradeBenefItem* g = d.GradeBenef->GetItem(i);
            t << QStringLiteral("G%1:%2/%3").arg(g->PGrade->code_grade).arg(g->valeur2007).arg(g->valeur2008);
        }
        for (int i = 0; i < d.CategorieBenef->Count(); ++i) {
            const TCategorieBenefItem* c = d.CategorieBenef->GetItem(i);
            t << QStringLiteral("C%1:%2").arg(c->Categorie).arg(c->valeur);
        }
        return t.join(QLatin1Char('|'));
    }

    /// The stored rows of an item: the definition, its grade and its category amounts.
    QString Stockee(const QString& table, int code) const
    {
        // Only the definition row comes from `table` (bv_rubriques or bv_rubriques1). The grade
        // and category rows are looked up by code_rub alone, so they are the same for both sets.
        QStringList t;
        // Every column of the row the definition query stands on is read, so a change to any
        // stored property shows in the result.
        auto q = mDb.GetQuery(QStringLiteral("select * from %1 where code_rub=%2").arg(table).arg(code));
        for (const QString& c : q->Columns())
            t << q->Str(c);
        // Both child queries are ordered by their key. The text then depends only on the stored
        // values, not on the order the rows were written in.
        for (const char* s :
             {"select code_grade, valeur2007, valeur2008 from bv_rub_grades where code_rub=%1 "
              "order by code_grade",
              "select Categorie, valeur from bv_rub_Categories where code_rub=%1 order by Categorie"}) {
            auto r = mDb.GetQuery(QString::fromLatin1(s).arg(code));
            for (r->First(); !r->Eof(); r->Next())
                for (const QString& c : r->Columns())
                    t << r->Str(c);
        }
        return t.join(QLatin1Char('|'));
    }

    // Builds the dialog on a reference to the live definition plus its set, then shows it. Pending
    // events are processed so that isVisible and layout checks see the shown state. The dialog is
    // destroyed when the returned pointer leaves scope.
    std::unique_ptr<TFConfig_Rubrique> Ouvre(int set, int code)
    {
        auto f = std::make_unique<TFConfig_Rubrique>(Def(set, code), set);
        f->show();
        QApplication::processEvents();
        return f;
    }

    // Returns the first row whose column-0 text matches exactly, or -1 when none does.
    // SaisitValeur asserts row >= 0, so a missing grade fails the test there.
    static int Ligne(const QAbstractItemModel& m, const QString& premiereColonne)
    {
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.index(r, 0).data().toString() == premiereColonne)
                return r;
        return -1;
    }

    /// Chooses a row of a beneficiary tree (which opens its value editor) and types `texte`,
    /// ended with Enter.
    static void SaisitValeur(QTreeView* arbre, int row, const QString& texte)
    {
        // The tree's delegate must be a TPropertyEditLink; the typed text reaches the model
        // through the line edit it exposes.
        auto* editeur = qobject_cast<TPropertyEditLink*>(arbre->itemDelegate());
        ASSERT_TRUE(editeur);
        ASSERT_GE(row, 0);
        // A view emits no current-changed signal when the same index is set again. Clearing it
        // first makes the second call a real change, so the value editor opens even on the row
        // that is already current.
        arbre->setCurrentIndex({});
        arbre->setCurrentIndex(arbre->model()->index(row, 0));
        QLineEdit* e = editeur->Editor();
        ASSERT_TRUE(e) << "no editor on row " << row;
        e->setText(texte);
        // Return is sent straight to the editor to commit the text. Processing events afterwards
        // lets the commit, or a refusal message, run before the caller checks.
        QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(e, &entree);
        QApplication::processEvents();
    }
};

} // namespace

// Each dialog lives in its own block, so it is destroyed before the next one opens.
TEST_F(ProprieteRubrique, ShowsTheDefinition)
{
    {
        auto f = Ouvre(0, 511);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Propriété du Rubrique"));
        EXPECT_EQ(f->ECode_rub->text(), "511");
        EXPECT_TRUE(f->ECode_rub->isReadOnly());
        EXPECT_EQ(f->ELibelle_fr->text(), QString::fromUtf8("Indemnité de documentation"));
        EXPECT_EQ(f->EAbrev_fr->text(), "IDOC");
        EXPECT_EQ(f->CBStatus->currentText(), QString::fromUtf8("Activé(Période-2008)"));
        EXPECT_EQ(f->CBMode_calcul->currentText(), "Montant fixe");
        EXPECT_EQ(f->CBMode_calcul->count(), 9);
        EXPECT_EQ(f->CBValeur_Type->currentText(), "Montant");
        EXPECT_EQ(f->EValeur->text(), "700.00");
        EXPECT_TRUE(f->RGBareme->isVisible());
        EXPECT_EQ(f->RGBaremeItems->checkedId(), 0);
        EXPECT_EQ(f->RGSoumis_ssItems->checkedId(), 0);
        EXPECT_EQ(f->CBAttribution->currentText(), "Selon le grade du fonctionnaire");
        EXPECT_TRUE(f->PGrade->isVisible());
        EXPECT_FALSE(f->PCategorie->isVisible());
        const QAbstractItemModel& m = *f->VST2->model();
        // 16 rows: SetUp deleted grades 1101 and 1102, which leaves 1103 as the first row.
        EXPECT_EQ(m.rowCount(), 16);
        EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Grades");
        const int r = Ligne(m, "1103");
        ASSERT_EQ(r, 0);
        EXPECT_EQ(m.index(r, 1).data().toString(),
                  QString::fromUtf8(
                      "Professeur formateur de l'enseignement primaire/أستاذ مكوّن في التعليم الابتدائي"));
        EXPECT_EQ(m.index(r, 2).data().toString(), "13");
        // Amounts are shown with a space between thousands and two decimals, so 2000 shows as "2
        // 000.00".
        EXPECT_EQ(m.index(r, 3).data().toString(), "2 000.00");
        EXPECT_EQ(m.index(Ligne(m, "1602"), 3).data().toString(), "1 500.00");
    }
    {
        auto f = Ouvre(0, 528);
        EXPECT_FALSE(f->PGrade->isVisible());
        EXPECT_TRUE(f->PCategorie->isVisible());
        const QAbstractItemModel& m = *f->VST3->model();
        ASSERT_EQ(m.rowCount(), 4);
        EXPECT_EQ(m.index(0, 0).data().toString(), QString::fromUtf8("Catégorie : 11"));
        EXPECT_EQ(m.index(2, 1).data().toString(), "12.00");
    }
    {
        // Deductions have no base scale and no social-security flag to set.
        auto f = Ouvre(1, 707);
        EXPECT_FALSE(f->RGBareme->isVisible());
        EXPECT_FALSE(f->RGSoumis_ss->isVisible());
        EXPECT_EQ(f->CBMode_calcul->currentText(), QString::fromUtf8("Préprogrammé"));
    }

    // A mode that is none of the nine shows as "Manuel" and is saved as such.
    Def(1, 408).mode_calcul = 9;
    auto f = Ouvre(1, 408);
    // Index 0 is the "Manuel" entry the unknown mode 9 falls back to.
    EXPECT_EQ(f->CBMode_calcul->currentIndex(), 0);
    // The answer is queued before the click, because the save question is asked during the click
    // itself.
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    f->BOk->click();
    EXPECT_TRUE(f->Enregistre());
    EXPECT_EQ(Def(1, 408).mode_calcul, 0);
    // The set-1 save writes only bv_rubriques1. The set-0 row of item 408 keeps its own 255.
    EXPECT_EQ(IntOf("select mode_calcul from bv_rubriques1 where code_rub=408"), 0);
    EXPECT_EQ(IntOf("select mode_calcul from bv_rubriques where code_rub=408"), 255);
}

TEST_F(ProprieteRubrique, SaysFromWhenTheGradeAmountApplies)
{
    // The amount of the earlier periods stands beside it, shown only.
    Exec(QStringLiteral("update bv_rub_grades set valeur2007=1800 where code_rub=511 and code_grade=1103"));
    // Period 11 now starts on 01/03/2025 and period 10 ends the day before. The model is rebuilt
    // so the label reads these dates.
    Exec(QStringLiteral("update bv_periode_bareme set ddebut='01/03/2025' where periode_bareme=11"));
    Exec(QStringLiteral("update bv_periode_bareme set dfin='28/02/2025' where periode_bareme=10"));
    mModel.reset();
    mModel = std::make_unique<TPayeInf>(mDb);
    struct Case {
        int set;
        int code;
        const char* said;
    };
    // The same item 407 names period 7 on the bonus side (set 1) but period 11 on the monthly side
    // (set 0). The period the label names therefore depends on the set as well as on the dates.
    const Case cases[] = {
        {0, 511, "« Valeur » s'applique à partir du 01/03/2025 (début de la période 11 du barème) ; « Valeur(Old) », "
                 "aux périodes antérieures, se modifie dans « Configuration des Postes »."},
        // The highest bonus mark per grade changes with the 2008 grid.
        {1, 407, "« Valeur » s'applique à partir du 01/01/2008 (début de la période 7 du barème)"},
        {0, 407, "« Valeur » s'applique à partir du 01/03/2025 (début de la période 11 du barème)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Attribution 1 is the per-grade choice. It makes the grade panel, and with it
        // LPeriodeValeur, visible.
        Def(c.set, c.code).attribution = 1;
        auto f = Ouvre(c.set, c.code);
        EXPECT_TRUE(f->LPeriodeValeur->isVisible());
        // Only the start is compared, since the label may go on after the sentence.
        EXPECT_TRUE(f->LPeriodeValeur->text().startsWith(QString::fromUtf8(c.said))) << f->LPeriodeValeur->text().toStdString();
    }
    auto f = Ouvre(0, 511);
    const QAbstractItemModel& m = *f->VST2->model();
    // Columns 3 and 4 hold the current and the earlier-period amount of each grade.
    ASSERT_EQ(m.columnCount(), 5);
    EXPECT_EQ(m.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Valeur"));
    EXPECT_EQ(m.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Valeur(Old)"));
    const int r = Ligne(m, "1103");
    EXPECT_EQ(m.index(r, 3).data().toString(), "2 000.00");
    EXPECT_EQ(m.index(r, 4).data().toString(), "1 800.00");
    // The earlier amount is display-only. A typed value can only land in column 3, as the next
    // lines confirm.
    EXPECT_FALSE(m.flags(m.index(r, 4)) & Qt::ItemIsEditable);
    // Typing an amount still edits "Valeur" only.
    SaisitValeur(f->VST2, r, QStringLiteral("2600"));
    EXPECT_EQ(m.index(r, 3).data().toString(), "2 600.00");
    EXPECT_EQ(m.index(r, 4).data().toString(), "1 800.00");
}

TEST_F(ProprieteRubrique, EnablingFollowsStatusValueTypeAndBeneficiaries)
{
    auto f = Ouvre(0, 511);
    struct Cas {
        int status, type, attribution;
        bool choix, valeur, grades, gradesActifs, categories, categoriesActives;
    };
    // Each row gives the status, value-type and attribution indexes, then the expected states. For
    // example {1,2,1}: status 1 enables the choices, attribution 1 shows an enabled grade panel,
    // and EValeur is disabled because the amounts come per grade. Status 0 disables the choices
    // and the value, and any panel it shows is disabled too.
    const Cas cas[] = {
        {0, 2, 0, false, false, false, false, false, false},
        {0, 2, 1, false, false, true, false, false, false},
        {0, 1, 2, false, false, false, false, true, false},
        {1, 0, 0, true, false, false, false, false, false},
        {1, 2, 0, true, true, false, false, false, false},
        {3, 1, 0, true, true, false, false, false, false},
        {1, 2, 1, true, false, true, true, false, false},
        {2, 1, 2, true, false, false, false, true, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.status).arg(c.type).arg(c.attribution).toStdString());
        // The three indexes are set in this order on the same open dialog. Each case therefore
        // starts from the state the previous one left, which checks that the enabling rules are
        // recomputed on every change.
        f->CBStatus->setCurrentIndex(c.status);
        f->CBValeur_Type->setCurrentIndex(c.type);
        f->CBAttribution->setCurrentIndex(c.attribution);
        for (QWidget* w : {static_cast<QWidget*>(f->CBMode_calcul), static_cast<QWidget*>(f->CBValeur_Type),
                           static_cast<QWidget*>(f->CBAttribution), static_cast<QWidget*>(f->RGBareme),
                           static_cast<QWidget*>(f->RGSoumis_ss)})
            EXPECT_EQ(w->isEnabled(), c.choix);
        // The status and the French label and abbreviation stay enabled in every case of the
        // table.
        EXPECT_TRUE(f->CBStatus->isEnabled());
        EXPECT_TRUE(f->ELibelle_fr->isEnabled());
        EXPECT_TRUE(f->EAbrev_fr->isEnabled());
        EXPECT_EQ(f->EValeur->isEnabled(), c.valeur);
        EXPECT_EQ(f->PGrade->isVisible(), c.grades);
        EXPECT_EQ(f->PGrade->isEnabled(), c.gradesActifs);
        EXPECT_EQ(f->PCategorie->isVisible(), c.categories);
        EXPECT_EQ(f->PCategorie->isEnabled(), c.categoriesActives);
    }
}

TEST_F(ProprieteRubrique, EditedPropertiesAreSavedToTheirOwnSet)
{
    // The bonus-set copy of item 407 is recorded first, to show the set-0 save leaves it alone.
    const QString autreEnsemble = Stockee("bv_rubriques1", 407);
    auto f = Ouvre(0, 511);
    f->ELibelle_fr->setText(QString::fromUtf8("Indemnité d'essai"));
    f->EAbrev_fr->setText("ESSAI");
    f->CBStatus->setCurrentIndex(1);
    f->CBMode_calcul->setCurrentIndex(6);
    f->CBValeur_Type->setCurrentIndex(1);
    f->CBAttribution->setCurrentIndex(0);
    f->EValeur->setText("12.5");
    // Button ids map to the stored values: bareme 2 and soumis_ss 1 come back from the query
    // below.
    f->RGBaremeItems->button(2)->click();
    f->RGSoumis_ssItems->button(1)->click();
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    f->BOk->click();
    // One confirmation is asked, and a successful save hides the dialog.
    EXPECT_EQ(Questions("Enregistrer"), 1);
    EXPECT_TRUE(f->Enregistre());
    EXPECT_FALSE(f->isVisible());

    const TRubrique_Def& d = Def(0, 511);
    EXPECT_EQ(d.libelle_fr, QString::fromUtf8("Indemnité d'essai"));
    EXPECT_EQ(d.mode_calcul, 6);
    EXPECT_EQ(d.valeur, 12.5);
    EXPECT_EQ(TextOf("select libelle_fr from bv_rubriques where code_rub=511"),
              QString::fromUtf8("Indemnité d'essai"));
    // The Arabic label, untouched in the dialog, is written back unchanged next to the edited
    // fields.
    EXPECT_EQ(Valeurs("select abrev_fr, libelle_ar, status, mode_calcul, valeur_type, attribution, bareme, "
                      "soumis_ss, valeur from bv_rubriques where code_rub=511"),
              QString::fromUtf8("ESSAI|منحة التوثيق|1|6|1|0|2|1|12.5"));
    // The per-grade amounts stay stored with the item; the other set is not touched.
    EXPECT_EQ(IntOf("select count(*) from bv_rub_grades where code_rub=511"), 16);
    EXPECT_EQ(Stockee("bv_rubriques1", 407), autreEnsemble);
}

TEST_F(ProprieteRubrique, PerGradeAmountsAddedEditedAndRemoved)
{
    TRubrique_Def& d = Def(0, 511);
    const QString avant = Empreinte(d);
    auto f = Ouvre(0, 511);
    const QAbstractItemModel& m = *f->VST2->model();
    // "Supprimer" on the last row: the new last one is chosen.
    ASSERT_EQ(m.rowCount(), 16);
    // The last row is made current so the removal below tests the end-of-list case.
    f->VST2->setCurrentIndex(m.index(15, 0));
    EXPECT_EQ(m.index(15, 0).data().toString(), "1602");
    f->BSupprimerGrade->click();
    // After the last row goes, the selection moves to the new last row, 14.
    EXPECT_EQ(f->VST2->currentIndex().row(), 14);
    EXPECT_EQ(m.rowCount(), 15);

    // ChoixGrades stands in for the picker. Of "1101", "1201 ", "9999" and "x", only 1101 ends up
    // as a new row (15 to 16): 1201 is already there, 9999 matches no grade and x is not a number.
    // The hook is reset at once so no other click sees this list.
    TFConfig_Rubrique::ChoixGrades = [] { return QStringList{"1101", "1201 ", "9999", "x"}; };
    f->BAjouterGrade->click();
    TFConfig_Rubrique::ChoixGrades = nullptr;
    ASSERT_EQ(m.rowCount(), 16);
    // The new grade takes the item's value; the grade it held already is unchanged.
    const TGradeBenefItem* nouveau = f->Grades().FindByGrade(1101);
    ASSERT_TRUE(nouveau);
    // The new grade starts from the item's own 700 in both periods.
    EXPECT_EQ(nouveau->valeur2008, 700.0);
    EXPECT_EQ(nouveau->valeur2007, 700.0);
    EXPECT_EQ(f->Grades().FindByGrade(1201)->valeur2008, 2000.0);

    SaisitValeur(f->VST2, Ligne(m, "1101"), "1750.5");
    EXPECT_EQ(nouveau->valeur2008, 1750.5);
    EXPECT_EQ(nouveau->valeur2007, 1750.5); // one amount for every period, as it is new
    EXPECT_EQ(m.index(Ligne(m, "1101"), 3).data().toString(), "1 750.50");
    // Editing a grade that already existed changes only the current-period amount; valeur2007
    // stays at 2000.
    SaisitValeur(f->VST2, Ligne(m, "1201"), "1600");
    EXPECT_EQ(f->Grades().FindByGrade(1201)->valeur2008, 1600.0);
    EXPECT_EQ(f->Grades().FindByGrade(1201)->valeur2007, 2000.0);
    // Accepted amounts raise no message.
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
    // A refused amount says why and changes nothing.
    const struct {
        const char* texte;
        const char* raison;
    } refus[] = {{"-5", "un nombre négatif n'est pas admis"},
                 {"1600,5", "« 1600,5 » n'est pas un nombre"},
                 {"abc", "n'est pas un nombre"},
                 {"27.555", "« 27.555 » a plus de 2 décimales."}};
    // Each refused text must raise exactly one message carrying its reason, while the stored
    // amount stays at 1600.
    for (const auto& r : refus) {
        SCOPED_TRACE(r.texte);
        // The messages are cleared before each input, so the count is per input.
        mPrompts.prompter.entries.clear();
        SaisitValeur(f->VST2, Ligne(m, "1201"), r.texte);
        EXPECT_EQ(f->Grades().FindByGrade(1201)->valeur2008, 1600.0);
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
        EXPECT_TRUE(mPrompts.prompter.entries[0].text.contains(QString::fromUtf8(r.raison)))
            << mPrompts.prompter.entries[0].text.toStdString();
    }

    // "Supprimer": the row goes, the next one is chosen.
    const int r = Ligne(m, "1202");
    f->VST2->setCurrentIndex(m.index(r, 0));
    f->BSupprimerGrade->click();
    EXPECT_EQ(m.rowCount(), 15);
    EXPECT_FALSE(f->Grades().FindByGrade(1202));
    // The current row number stays the same and now holds the following grade, 1203.
    EXPECT_EQ(f->VST2->currentIndex().row(), r);
    EXPECT_EQ(m.index(r, 0).data().toString(), "1203");
    // Until the save, the definition in use is as it was.
    EXPECT_EQ(Empreinte(d), avant);

    mPrompts.prompter.entries.clear();
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    f->BOk->click();
    // Applying the edits gives 15 grades: 16 at the start, minus 1602, plus 1101, minus 1202.
    ASSERT_TRUE(f->Enregistre());
    EXPECT_EQ(d.GradeBenef->Count(), 15);
    ASSERT_TRUE(d.GradeBenef->FindByGrade(1101));
    EXPECT_EQ(d.GradeBenef->FindByGrade(1101)->valeur2008, 1750.5);
    EXPECT_FALSE(d.GradeBenef->FindByGrade(1202));
    EXPECT_FALSE(d.GradeBenef->FindByGrade(1602));
    EXPECT_EQ(IntOf("select count(*) from bv_rub_grades where code_rub=511"), 15);
    // The new grade is stored with its single amount in the earlier-period column as well.
    EXPECT_EQ(DoubleOf("select valeur2007 from bv_rub_grades where code_rub=511 and code_grade=1101"),
              1750.5);
    EXPECT_EQ(DoubleOf("select valeur2008 from bv_rub_grades where code_rub=511 and code_grade=1201"),
              1600.0);
    EXPECT_EQ(DoubleOf("select valeur2007 from bv_rub_grades where code_rub=511 and code_grade=1201"),
              2000.0);
    EXPECT_EQ(IntOf("select count(*) from bv_rub_grades where code_rub=511 and code_grade=1202"), 0);
}

TEST_F(ProprieteRubrique, PerCategoryAmountsAddedOnceAndEdited)
{
    auto f = Ouvre(0, 528);
    const QAbstractItemModel& m = *f->VST3->model();
    // The first click fills in every category, taking the list from 4 rows to 24. The second click
    // adds nothing, because the categories present are not added again.
    f->BAjouterCategorie->click();
    ASSERT_EQ(m.rowCount(), 24);
    f->BAjouterCategorie->click();
    ASSERT_EQ(m.rowCount(), 24);
    // The existing category keeps its 10, while a new one such as 700 takes the item's rate of 5.
    EXPECT_EQ(f->Categories().FindByCategorie(11)->valeur, 10.0);
    EXPECT_EQ(f->Categories().FindByCategorie(700)->valeur, 5.0);
    EXPECT_EQ(m.index(Ligne(m, QString::fromUtf8("Catégorie : 1")), 1).data().toString(), "5.00");
    SaisitValeur(f->VST3, Ligne(m, QString::fromUtf8("Catégorie : 1")), "7.25");
    EXPECT_EQ(f->Categories().FindByCategorie(1)->valeur, 7.25);

    mPrompts.prompter.Answer(MsgAnswer::Yes);
    f->BOk->click();
    ASSERT_TRUE(f->Enregistre());
    EXPECT_EQ(Def(0, 528).CategorieBenef->Count(), 24);
    EXPECT_EQ(IntOf("select count(*) from bv_rub_Categories where code_rub=528"), 24);
    EXPECT_EQ(DoubleOf("select valeur from bv_rub_Categories where code_rub=528 and Categorie=1"), 7.25);
    EXPECT_EQ(DoubleOf("select valeur from bv_rub_Categories where code_rub=528 and Categorie=13"), 12.0);
    // Category 400 was added untouched and is stored with the item's rate of 5.
    EXPECT_EQ(DoubleOf("select valeur from bv_rub_Categories where code_rub=528 and Categorie=400"), 5.0);
}

TEST_F(ProprieteRubrique, AmountsSharedByBothSetsAreNotPutBackByTheOtherSet)
{
    // The bonus side lowers grade 1101's cap of item 407 from 40 to 30.
    {
        auto f = Ouvre(1, 407);
        const int r = Ligne(*f->VST2->model(), "1101");
        SaisitValeur(f->VST2, r, "30");
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        f->BOk->click();
        ASSERT_TRUE(f->Enregistre());
    }
    // The grade rows carry no set. The monthly definition of 407 in the model already reads 30
    // without being reopened.
    EXPECT_EQ(DoubleOf("select valeur2008 from bv_rub_grades where code_rub=407 and code_grade=1101"), 30.0);
    EXPECT_EQ(Def(0, 407).GradeBenef->FindByGrade(1101)->valeur2008, 30.0);

    // A label-only save of the same item from the monthly side keeps it.
    {
        // The monthly dialog shows 30 rather than the former 40. A label-only save from it must
        // then leave the shared grade amount at 30.
        auto f = Ouvre(0, 407);
        EXPECT_EQ(f->VST2->model()->index(Ligne(*f->VST2->model(), "1101"), 3).data().toString(), "30.00");
        f->ELibelle_fr->setText("Prime de rendement (mensuel)");
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        f->BOk->click();
        ASSERT_TRUE(f->Enregistre());
    }
    EXPECT_EQ(TextOf("select libelle_fr from bv_rubriques where code_rub=407"), "Prime de rendement (mensuel)");
    EXPECT_EQ(DoubleOf("select valeur2008 from bv_rub_grades where code_rub=407 and code_grade=1101"), 30.0);
    EXPECT_EQ(Def(1, 407).GradeBenef->FindByGrade(1101)->valeur2008, 30.0);
}

TEST_F(ProprieteRubrique, CancelOrRefusedConfirmationChangesNothing)
{
    // Both ways out run on the same fixture, one after the other. The snapshots are taken afresh
    // in each pass.
    for (const bool annuler : {true, false}) {
        SCOPED_TRACE(annuler ? "Annuler" : "Non");
        mPrompts.prompter.entries.clear();
        TRubrique_Def& d = Def(0, 511);
        const QString avant = Empreinte(d);
        const QString stockee = Stockee("bv_rubriques", 511);
        auto f = Ouvre(0, 511);
        f->ELibelle_fr->setText("AUTRE");
        // Status goes to 0 and back to 1 between the edits, so the edits span a disabled state.
        // None of them may reach the definition or the stored rows.
        f->CBStatus->setCurrentIndex(0);
        f->EValeur->setText("1");
        TFConfig_Rubrique::ChoixGrades = [] { return QStringList{"1102"}; };
        f->BAjouterGrade->click();
        TFConfig_Rubrique::ChoixGrades = nullptr;
        f->CBStatus->setCurrentIndex(1);
        // Row 0 is grade 1103, the first row shown for item 511.
        SaisitValeur(f->VST2, 0, "1.5");
        if (annuler) {
            f->BAnnuler->click();
            // Annuler closes the dialog without asking anything. Refusing with "Non" closes it
            // after the one question.
            EXPECT_EQ(Questions("Enregistrer"), 0);
        } else {
            mPrompts.prompter.Answer(MsgAnswer::No);
            f->BOk->click();
            EXPECT_EQ(Questions("Enregistrer"), 1);
        }
        EXPECT_FALSE(f->isVisible());
        // Whichever way the dialog closes, Enregistre reports false and both snapshots still
        // match.
        EXPECT_FALSE(f->Enregistre());
        EXPECT_EQ(Empreinte(d), avant);
        EXPECT_EQ(Stockee("bv_rubriques", 511), stockee);
    }
}

TEST_F(ProprieteRubrique, FailedSaveLeavesTheDefinitionAndTheStoredRowsAsTheyWere)
{
    TRubrique_Def& d = Def(0, 511);
    const QString avant = Empreinte(d);
    const QString stockee = Stockee("bv_rubriques", 511);
    // The grade amounts cannot be written: the whole save fails.
    Exec(QStringLiteral(
        "create trigger refus before insert on bv_rub_grades begin select raise(abort, 'disque "
        "plein'); end"));
    // The trigger makes every insert into bv_rub_grades abort. Adding grade 1101 below ensures the
    // save has to write grade rows.
    auto f = Ouvre(0, 511);
    f->ELibelle_fr->setText("NOUVEAU LIBELLE");
    TFConfig_Rubrique::ChoixGrades = [] { return QStringList{"1101"}; };
    f->BAjouterGrade->click();
    TFConfig_Rubrique::ChoixGrades = nullptr;
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    f->BOk->click();
    EXPECT_FALSE(f->Enregistre());
    // Two messages: the confirmation, then an error marked with the error icon.
    ASSERT_EQ(mPrompts.prompter.entries.size(), 2u);
    EXPECT_TRUE(mPrompts.prompter.Texts()[1].contains(QString::fromUtf8("n'a pas été enregistrée")))
        << mPrompts.prompter.Texts()[1].toStdString();
    EXPECT_EQ(mPrompts.prompter.entries[1].icon, MsgIcon::Error);
    // The label row is unchanged as well as the grades. The save is all or nothing, in the model
    // as in the database.
    EXPECT_EQ(Empreinte(d), avant);
    EXPECT_EQ(Stockee("bv_rubriques", 511), stockee);
    // The dialog stays open with the entries, to save again once the cause is gone.
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->ELibelle_fr->text(), "NOUVEAU LIBELLE");
    // 17 rows: the 16 loaded plus 1101, which are kept for the second attempt.
    EXPECT_EQ(f->VST2->model()->rowCount(), 17);

    // Once the trigger is dropped, the same dialog saves the kept entries. The label and the 17
    // grade rows reach both the model and the database.
    Exec(QStringLiteral("drop trigger refus"));
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    f->BOk->click();
    EXPECT_TRUE(f->Enregistre());
    EXPECT_EQ(d.libelle_fr, "NOUVEAU LIBELLE");
    EXPECT_TRUE(d.GradeBenef->FindByGrade(1101));
    EXPECT_EQ(TextOf("select libelle_fr from bv_rubriques where code_rub=511"), "NOUVEAU LIBELLE");
    EXPECT_EQ(IntOf("select count(*) from bv_rub_grades where code_rub=511"), 17);
}

TEST_F(ProprieteRubrique, TypedValueIsCheckedBeforeTheQuestion)
{
    TRubrique_Def& d = Def(0, 410);
    const QString avant = Empreinte(d);
    auto f = Ouvre(0, 410);
    // The value field has to be enabled for item 410, or the typed texts would never be checked.
    ASSERT_TRUE(f->EValeur->isEnabled());
    const struct {
        const char* texte;
        const char* raison;
    } refus[] = {{"12,5", "Valeur : « 12,5 » n'est pas un nombre : tapez des chiffres avec le point"},
                 {"-3", "Valeur : -3 est au-dessous du minimum de 0 : un nombre négatif n'est pas admis."},
                 {"", "Valeur : aucune valeur n'a été saisie."},
                 {"99999999999", "Valeur : 99999999999 dépasse le maximum de 21 767 823.35."},
                 {"1e3", "Valeur : « 1e3 » n'est pas un nombre"},
                 {"9.125", "Valeur : « 9.125 » a plus de 2 décimales."},
                 {"27.555", "Valeur : « 27.555 » a plus de 2 décimales."}};
    for (const auto& r : refus) {
        SCOPED_TRACE(r.texte);
        mPrompts.prompter.entries.clear();
        f->EValeur->setText(QString::fromLatin1(r.texte));
        f->BOk->click();
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
        EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith(QString::fromUtf8(r.raison)))
            << mPrompts.prompter.entries[0].text.toStdString();
        // A refusal is a plain Ok message, not a question. The dialog stays open and the
        // definition is unchanged.
        EXPECT_EQ(mPrompts.prompter.entries[0].buttons, MsgButtons::Ok);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(Empreinte(d), avant);
    }
    mPrompts.prompter.entries.clear();
    // 21500.75 has two decimals and is below the maximum, so it passes on to the confirmation and
    // is saved.
    f->EValeur->setText("21500.75");
    mPrompts.prompter.Answer(MsgAnswer::Yes);
    f->BOk->click();
    EXPECT_TRUE(f->Enregistre());
    EXPECT_EQ(d.valeur, 21500.75);
    EXPECT_EQ(DoubleOf("select valeur from bv_rubriques where code_rub=410"), 21500.75);
}

TEST_F(ProprieteRubrique, GradePicker)
{
    TFConfig_select_Grade f;
    // The picker lists one line per grade of the model.
    ASSERT_EQ(f.LBGrades->count(), mModel->Grades->Count());
    EXPECT_EQ(f.windowTitle(), "Liste des Grades");
    EXPECT_EQ(
        f.LBGrades->item(0)->text(),
        QString::fromUtf8("1101- [Cat: 11] - Professeur de l'enseignement primaire/أستاذ التعليم الابتدائي"));
    TGradeinfo seul;
    seul.code_grade = 77;
    seul.categorie = 5;
    seul.libelle_ar = QString::fromUtf8("عون");
    // A grade with only an Arabic label shows it alone. A one-digit category is padded to two
    // places, as in "Cat:  5".
    EXPECT_EQ(TFConfig_select_Grade::Ligne(seul), QString::fromUtf8("77- [Cat:  5] - عون"));
    EXPECT_TRUE(f.Selection().isEmpty());
    f.LBGrades->item(5)->setSelected(true);
    f.LBGrades->item(1)->setSelected(true);
    // Selection returns codes in list order, not in the order chosen: item 5 (1203) was selected
    // before item 1 (1102), yet 1102 comes first.
    EXPECT_EQ(f.Selection(), QStringList({"1102", "1203"}));

    // Shown modally: "Ok" with nothing chosen, "Ok" with two lines, "Annuler" with one.
    struct Choix {
        QList<int> lignes;
        bool ok;
        QStringList attendu;
    };
    // Annuler returns an empty list even with a line selected; Ok with nothing selected does too.
    const Choix choix[] = {{{}, true, {}}, {{0, 2}, true, {"1101", "1103"}}, {{3}, false, {}}};
    for (const Choix& c : choix) {
        // A zero-delay timer fires only once SelectGrade's modal loop is running, so the picker is
        // then the active modal widget.
        QTimer::singleShot(0, [&c] {
            auto* picker = qobject_cast<TFConfig_select_Grade*>(QApplication::activeModalWidget());
            ASSERT_TRUE(picker);
            for (int i : c.lignes)
                picker->LBGrades->item(i)->setSelected(true);
            (c.ok ? picker->BOk : picker->BAnnuler)->click();
        });
        EXPECT_EQ(SelectGrade(), c.attendu);
    }
}

TEST_F(ProprieteRubrique, OpenedByADoubleClickInThePayScreens)
{
    RegisterPostePrime();
    // Person 12 is made current before the pay screens start.
    ASSERT_TRUE(mDb.db_bv_personne.FindKey({12}));
    auto ligneDe = [](QTreeView* arbre, int code) {
        auto* m = qobject_cast<TLignesModel*>(arbre->model());
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->LigneAt(r)->Code() == code)
                return m->index(r, 0);
        return QModelIndex();
    };
    // The dialog is driven from inside its own event loop.
    auto modifie = [this](int code, const QString& libelle, const QString& valeur) {
        QTimer::singleShot(0, [this, code, libelle, valeur] {
            auto* d = qobject_cast<TFConfig_Rubrique*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->ECode_rub->text(), QString::number(code));
            d->ELibelle_fr->setText(libelle);
            d->EValeur->setText(valeur);
            // The Yes answer is queued before Ok, because the confirmation is asked inside the
            // click.
            mPrompts.prompter.Answer(MsgAnswer::Yes);
            d->BOk->click();
        });
    };

    {
        // The monthly salary: set 0, recomputed at once.
        TFPoste_Traitement f;
        f.Demarrer();
        ASSERT_TRUE(f.Traitement());
        const QModelIndex i = ligneDe(f.VST2, 701);
        ASSERT_TRUE(i.isValid());
        const double brut = f.Traitement()->GetDetail(0)->FindLigne(3)->Montant[1];
        f.VST2->setCurrentIndex(i);
        modifie(701, "Retenue S.S.", "10");
        // Emitting doubleClicked opens the dialog modally. The queued callback fills it in and
        // confirms, and the emit returns only after the dialog has closed.
        emit f.VST2->doubleClicked(i);
        EXPECT_EQ(Def(0, 701).valeur, 10.0);
        EXPECT_EQ(f.Traitement()->GetDetail(0)->FindLigne(701)->Montant[1], Round2(brut * 0.10));
        // The row text follows the new label, with the abbreviation in brackets.
        EXPECT_EQ(i.data().toString(), "Retenue S.S. (S.S)");
        EXPECT_EQ(TextOf("select libelle_fr from bv_rubriques where code_rub=701"), "Retenue S.S.");
        // The monthly save leaves the bonus-set label unchanged.
        EXPECT_EQ(TextOf("select libelle_fr from bv_rubriques1 where code_rub=701"),
                  QString::fromUtf8("Retenue sécurité sociale"));
    }
    {
        // The bonus: set 1, the rows shown again.
        TFPoste_prime f;
        f.Demarrer();
        ASSERT_TRUE(f.Traitement());
        const QModelIndex i = ligneDe(f.VST2, 707);
        ASSERT_TRUE(i.isValid());
        f.VST2->setCurrentIndex(i);
        modifie(707, "IRG prime", "15");
        emit f.VST2->doubleClicked(i);
        EXPECT_EQ(Def(1, 707).valeur, 15.0);
        // The bonus-side save leaves the monthly amount of 707 at the 10 set above.
        EXPECT_EQ(Def(0, 707).valeur, 10.0);
        EXPECT_EQ(i.data().toString(), "IRG prime (IRG.PRI)");
        EXPECT_EQ(DoubleOf("select valeur from bv_rubriques1 where code_rub=707"), 15.0);
        EXPECT_EQ(DoubleOf("select valeur from bv_rubriques where code_rub=707"), 10.0);
    }
    // No dialog is left open after either screen.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

namespace
{

/// Double-clicks the row of line `code` on a pay screen and, inside the dialog that opens,
/// runs `edite` then confirms the save.
void ModifieDepuisEcran(TPayScreenBase& f, int code, PrompterGuard& prompts,
                        const std::function<void(TFConfig_Rubrique&)>& edite)
{
    // The row is searched over the whole list with no early exit, so the last row carrying `code`
    // is the one used.
    auto* m = qobject_cast<TLignesModel*>(f.VST2->model());
    ASSERT_TRUE(m);
    QModelIndex i;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->LigneAt(r)->Code() == code)
            i = m->index(r, 0);
    ASSERT_TRUE(i.isValid()) << "no row " << code;
    f.VST2->setCurrentIndex(i);
    // The prompter is captured by reference and the edit function by copy. The callback runs
    // inside the dialog's own event loop, once the double-click has opened it.
    QTimer::singleShot(0, [&prompts, edite] {
        auto* d = qobject_cast<TFConfig_Rubrique*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        edite(*d);
        prompts.prompter.Answer(MsgAnswer::Yes);
        d->BOk->click();
    });
    emit f.VST2->doubleClicked(i);
}

} // namespace

TEST_F(ProprieteRubrique, EveryPayScreenRecomputesAfterADefinitionSave)
{
    RegisterPostePrime();
    {
        // The bonus of a teacher whose grade allows the full mark of 40; the cap is lowered
        // to 30 from the screen: the mark, the bonus and what is saved follow at once.
        TFPoste_prime f;
        ASSERT_TRUE(mDb.db_bv_personne.FindKey({11}));
        f.Demarrer();
        // The screen must be shown and active before the line double-click and the save below.
        ASSERT_TRUE(ShowActive(&f));
        f.DBEdit1->setFocus();
        ASSERT_TRUE(f.Traitement());
        TTraitementEx& t = *f.Traitement();
        // The starting mark of 40 is the cap this teacher's grade allowed before the edit.
        ASSERT_EQ(t.Parametres->Data.note, 40.0);
        const double a40 = t.FindLigne(407)->Montant[1];
        ASSERT_GT(a40, 0.0);
        ModifieDepuisEcran(f, 407, mPrompts, [](TFConfig_Rubrique& d) {
            SaisitValeur(d.VST2, Ligne(*d.VST2->model(), "1101"), "30");
        });
        EXPECT_EQ(Def(1, 407).GradeBenef->FindByGrade(1101)->valeur2008, 30.0);
        EXPECT_EQ(t.Parametres->Data.note, 30.0);
        EXPECT_EQ(f.ENote->text(), "30.00");
        // The bonus follows the mark in proportion: going from 40 to 30 multiplies it by 0.75, so
        // 8000 would become 6000. The tolerance allows for rounding to cents.
        EXPECT_NEAR(t.FindLigne(407)->Montant[1], a40 * 30.0 / 40.0, 0.011);
        mPrompts.prompter.Answer(MsgAnswer::Yes);
        // The screen's own save is what writes the lowered mark to bv_personne_traitement.
        f.BSave->click();
        EXPECT_EQ(DoubleOf("select note from bv_personne_traitement where matricule=11 and num_situation=3"),
                  30.0);
    }

    // The two-situation screens: the social-security rate raised, one screen after the other.
    const struct {
        std::function<std::unique_ptr<TPayScreenBase>()> cree;
        double taux;
    } ecrans[] = {
        {[] { return std::make_unique<TFPoste_Rappel>(); }, 10.0},
        {[] { return std::make_unique<TFPoste_compare_trait>(); }, 11.0},
    };
    for (const auto& e : ecrans) {
        ASSERT_TRUE(mDb.db_bv_personne.FindKey({12}));
        std::unique_ptr<TPayScreenBase> f = e.cree();
        SCOPED_TRACE(f->windowTitle().toStdString());
        f->Demarrer();
        f->show();
        ASSERT_TRUE(f->Traitement());
        // The detail is held across the save, so the recomputed amount is read back through this
        // same detail.
        const TTraitement_detail& detail = *f->Traitement()->GetDetail(0);
        const double brut = detail.FindLigne(3)->Montant[1];
        ASSERT_GT(brut, 0.0);
        ModifieDepuisEcran(*f, 701, mPrompts,
                           [&e](TFConfig_Rubrique& d) { d.EValeur->setText(FormatReal2(e.taux)); });
        EXPECT_EQ(Def(0, 701).valeur, e.taux);
        // The rate is a percentage: a rate of 11 on a gross of 20000 gives 2200.00.
        EXPECT_EQ(detail.FindLigne(701)->Montant[1], Round2(brut * e.taux / 100.0));
        // Each screen is closed before the next is built.
        f->done(QDialog::Rejected);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ProprieteRubrique, PictureOfTheDialog)
{
    // Pictures are written only on request: VELMORA_SCREENSHOTS=<folder>.
    const QString dossier = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    for (const int code : {511, 528}) {
        auto f = Ouvre(0, code);
        // Item 528 is pictured with all 24 categories, so the picture shows the full list.
        if (code == 528)
            f->BAjouterCategorie->click();
        QApplication::processEvents();
        if (!dossier.isEmpty()) {
            const QString nom = QStringLiteral("velmora_rubrique_%1.png").arg(code);
            EXPECT_TRUE(f->grab().save(QDir(dossier).filePath(nom)));
        }
        // The shown height must be at least the height the layout asks for.
        EXPECT_LE(f->minimumSizeHint().height(), f->height());
    }
    // The grade picker is built and pictured only when a folder was given.
    if (!dossier.isEmpty()) {
        TFConfig_select_Grade g;
        g.show();
        QApplication::processEvents();
        EXPECT_TRUE(g.grab().save(QDir(dossier).filePath(QStringLiteral("velmora_grades.png"))));
    }
}
