// Amendment sheet written to PDF and read back: both situations, the new, former and
// difference amounts of every section against the comparison computation, the bonus items
// applied for the print only.
#include "test_fiche_fixture.h"

#include "core/UPayeTypeRubriques.h"
#include "reports/Amendment.h"
#include "reports/AmendmentLayout.h"
#include "reports/UQRPreview.h"

using fixture::FicheTest;
using fixture::Row;

namespace
{

const QString kTitres[4] = {QStringLiteral("REMUNERATION PRINCIPALE"), QStringLiteral("INDEMNITES"),
                            QStringLiteral("PRESTATIONS FAMILIALES"), QStringLiteral("RETENUES")};

class AmendmentTest : public FicheTest
{
  protected:
    /// A comparison of employee 100 whose former situation (2) is edited by `ancienne`.
    std::unique_ptr<TTraitement> Comparaison(const std::function<void(TSituationData&)>& ancienne)
    {
        auto t = Calcul(TypePayeCompare);
        SetSituation(*t, 2, ancienne);
        return t;
    }

    /// The rows the sheet must print for a computation, top to bottom, with the bonus items
    /// applied as the sheet applies them: each section's lines with a new amount, by code,
    /// then its total; the gross after section 6; the net last.
    static std::vector<Row> Rows(TTraitement& t)
    {
        const int mode = t.SetModePrime(1);
        const TTraitement_detail& d = *t.GetDetail(0);
        auto amounts = [&d](int code) {
            const TLigneRubrique* l = d.FindLigne(code);
            QStringList a;
            for (int c = 1; c <= 3; ++c)
                a << FormatAmount(l ? l->Montant[size_t(c)] : 0.0);
            return a;
        };
        std::map<int, const TLigneRubrique*> parCode;
        for (const auto& l : d.Lignes)
            parCode.emplace(l->Code(), l.get());
        std::vector<Row> rows;
        for (int s = 4; s <= 7; ++s) {
            if (s == 7)
                rows.push_back({QStringLiteral("TOTAL BRUT MENSUEL"), amounts(2)});
            for (const auto& [code, l] : parCode)
                if (code > s * 100 && code < s * 100 + 100 && l->Montant[1] != 0.0)
                    rows.push_back({l->Rubrique->libelle_fr, amounts(code)});
            rows.push_back({QStringLiteral("TOTAL ") + kTitres[s - 4], amounts(s)});
        }
        rows.push_back({QStringLiteral("NET A PAYER"), amounts(1)});
        t.SetModePrime(mode);
        return rows;
    }

    /// Every amount of every line of the first detail.
    static std::vector<std::array<double, 4>> Amounts(const TTraitement& t)
    {
        std::vector<std::array<double, 4>> out;
        for (const auto& l : t.GetDetail(0)->Lignes)
            out.push_back(l->Montant);
        return out;
    }

    static QString SituationRow(const QString& page, const QString& position)
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^\\s*") + position + QStringLiteral("\\s+(.*)$"),
                               QRegularExpression::MultilineOption)
                .match(page);
        return m.hasMatch() ? m.captured(1).simplified() : QString();
    }
};

TEST_F(AmendmentTest, SheetOfTheLiveComparisonWithBothSituationsAndEveryAmount)
{
    // The former situation: echelon 3, spouse working, single with no children.
    auto t = Comparaison([](TSituationData& d) {
        d.echelon = 3;
        d.ct = 1;
        d.sf = 0;
    });
    const std::vector<Row> rows = Rows(*t);
    const auto before = Amounts(*t);
    const QStringList pages = PrintPages(
        [&] { PrintFicheModificative(t.get(), 100, 2025, 3, QDate(2025, 3, 10), QStringLiteral("ORAN")); });
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages[0];
    ExpectRowsInOrder(p, rows);

    // The bonus items were applied for the print (the performance item is listed) and the
    // computation has its own amounts back, as a screen showing it expects.
    EXPECT_TRUE(p.contains(Def(0, 407)->libelle_fr)) << p.toStdString();
    EXPECT_EQ(Amounts(*t), before);
    for (int code : {407, 408, 409})
        EXPECT_EQ(Def(0, code)->status, 0) << code;

    // Grade, categories of origin, echelon, present and function grades, base index, echelon
    // index, family situation, spouse working.
    EXPECT_EQ(SituationRow(p, QStringLiteral("NOUVELLE")),
              QStringLiteral("Agent de test 10 5 10 10 400 100 M/4/2 NON"));
    EXPECT_EQ(SituationRow(p, QStringLiteral("ANCIENNE")),
              QStringLiteral("Agent de test 10 3 10 10 400 60 C/0/0 OUI"));
    for (const char* text : {"FICHE MODIFICATIVE", "DE TRAITEMENT", "Mars / 2025", "REPUBLIQUE ALGERIENNE",
                             "LYCEE DE TEST", "EMPLOYE TEST", "CP-07", "ORAN", "10/03/2025", "SIGNATURE"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(text))) << text << "\n" << p.toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("00100101000000000112\\s+Agence Oran Centre")).match(p).hasMatch());
}

TEST_F(AmendmentTest, LinesPastThePageGoOnToTheNextWithTheHeadingsTotalsNetAndSignature)
{
    AddAllowances(55);
    // Other employees selected in the positions list do not change whose sheet it is.
    mDb->SelectedMatricules = {QStringLiteral("15"), QStringLiteral("12")};
    auto t = Comparaison([](TSituationData& d) { d.echelon = 3; });
    const std::vector<Row> rows = Rows(*t);
    const QStringList pages = PrintPages(
        [&] { PrintFicheModificative(t.get(), 100, 2025, 3, QDate(2025, 3, 10), QStringLiteral("ORAN")); });
    ASSERT_EQ(pages.size(), 2);
    // Every line, every section total, the gross and the net, in order over the two pages.
    ExpectRowsInOrder(pages.join(QLatin1Char('\n')), rows);
    for (const QString& page : pages)
        EXPECT_EQ(page.count(QStringLiteral("Eléments du Salaire")), 1) << page.toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("NOUVELLE")));
    // The page the sheet goes on to says whose it is; the first page does not say it again.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("(suite)"))) << pages[0].toStdString();
    EXPECT_TRUE(ContinuesFor(pages[1], 100, QStringLiteral("EMPLOYE TEST"), QStringLiteral("Eléments du Salaire")))
        << pages[1].toStdString();
    for (const char* text : {"NET A PAYER", "Fait a", "ORAN", "10/03/2025", "LE GESTIONNAIRE", "SIGNATURE"})
        EXPECT_TRUE(pages[1].contains(QString::fromUtf8(text))) << text << "\n" << pages[1].toStdString();
}

TEST_F(AmendmentTest, ALineOnlyInTheFormerSituationCountsInTheTotalsOnly)
{
    // Single now, married with children before: no family allowance in the new column.
    auto t = Calcul(TypePayeCompare);
    SetSituation(*t, 1, [](TSituationData& d) { d.sf = 0; });
    const TLigneRubrique* af = t->GetDetail(0)->FindLigne(601);
    ASSERT_EQ(af->Montant[1], 0.0);
    ASSERT_GT(af->Montant[2], 0.0);
    const QStringList pages =
        PrintPages([&] { PrintFicheModificative(t.get(), 100, 2025, 3, QDate(), QString()); });
    ASSERT_EQ(pages.size(), 1);
    EXPECT_FALSE(pages[0].contains(Def(0, 601)->libelle_fr));
    const TLigneRubrique* total = t->GetDetail(0)->FindLigne(6);
    EXPECT_TRUE(
        HasRow(pages[0], QStringLiteral("TOTAL PRESTATIONS FAMILIALES"),
               {QStringLiteral("0.00"), FormatAmount(total->Montant[2]), FormatAmount(-total->Montant[2])}))
        << pages[0].toStdString();
}

TEST_F(AmendmentTest, ChangedSituationValuesArePrintedBold)
{
    struct Case {
        const char* a;
        const char* b;
        bool bold;
    };
    for (const Case& c : {Case{"3", "3", false}, Case{"3", "4", true}, Case{"abc ", "ABC", false},
                          Case{" M/2/1", "m/2/1 ", false}, Case{"", "NON", true}}) {
        SCOPED_TRACE(std::string(c.a) + "|" + c.b);
        TQRLabel a, b;
        a.Caption = QString::fromUtf8(c.a);
        b.Caption = QString::fromUtf8(c.b);
        MarkChangedCaption(&a, &b);
        EXPECT_EQ(a.Font.bold(), c.bold);
        EXPECT_EQ(b.Font.bold(), c.bold);
    }

    // On the sheet: only the echelon and the echelon index differ.
    auto t = Comparaison([](TSituationData& d) { d.echelon = 4; });
    std::vector<bool> nouvelle, ancienne;
    ScopedPreviewHook hook([&](TPrevForm&) {
        for (int c = scCatOrigine; c < scColumnCount; ++c) {
            nouvelle.push_back(FPrn1->FicheModificative().Situations[0][size_t(c)]->Font.bold());
            ancienne.push_back(FPrn1->FicheModificative().Situations[1][size_t(c)]->Font.bold());
        }
    });
    PrintFicheModificative(t.get(), 100, 2025, 3, QDate(), QString());
    const std::vector<bool> expected = {false, true, false, false, false, true, false, false};
    EXPECT_EQ(nouvelle, expected);
    EXPECT_EQ(ancienne, expected);
}

TEST_F(AmendmentTest, WithoutAComputationTheStoredSituationsAreComparedOverTheMonth)
{
    // The comparison the sheet builds: the stored situation against the one an echelon up,
    // 30 days from the first of the month.
    auto reference = Calcul(TypePayeCompare);
    SetPeriode(*reference, QDate(2024, 11, 1), 30);
    const std::vector<Row> rows = Rows(*reference);
    reference.reset();

    const QStringList pages =
        PrintPages([] { PrintFicheModificative(nullptr, 100, 2024, 11, QDate(2025, 3, 10), QString()); });
    ASSERT_EQ(pages.size(), 1);
    ExpectRowsInOrder(pages[0], rows);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Novembre / 2024")));
    EXPECT_EQ(SituationRow(pages[0], QStringLiteral("ANCIENNE")),
              QStringLiteral("Agent de test 10 6 10 10 400 120 M/4/2 NON"));
    for (int code : {407, 408, 409})
        EXPECT_EQ(Def(0, code)->status, 0) << code;
}

TEST_F(AmendmentTest, NothingIsPrintedWithoutTheEmployee)
{
    PrintPages([] { PrintFicheModificative(nullptr, 999, 2025, 3, QDate(), QString()); }, 0);
    auto t = Calcul(TypePayeCompare);
    mDb->Db().Execute(QStringLiteral("delete from bv_personne"));
    Refresh();
    PrintPages([&] { PrintFicheModificative(t.get(), 100, 2025, 3, QDate(), QString()); }, 0);
    EXPECT_TRUE(mPrompter.prompter.entries.empty());
    for (int code : {407, 408, 409})
        EXPECT_EQ(Def(0, code)->status, 0) << code;
}

TEST_F(AmendmentTest, ALongSecondHeaderLineIsPrintedSmaller)
{
    mProfile->WriteString(QString::fromLatin1(ProfileKey::ENTETE_FR_2), QString(50, QLatin1Char('X')));
    TFPrn1 form;
    EXPECT_EQ(form.QRLabel268->Font.pointSize(), 10);
    EXPECT_EQ(form.QRLabel4->Font.pointSize(), 10);
    mProfile->WriteString(QString::fromLatin1(ProfileKey::ENTETE_FR_2), QString(49, QLatin1Char('X')));
    TFPrn1 shorter;
    EXPECT_EQ(shorter.QRLabel268->Font.pointSize(), 12);
}

} // namespace
