// The pension statement window and its period editor, driven offscreen.
#include "../core/test_ucalcul_fixture.h"
#include "../platform/SavedWorkbook.h"
#include "OpeningDesktop.h"

#include "common/BVLib.h"
#include "common/BVLibExcel.h"
#include "common/BVLibFormat.h"
#include "reports/DocumentInfo.h"
#include "workbench/UFRetraite.h"
#include "workbench/UFrame_title.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

using fixture::CalculTest;

namespace {

// Sends a single key press with no modifiers straight to the widget, synchronously; no release
// follows, so only handlers that act on the press react, which is all the focus moves tested below
// need.
void Key(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

} // namespace

class RetraiteEcranTest : public CalculTest {
protected:
    // If the base fixture failed fatally there is no usable database, so nothing here may run. The
    // grade row 20001305 is what the grade tests pick in the editor. DocumentInfo and the document
    // routines are global, so they are saved here and restored in TearDown.
    void SetUp() override
    {
        CalculTest::SetUp();
        if (HasFatalFailure())
            return;
        mDb->Db().ExecuteScript(QStringLiteral(
            "insert into bv_grades values (20001305, 1, 'Professeur principal', 'أستاذ رئيسي', 1, 11, 13, 1, 40, 1);"));
        mModel = std::make_unique<TPayeInf>(*mDb);
        mSavedInfo = DocumentInfo;
        // Each test starts from a default DocumentInfo; the menu test then sets only the employee
        // number and the bonus flag it needs.
        DocumentInfo = TDOCUMENT_INFO{};
        mSavedRoutines = DocumentRoutines();
    }
    void TearDown() override
    {
        // The hooks capture locals of the finished test by reference; left set, a later showing
        // would call into a dead frame.
        TFRetraite::ShowModal = nullptr;
        TFRetraite_maj::ShowModal = nullptr;
        DocumentInfo = mSavedInfo;
        DocumentRoutines() = mSavedRoutines;
        CalculTest::TearDown();
    }

    /// Opens the window of `matricule` and runs `drive` on it while it is shown; false when
    /// no window was shown.
    bool Open(const std::function<void(TFRetraite&)>& drive, int matricule = 100)
    {
        // Stays false when ShowRetraite never reaches the hook, as for the unknown employee 999 in
        // the first test.
        bool shown = false;
        // The window is driven from inside the hook, that is, while it is shown; everything
        // `drive` checks must therefore happen within it.
        TFRetraite::ShowModal = [&](TFRetraite& w) {
            shown = true;
            drive(w);
        };
        ShowRetraite(matricule);
        return shown;
    }

    /// The editor's next showing runs `drive`.
    void Editor(const std::function<void(TFRetraite_maj&)>& drive) { TFRetraite_maj::ShowModal = drive; }

    // Called after each change to prove the labels and the actions follow the model. Edit, delete,
    // delete-all and print need at least one period, so they are enabled only when Count() > 0,
    // while default and add stay enabled even on an empty list.
    static void ExpectTotals(TFRetraite& w)
    {
        const TRetraite& r = w.Retraite();
        EXPECT_EQ(w.LMois->text(), QString::number(r.TotalMois()));
        EXPECT_EQ(w.LMontant->text(), FormatAmount(r.TotalSoumis()));
        EXPECT_EQ(w.LMontant_moy->text(), r.TexteMoyenne());
        for (QAction* a : {w.Action_modifier, w.Action_supprimer, w.Action_supprimer_tous, w.Action_imprimer})
            EXPECT_EQ(a->isEnabled(), r.Count() > 0) << a->text().toStdString();
        EXPECT_TRUE(w.Action_defaut->isEnabled());
        EXPECT_TRUE(w.Action_ajouter->isEnabled());
        EXPECT_EQ(w.LV->model()->rowCount(), r.Count());
    }

    // Copy of the global DocumentInfo taken in SetUp and put back in TearDown.
    TDOCUMENT_INFO mSavedInfo;
    std::map<int, TDocumentRoutine> mSavedRoutines;
};

TEST_F(RetraiteEcranTest, OpensOnTheLastSixtyMonthsFromTheDocumentMenu)
{
    // RegisterRetraite puts the window under document routine 21, which RunDocumentRoutine below
    // reaches through the menu path.
    RegisterRetraite();
    ASSERT_TRUE(HasDocumentRoutine(21));
    DocumentInfo.Matricule = 100;
    int shown = 0;
    TFRetraite::ShowModal = [&](TFRetraite& w) {
        ++shown;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Préparation de l'etat de calcul de la Retraite"));
        EXPECT_EQ(w.matricule, 100);
        EXPECT_EQ(w.FrameTitle->height(), 26);
        EXPECT_EQ(w.DBText1->text().trimmed(), QStringLiteral("EMPLOYE TEST"));
        EXPECT_EQ(w.CBNature->currentIndex(), 0);
        ASSERT_EQ(w.Retraite().Count(), 1);
        // The default list is a single period of the last sixty months: 01/04/2020 to 31/03/2025
        // is 5 × 12 = 60 months, as column 2 shows.
        EXPECT_EQ(w.CellText(0, 0), QStringLiteral("01/04/2020-->31/03/2025"));
        EXPECT_EQ(w.CellText(0, 1), QStringLiteral("Echelon=5; Grade=9001-Agent de test/"));
        EXPECT_EQ(w.CellText(0, 2), QStringLiteral("60"));
        const TRetraitePeriode& p = *w.Retraite().Periode(0);
        EXPECT_EQ(w.CellText(0, 3), FormatAmount(p.ss));
        EXPECT_EQ(w.CellText(0, 4), FormatAmount(p.total_soumis));
        EXPECT_GT(p.total_soumis, 0);
        EXPECT_EQ(w.LMois->text(), QStringLiteral("60"));
        // The average is the submitted total over the 60 months counted, e.g. a total of 120000.00
        // gives 2000.00.
        EXPECT_EQ(w.LMontant_moy->text(), FormatAmount(p.total_soumis / 60));
        ExpectTotals(w);
        EXPECT_EQ(w.LV->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Total soumis"));
        EXPECT_TRUE(w.LV->model()->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                    Qt::AlignRight);
    };
    // Goes through the routine table rather than Open, and the counter proves the window was shown
    // exactly once.
    EXPECT_TRUE(RunDocumentRoutine(21, {}));
    EXPECT_EQ(shown, 1);

    // With the bonus asked for, both pays are counted; an unknown employee gets no window.
    DocumentInfo.AvecPrime = 1;
    // With AvecPrime set the nature combo opens on the combined treatment-and-bonus entry instead
    // of index 0.
    EXPECT_TRUE(Open([](TFRetraite& w) { EXPECT_EQ(w.CBNature->currentIndex(), RetraiteTraitementPrime); }));
    EXPECT_FALSE(Open([](TFRetraite&) {}, 999));
}

TEST_F(RetraiteEcranTest, EditedPeriodIsRecomputedAndTheTotalsFollow)
{
    // Each Editor call must come before the ModifierClick it is meant for, because the hook is
    // consumed by the editor's next showing.
    EXPECT_TRUE(Open([this](TFRetraite& w) {
        const double avant = w.Retraite().TotalSoumis();
        Editor([](TFRetraite_maj& e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("Modifier"));
            EXPECT_EQ(e.EPeriode_du->text(), QStringLiteral("01/04/2020"));
            EXPECT_EQ(e.EEchelon->text(), QStringLiteral("5"));
            EXPECT_FALSE(e.Enea->isEnabled());
            EXPECT_FALSE(e.ETauxmuna->isEnabled());
            // 15 January to 10 February: one month end, while the list counts two months.
            e.EPeriode_du->setText(QStringLiteral("15/01/2024"));
            e.EPeriode_au->setText(QStringLiteral("10/02/2024"));
            // The month label updates as the dates are typed, before any OK; the list's own count,
            // checked below, is 2.
            EXPECT_EQ(e.Label2->text(), QStringLiteral("(Nbr mois=1)"));
            e.EEchelon->setText(QStringLiteral("8"));
            e.BOk->click();
        });
        w.ModifierClick();
        ASSERT_EQ(w.Retraite().Count(), 1);
        EXPECT_EQ(w.CellText(0, 0), QStringLiteral("15/01/2024-->10/02/2024"));
        EXPECT_EQ(w.CellText(0, 1), QStringLiteral("Echelon=8; Grade=9001-Agent de test/"));
        EXPECT_EQ(w.CellText(0, 2), QStringLiteral("2"));
        // The shorter period and the higher step both feed the recomputation, so the total can no
        // longer match the sixty-month one.
        EXPECT_NE(w.Retraite().TotalSoumis(), avant);
        ExpectTotals(w);

        // A date that cannot be read is told; the editor stays open and, cancelled, leaves
        // the period as it was.
        bool stayed = false;
        Editor([&](TFRetraite_maj& e) {
            e.EPeriode_au->setText(QStringLiteral("31/13/2024"));
            EXPECT_TRUE(e.Label2->text().isEmpty());
            e.EEchelon->setText(QStringLiteral("2"));
            e.BOk->click();
            // Read before the cancel click: after OK the dialog is still Rejected and unsaved,
            // which proves OK refused to close; Cancel would make the result Rejected anyway.
            stayed = e.result() == QDialog::Rejected && !e.saved;
            e.BAnnuler->click();
        });
        w.ModifierClick();
        EXPECT_TRUE(stayed);
        // Exactly one prompt, the unreadable-date message, which names the date as typed.
        ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
        EXPECT_TRUE(mPrompter.prompter.entries[0].text.contains(QStringLiteral("31/13/2024")));
        EXPECT_EQ(w.CellText(0, 0), QStringLiteral("15/01/2024-->10/02/2024"));
        // Still the step 8 from the first edit; the 2 typed in the cancelled session never reached
        // the period.
        EXPECT_EQ(w.Retraite().Periode(0)->situation->Data.echelon, 8);
    }));
}

TEST_F(RetraiteEcranTest, EditorRefusesAPeriodSharingAMonthWithAnother)
{
    EXPECT_TRUE(Open([this](TFRetraite& w) {
        // The added period is April 2025, the month after the sixty-month default, so it overlaps
        // nothing yet.
        w.Action_ajouter->trigger();  // April 2025 after the sixty months to March 2025
        ASSERT_EQ(w.Retraite().Count(), 2);
        const double total = w.Retraite().TotalSoumis();
        bool resteOuvert = false;
        Editor([&](TFRetraite_maj& e) {
            // Starting on 15 March pulls March 2025 into row 1, a month row 0 already counts.
            e.EPeriode_du->setText(QStringLiteral("15/03/2025"));
            e.BOk->click();
            resteOuvert = e.result() == QDialog::Rejected && !e.saved;
            e.BAnnuler->click();
        });
        w.SelectRow(1);
        w.ModifierClick();
        EXPECT_TRUE(resteOuvert);
        ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
        EXPECT_EQ(mPrompter.prompter.entries[0].text,
                  QStringLiteral("La période du 15/03/2025 au 30/04/2025 partage le mois de mars 2025 avec la période "
                                 "du 01/04/2020 au 31/03/2025 : chaque mois n'est compté qu'une fois. Changez les "
                                 "dates de l'une des deux."));
        // Refused and cancelled: row 1 keeps its month and the total is unchanged.
        EXPECT_EQ(w.CellText(1, 0), QStringLiteral("01/04/2025-->30/04/2025"));
        EXPECT_EQ(w.Retraite().TotalSoumis(), total);

        // The period keeps its own months when edited.
        Editor([](TFRetraite_maj& e) {
            e.EEchelon->setText(QStringLiteral("6"));
            e.BOk->click();
        });
        // Row 0 is edited over its own months; the overlap check does not compare a period with
        // itself.
        w.SelectRow(0);
        w.ModifierClick();
        EXPECT_EQ(w.Retraite().Periode(0)->situation->Data.echelon, 6);
    }));
}

TEST_F(RetraiteEcranTest, EditorRefusesWhatThePayScreensRefuse)
{
    EXPECT_TRUE(Open([this](TFRetraite& w) {
        const double total = w.Retraite().TotalSoumis();
        const QString ligne = w.CellText(0, 1);
        // Pointers to members let one loop type into a different input of each freshly shown
        // editor.
        const struct {
            QLineEdit* TFRetraite_maj::* saisie;
            const char* texte;
            const char* message;
        } cas[] = {
            {&TFRetraite_maj::EEchelon, "13", "Echelon : 13 dépasse le maximum de 12."},
            {&TFRetraite_maj::EEchelon, "abc", "Echelon : « abc » n'est pas un nombre entier."},
            {&TFRetraite_maj::ETauxiepas, "2,5", "Taux IEP A.S : « 2,5 » n'est pas un nombre"},
            {&TFRetraite_maj::Enpboni, "-1", "Augment.Indicière : -1 est au-dessous du minimum de 0"},
        };
        // Prompts are cleared in each round so the size check counts only that case's message;
        // startsWith is used because some messages go on after the quoted part.
        for (const auto& c : cas) {
            SCOPED_TRACE(c.texte);
            mPrompter.prompter.entries.clear();
            bool resteOuvert = false;
            Editor([&](TFRetraite_maj& e) {
                (e.*c.saisie)->setText(QString::fromUtf8(c.texte));
                e.BOk->click();
                resteOuvert = e.result() == QDialog::Rejected && !e.saved;
                e.BAnnuler->click();
            });
            w.ModifierClick();
            EXPECT_TRUE(resteOuvert);
            ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
            EXPECT_TRUE(mPrompter.prompter.entries[0].text.startsWith(QString::fromUtf8(c.message)))
                << mPrompter.prompter.entries[0].text.toStdString();
            // After each refusal and cancel, neither the total nor the row text may move.
            EXPECT_EQ(w.Retraite().TotalSoumis(), total);
            EXPECT_EQ(w.CellText(0, 1), ligne);
        }
    }));
}

TEST_F(RetraiteEcranTest, EditorGradesCopiedAndTheDefaultBonification)
{
    EXPECT_TRUE(Open([this](TFRetraite& w) {
        Editor([this](TFRetraite_maj& e) {
            // A grade's ordinal is its index in the grade combos, which hold every grade, as the
            // count check shows.
            const int professeur = PayeInf->Grades->FindByCode(20001305)->ordinal;
            EXPECT_EQ(e.CB_grade_actuel->count(), PayeInf->Grades->Count());
            e.CB_grade_actuel->setCurrentIndex(professeur);
            EXPECT_EQ(e.L18->text(), QStringLiteral("11"));
            // SpeedButton2 copies the current grade into the origin and function combos.
            e.SpeedButton2->click();
            EXPECT_EQ(e.CB_grade_origine->currentIndex(), professeur);
            EXPECT_EQ(e.CB_grade_fonction->currentIndex(), professeur);
            // Left empty, the bonification comes back as the default, 105, checked after OK.
            e.Enpboni->setText(QString());
            e.CB_sf->setCurrentIndex(0);
            e.CB_ct->setCurrentIndex(1);
            // Enter moves on through the fields that take the focus (the children's
            // counts and the mutual rate cannot).
            ASSERT_TRUE(ShowActive(&e));
            e.EEchelon->setFocus();
            Key(e.EEchelon, Qt::Key_Return);
            EXPECT_TRUE(e.Etaux_exonirg->hasFocus());
            Key(e.Etaux_exonirg, Qt::Key_Up);
            EXPECT_TRUE(e.EEchelon->hasFocus());
            e.BOk->click();
        });
        // The action goes the same way as ModifierClick.
        w.Action_modifier->trigger();
        const TSituationData& d = w.Retraite().Periode(0)->situation->Data;
        EXPECT_EQ(d.grade_origine, 20001305);
        EXPECT_EQ(d.grade_actuel, 20001305);
        EXPECT_EQ(d.npboni, 105);
        EXPECT_EQ(d.sf, 0);
        EXPECT_EQ(d.ct, 0);
        // The row ends with the grade code followed by its two names separated by a slash.
        EXPECT_TRUE(w.CellText(0, 1).endsWith(QStringLiteral("Grade=20001305-Professeur principal/أستاذ رئيسي")));

        // Cancelled: nothing changes.
        Editor([](TFRetraite_maj& e) {
            e.EEchelon->setText(QStringLiteral("1"));
            e.BAnnuler->click();
        });
        w.ModifierClick();
        // Cancelled: the period keeps the default step 5, not the 1 typed.
        EXPECT_EQ(w.Retraite().Periode(0)->situation->Data.echelon, 5);
    }));
}

TEST_F(RetraiteEcranTest, AddingDeletingAndTheNature)
{
    EXPECT_TRUE(Open([](TFRetraite& w) {
        // Sixty months counted: "Ajouter" gives one more month after the last.
        w.Action_ajouter->trigger();
        ASSERT_EQ(w.Retraite().Count(), 2);
        EXPECT_EQ(w.CellText(1, 0), QStringLiteral("01/04/2025-->30/04/2025"));
        EXPECT_EQ(w.LMois->text(), QStringLiteral("61"));
        ExpectTotals(w);
        // Told beside the totals, not refused.
        EXPECT_FALSE(w.LAvertissement->isHidden());
        // The warning label is all the model's warnings joined by newlines, so with several
        // warnings one line shows per warning.
        EXPECT_EQ(w.LAvertissement->text(), w.Retraite().Avertissements().join(QLatin1Char('\n')));
        EXPECT_TRUE(w.LAvertissement->text().startsWith(QStringLiteral("61 mois sont comptés")));

        // The nature recomputes every period.
        const double mensuel = w.Retraite().TotalSoumis();
        // The combined nature adds the bonus to every period, so the total must rise; switching
        // back must give the monthly total exactly.
        w.CBNature->setCurrentIndex(RetraiteTraitementPrime);
        EXPECT_GT(w.Retraite().TotalSoumis(), mensuel);
        EXPECT_EQ(w.LMontant->text(), FormatAmount(w.Retraite().TotalSoumis()));
        w.CBNature->setCurrentIndex(RetraiteTraitement);
        EXPECT_EQ(w.Retraite().TotalSoumis(), mensuel);

        // Deleting the last row selects the new last row; the only row leaves nothing.
        w.SelectRow(1);
        // Row 1 was last; after deleting it row 0 is selected, and deleting the only row leaves no
        // selection (-1).
        w.Action_supprimer->trigger();
        EXPECT_EQ(w.Retraite().Count(), 1);
        EXPECT_EQ(w.SelectedRow(), 0);
        w.Action_supprimer->trigger();
        EXPECT_EQ(w.Retraite().Count(), 0);
        EXPECT_EQ(w.SelectedRow(), -1);
        // With no period the average shows 0.00, and the warning label is hidden.
        EXPECT_EQ(w.LMontant_moy->text(), QStringLiteral("0.00"));
        EXPECT_EQ(w.LMois->text(), QStringLiteral("0"));
        EXPECT_TRUE(w.LAvertissement->isHidden());
        ExpectTotals(w);

        // A double click on the empty list adds the default period; "Défaut" starts afresh.
        w.show();
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.LV->viewport(), &dbl);
        ASSERT_EQ(w.Retraite().Count(), 1);
        EXPECT_EQ(w.CellText(0, 2), QStringLiteral("60"));
        w.Action_ajouter->trigger();
        // Default replaces the two periods with the single default one.
        w.Action_defaut->trigger();
        EXPECT_EQ(w.Retraite().Count(), 1);
        w.Action_supprimer_tous->trigger();
        EXPECT_EQ(w.Retraite().Count(), 0);
        ExpectTotals(w);
    }));
}

TEST_F(RetraiteEcranTest, PrintsTheDossierWithThePrintParameters)
{
    // The print template is looked up under ExeDir, so a private folder with a copy of it stands
    // in for the program folder.
    QTemporaryDir bin;
    const QString savedExeDir = ExeDir;
    ExeDir = bin.path();
    ASSERT_TRUE(QFile::copy(QDir(BinDir()).filePath(QStringLiteral("ATS_EMPL.XLT")), bin.filePath(QStringLiteral("ATS_EMPL.XLT"))));
    // OpeningDesktop records each file the program asks to open, so the written workbook can be
    // read back.
    OpeningDesktop desktop;
    SetDesktopServices(&desktop);
    OpenTables();
    DocumentInfo.FaitA = QStringLiteral("Oran");
    // The place and date fill the signature cell K22, with the date written as dd/MM/yyyy.
    DocumentInfo.FaitLe = QDate(2025, 3, 12);
    MSExcel.SavedPath.clear();

    EXPECT_TRUE(Open([](TFRetraite& w) {
        w.CBNature->setCurrentIndex(RetraitePrime);
        w.Action_imprimer->trigger();
    }));
    // Restored before the ASSERT below, which would return early and leave the globals changed.
    SetDesktopServices(nullptr);
    ExeDir = savedExeDir;
    ASSERT_EQ(desktop.opened.size(), 1);
    const SavedWorkbook book(desktop.opened[0]);
    EXPECT_EQ(book.Value(QStringLiteral("PAGE3"), QStringLiteral("K22")), QStringLiteral("حرر بـ Oran في 12/03/2025"));
    // N90 holds the year of the statement date, 2025 here.
    EXPECT_EQ(book.Value(QStringLiteral("PAGE2"), QStringLiteral("N90")), QStringLiteral("2025"));
    EXPECT_TRUE(book.Value(QStringLiteral("PAGE2"), QStringLiteral("A12")).size() > 0);
}

TEST_F(RetraiteEcranTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    // Pictures are only written on request, so without the folder the test is skipped.
    if (folder.isEmpty())
        GTEST_SKIP() << "VELMORA_SCREENSHOTS is not set";
    EXPECT_TRUE(Open([&](TFRetraite& w) {
        Editor([&](TFRetraite_maj& e) {
            e.EPeriode_au->setText(QStringLiteral("31/12/2022"));
            e.EEchelon->setText(QStringLiteral("4"));
            e.show();
            e.grab().save(QDir(folder).filePath(QStringLiteral("retraite_maj.png")));
            e.BOk->click();
        });
        w.ModifierClick();
        // A second period is added and its grade changed, so the picture shows two different rows.
        w.Action_ajouter->trigger();
        Editor([&](TFRetraite_maj& e) {
            e.CB_grade_actuel->setCurrentIndex(PayeInf->Grades->FindByCode(20001305)->ordinal);
            e.BOk->click();
        });
        w.SelectRow(1);
        w.ModifierClick();
        w.show();
        w.grab().save(QDir(folder).filePath(QStringLiteral("retraite.png")));
        // A 61st month, after the current one: told beside the totals.
        w.Action_ajouter->trigger();
        w.grab().save(QDir(folder).filePath(QStringLiteral("retraite_avertissement.png")));
    }));
}
