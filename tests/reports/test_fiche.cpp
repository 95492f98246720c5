// Pay slips written to PDF and read back: sections, totals and identity against the pay
// calculation of the same employee; one slip per selected employee.
#include "test_fiche_fixture.h"
#include "PageTextBoxes.h"

#include "core/UTraitementCumuler.h"
#include "reports/DocumentInfo.h"
#include "reports/PaySlip.h"
#include "reports/UFPRNMENU.h"
#include "reports/UQRPreview.h"

#include <QCheckBox>
#include <QPlainTextEdit>

using fixture::FicheTest;
using fixture::Row;

namespace
{

// Section titles indexed by section number minus 4, for sections 4 to 7; Rows builds each
// section's total caption as "TOTAL " plus the title, so s = 6 gives "TOTAL PRESTATIONS
// FAMILIALES", the row the zero-lines test looks for.
const QString kTitres[4] = {QStringLiteral("REMUNERATION PRINCIPALE"), QStringLiteral("INDEMNITES"),
                            QStringLiteral("PRESTATIONS FAMILIALES"), QStringLiteral("RETENUES")};
// Heading of the lines table; the overflow test expects it exactly once on every page, so a
// continuation page must repeat it.
const QString kDesignations = QStringLiteral("Désignations des Rubriques");

// Builds the expected rows from the same pay computation the slip prints, so the tests compare
// printed text with computed amounts rather than with fixed numbers.
class FichePayeTest : public FicheTest
{
  protected:
    /// Amount of a code in the monthly salary plus, when asked, the bonus computed on its own
    /// for the 30 days from the salary's first day.
    std::map<int, double> Attendus(bool avecPrime)
    {
        // Keyed by code, each entry the sum of Montant[1] over all lines with that code; += merges
        // salary and bonus lines sharing a code, and the map's ascending keys give Rows its
        // top-to-bottom order within a section.
        std::map<int, double> montants;
        // The salary is computed first because the bonus period below is set from its first day.
        auto salaire = Calcul(TypePayeTraitement);
        for (const auto& l : salaire->Lignes)
            montants[l->Code()] += l->Montant[1];
        if (avecPrime) {
            auto prime = Calcul(TypePayePrime);
            SetPeriode(*prime, salaire->Parametres->Data.periode_du, 30);
            for (const auto& l : prime->Lignes)
                montants[l->Code()] += l->Montant[1];
        }
        return montants;
    }

    // Looks up the code's definition in table 0 and falls back to table 1 when table 0 has none;
    // the first test reads code 707's caption through Def(1, 707).
    static QString Caption(int code)
    {
        const TRubrique_Def* d = Def(0, code);
        return d ? d->libelle_fr : Def(1, code)->libelle_fr;
    }

    /// The rows the slip must print, top to bottom: each section's non-zero lines by code,
    /// its total; the gross after section 6; the net last. `annual` adds the × 12 column.
    static std::vector<Row> Rows(const std::map<int, double>& m, bool annual)
    {
        // One amount column, or two when annual: for v = 1000 the second column is
        // FormatAmount(12000).
        auto amounts = [annual](double v) {
            QStringList a{FormatAmount(v)};
            if (annual)
                a << FormatAmount(v * 12.0);
            return a;
        };
        // A code absent from the map counts as 0.0, so every section total still gets a row,
        // printed as "0.00" when the section is empty.
        auto value = [&m](int code) { return m.count(code) ? m.at(code) : 0.0; };
        std::vector<Row> rows;
        // Section s takes the codes strictly between s × 100 and s × 100 + 100: for s = 5 that is
        // 501 to 599. The totals use code s itself, the gross code 2 and the net code 1, so none
        // of these is ever listed as a line.
        for (int s = 4; s <= 7; ++s) {
            // The gross total goes in at the start of section 7, after section 6's total and
            // before section 7's lines.
            if (s == 7)
                rows.push_back({QStringLiteral("TOTAL BRUT MENSUEL"), amounts(value(2))});
            // Lines with a zero amount are skipped, as the slip leaves them out; section totals
            // are kept whatever their value.
            for (const auto& [code, v] : m)
                if (code > s * 100 && code < s * 100 + 100 && v != 0.0)
                    rows.push_back({Caption(code), amounts(v)});
            rows.push_back({QStringLiteral("TOTAL ") + kTitres[s - 4], amounts(value(s))});
        }
        rows.push_back({QStringLiteral("NET A PAYER"), amounts(value(1))});
        return rows;
    }

};

TEST_F(FichePayeTest, MonthlySlipPrintsTheComputationWithAndWithoutBonus)
{
    // Each pass recomputes the expected amounts, with and without the bonus.
    for (int avecPrime : {0, 1}) {
        SCOPED_TRACE(avecPrime);
        const std::map<int, double> m = Attendus(avecPrime == 1);
        // A positive net keeps the row comparison from passing on an empty computation.
        ASSERT_GT(m.at(1), 0.0);
        // Employee 100, March 2025, signed on 10/03/2025 at ORAN; the month and year give "Mois :
        // Mars / 2025". The header lines and signature come from the profile the fixture writes.
        const QStringList pages = PrintPages(
            [&] { PrintFichePaye(100, 2025, 3, QDate(2025, 3, 10), QStringLiteral("ORAN"), avecPrime); });
        ASSERT_EQ(pages.size(), 1);
        const QString& page = pages[0];
        ExpectRowsInOrder(page, Rows(m, false));
        // The bonus adds its net to the salary's; the bonus-only deduction comes in section 7.
        EXPECT_EQ(page.contains(QStringLiteral("AVEC PRIME")), avecPrime == 1);
        EXPECT_EQ(page.contains(Def(1, 707)->libelle_fr), avecPrime == 1);
        EXPECT_TRUE(page.contains(QStringLiteral("Mois : Mars / 2025")));
        EXPECT_TRUE(page.contains(QStringLiteral("REPUBLIQUE ALGERIENNE")));
        EXPECT_TRUE(page.contains(QStringLiteral("LYCEE DE TEST")));
        EXPECT_TRUE(page.contains(QStringLiteral("SIGNATURE")));
        EXPECT_TRUE(page.contains(QStringLiteral("ORAN")));
        EXPECT_TRUE(page.contains(QStringLiteral("10/03/2025")));
    }
    // With the bonus, the slip's net is the merged computation's.
    auto cumul = CreateTraitementCumuler(100, true);
    // EXPECT_DOUBLE_EQ tolerates the few ulps by which summing the two computations may differ
    // from the merged one.
    EXPECT_DOUBLE_EQ(cumul->Montant(1), Attendus(true).at(1));
}

TEST_F(FichePayeTest, TheStoredSalaryIsPrinted)
{
    // A deduction typed on the monthly salary screen and saved.
    {
        // The block ends t's scope before Attendus runs, so the expected amounts come from a new
        // computation that reads the saved salary.
        auto t = Calcul(TypePayeTraitement);
        t->GetDetail(0)->FindLigne(799)->Montant[1] = 1234.56;
        t->Calculer();
        // Queues a Yes for any question the save asks through the prompter.
        mPrompter.prompter.Answer(MsgAnswer::Yes);
        ASSERT_TRUE(t->Enregistrer());
    }
    const std::map<int, double> m = Attendus(false);
    // An exact comparison holds because the amount is read back unchanged from what was stored.
    ASSERT_EQ(m.at(799), 1234.56);
    const QStringList pages = PrintPages([] { PrintFichePaye(100, 2025, 3, QDate(), QString(), 0); });
    ASSERT_EQ(pages.size(), 1);
    // The printed amount groups thousands with a space: 1234.56 reads "1 234.56".
    EXPECT_TRUE(HasRow(pages[0], Def(0, 799)->libelle_fr, {QStringLiteral("1 234.56")}))
        << pages[0].toStdString();
    ExpectRowsInOrder(pages[0], Rows(m, false));
}

TEST_F(FichePayeTest, IdentityBlock)
{
    const QStringList pages = PrintPages([] { PrintFichePaye(100, 2025, 3, QDate(), QString(), 0); });
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages[0];
    // Married with 4 children, 2 counted for the school-age allowance; grade 9001; the full
    // account followed by its agency.
    for (const char* text : {"EMPLOYE TEST", "Agent de test", "M/4/2", "CP-07", "00100101000000000112"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(text))) << text << "\n" << p.toStdString();
    // The account is the seed's bank 001, agency 00101, account 0000000001 and key 12 joined:
    // "00100101000000000112". The agency name that follows comes from the fixture's bank
    // reference.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("00100101000000000112\\s+Agence Oran Centre")).match(p).hasMatch());
    // The trailing \b keeps a value such as 100 from matching 10; the dots are the label's leader.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Catégorie\\.+:\\s+10\\b")).match(p).hasMatch())
        << p.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Echelon\\.+:\\s+5\\b")).match(p).hasMatch());
    // No date of signature: nothing printed after "Le", never a date of 1899.
    EXPECT_FALSE(p.contains(QStringLiteral("1899")));
}

// Each case sets the selection and checks the pages in order, one slip per employee found.
TEST_F(FichePayeTest, SelectedEmployeesPrintOneSlipEachInMatriculeOrder)
{
    // Employee 40 reaches the database after the employee table was read: it is skipped.
    mDb->Db().ExecuteScript(
        QStringLiteral("create temp table copie as select * from bv_personne where matricule = 100;"
                       "update copie set matricule = 40, nom_fr = 'QUARANTE';"
                       "insert into bv_personne select * from copie; drop table copie;"));
    struct Case {
        const char* name;
        QStringList selection;
        QStringList names; // expected, page by page
    };
    // 1500 matricules that match no employee (1000 to 2499), then 15 and 12; the slips still come
    // out as 12 then 15.
    QStringList longue;
    for (int m = 1000; m < 2500; ++m)
        longue << QString::number(m);
    longue << QStringLiteral("15") << QStringLiteral("12");
    const Case cases[] = {
        {"two selected", {QStringLiteral("15"), QStringLiteral("12")}, {"DOUZE EMPLOYE", "QUINZE EMPLOYE"}},
        {"one no longer in the table", {QStringLiteral("40"), QStringLiteral("15")}, {"QUINZE EMPLOYE"}},
        {"a selection beyond a thousand entries", longue, {"DOUZE EMPLOYE", "QUINZE EMPLOYE"}},
        {"no selection: the typed matricule", {}, {"EMPLOYE TEST"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A non-empty selection takes the place of the typed matricule 100; an empty one falls
        // back to it.
        mDb->SelectedMatricules = c.selection;
        const QStringList pages =
            PrintPages([] { PrintFichePaye(100, 2025, 3, QDate(2025, 3, 10), QString(), 0); });
        // Page count equals the number of expected names, so an employee outside the table adds no
        // page.
        ASSERT_EQ(pages.size(), c.names.size());
        for (qsizetype k = 0; k < pages.size(); ++k)
            EXPECT_TRUE(pages[k].contains(c.names[k])) << pages[k].toStdString();
    }
}

TEST_F(FichePayeTest, ZeroLinesAreLeftOutButSectionTotalsStay)
{
    // Employee 12 is single without children: no family benefit line, a total of 0.00.
    mDb->SelectedMatricules = {QStringLiteral("12")};
    const QStringList pages =
        PrintPages([] { PrintFichePaye(12, 2025, 3, QDate(2025, 3, 10), QString(), 0); });
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages[0];
    EXPECT_TRUE(HasRow(p, QStringLiteral("TOTAL PRESTATIONS FAMILIALES"), {QStringLiteral("0.00")}))
        << p.toStdString();
    EXPECT_FALSE(p.contains(Def(0, 601)->libelle_fr));
    EXPECT_FALSE(p.contains(Def(0, 602)->libelle_fr));
    // Single, 0 children, 0 counted for the school-age allowance.
    EXPECT_TRUE(p.contains(QStringLiteral("C/0/0")));
    // The agency has no value: five question marks; the reference knows no such agency.
    EXPECT_TRUE(p.contains(QStringLiteral("001?????000000000112"))) << p.toStdString();
}

TEST_F(FichePayeTest, MonthlyAndAnnualSlipShowsEachAmountTimesTwelve)
{
    for (int avecPrime : {0, 1}) {
        SCOPED_TRACE(avecPrime);
        const QStringList pages = PrintPages([&] {
            PrintFichePayeMensuelleAnnuelle(100, QStringLiteral("ORAN"), QDate(2025, 3, 10), avecPrime);
        });
        ASSERT_EQ(pages.size(), 1);
        // Every row must carry its monthly amount followed by that amount × 12.
        ExpectRowsInOrder(pages[0], Rows(Attendus(avecPrime == 1), true));
        EXPECT_TRUE(pages[0].contains(QStringLiteral("MENSUELLE & ANNUELLE")));
        EXPECT_EQ(pages[0].contains(QStringLiteral("AVEC PRIME")), avecPrime == 1);
    }
}

TEST_F(FichePayeTest, LinesPastThePageGoOnToTheNextWithTheHeadingsTotalsNetAndSignature)
{
    // Adds 50 lines, codes 540 to 589, all in section 5 with amounts from 100 upward, enough to
    // push the slip onto a second page.
    AddAllowances(50);
    const std::map<int, double> m = Attendus(false);
    struct Case {
        const char* name;
        bool annual;
        std::function<void()> print;
    };
    const Case cases[] = {
        {"monthly slip", false,
         [] { PrintFichePaye(100, 2025, 3, QDate(2025, 3, 10), QStringLiteral("ORAN"), 0); }},
        {"monthly and annual slip", true,
         [] { PrintFichePayeMensuelleAnnuelle(100, QStringLiteral("ORAN"), QDate(2025, 3, 10), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList pages = PrintPages(c.print);
        ASSERT_EQ(pages.size(), 2);
        // Every line, every total and the net, in order over the two pages.
        ExpectRowsInOrder(pages.join(QLatin1Char('\n')), Rows(m, c.annual));
        for (const QString& page : pages)
            EXPECT_EQ(page.count(kDesignations), 1) << page.toStdString();
        EXPECT_TRUE(pages[0].contains(QStringLiteral("EMPLOYE TEST")));
        // The page the slip goes on to says whose it is; the first page does not say it again.
        EXPECT_FALSE(pages[0].contains(QStringLiteral("(suite)"))) << pages[0].toStdString();
        EXPECT_TRUE(ContinuesFor(pages[1], 100, QStringLiteral("EMPLOYE TEST"), kDesignations))
            << pages[1].toStdString();
        // The closing block, with the profile's two-line officer text, must all land on the last
        // page.
        for (const char* text : {"NET A PAYER", "Fait a", "ORAN", "10/03/2025", "LE GESTIONNAIRE", "SIGNATURE"})
            EXPECT_TRUE(pages[1].contains(QString::fromUtf8(text))) << text << "\n" << pages[1].toStdString();
    }
    // Several employees: each one's slip starts on a page of its own and goes on to the next.
    mDb->SelectedMatricules = {QStringLiteral("15"), QStringLiteral("12")};
    // The monthly slip again, now for employees 15 and 12; they print in matricule order, 12 on
    // pages 0 and 1, then 15 on pages 2 and 3.
    const QStringList pages = PrintPages(cases[0].print);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("DOUZE EMPLOYE")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("QUINZE EMPLOYE")));
    for (int p : {1, 3})
        EXPECT_TRUE(pages[p].contains(QStringLiteral("NET A PAYER")) && pages[p].contains(QStringLiteral("SIGNATURE")))
            << pages[p].toStdString();
    // A page sorted out of the pile still tells whose slip it carries on.
    EXPECT_TRUE(ContinuesFor(pages[1], 12, QStringLiteral("DOUZE EMPLOYE"), kDesignations)) << pages[1].toStdString();
    EXPECT_TRUE(ContinuesFor(pages[3], 15, QStringLiteral("QUINZE EMPLOYE"), kDesignations)) << pages[3].toStdString();
    for (int p : {0, 2})
        EXPECT_FALSE(pages[p].contains(QStringLiteral("(suite)"))) << pages[p].toStdString();
}

TEST_F(FichePayeTest, LongIdentityValuesKeepInsideTheirCells)
{
    // The two longest grade designations of the template database, and an account whose
    // agency has a long name.
    const QString agence = QStringLiteral("Agence Alger Hydra Centre Commercial Sidi Yahia Bir Mourad Rais");
    // Same bank 001 and agency 00101 as the fixture's reference, but with a long agency name,
    // encoded in windows-1256 as the fixture's file is.
    const QString ref = mDir.filePath(QStringLiteral("long.ref"));
    QFile f(ref);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringEncoder("windows-1256")
                .encode(QStringLiteral("[#BV.ATCI.BANK.REF.INFO]\r\nVERSION=20240601\r\n[#BANQUE]\r\n"
                                       "001;Banque Nationale;BNA;;;\r\n[#BANQUE.AGENCE]\r\n001;00101;") +
                        agence + QStringLiteral(";;\r\n")));
    f.close();
    TBankRef longRef(ref, mDir.filePath(QStringLiteral("none.ref")));
    // Replaces the global bank reference for this test; it is set back to the fixture's at the
    // end.
    BankRef = &longRef;

    for (const char* grade :
         {"Professeur formateur de l'enseignement secondaire", "Professeur principal de l'enseignement secondaire"}) {
        SCOPED_TRACE(grade);
        const QString designation = QString::fromUtf8(grade);
        // Grade 9001 is employee 100's grade; its designation is overwritten on each pass.
        mDb->Db().Execute(QStringLiteral("update bv_grades set libelle_fr = %1 where code_grade = 9001")
                              .arg(SQLQuote(designation)));
        // The pay model is rebuilt so it reads the new designation.
        mModel.reset();
        mModel = std::make_unique<TPayeInf>(*mDb);
        TQRPages pages;
        // The preview hook captures the laid-out pages, so positions and font sizes are checked on
        // the layout itself, not on pdftotext output.
        ScopedPreviewHook hook([&](TPrevForm& form) { pages = form.Pages(); });
        PrintFichePaye(100, 2025, 3, QDate(2025, 3, 10), QString(), 0);
        ASSERT_EQ(pages.PageCount(), 1);
        // Kept only on request, named after the designation's second word: "formateur.pdf",
        // "principal.pdf".
        if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty())
            WriteQRPagesPdf(pages, QDir(folder).filePath(designation.section(QLatin1Char(' '), 1, 1) + ".pdf"));

        // The texts of the identity frame (38 + 134 to 38 + 134 + 126 on the page).
        std::vector<PageTextBox> identity;
        // Keeps only text boxes lying wholly between 172 and 298 vertically.
        for (const PageTextBox& b : PageTextBoxes(pages, 0))
            if (b.Box.top() >= 172 && b.Box.bottom() <= 298)
                identity.push_back(b);
        ASSERT_GE(identity.size(), 18u);
        for (size_t i = 0; i < identity.size(); ++i) {
            const PageTextBox& a = identity[i];
            // The font may shrink to fit, but not below 8 pixels.
            EXPECT_GE(a.PixelSize, 8) << a.Text.toStdString();
            EXPECT_GE(a.Box.left(), 38) << a.Text.toStdString();
            EXPECT_LE(a.Box.right(), 38 + 718) << a.Text.toStdString();
            for (size_t j = i + 1; j < identity.size(); ++j) {
                const PageTextBox& b = identity[j];
                // Shrinking a by half a unit on each side lets boxes that only touch pass; any
                // real overlap fails.
                EXPECT_FALSE(a.Box.adjusted(0.5, 0.5, -0.5, -0.5).intersects(b.Box))
                    << a.Text.toStdString() << " over " << b.Text.toStdString();
            }
        }
        // The designation fits whole in a smaller font; the account keeps its digits and
        // loses the end of the agency's name.
        auto drawn = [&identity](const QString& start) {
            // Returns the first identity text beginning with start, or an empty string when none
            // does.
            for (const PageTextBox& b : identity)
                if (b.Text.startsWith(start))
                    return b.Text;
            return QString();
        };
        EXPECT_EQ(drawn(designation), designation);
        const QString rib = drawn(QStringLiteral("00100101000000000112"));
        EXPECT_TRUE(rib.startsWith(QStringLiteral("00100101000000000112  Agence Alger"))) << rib.toStdString();
        // U+2026 is the ellipsis that ends the shortened account text.
        EXPECT_TRUE(rib.endsWith(QChar(0x2026))) << rib.toStdString();
    }
    BankRef = mBankRef.get();
}

TEST_F(FichePayeTest, TheDocumentMenuPrintsBothSlipsFromItsPanel)
{
    // Registering the pay-slip documents changes global state; both are saved here and restored
    // after the loop.
    const std::map<int, TDocumentRoutine> saved = DocumentRoutines();
    const TDOCUMENT_INFO savedInfo = DocumentInfo;
    RegisterPaySlipDocuments();
    struct Case {
        int numero;
        const char* subtitle;
    };
    for (const Case& c : {Case{1, "Mois : Décembre / 2024"}, Case{2, "MENSUELLE & ANNUELLE"}}) {
        SCOPED_TRACE(c.numero);
        TFPRNMENU panel;
        // Document 1 is the monthly slip, document 2 the monthly and annual one, as the expected
        // subtitles show.
        panel.Prepare(c.numero);
        panel.EMatricule->setText(QStringLiteral("100"));
        panel.EAnnee->setText(QStringLiteral("2024"));
        panel.EMois->setText(QStringLiteral("13")); // taken as December
        // Typed as 5/1/2025, printed as "05/01/2025".
        panel.EFaitle->setText(QStringLiteral("5/1/2025"));
        panel.EFaita->setText(QStringLiteral("TLEMCEN"));
        // Both lines of the multi-line officer text must appear on the page.
        panel.MComptable->setPlainText(QStringLiteral("LE DIRECTEUR\nDES FINANCES"));
        panel.CDPrime->setChecked(true);
        const QStringList pages = PrintPages([&] { panel.Print(c.numero); });
        ASSERT_EQ(pages.size(), 1);
        for (const char* text : {c.subtitle, "AVEC PRIME", "TLEMCEN", "05/01/2025", "EMPLOYE TEST",
                                 "LE DIRECTEUR", "DES FINANCES"})
            EXPECT_TRUE(pages[0].contains(QString::fromUtf8(text))) << text << "\n" << pages[0].toStdString();
    }
    DocumentRoutines() = saved;
    DocumentInfo = savedInfo;
}

TEST_F(FichePayeTest, NothingIsPrintedForUnknownEmployees)
{
    // Expecting 0 documents: no PDF may be written for matricule 999 on either slip.
    PrintPages([] { PrintFichePayeMensuelleAnnuelle(999, QString(), QDate(), 0); }, 0);
    PrintPages([] { PrintFichePaye(999, 2025, 3, QDate(), QString(), 0); }, 0);
    mDb->Db().Execute(QStringLiteral("delete from bv_personne"));
    // The tables are read again so the print sees the empty employee table; then even employee 100
    // gets no slip.
    Refresh();
    PrintPages([] { PrintFichePaye(100, 2025, 3, QDate(), QString(), 0); }, 0);
    // No message reaches the user in any of these cases.
    EXPECT_TRUE(mPrompter.prompter.entries.empty());
}

TEST_F(FichePayeTest, SlipsGoToThePreviewWhenNoFileIsAsked)
{
    // Three selected employees; no PDF output is alive, so the slips go to the preview.
    mDb->SelectedMatricules = {QStringLiteral("15"), QStringLiteral("12"), QStringLiteral("100")};
    int pages = 0;
    QString title;
    ScopedPreviewHook hook([&](TPrevForm& form) {
        pages = form.PageCount();
        title = form.windowTitle();
    });
    PrintFichePaye(100, 2025, 3, QDate(2025, 3, 10), QString(), 1);
    // One page per employee, all in a single preview.
    EXPECT_EQ(pages, 3);
    EXPECT_TRUE(title.contains(QStringLiteral("FICHE DE PAIE"))) << title.toStdString();
    EXPECT_EQ(FPrn1, nullptr); // the print form lives only for the print
    EXPECT_TRUE(mPrompter.prompter.entries.empty());
}

TEST_F(FichePayeTest, AFailedPreparationIsReportedInPreviewAndFile)
{
    // A pending edit of the employee table that cannot be posted (a matricule taken by
    // another employee): moving the table to the slip's employee fails.
    KeyedTable& employes = mDb->db_bv_personne;
    // Employee 15's row is put in edit and given matricule 12, which employee 12 already holds, so
    // the edit cannot be posted.
    ASSERT_TRUE(employes.FindKey({15}));
    employes.Edit();
    employes.SetValue(QStringLiteral("matricule"), 12);
    // The same failure is checked once with the preview and once with a PDF output.
    for (bool toFile : {false, true}) {
        SCOPED_TRACE(toFile);
        // Cleared on each pass so exactly one message can be counted per pass.
        mPrompter.prompter.entries.clear();
        bool shown = false;
        ScopedPreviewHook hook([&](TPrevForm&) { shown = true; });
        std::unique_ptr<TDocumentPdfOutput> out;
        if (toFile)
            out = std::make_unique<TDocumentPdfOutput>(mPdf);
        PrintFichePaye(100, 2025, 3, QDate(), QString(), 0);
        EXPECT_FALSE(shown);
        if (out) {
            // Nothing written, and the output records why.
            EXPECT_EQ(out->Count(), 0);
            EXPECT_FALSE(out->Error().isEmpty());
        }
        ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
        EXPECT_FALSE(mPrompter.prompter.entries[0].text.isEmpty());
    }
    // Discards the pending edit before the fixture's teardown.
    employes.Cancel();
}

TEST_F(FichePayeTest, AFailedOutputIsReportedWithItsReason)
{
    // The target's folder does not exist, so the PDF cannot be written.
    const QString target = mDir.filePath(QStringLiteral("missing/folder/doc.pdf"));
    TDocumentPdfOutput out(target);
    PrintFichePaye(100, 2025, 3, QDate(), QString(), 0);
    EXPECT_EQ(out.Count(), 0);
    EXPECT_FALSE(out.Error().isEmpty());
    ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
    // The message must name both the file and the output's reported error.
    EXPECT_TRUE(mPrompter.prompter.entries[0].text.contains(target));
    EXPECT_TRUE(mPrompter.prompter.entries[0].text.contains(out.Error()));
}

} // namespace
