/*
 * Tests for the certificate exports, which fill spreadsheet templates and save and open a workbook
 * that SavedWorkbook reads back cell by cell, along with merges, page breaks, text types and the
 * active tab. CertificatTest's setup gives the employees their Arabic names and identity fields,
 * gives 15 an unknown grade and 12 grade 9002, and writes the employer profile keys that the
 * certificates print. PayeAvecPrime recomputes the expected amounts on its own. The remaining
 * tests cover the document-menu numbers, the messages for a missing template or sheet, an
 * unwritable exports folder, an empty employee table and a locked database read, where no workbook
 * is left opened.
 */
#include "test_certificats_fixture.h"

#include "reports/Certificats.h"
#include "reports/DocumentInfo.h"
#include "reports/PaySlip.h"
#include "reports/ReleveTrimestriel.h"
#include "reports/UFPrn1.h"

#include <functional>

using namespace fixture;

class CertificatTest : public ClasseurTest
{
  protected:
    void SetUp() override
    {
        ClasseurTest::SetUp();
        // If the base setup failed fatally, the script below must not run against a database that
        // is not there.
        if (HasFatalFailure())
            return;
        mDb->Db().ExecuteScript(QStringLiteral(
            "update bv_personne set nom_ar = 'موظف تجريبي', NSS = '0712345678', date_n = '14/07/1980', "
            "lieu_n = 'Oran', DATE_RECRU = '01/09/2005' where matricule = 100;"
            "update bv_personne set nom_ar = 'خمسة عشر', date_n = '02/02/1990', DATE_RECRU = null, "
            "SITUATION_GRADE_FONCTION = 9999 where matricule = 15;"
            "update bv_personne set nom_ar = 'اثنا عشر', SITUATION_GRADE_FONCTION = 9002 where matricule = 12;"));
        // The script went through the raw connection, so the cached tables are reloaded before the
        // export reads them.
        Refresh();
        mProfile->WriteString(QString::fromLatin1(ProfileKey::EMPLOYEUR_NOM), QStringLiteral("LYCEE DE TEST"));
        mProfile->WriteString(QString::fromLatin1(ProfileKey::EMPLOYEUR_N_ADHERENT), QStringLiteral("31000123"));
        mProfile->WriteString(QString::fromLatin1(ProfileKey::EMPLOYEUR_RAISON_SOCIALE), QStringLiteral("ENSEIGNEMENT"));
        mProfile->WriteString(QString::fromLatin1(ProfileKey::EMPLOYEUR_ADRESSE), QStringLiteral("1 rue du Lycée, Oran"));
        mProfile->WriteString(QString::fromLatin1(ProfileKey::SS_AGENCE), QStringLiteral("AGENCE D'ORAN"));
    }

    /// The social-security base (3) and deduction (701) of the first period of an employee's
    /// monthly computation with the bonus items made applicable, and its worked days.
    struct Paye {
        double assiette = 0;
        double retenue = 0;
        int jours = 0;
    };
    // Builds the employee's monthly computation, switches it to bonus mode 1, reads code 3 and
    // code 701 of the first period and the first detail's worked days, then restores the previous
    // mode. If no computation is made, the failed expectation is recorded and a zeroed Paye is
    // returned.
    static Paye PayeAvecPrime(int matricule)
    {
        Paye p;
        auto t = CreateTraitement(matricule, TypePayeTraitement);
        EXPECT_NE(t, nullptr);
        if (!t)
            return p;
        const int kept = t->SetModePrime(1);
        p.assiette = M(*t, 3);
        p.retenue = M(*t, 701);
        p.jours = t->GetDetail(0)->ParametresDetail->Data.nj_travail;
        // Putting the previous mode back leaves the shared bonus definitions as they were, which
        // the status check after the export relies on.
        t->SetModePrime(kept);
        return p;
    }
};

TEST_F(CertificatTest, SelectedEmployeesGetABlockOnEachSheetAfterAPageBreak)
{
    // The selection is given out of order; the blocks still come in matricule order.
    mDb->SelectedMatricules = {QStringLiteral("100"), QStringLiteral("12"), QStringLiteral("15")};
    // The bonus statuses are taken before the export so it can be shown to restore them.
    const std::vector<int> statuses = BonusStatuses();
    RecordingProgress progress;
    {
        // Progress events are recorded only while the sink is alive, so it is closed before the
        // checks.
        ScopedProgressSink sink(progress);
        ExportAttestationTravailSalaire(100, 2024, 3, QStringLiteral("Oran"), QDate(2025, 3, 15));
    }
    const SavedWorkbook saved = Opened();
    EXPECT_TRUE(mPrompter.prompter.entries.empty()) << mPrompter.prompter.Texts().join('\n').toStdString();
    EXPECT_EQ(saved.Title(), QStringLiteral("Attestation du Travail et de Salaire"));

    // Blocks in matricule order at rows 1, 112, 223 of PAGE1 and 1, 69, 137 of PAGE2.
    EXPECT_EQ(saved.PageBreakRows(P1), (QList<int>{112, 223}));
    EXPECT_EQ(saved.PageBreakRows(P2), (QList<int>{69, 137}));
    const int matricules[] = {12, 15, 100};
    const QString noms[] = {QStringLiteral("DOUZE EMPLOYE"), QStringLiteral("QUINZE EMPLOYE"),
                            QStringLiteral("EMPLOYE TEST")};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(matricules[k]);
        // A block is 111 rows on PAGE1 and 68 on PAGE2, so block k starts at row 1 + 111k there
        // (1, 112, 223) and at 1 + 68k here (1, 69, 137).
        const int o1 = 111 * k;
        const int o2 = 68 * k;
        // The employer and the signature are in every block.
        EXPECT_EQ(saved.Value(P1, Cell("N", 16 + o1)), QStringLiteral("LYCEE DE TEST"));
        EXPECT_EQ(saved.Value(P1, Cell("AA", 19 + o1)), QStringLiteral("31000123"));
        EXPECT_EQ(saved.Value(P1, Cell("N", 22 + o1)), QStringLiteral("ENSEIGNEMENT"));
        EXPECT_EQ(saved.Value(P1, Cell("J", 25 + o1)), QStringLiteral("1 rue du Lycée, Oran"));
        EXPECT_EQ(saved.Value(P2, Cell("CC", 39 + o2)), QStringLiteral("Oran"));
        EXPECT_EQ(saved.Value(P2, Cell("BI", 38 + o2)), Serial(QDate(2025, 3, 15)));
        // The block's merged areas come with it.
        EXPECT_TRUE(saved.Merges(P1).contains(QStringLiteral("H%1:AC%1").arg(37 + o1)));

        EXPECT_EQ(saved.Value(P1, Cell("H", 37 + o1)), noms[k]);
        // The month before March, its accented letter left in lower case, and the year given.
        EXPECT_EQ(saved.Value(P2, Cell("C", 12 + o2)), QStringLiteral("FéVRIER 2024"));
        const Paye paye = PayeAvecPrime(matricules[k]);
        EXPECT_EQ(saved.Value(P2, Cell("U", 12 + o2)), QStringLiteral("%1 Jours").arg(paye.jours));
        // The sheet shows the base and the deduction rounded to the cent, recomputed here with the
        // bonus mode on.
        EXPECT_DOUBLE_EQ(Number(saved, P2, Cell("BF", 12 + o2)), Round2(paye.assiette));
        EXPECT_DOUBLE_EQ(Number(saved, P2, Cell("BY", 12 + o2)), Round2(paye.retenue));
        EXPECT_GT(paye.assiette, 0.0);
    }
    // Employee 100's identity; 15's unknown grade and missing recruitment date leave their
    // cells empty, not the values of the block it was copied from.
    const int o = 222;
    EXPECT_EQ(saved.Value(P1, Cell("AM", 37 + o)), QStringLiteral("موظف تجريبي"));
    EXPECT_EQ(saved.Value(P1, Cell("AA", 40 + o)), QStringLiteral("0712345678"));
    EXPECT_EQ(saved.Value(P1, Cell("I", 44 + o)), Serial(QDate(1980, 7, 14)));
    EXPECT_EQ(saved.Value(P1, Cell("V", 44 + o)), QStringLiteral("Oran"));
    EXPECT_EQ(saved.Value(P1, Cell("J", 47 + o)), QStringLiteral("حي النصر، وهران"));
    EXPECT_EQ(saved.Value(P1, Cell("K", 50 + o)), QStringLiteral("Agent de test"));
    EXPECT_EQ(saved.Value(P1, Cell("AF", 59 + o)), Serial(QDate(2005, 9, 1)));
    // K50 lies in the first block (employee 12, grade 9002); K161 and AF170 are employee 15's
    // grade and recruitment date (50 + 111 and 59 + 111), and I155 is its birth date.
    EXPECT_EQ(saved.Value(P1, "K50"), QStringLiteral("Second grade"));
    EXPECT_EQ(saved.Value(P1, "K161"), QString());
    EXPECT_EQ(saved.Value(P1, "AF170"), QString());
    EXPECT_EQ(saved.Value(P1, "I155"), Serial(QDate(1990, 2, 2)));

    // The amounts are those with the bonus items applicable, and the shared definitions get
    // their status back.
    EXPECT_EQ(BonusStatuses(), statuses);
    // A computation without the bonus mode gives a different base from the one shown in BF148, the
    // third block on PAGE2 (12 + 2 × 68).
    auto sansPrime = CreateTraitement(100, TypePayeTraitement);
    EXPECT_NE(Round2(M(*sansPrime, 3)), Number(saved, P2, "BF148"));

    // One progress display per sheet, stepped once per employee, and closed.
    EXPECT_EQ(ProgressEvents(progress, QStringLiteral("start")),
              (QStringList{QStringLiteral("start 3 Préparation des Attestations du Travail et de Salaire PAGE1"),
                           QStringLiteral("start 3 Préparation des Attestations du Travail et de Salaire (PAGE2)")}));
    // Six steps: one per employee on each of the two sheets.
    EXPECT_EQ(ProgressEvents(progress, QStringLiteral("step 1")).size(), 6);
    ExpectProgressClosed(progress);
    // The workbook is saved with the first tab active and A1 selected.
    EXPECT_EQ(saved.ActiveTab(), 0);
    EXPECT_EQ(saved.ActiveCell(P1), QStringLiteral("A1"));
}

TEST_F(CertificatTest, WithoutSelectionTheTypedMatriculeAlone)
{
    ExportAttestationTravailSalaire(15, 2024, 1, QStringLiteral("Oran"), QDate());
    const SavedWorkbook saved = Opened();
    EXPECT_EQ(saved.Value(P1, "H37"), QStringLiteral("QUINZE EMPLOYE"));
    // Only one block is made: there is no second block at row 148 and no page break.
    EXPECT_FALSE(saved.HasCell(P1, "H148"));
    EXPECT_TRUE(saved.PageBreakRows(P1).isEmpty());
    // Month 1: January, and the year as given. A date of signature not given stays empty.
    EXPECT_EQ(saved.Value(P2, "C12"), QStringLiteral("JANVIER 2024"));
    // A null date of signature leaves its cell empty.
    EXPECT_EQ(saved.Value(P2, "BI38"), QString());

    // A matricule that is not there: the constant cells only.
    mDesktop.opened.clear();
    // An unknown matricule still gets the employer cells from the profile, but no employee cells
    // and no month.
    ExportAttestationTravailSalaire(4242, 2024, 5, QStringLiteral("Oran"), QDate(2025, 3, 15));
    const SavedWorkbook vide = Opened();
    EXPECT_EQ(vide.Value(P1, "N16"), QStringLiteral("LYCEE DE TEST"));
    EXPECT_EQ(vide.Value(P1, "H37"), QString());
    EXPECT_EQ(vide.Value(P2, "C12"), QString());
}

TEST(CertificatMois, TheMonthBeforeInCapitalsWithTheYearGiven)
{
    // Month 1 stays at January rather than going back to the previous December, month 13 gives
    // December, the year is always the one given, and accented letters come out in lower case.
    const struct {
        int mois;
        int annee;
        const char* attendu;
    } cases[] = {
        {1, 2024, "JANVIER 2024"}, {2, 2024, "JANVIER 2024"},   {3, 2024, "FéVRIER 2024"},
        {9, 2025, "AOûT 2025"},    {12, 2023, "NOVEMBRE 2023"}, {13, 2023, "DéCEMBRE 2023"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mois);
        EXPECT_EQ(MoisAttestation(c.mois, c.annee), QString::fromUtf8(c.attendu));
    }
}

TEST_F(CertificatTest, PensionFundCertificateOfTheLowestSelectedMatricule)
{
    // With 100 and 15 selected and 100 typed, the certificate is made for 15, the lower matricule;
    // 15's missing recruitment date leaves R17 empty.
    mDb->SelectedMatricules = {QStringLiteral("100"), QStringLiteral("15")};
    ExportAttestationTravailCNR(100, 2024, 3, QStringLiteral("Oran"), QDate(2025, 3, 15));
    SavedWorkbook saved = Opened();
    EXPECT_EQ(saved.Title(), QStringLiteral("Attestation du Travail CNR"));
    EXPECT_EQ(saved.Value(P1, "H2"), QStringLiteral("AGENCE D'ORAN"));
    EXPECT_EQ(saved.Value(P1, "K9"), QStringLiteral("LYCEE DE TEST"));
    EXPECT_EQ(saved.Value(P1, "B11"), QStringLiteral("QUINZE EMPLOYE"));
    EXPECT_EQ(saved.Value(P1, "F15"), Serial(QDate(1990, 2, 2)));
    EXPECT_EQ(saved.Value(P1, "R25"), QStringLiteral("خمسة عشر"));
    EXPECT_EQ(saved.Value(P1, "R17"), QString());

    // Without a selection the typed matricule 100 is used.
    mDb->SelectedMatricules.clear();
    ExportAttestationTravailCNR(100, 2024, 3, QStringLiteral("Oran"), QDate(2025, 3, 15));
    saved = Opened(2);
    EXPECT_EQ(saved.Value(P1, "B11"), QStringLiteral("EMPLOYE TEST"));
    EXPECT_EQ(saved.Value(P1, "F13"), QStringLiteral("حي النصر، وهران"));
    EXPECT_EQ(saved.Value(P1, "O15"), QStringLiteral("Oran"));
    EXPECT_EQ(saved.Value(P1, "AA15"), QStringLiteral("Oran"));
    EXPECT_EQ(saved.Value(P1, "R17"), Serial(QDate(2005, 9, 1)));
}

TEST_F(CertificatTest, NonReceiptOfFamilyAllowancesIgnoresTheSelection)
{
    // The selection of 12 is ignored: the typed 100 is printed.
    mDb->SelectedMatricules = {QStringLiteral("12")};
    ExportAttestationNonPerceptionAF(100, QStringLiteral("Oran"), QDate(2025, 3, 15));
    const SavedWorkbook saved = Opened();
    EXPECT_EQ(saved.Title(), QStringLiteral("Attestation de Non Perception des Allocations Familiales"));
    EXPECT_EQ(saved.Value(P1, "A4"), QStringLiteral("DIRECTION DE L'EDUCATION"));
    EXPECT_EQ(saved.Value(P1, "A5"), QStringLiteral("LYCEE DE TEST"));
    EXPECT_EQ(saved.Value(P1, "G12"), QStringLiteral("le Gestionnaire du LYCEE DE TEST"));
    EXPECT_EQ(saved.Value(P1, "M26"), QStringLiteral("FAIT A Oran, le 15/03/2025"));
    EXPECT_EQ(saved.Value(P1, "G16"), QStringLiteral("EMPLOYE TEST"));
    EXPECT_EQ(saved.Value(P1, "D17"), Serial(QDate(1980, 7, 14)));
    EXPECT_EQ(saved.Value(P1, "L17"), QStringLiteral("Oran"));
    EXPECT_EQ(saved.Value(P1, "E18"), QStringLiteral("Agent de test"));
    EXPECT_EQ(saved.Value(P1, "H19"), Serial(QDate(2005, 9, 1)));
}

TEST_F(CertificatTest, DatabaseTextStaysTextInEveryCertificate)
{
    // Texts that a spreadsheet would take for a formula or an amount when typed in.
    const QString lien = QStringLiteral("=HYPERLINK(\"http://exemple\",\"CLIQUEZ\")");
    mDb->Db().Execute(QStringLiteral("update bv_personne set nom_fr = ?1, adresse = '=1+2', NSS = '12.50', "
                                     "lieu_n = '-7.00' where matricule = 100"),
                      {lien});
    mProfile->WriteString(QString::fromLatin1(ProfileKey::EMPLOYEUR_N_ADHERENT), QStringLiteral("12.50"));
    mProfile->WriteString(QString::fromLatin1(ProfileKey::EMPLOYEUR_NOM), QStringLiteral("=1+2"));
    mDb->SelectedMatricules = {QStringLiteral("100")};
    ExportAttestationTravailCNR(100, 2024, 3, QString(), QDate());
    ExportAttestationNonPerceptionAF(100, QStringLiteral("Oran"), QDate(2025, 3, 15));
    ExportAttestationTravailSalaire(100, 2024, 3, QStringLiteral("=A1"), QDate(2025, 3, 15));
    Opened(3);
    ASSERT_EQ(mDesktop.opened.size(), 3);

    // Workbook index 0 is the CNR export, 1 the family-allowance one and 2 the work-and-salary
    // one, in the order they were run above.
    const struct {
        int classeur;
        const QString& feuille;
        const char* cellule;
        QString texte;
    } cases[] = {
        {2, P1, "H37", lien},          {2, P1, "J47", "=1+2"},  {2, P1, "AA40", "12.50"}, {2, P1, "V44", "-7.00"},
        {2, P1, "AA19", "12.50"},      {2, P1, "N16", "=1+2"},  {2, P2, "CC39", "=A1"},   {0, P1, "B11", lien},
        {0, P1, "F13", "=1+2"},        {0, P1, "O15", "-7.00"}, {0, P1, "K9", "=1+2"},    {1, P1, "G16", lien},
        {1, P1, "L17", "-7.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2!%3").arg(c.classeur).arg(c.feuille, c.cellule).toStdString());
        const SavedWorkbook saved(mDesktop.opened[c.classeur]);
        const QString cellule = QString::fromLatin1(c.cellule);
        EXPECT_EQ(saved.Value(c.feuille, cellule).toStdString(), c.texte.toStdString());
        // Each value must be stored as a text cell with no formula, so a spreadsheet shows it
        // exactly as stored.
        EXPECT_TRUE(saved.IsText(c.feuille, cellule));
        EXPECT_TRUE(saved.Formula(c.feuille, cellule).isEmpty());
    }
}

TEST_F(CertificatTest, TheDocumentMenuRunsTheCertificates)
{
    // The routine registry is kept and put back afterwards so later tests see it unchanged.
    auto saved = DocumentRoutines();
    RegisterCertificatDocuments();
    DocumentInfo.Matricule = 100;
    DocumentInfo.Annee = 2024;
    DocumentInfo.Mois = 6;
    DocumentInfo.FaitA = QStringLiteral("Oran");
    DocumentInfo.FaitLe = QDate(2025, 3, 15);
    // Menu numbers 18, 19, 20 and 25 each run a certificate from the shared document settings.
    for (int numero : {18, 19, 20, 25}) {
        SCOPED_TRACE(numero);
        EXPECT_TRUE(RunDocumentRoutine(numero, TDocumentExtras{}));
    }
    DocumentRoutines() = saved;
    EXPECT_EQ(mDesktop.opened.size(), 4);
    // The first workbook carries May 2024, the month before June; the third carries the place and
    // date line.
    EXPECT_EQ(SavedWorkbook(mDesktop.opened[0]).Value(P2, "C12"), QStringLiteral("MAI 2024"));
    EXPECT_EQ(SavedWorkbook(mDesktop.opened[2]).Value(P1, "M26"), QStringLiteral("FAIT A Oran, le 15/03/2025"));
}

TEST_F(CertificatTest, FailuresAreToldAndLeaveNoWorkbook)
{
    const std::vector<int> statuses = BonusStatuses();

    // A template without its second sheet: the operator learns which sheet is missing.
    QFile::remove(ProgramFile(QStringLiteral("ATS_2025.XLT")));
    ASSERT_TRUE(QFile::copy(ProgramFile(QStringLiteral("ATS_CNR.XLT")), ProgramFile(QStringLiteral("ATS_2025.XLT"))));
    RecordingProgress progress;
    {
        ScopedProgressSink sink(progress);
        ExportAttestationTravailSalaire(100, 2024, 3, QStringLiteral("Oran"), QDate(2025, 3, 15));
    }
    ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
    EXPECT_TRUE(mPrompter.prompter.entries[0].text.contains(QStringLiteral("PAGE2")));
    // The progress display is closed and the bonus statuses restored even when the export fails.
    ExpectProgressClosed(progress);
    EXPECT_EQ(BonusStatuses(), statuses);

    // A missing template.
    QFile::remove(ProgramFile(QStringLiteral("ATS_NP_AF.XLT")));
    ExportAttestationNonPerceptionAF(100, QStringLiteral("Oran"), QDate(2025, 3, 15));
    ASSERT_EQ(mPrompter.prompter.entries.size(), 2u);
    EXPECT_TRUE(mPrompter.prompter.entries[1].text.contains(QStringLiteral("ATS_NP_AF.XLT")));

    // The exports folder cannot be made: the save fails and says why.
    QFile blocker(ProgramFile(QStringLiteral("exports")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExportAttestationTravailCNR(100, 2024, 3, QStringLiteral("Oran"), QDate(2025, 3, 15));
    ASSERT_EQ(mPrompter.prompter.entries.size(), 3u);
    EXPECT_TRUE(mPrompter.prompter.entries[2].text.contains(QStringLiteral("exports")));
    EXPECT_TRUE(mDesktop.opened.isEmpty());
    // No workbook is left open in the spreadsheet engine.
    EXPECT_FALSE(MSExcel.Workbook);
}

TEST_F(CertificatTest, AnEmptyEmployeeTableProducesNothing)
{
    mDb->Db().Execute(QStringLiteral("delete from bv_personne"));
    Refresh();
    ExportAttestationTravailSalaire(100, 2024, 3, QStringLiteral("Oran"), QDate(2025, 3, 15));
    ExportAttestationTravailCNR(100, 2024, 3, QStringLiteral("Oran"), QDate(2025, 3, 15));
    ExportAttestationNonPerceptionAF(100, QStringLiteral("Oran"), QDate(2025, 3, 15));
    EXPECT_TRUE(mDesktop.opened.isEmpty());
    EXPECT_TRUE(mPrompter.prompter.entries.empty());
    // The exports folder is not even created.
    EXPECT_FALSE(QFileInfo::exists(ProgramFile(QStringLiteral("exports"))));
}

TEST_F(CertificatTest, AReadThatFailsStopsEveryExportWithNothingSavedOrOpened)
{
    mDb->SelectedMatricules = QStringList{QStringLiteral("100")};
    const struct {
        const char* classeur;
        std::function<void()> exporter;
    } cases[] = {
        {"Attestation du Travail et de Salaire",
         [] { ExportAttestationTravailSalaire(100, 2024, 6, QStringLiteral("Oran"), QDate(2025, 3, 15)); }},
        {"Attestation du Travail CNR",
         [] { ExportAttestationTravailCNR(100, 2024, 6, QStringLiteral("Oran"), QDate(2025, 3, 15)); }},
        {"Attestation de Non Perception des Allocations Familiales",
         [] { ExportAttestationNonPerceptionAF(100, QStringLiteral("Oran"), QDate(2025, 3, 15)); }},
        {"Relevé de Paye Trimestriel",
         [] { ExportRelevePayeTrimestriel(100, 2024, 2, QStringLiteral("Oran"), QDate(2025, 3, 15)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classeur);
        // Each export starts with no messages, so each one's single message can be checked.
        mPrompter.prompter.entries.clear();
        RecordingProgress progress;
        {
            // Another workbench's save holds the file longer than the engine waits.
            LockedByAnother lock(mDb->Db());
            ScopedProgressSink sink(progress);
            c.exporter();
        }
        ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
        const QString message = mPrompter.prompter.entries[0].text;
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("Le classeur « %1 » n'a pas pu être préparé :").arg(QString::fromUtf8(c.classeur))))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Impossible de lire la liste des postes dans la base de données : ")))
            << message.toStdString();
        EXPECT_TRUE(mDesktop.opened.isEmpty());
        // No file is written to the exports folder.
        EXPECT_TRUE(QDir(ProgramFile(QStringLiteral("exports"))).entryList(QDir::Files).isEmpty());
        EXPECT_FALSE(MSExcel.Workbook);
        ExpectProgressClosed(progress);
    }
    // Once the file is free again the same export is made.
    ExportRelevePayeTrimestriel(100, 2024, 2, QStringLiteral("Oran"), QDate(2025, 3, 15));
    EXPECT_EQ(mDesktop.opened.size(), 1);
}

TEST_F(CertificatTest, APrintedDocumentWhoseReadFailsIsToldAndNeitherShownNorWritten)
{
    // The routine registry is kept and put back at the end.
    auto saved = DocumentRoutines();
    RegisterPaySlipDocuments();
    DocumentInfo.Matricule = 100;
    DocumentInfo.Annee = 2024;
    DocumentInfo.Mois = 6;
    mDb->SelectedMatricules = QStringList{QStringLiteral("100")};
    const QString pdf = mProgramDir.filePath(QStringLiteral("fiches.pdf"));
    const struct {
        int numero;
        const char* titre;
    } cases[] = {{1, "Fiche de Paie"}, {2, "Fiche de Paie Mensuelle-Annuelle"}};
    for (const auto& [numero, titre] : cases) {
        SCOPED_TRACE(numero);
        mPrompter.prompter.entries.clear();
        TDocumentPdfOutput out(pdf);
        {
            LockedByAnother lock(mDb->Db());
            // The routine still returns true; the failure comes out as a message to the operator,
            // not as a result.
            EXPECT_TRUE(RunDocumentRoutine(numero, TDocumentExtras{}));
        }
        // No page is output and no PDF file is left on disk.
        EXPECT_EQ(out.Count(), 0);
        EXPECT_FALSE(QFileInfo::exists(pdf));
        ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
        const QString message = mPrompter.prompter.entries[0].text;
        EXPECT_TRUE(message.startsWith(QStringLiteral("Le document « %1 » n'a pas pu être préparé :\nImpossible de lire ")
                                           .arg(QString::fromUtf8(titre))))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral(" dans la base de données : "))) << message.toStdString();
    }
    // The file free again, the same document is made.
    {
        // Without the lock, the payslip routine outputs one document.
        TDocumentPdfOutput out(pdf);
        EXPECT_TRUE(RunDocumentRoutine(1, TDocumentExtras{}));
        EXPECT_EQ(out.Count(), 1);
    }
    DocumentRoutines() = saved;
}
