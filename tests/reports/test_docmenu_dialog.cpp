// The "Editions" menu windows under the offscreen platform: the generic two-page dialog,
// then the program's menu over a small employee table, driven without a modal loop.
#include "TestSupport.h"
#include "common/BVLibEnv.h"
#include "common/BVLibProfile.h"
#include "common/Clock.h"
#include "core/UDB.h"
#include "reports/UFBREVANTA_PRNMENU.h"
#include "reports/UFPRNMENU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
/// Drives the menu window in place of its modal loop for one test.
class ShowModalGuard
{
  public:
    // Replaces the window's modal hook for as long as the guard lives. The hook captures this, so
    // the guard must outlive every Execute that can show the window.
    explicit ShowModalGuard(std::function<void(TFBREVANTA_PRNMENU&)> drive)
    {
        // Counts each showing, then runs the test's steps on the visible window and hides it
        // again. Execute therefore returns as soon as those steps finish.
        TBrevanta_Print::ShowModal = [this, drive](TFBREVANTA_PRNMENU& w) {
            ++shown;
            w.show();
            drive(w);
            w.hide();
        };
    }
    // Clears the hook rather than restoring the previous one. A second guard made in the same test
    // therefore has to be destroyed before the first.
    ~ShowModalGuard() { TBrevanta_Print::ShowModal = nullptr; }
    int shown = 0;
};

/// Row of the document list whose caption is `caption`; -1 when none.
int RowOf(const TFBREVANTA_PRNMENU& w, const QString& caption)
{
    // Matches on the text after the " - " separator, because each line starts with a two-digit
    // running number.
    for (int i = 0; i < w.LBDocuments->count(); ++i)
        if (w.LBDocuments->item(i)->text().endsWith(QStringLiteral(" - ") + caption))
            return i;
    return -1;
}

bool Selectable(const TFBREVANTA_PRNMENU& w, int row)
{
    // Separators and greyed-out documents are the lines without the enabled flag.
    return w.LBDocuments->item(row)->flags().testFlag(Qt::ItemIsEnabled);
}
} // namespace

// Separators (identifier 0) become a line of 100 dashes and use no number, so the document after
// one is numbered 02. Language 0 shows the French caption and 1 the Arabic one. When the chosen
// caption is empty, the other one is used.
TEST(DocumentMenuDialog, LinesNumberDocumentsOnlyAndFallBackToTheOtherCaption)
{
    std::vector<TBrevanta_Document> docs(4);
    docs[0].Identifier = 5;
    docs[0].CaptionFR = "Relevé";
    docs[0].CaptionAR = "Relevé";
    docs[1].Identifier = 0;
    docs[2].Identifier = 9;
    docs[2].CaptionFR = "Barème";
    docs[2].CaptionAR = "سلم";
    docs[3].Identifier = 3;
    // The menu is used only to build a document through AddDocument with an empty French caption
    // and an Arabic caption. That entry replaces the fourth test document.
    TBrevanta_Print menu(nullptr, nullptr);
    menu.AddDocument(3, QString(), nullptr, QStringLiteral("وثيقة"));
    docs[3] = menu.Documents()[0];
    EXPECT_EQ(DocumentListLines(docs, 0),
              QStringList({"01 - Relevé", QString(100, '-'), "02 - Barème", "03 - وثيقة"}));
    EXPECT_EQ(DocumentListLines(docs, 1).at(2), "02 - سلم");

    // Twelve documents check that numbers from ten upward are written with both digits ("10").
    std::vector<TBrevanta_Document> many(12);
    for (int i = 0; i < 12; ++i) {
        many[size_t(i)].Identifier = i + 1;
        many[size_t(i)].CaptionFR = "D";
    }
    EXPECT_EQ(DocumentListLines(many, 0).at(9), "10 - D");
}

TEST(DocumentMenuDialog, PreselectedDocumentWithoutPanelPrintsWithoutShowing)
{
    QStringList printed;
    QFrame owner;
    auto* panel = new QFrame(&owner);
    // The first callback prepares a document and the second prints it; here only printing is
    // recorded.
    TBrevanta_Print menu(nullptr, [&](TBrevanta_Document& d) { printed.append(d.CaptionFR); });
    menu.AddDocument(9, "Barème");
    menu.AddDocument(1, "Fiche", panel);
    ShowModalGuard modal([](TFBREVANTA_PRNMENU&) {});
    // Document 9 has no panel, so asking for it prints it directly and the window never shows.
    menu.Execute(9, -1);
    EXPECT_EQ(printed, QStringList({"Barème"}));
    EXPECT_EQ(modal.shown, 0);

    // A document with a panel opens on its options page, without the way back.
    menu.Execute(1, 0);
    EXPECT_EQ(modal.shown, 1);
    EXPECT_EQ(menu.Window()->Pages->currentWidget(), menu.Window()->PageOptions);
    // Opened directly on a document, the window has no list page to go back to.
    EXPECT_FALSE(menu.Window()->BPrecedent->isEnabled());
    EXPECT_FALSE(menu.Window()->RGLangue->isHidden());
}

TEST(DocumentMenuDialog, PagesPanelsLanguageAndPrintErrors)
{
    PrompterGuard prompts;
    QFrame owner;
    auto* panel = new QFrame(&owner);
    // Gives the panel a frame so the next checks can see that AddDocument removes it and hides the
    // panel.
    panel->setFrameShape(QFrame::Box);
    QStringList prepared, printed;
    // The print callback throws while this is true, so the first click can show how a print error
    // is reported.
    bool fail = true;
    TBrevanta_Print menu([&](TBrevanta_Document& d) { prepared.append(d.CaptionFR); },
                         [&](TBrevanta_Document& d) {
                             printed.append(d.CaptionFR + QString::number(d.Language));
                             if (fail)
                                 throw std::runtime_error("imprimante absente");
                         });
    menu.AddDocument(1, "Fiche", panel, "بطاقة");
    menu.AddDocument(0, QString());
    menu.AddDocument(2, "Liste", panel);
    // The last argument greys the document out. It still takes a number: "03" follows the
    // separator and "Liste".
    menu.AddDocument(4, "Absent", nullptr, QString(), false);
    EXPECT_FALSE(panel->isVisibleTo(&owner));
    EXPECT_EQ(panel->frameShape(), QFrame::NoFrame);

    {
        ShowModalGuard modal([&](TFBREVANTA_PRNMENU& w) {
            EXPECT_TRUE(w.RGLangue->isHidden()); // language -1: French, no choice
            EXPECT_EQ(w.LListHeader->text(), "Liste des Documents Disponibles");
            ASSERT_EQ(w.LBDocuments->count(), 4);
            EXPECT_EQ(w.LBDocuments->item(3)->text(), "03 - Absent");

            // A separator or a greyed-out document leads nowhere.
            for (int row : {1, 3}) {
                EXPECT_FALSE(Selectable(w, row));
                // Clears the current row first, so that SelectedDocument can only reflect the
                // SelectDocument call on a line that cannot be chosen.
                w.LBDocuments->setCurrentRow(-1);
                w.SelectDocument(row);
                EXPECT_EQ(w.SelectedDocument(), nullptr);
                w.BSuivantClick();
                EXPECT_EQ(w.Pages->currentWidget(), w.PageList);
            }
            EXPECT_TRUE(prepared.isEmpty());

            // A real document leads to its options page. The prepare callback runs exactly once,
            // and the panel is moved into the options area and shown.
            w.SelectDocument(0);
            w.BSuivantClick();
            EXPECT_EQ(w.Pages->currentWidget(), w.PageOptions);
            EXPECT_EQ(w.LTitle->text(), "Fiche");
            EXPECT_EQ(panel->parentWidget(), w.OptionsArea);
            EXPECT_TRUE(panel->isVisible());
            EXPECT_EQ(prepared, QStringList({"Fiche"}));
            EXPECT_TRUE(w.BPrecedent->isEnabled());

            // An error of the print is shown with its text; the dialog stays usable.
            w.BPrint->click();
            // The recorded "0" is the document's language: French, because Execute was given -1.
            EXPECT_EQ(printed, QStringList({"Fiche0"}));
            EXPECT_EQ(prompts.prompter.Texts(), QStringList({"Impression impossible : imprimante absente"}));
            for (QPushButton* b : {w.BPrint, w.BPrecedent, w.BAnnuler1, w.BAnnuler2, w.BSuivant})
                EXPECT_TRUE(b->isEnabled());
            fail = false;
            w.BPrint->click();
            EXPECT_EQ(printed.size(), 2);
            EXPECT_TRUE(w.isVisible());

            // Going back returns the panel to its owner and hides it. The next document can then
            // take the options area.
            w.BPrecedent->click();
            EXPECT_EQ(w.Pages->currentWidget(), w.PageList);
            EXPECT_EQ(panel->parentWidget(), &owner);
            EXPECT_FALSE(panel->isVisibleTo(&owner));
        });
        // Number 0 preselects nothing, so the window opens on the document list.
        menu.Execute(0, -1);
        EXPECT_EQ(modal.shown, 1);
    }

    // Arabic: captions, header and direction follow the language box; the line stays chosen.
    TFBREVANTA_PRNMENU& w = *menu.Window();
    ShowModalGuard shown([](TFBREVANTA_PRNMENU&) {});
    menu.Execute(0, 0);
    EXPECT_FALSE(w.RGLangue->isHidden());
    w.SelectDocument(2);
    // Switching to Arabic rewrites every line. "Liste" has no Arabic caption and keeps its French
    // one, and the current row stays on 2.
    w.RBArabe->click();
    EXPECT_EQ(w.LBDocuments->item(0)->text(), "01 - بطاقة");
    EXPECT_EQ(w.LBDocuments->item(2)->text(), "02 - Liste");
    EXPECT_EQ(w.LListHeader->text(), "قــائمـة الوثــائــق الموجــودة");
    EXPECT_EQ(w.LBDocuments->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.LBDocuments->currentRow(), 2);
    w.SelectDocument(0);
    w.BSuivantClick();
    EXPECT_EQ(w.LTitle->text(), "بطاقة");
    w.BPrint->click();
    EXPECT_EQ(printed.last(), "Fiche1");
    // The chosen language is stored on the document entry, not only passed to the print callback.
    EXPECT_EQ(menu.Documents()[0].Language, 1);
}

// ---------------------------------------------------------------------------------------

class DocumentMenuTest : public ::testing::Test
{
  protected:
    // Three employees are inserted out of matricule order, so the tests can see which one becomes
    // the current employee. The settings file, the program folder, the routine registry and the
    // record are globals; each is saved or reset here and restored in TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        const QString path = CopyTemplateDatabase(mDir);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(mDb.Db().Open(path));
        mDb.Db().Execute(
            "insert into bv_personne (MATRICULE, nom_fr) values (15, 'B'), (12, 'A'), (30, 'C')");
        mDb.db_bv_personne.Open();
        fdb = &mDb;

        mSavedProfile = Profile;
        mProfile = std::make_unique<TBVProfile>(mDir.filePath("Profile.txt"));
        // A two-line value with CRLF. The memo shows it with a plain newline, and the file stores
        // its lines joined by '$'.
        mProfile->WriteString(ProfileKey::COMPTABLE_ASSIGNATAIRE, "LE CHEF\r\nDU SERVICE");
        mProfile->WriteString(ProfileKey::USER_FAIT_A, "oran");
        Profile = mProfile.get();
        mSavedExeDir = ExeDir;
        // The instruction folder is looked for beside the program, so it points at the temporary
        // folder.
        ExeDir = mDir.path();
        mSavedRoutines = DocumentRoutines();
        DocumentInfo = TDOCUMENT_INFO();
    }
    void TearDown() override
    {
        DocumentRoutines() = mSavedRoutines;
        DocumentInfo = TDOCUMENT_INFO();
        ExeDir = mSavedExeDir;
        Profile = mSavedProfile;
        fdb = nullptr;
    }

    /// Registers a routine that records the parameters it is given.
    void Record(int numero)
    {
        // Copies the record and the extras at the moment of the call. Later prints cannot change
        // what an earlier call recorded.
        RegisterDocumentRoutine(numero,
                                [this, numero](const TDOCUMENT_INFO& info, const TDocumentExtras& extras) {
                                    mCalls.push_back({numero, info, extras});
                                });
    }
    static TFPRNMENU& Form()
    {
        // The options form exists only while the menu is open and is gone once ShowEditionsMenu
        // returns.
        EXPECT_NE(FPRNMENU, nullptr);
        return *FPRNMENU;
    }
    /// Chooses the document of that caption and goes to its options page.
    static void Choose(TFBREVANTA_PRNMENU& w, const QString& caption)
    {
        const int row = RowOf(w, caption);
        ASSERT_GE(row, 0) << caption.toStdString();
        // A test may choose several documents in one visit. Going back first puts the window on
        // the list page, where a line can be chosen.
        if (w.Pages->currentWidget() != w.PageList)
            w.BPrecedent->click();
        w.SelectDocument(row);
        // Clicks the button rather than calling the slot, so its enabled state and connection are
        // also exercised.
        w.BSuivant->click();
    }

    struct Call {
        int numero;
        TDOCUMENT_INFO info;
        TDocumentExtras extras;
    };
    std::vector<Call> mCalls;
    QTemporaryDir mDir;
    PrompterGuard mPrompts;
    // 15 June 2024 gives the presets year 2024, month 6, quarter 2 and date "15/06/2024".
    FixedClock mClock{QDate(2024, 6, 15)};
    // Declared after the clock it installs, so it is built after it and destroyed before it.
    ScopedClock mClockScope{mClock};
    Tfdb mDb;
    std::unique_ptr<TBVProfile> mProfile;
    TBVProfile* mSavedProfile = nullptr;
    QString mSavedExeDir;
    std::map<int, TDocumentRoutine> mSavedRoutines;
};

TEST_F(DocumentMenuTest, PaySlipGetsTheTypedParametersAndTheSelection)
{
    Record(1);
    ShowModalGuard modal([&](TFBREVANTA_PRNMENU& w) {
        // The selection is in the data module before any document runs.
        EXPECT_EQ(fdb->SelectedMatricules, QStringList({"15", "12"}));
        EXPECT_FALSE(w.RGLangue->isVisibleTo(&w));
        ASSERT_EQ(w.LBDocuments->count(), 28);
        EXPECT_EQ(w.LBDocuments->item(0)->text(), "01 - Fiche de Paie");
        EXPECT_EQ(w.LBDocuments->item(12)->text(), "12 - Etat de calcul de la retraite (Excel)");
        EXPECT_EQ(w.LBDocuments->item(27)->text(), "24 - INSTRUCTION PAYE 2008 (PDF)");
        // Only the documents with a routine can be chosen.
        EXPECT_TRUE(Selectable(w, 0));
        EXPECT_TRUE(Selectable(w, 27));
        // These rows hold documents with no routine registered in this test. Number 17 has its own
        // routine, which is why the last row can be chosen.
        for (int row : {1, 2, 12, 19})
            EXPECT_FALSE(Selectable(w, row)) << row;

        Choose(w, "Fiche de Paie");
        TFPRNMENU& f = Form();
        EXPECT_EQ(w.LTitle->text(), "Fiche de Paie");
        // Employee 12 was inserted after 15, but the current record is the lowest matricule.
        EXPECT_EQ(f.EMatricule->text(), "12"); // the current employee: first by matricule
        EXPECT_EQ(f.EAnnee->text(), "2024");
        EXPECT_EQ(f.EMois->text(), "6");
        EXPECT_EQ(f.ETrimestre->text(), "2");
        EXPECT_EQ(f.EFaitle->text(), "15/06/2024");
        // The place read from the settings file ("oran") is shown in capitals.
        EXPECT_EQ(f.EFaita->text(), "ORAN");
        EXPECT_EQ(f.MComptable->toPlainText(), "LE CHEF\nDU SERVICE");
        for (QWidget* c : {f.Control(TPrnControl::EMatricule), f.Control(TPrnControl::EMois),
                           f.Control(TPrnControl::PComptable), f.Control(TPrnControl::CDPrime)})
            EXPECT_TRUE(c->isVisible());
        for (QWidget* c : {f.Control(TPrnControl::ETrimestre), f.Control(TPrnControl::EDate_1),
                           f.Control(TPrnControl::PListe_pdf)})
            EXPECT_FALSE(c->isVisibleTo(f.P1));
        // Stacked from the top in the order of the catalogue.
        EXPECT_EQ(f.EMatricule->y(), 10);
        EXPECT_EQ(f.EAnnee->y(), 10 + f.EMatricule->height() + 6);
        EXPECT_LT(f.CDPrime->y(), f.PComptable->y());

        // Month "13" reaches the routine as 12, and the typed place is recorded in capitals.
        f.EMatricule->setText("15");
        f.EMois->setText("13");
        f.EFaita->Edit->setText("tlemcen");
        f.CDPrime->setChecked(true);
        f.MComptable->setPlainText("LE TRESORIER\nDE WILAYA");
        w.BPrint->click();
        ASSERT_EQ(mCalls.size(), 1u);
        // The window stays open after a successful print, so several documents can be printed in
        // one visit.
        EXPECT_TRUE(w.BPrint->isEnabled());

        // A second print with an unreadable date keeps and shows the last good one.
        f.EFaitle->setText("32/13/2024");
        w.BPrint->click();
        EXPECT_EQ(f.EFaitle->text(), "15/06/2024");
    });
    ShowEditionsMenu({"15", " 012", "x"});
    EXPECT_EQ(modal.shown, 1);
    ASSERT_EQ(mCalls.size(), 2u);
    const TDOCUMENT_INFO& info = mCalls[0].info;
    EXPECT_EQ(mCalls[0].numero, 1);
    EXPECT_EQ(info.Numero, 1);
    EXPECT_EQ(info.Matricule, 15);
    EXPECT_EQ(info.Annee, 2024);
    EXPECT_EQ(info.Mois, 12);
    EXPECT_EQ(info.FaitLe, QDate(2024, 6, 15));
    EXPECT_EQ(info.FaitA, "TLEMCEN");
    EXPECT_EQ(info.AvecPrime, 1);
    EXPECT_EQ(mCalls[1].info.FaitLe, QDate(2024, 6, 15));
    // The record keeps the last print; the two settings are the next presets.
    EXPECT_EQ(DocumentInfo.Matricule, 15);
    // The memo's two lines are written to the settings file joined by '$'.
    EXPECT_TRUE(mProfile->Lines().contains("COMPTABLE_ASSIGNATAIRE=LE TRESORIER$DE WILAYA"));
    EXPECT_EQ(mProfile->ReadString(ProfileKey::USER_FAIT_A), "TLEMCEN");
    EXPECT_EQ(FPRNMENU, nullptr);
    EXPECT_EQ(fdb->SelectedMatricules, QStringList({"15", "12"}));

    // Opened from elsewhere: no selection is left over from the last visit.
    ShowModalGuard again([](TFBREVANTA_PRNMENU&) {});
    ShowEditionsMenu();
    EXPECT_TRUE(fdb->SelectedMatricules.isEmpty());
}

TEST_F(DocumentMenuTest, PlaceOfSignatureIsTypedInCapitalsTheSettingsFileHolds)
{
    // "Médéa" in capitals is "MÉDÉA", which code page 1256 cannot hold: the panel shows and
    // prints what the settings file keeps, and so does the next start.
    Record(1);
    ShowModalGuard modal([&](TFBREVANTA_PRNMENU& w) {
        Choose(w, "Fiche de Paie");
        TFPRNMENU& f = Form();
        f.EFaita->Edit->clear();
        // Accents disappear from the capitals as the keys are typed. A character that cannot be
        // held is refused with a message naming it and its code point, and the text stays as it
        // was.
        TypeKeys(f.EFaita->Edit, QStringLiteral("Médéa"));
        EXPECT_EQ(f.EFaita->text(), "MEDEA");
        TypeKeys(f.EFaita->Edit, QStringLiteral("中"));
        EXPECT_EQ(f.EFaita->text(), "MEDEA");
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
        EXPECT_TRUE(mPrompts.prompter.entries[0].text.startsWith(QStringLiteral("Le caractère « 中 » (U+4E2D)")));
        w.BPrint->click();
    });
    ShowEditionsMenu();
    ASSERT_EQ(mCalls.size(), 1u);
    EXPECT_EQ(mCalls[0].info.FaitA, "MEDEA");
    ASSERT_TRUE(mProfile->Save());
    // Reading the saved file again gives the same capitals, which shows the settings file holds
    // what was printed.
    EXPECT_EQ(TBVProfile(mProfile->FilePath()).ReadString(ProfileKey::USER_FAIT_A), "MEDEA");
}

TEST_F(DocumentMenuTest, PensionBonusBoxAgeListAndStaffLists)
{
    for (int n : {6, 8, 21, 24})
        Record(n);
    ShowModalGuard modal([&](TFBREVANTA_PRNMENU& w) {
        TFPRNMENU& f = Form();
        Choose(w, "Etat de calcul de la retraite (Excel)");
        // The bonus box is already checked when the pension state's options page opens.
        EXPECT_TRUE(f.CDPrime->isChecked());
        f.EMatricule->setText("30");
        w.BPrint->click();

        // The age list leaves the record and the settings as they were.
        Choose(w, "Contrôle des Ages (Enfants)");
        EXPECT_TRUE(f.PControle_age->isVisible());
        EXPECT_FALSE(f.EMatricule->isVisibleTo(f.P1));
        // The chosen age band reaches the routine as list index 2. The memo change is not saved,
        // because number 6 records only its number.
        f.CBControle_age->setCurrentIndex(2);
        f.MComptable->setPlainText("AUTRE");
        w.BPrint->click();

        // The bonus box stays checked for the next document of the same menu.
        Choose(w, "Déclaration de Reprise ou de non reprise de travail");
        EXPECT_TRUE(f.CDPrime->isChecked());
        EXPECT_FALSE(f.CDPrime->isVisibleTo(f.P1));
        // An empty date edit shows "/". A field that is left untouched reaches the routine as "/",
        // as the second date does below.
        EXPECT_EQ(f.EDate_1->text(), "/");
        EXPECT_EQ(f.EJournee->text(), "15/06/2024");
        // The bonus box is hidden for this document but keeps its checked state, so the record
        // still gets AvecPrime 1.
        f.EDate_1->setText("01/03/2024");
        f.EDate_3->setText("02/04/2024");
        w.BPrint->click();

        Choose(w, "Divers Listes");
        f.LBListe_Poste->setCurrentRow(3);
        // A double-click on a list item prints at once, without the print button, with the row as
        // list index.
        emit f.LBListe_Poste->itemDoubleClicked(f.LBListe_Poste->item(3));
    });
    ShowEditionsMenu();
    ASSERT_EQ(mCalls.size(), 4u);
    EXPECT_EQ(mCalls[0].numero, 21);
    EXPECT_EQ(mCalls[0].info.Matricule, 30);
    EXPECT_EQ(mCalls[0].info.AvecPrime, 1);

    EXPECT_EQ(mCalls[1].numero, 6);
    EXPECT_EQ(mCalls[1].extras.ListIndex, 2);
    EXPECT_EQ(mCalls[1].info.Numero, 6);
    // Matricule 30 comes from the previous print, since the age list leaves the rest of the record
    // as it was.
    EXPECT_EQ(mCalls[1].info.Matricule, 30);
    EXPECT_EQ(mProfile->ReadString(ProfileKey::COMPTABLE_ASSIGNATAIRE), "LE CHEF\r\nDU SERVICE");

    EXPECT_EQ(mCalls[2].numero, 24);
    EXPECT_EQ(mCalls[2].extras.Date1, "01/03/2024");
    EXPECT_EQ(mCalls[2].extras.Date2, "/");
    EXPECT_EQ(mCalls[2].extras.Date3, "02/04/2024");
    EXPECT_EQ(mCalls[2].info.AvecPrime, 1);

    EXPECT_EQ(mCalls[3].numero, 8);
    EXPECT_EQ(mCalls[3].extras.ListIndex, 3);
}

TEST_F(DocumentMenuTest, InstructionDocumentsFromTheFolderBesideTheProgram)
{
    Record(17);
    QDir(mDir.path()).mkdir("INSTRUCTION-2008");
    for (const char* name : {"circulaire.pdf", "Arrete.PDF", "lisez-moi.txt"}) {
        QFile f(mDir.filePath(QStringLiteral("INSTRUCTION-2008/") + QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ShowModalGuard modal([&](TFBREVANTA_PRNMENU& w) {
        TFPRNMENU& f = Form();
        Choose(w, "INSTRUCTION PAYE 2008 (PDF)");
        // Only the two .pdf files of the folder are listed, whatever the case of their suffix; the
        // text file is left out.
        ASSERT_EQ(f.LBListe_pdf->count(), 2);
        EXPECT_EQ(f.LBListe_pdf->item(0)->text(), "Arrete.PDF");
        // Nothing chosen: the operator is told, the routine does not run.
        f.LBListe_pdf->setCurrentRow(-1);
        w.BPrint->click();
        ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
        EXPECT_EQ(mPrompts.prompter.entries[0].text, "Choisissez un document dans la liste.");
        f.LBListe_pdf->setCurrentRow(1);
        emit f.LBListe_pdf->itemDoubleClicked(f.LBListe_pdf->item(1));
    });
    ShowEditionsMenu();
    ASSERT_EQ(mCalls.size(), 1u);
    // The routine is given the full path of the chosen file, inside the folder beside the program.
    EXPECT_EQ(mCalls[0].extras.FilePath, QDir(mDir.path()).filePath("INSTRUCTION-2008/circulaire.pdf"));

    // An empty folder: the list is empty and the print says so.
    for (const QString& name : QDir(mDir.filePath("INSTRUCTION-2008")).entryList(QDir::Files))
        QFile::remove(mDir.filePath("INSTRUCTION-2008/" + name));
    mPrompts.prompter.entries.clear();
    ShowModalGuard empty([&](TFBREVANTA_PRNMENU& w) {
        Choose(w, "INSTRUCTION PAYE 2008 (PDF)");
        EXPECT_EQ(Form().LBListe_pdf->count(), 0);
        w.BPrint->click();
    });
    ShowEditionsMenu();
    EXPECT_EQ(mCalls.size(), 1u);
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompts.prompter.entries[0].text,
              QStringLiteral("Aucun document d'instruction n'est disponible : le dossier %1 n'en contient aucun.")
                  .arg(QDir::toNativeSeparators(mDir.filePath("INSTRUCTION-2008"))));
}

TEST_F(DocumentMenuTest, EmptyEmployeeTableLeavesTheMatriculeEmpty)
{
    Record(20);
    mDb.Db().Execute("delete from bv_personne");
    mDb.db_bv_personne.Refresh();
    ShowModalGuard modal([&](TFBREVANTA_PRNMENU& w) {
        Choose(w, "Attestation de Non Perception des Allocations Familiales (Excel)");
        // With no employee there is no current record, so the matricule edit starts empty.
        // Printing is refused with a message.
        EXPECT_TRUE(Form().EMatricule->text().isEmpty());
        w.BPrint->click();
    });
    ShowEditionsMenu();
    // Nothing to print, and the operator is told why.
    EXPECT_TRUE(mCalls.empty());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompts.prompter.entries[0].text, "La liste des employés est vide : il n'y a aucun employé à imprimer.");
}

TEST_F(DocumentMenuTest, AMatriculeThatIsNoNumberIsToldInsteadOfPrintingNothing)
{
    struct Case {
        const char* document;
        QStringList selection;
        const char* typed;
        // An empty text means the document is expected to run and show no message.
        const char* told;  ///< empty when the document runs
    };
    // A selection replaces the typed matricule for the pay slip, but the annual statement still
    // refuses a non-numeric one. Document 22 takes no matricule, so anything typed is ignored.
    const Case cases[] = {
        {"Fiche de Paie", {}, "abc", "Le matricule « abc » n'est pas un nombre : tapez le matricule de l'employé."},
        {"Fiche de Paie", {}, "  ", "Aucun matricule n'est tapé : tapez le matricule de l'employé."},
        {"Fiche de Paie", {"15"}, "abc", ""},  // the selection is printed, not the typed matricule
        {"Fiche de Paie", {}, " 15 ", ""},
        {"Relevé Annuel des Emoluments", {"15"}, "12a", "Le matricule « 12a » n'est pas un nombre : tapez le "
                                                         "matricule de l'employé."},
        {"Etat de virement du Traitement Mensuel", {}, "abc", ""},  // takes no matricule
    };
    for (int n : {1, 4, 22})
        Record(n);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.document) + " / " + c.typed);
        // The recorder and the prompter are shared by all cases, so they are emptied before each
        // one.
        mCalls.clear();
        mPrompts.prompter.entries.clear();
        ShowModalGuard modal([&](TFBREVANTA_PRNMENU& w) {
            Choose(w, QString::fromUtf8(c.document));
            Form().EMatricule->setText(QString::fromUtf8(c.typed));
            w.BPrint->click();
        });
        ShowEditionsMenu(c.selection);
        // Tests the first character: an empty text means the document runs.
        if (*c.told) {
            EXPECT_TRUE(mCalls.empty());
            ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
            EXPECT_EQ(mPrompts.prompter.entries[0].text, QString::fromUtf8(c.told));
        } else {
            EXPECT_EQ(mCalls.size(), 1u);
            EXPECT_TRUE(mPrompts.prompter.entries.empty());
        }
    }
}

TEST_F(DocumentMenuTest, FocusAndEnterKeyFollowTheShownEdits)
{
    for (int n : {1, 22})
        Record(n);
    ShowModalGuard modal([&](TFBREVANTA_PRNMENU& w) {
        TFPRNMENU& f = Form();
        // sendEvent delivers the key at once, so the focus can be checked on the next line.
        auto press = [](QWidget* target, int key) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        Choose(w, "Etat de virement du Traitement Mensuel");
        // A document without a matricule gives the focus to its first shown edit, the date.
        EXPECT_EQ(w.focusWidget(), f.EFaitle->Edit);

        Choose(w, "Fiche de Paie");
        EXPECT_EQ(w.focusWidget(), f.EMatricule->Edit);
        // Enter skips the edits that this document does not show; Up goes back.
        press(f.EMois->Edit, Qt::Key_Return);
        EXPECT_EQ(w.focusWidget(), f.EFaitle->Edit);
        press(f.EFaita->Edit, Qt::Key_Down);
        EXPECT_EQ(w.focusWidget(), f.EMatricule->Edit);
        press(f.EFaitle->Edit, Qt::Key_Up);
        EXPECT_EQ(w.focusWidget(), f.EMois->Edit);
    });
    ShowEditionsMenu();
    EXPECT_EQ(modal.shown, 1);
}
