// Statements of emoluments written to PDF and read back: the net without family allowances,
// the allowances and the net of the merged monthly computation, monthly and times twelve,
// and the employee's particulars on the employment certificate.
#include "test_fiche_fixture.h"

#include "core/UTraitementCumuler.h"
#include "reports/DocumentInfo.h"
#include "reports/Emoluments.h"

using fixture::FicheTest;

namespace
{

// Test fixture whose helpers compare the amounts printed on a statement with those of the merged
// monthly computation; SetEmploye rewrites the employee row and refreshes, so the next print reads
// the new values.
class EmolumentsTest : public FicheTest
{
  protected:
    // Monthly net and family allowances of one employee; both stay zero when no computation could
    // be built.
    struct Montants {
        double net = 0.0;
        double allocations = 0.0;
    };

    /// Net (line 1) and family allowances (line 6) of the merged computation.
    static Montants Attendus(int matricule, bool avecPrime)
    {
        // With avecPrime the bonus is counted in the computation. A null result is recorded as a
        // failure but not fatal, and zeros are returned so the test fails on the amounts instead
        // of dereferencing null.
        auto cumul = CreateTraitementCumuler(matricule, avecPrime);
        EXPECT_NE(cumul, nullptr);
        return cumul ? Montants{cumul->Montant(1), cumul->Montant(6)} : Montants{};
    }

    /// The amount that follows `caption` on the page (on its line or the next ones), or
    /// empty.
    static QString AmountAfter(const QString& page, const QString& caption)
    {
        // Only the first occurrence of the caption is used, so a caption that also appears inside
        // an earlier, longer text anchors the search there.
        const qsizetype at = page.indexOf(caption);
        if (at < 0)
            return {};
        // The pattern takes an optionally negative amount with thousands split by single spaces
        // and two decimals, such as "-1 234 567.89", searched from just past the caption, so the
        // first such figure on that line or any later one is returned.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("(-?\\d{1,3}(?: \\d{3})*\\.\\d{2})"))
                .match(page, at + caption.size());
        return m.hasMatch() ? m.captured(1) : QString();
    }

    // Captions and values are paired by index, so values needs at least as many entries as
    // captions; expected text comes from FormatAmount, so rounding follows that function.
    static void ExpectAmounts(const QString& page, const QStringList& captions, const QList<double>& values)
    {
        for (qsizetype k = 0; k < captions.size(); ++k)
            EXPECT_EQ(AmountAfter(page, captions[k]), FormatAmount(values[k]))
                << captions[k].toStdString() << "\n"
                << page.toStdString();
    }

    // assignments is raw SQL pasted into the update, so quoting its values is up to the caller.
    void SetEmploye(int matricule, const QString& assignments)
    {
        mDb->Db().Execute(QStringLiteral("update bv_personne set ") + assignments +
                          QStringLiteral(" where matricule = ") + QString::number(matricule));
        Refresh();
    }
};

// For each case, the printed net without allowances is (net − allowances) × 12 and the total is
// net × 12; with a net of 50000 and allowances of 3000 that gives 564000, 36000 and 600000.
TEST_F(EmolumentsTest, AnnualStatementOfEachKindWithAndWithoutBonus)
{
    struct Case {
        int kind;
        int avecPrime;
        const char* titre;
        const char* suite;
    };
    const Case cases[] = {
        {0, 0, "BOURSES NATIONALES", "retenues déduites)"},
        {1, 1, "RELEVE ANNUEL DES EMOLUMENTS", "retenues déduites + Prime de Rendement)"},
        {1, 0, "RELEVE ANNUEL DES EMOLUMENTS", "retenues déduites)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titre + std::to_string(c.avecPrime));
        const Montants m = Attendus(100, c.avecPrime == 1);
        // A positive allowance is needed for the net and allowance lines to differ from the total.
        ASSERT_GT(m.allocations, 0.0);
        const QStringList pages = PrintPages(
            [&] { PrintReleveAnnuel(100, c.kind, QStringLiteral("ORAN"), QDate(2025, 3, 10), c.avecPrime); });
        ASSERT_EQ(pages.size(), 1);
        const QString& p = pages[0];
        ExpectAmounts(p,
                      {QStringLiteral("SALAIRE NET ANNUEL"),
                       QStringLiteral("ALLOCATIONS FAMILIALES ET RESIDENTIELLES"), QStringLiteral("TOTAL")},
                      {(m.net - m.allocations) * 12.0, m.allocations * 12.0, m.net * 12.0});
        for (const char* text : {c.titre, c.suite, "EMPLOYE TEST", "Agent de test", "ORAN", "10/03/2025",
                                 "REPUBLIQUE ALGERIENNE", "chaque membre salairié de la famille"})
            EXPECT_TRUE(p.contains(QString::fromUtf8(text))) << text << "\n" << p.toStdString();
        // \s+ lets the words be split across lines of the text read back from the page.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("Pour\\s+4\\s+enfants")).match(p).hasMatch())
            << p.toStdString();
        // Only kind 0 carries the national-grants title.
        EXPECT_EQ(p.contains(QStringLiteral("BOURSES NATIONALES")), c.kind == 0);
    }
    // The bonus is counted in the amounts.
    EXPECT_GT(Attendus(100, true).net, Attendus(100, false).net);
}

TEST_F(EmolumentsTest, BankStatementMonthlyAndAnnualWithTheEmploymentCertificate)
{
    // The birth place is stored with blanks around it; "07/04/1980 ORAN" below is expected with
    // the place trimmed and one space after the date.
    SetEmploye(100, QStringLiteral("date_n = '07/04/1980', lieu_n = ' ORAN  ', DATE_RECRU = '01/09/2005'"));
    for (int avecPrime : {0, 1}) {
        SCOPED_TRACE(avecPrime);
        const Montants m = Attendus(100, avecPrime == 1);
        const QStringList pages = PrintPages(
            [&] { PrintReleveEmoluments(100, QStringLiteral("TLEMCEN"), avecPrime, QDate(2025, 3, 10)); });
        ASSERT_EQ(pages.size(), 1);
        const QString& p = pages[0];
        ExpectAmounts(p,
                      {QStringLiteral("SALAIRE NET MENSUEL"), QStringLiteral("RESIDENTIELLES MENSUEL"),
                       QStringLiteral("TOTAL MENSUEL"), QStringLiteral("SALAIRE NET ANNUEL"),
                       QStringLiteral("RESIDENTIELLES ANNUEL"), QStringLiteral("TOTAL ANNUEL")},
                      {m.net - m.allocations, m.allocations, m.net, (m.net - m.allocations) * 12.0,
                       m.allocations * 12.0, m.net * 12.0});
        // The monthly caption says whether the bonus is counted; the annual one is fixed.
        EXPECT_EQ(p.contains(QStringLiteral("retenues déduites + Prime de Rendement)")), avecPrime == 1);
        for (const char* text : {"RELEVE DES EMOLUMENTS ET ATTESTATION D'EMPLOI", "EMPLOYE TEST",
                                 "07/04/1980 ORAN", "Agent de test", "01/09/2005", "PERMANENT", "TLEMCEN",
                                 "10/03/2025", "(2) Mentionner toutes retenues sur salaire"})
            EXPECT_TRUE(p.contains(QString::fromUtf8(text))) << text << "\n" << p.toStdString();
        // The children count appears twice: once in the monthly block and once in the annual one.
        EXPECT_EQ(p.count(QRegularExpression(QStringLiteral("Pour\\s+4\\s+enfants"))), 2) << p.toStdString();
    }
}

TEST_F(EmolumentsTest, PermanentOrTemporaryPostAndUnreadableDates)
{
    struct Case {
        int qualification;
        const char* titre;
    };
    // No birth or recruitment date: the place alone after the two spaces, no year 1899.
    SetEmploye(100, QStringLiteral("date_n = null, lieu_n = 'ORAN', DATE_RECRU = 'inconnue'"));
    for (const Case& c :
         {Case{0, "PERMANENT"}, Case{1, "PERMANENT"}, Case{2, "TEMPORAIRE"}, Case{3, "TEMPORAIRE"}}) {
        SCOPED_TRACE(c.qualification);
        // Qualifications 0 and 1 print PERMANENT, 2 and 3 TEMPORAIRE.
        SetEmploye(100, QStringLiteral("SITUATION_QUALIFICATION = ") + QString::number(c.qualification));
        // Empty place and null date must still give one page.
        const QStringList pages = PrintPages([] { PrintReleveEmoluments(100, QString(), 0, QDate()); });
        ASSERT_EQ(pages.size(), 1);
        const QString& p = pages[0];
        EXPECT_TRUE(QRegularExpression(QStringLiteral("à titre \\(1\\)\\s+") + QString::fromUtf8(c.titre))
                        .match(p)
                        .hasMatch())
            << p.toStdString();
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("naissance\\s+ORAN\\s*$"), QRegularExpression::MultilineOption)
                .match(p)
                .hasMatch())
            << p.toStdString();
        // Nothing may follow "depuis le" on its line, since the recruitment date cannot be read.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("depuis le\\s*$"), QRegularExpression::MultilineOption)
                        .match(p)
                        .hasMatch())
            << p.toStdString();
        EXPECT_FALSE(p.contains(QStringLiteral("1899")));
    }
}

TEST_F(EmolumentsTest, TheDocumentMenuPrintsTheThreeStatements)
{
    // The routine registry and the global DocumentInfo are shared state; they are saved here and
    // put back at the end so later tests see them unchanged.
    const std::map<int, TDocumentRoutine> saved = DocumentRoutines();
    const TDOCUMENT_INFO savedInfo = DocumentInfo;
    RegisterReleveDocuments();
    // The routines take matricule, place, date and the bonus flag from DocumentInfo, so each of
    // the three documents below must show them, and "Prime de Rendement" because AvecPrime is 1.
    DocumentInfo.Matricule = 15;
    DocumentInfo.FaitA = QStringLiteral("MASCARA");
    DocumentInfo.FaitLe = QDate(2025, 1, 5);
    DocumentInfo.AvecPrime = 1;
    struct Case {
        int numero;
        const char* titre;
    };
    for (const Case& c : {Case{3, "BOURSES NATIONALES"}, Case{4, "RELEVE ANNUEL DES EMOLUMENTS"},
                          Case{5, "RELEVE DES EMOLUMENTS ET ATTESTATION D'EMPLOI"}}) {
        SCOPED_TRACE(c.numero);
        // Routine numbers 3, 4 and 5 give the grants statement, the annual statement and the bank
        // statement with the certificate.
        const QStringList pages = PrintPages([&] { EXPECT_TRUE(RunDocumentRoutine(c.numero, {})); });
        ASSERT_EQ(pages.size(), 1);
        for (const char* text : {c.titre, "QUINZE EMPLOYE", "MASCARA", "05/01/2025", "Prime de Rendement"})
            EXPECT_TRUE(pages[0].contains(QString::fromUtf8(text))) << text << "\n" << pages[0].toStdString();
    }
    DocumentRoutines() = saved;
    DocumentInfo = savedInfo;
}

TEST_F(EmolumentsTest, NothingIsPrintedForUnknownEmployees)
{
    // Matricule 999 has no row, and both statements must give no page.
    PrintPages([] { PrintReleveAnnuel(999, 0, QString(), QDate(), 0); }, 0);
    PrintPages([] { PrintReleveEmoluments(999, QString(), 0, QDate()); }, 0);
    // With every employee deleted, even the fixture's employee 100 gives no page.
    mDb->Db().Execute(QStringLiteral("delete from bv_personne"));
    Refresh();
    PrintPages([] { PrintReleveAnnuel(100, 1, QString(), QDate(), 1); }, 0);
    // No message was shown to the user for any of these prints.
    EXPECT_TRUE(mPrompter.prompter.entries.empty());
}

} // namespace
