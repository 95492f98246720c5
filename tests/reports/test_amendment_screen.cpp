// The amendment sheet printed from the comparative salary sheet over the template database:
// the sheet shows the screen's live comparison, and the screen keeps its computation and
// its amounts.
#include "../workbench/test_rappel_fixture.h"
#include "test_scales_fixture.h"

#include "reports/Amendment.h"
#include "workbench/UFPoste_compare_trait.h"

#include <QLabel>
#include <QPushButton>

namespace
{

class AmendmentScreenTest : public EcranDeuxSituations
{
  protected:
    void TearDown() override
    {
        CompareTraitHooks::PrintFicheModificative = nullptr;
        EcranDeuxSituations::TearDown();
    }

    static std::vector<double> Montants(const TTraitement& t)
    {
        std::vector<double> m;
        for (const auto& l : t.GetDetail(0)->Lignes)
            m.insert(m.end(), l->Montant.begin() + 1, l->Montant.end());
        return m;
    }
};

TEST_F(AmendmentScreenTest, TheComparativeSheetPrintsItsLiveComparison)
{
    CompareTraitHooks::PrintFicheModificative = PrintFicheModificative;
    auto f = Ouvre<TFPoste_compare_trait>(21);
    TTraitementEx* t = f->Traitement();
    ASSERT_TRUE(t);
    ASSERT_TRUE(f->BitBtn4->isEnabled());
    Tape(f->EEchelon, QStringLiteral("6"));

    // The net of the three columns with the bonus items applied, as the sheet prints it.
    const int mode = t->SetModePrime(1);
    QString net = QStringLiteral("^\\s*NET A PAYER");
    for (int c = 1; c <= 3; ++c)
        net += QStringLiteral("\\s{2,}") +
               QRegularExpression::escape(FormatAmount(t->GetDetail(0)->FindLigne(1)->Montant[size_t(c)]));
    t->SetModePrime(mode);
    const std::vector<double> ecran = Montants(*t);
    const QString lnet = f->LNet->text();

    const QStringList pages =
        fixture::PrintedPages(mDir.filePath(QStringLiteral("fiche.pdf")), [&] { f->BitBtn4->click(); });
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(QRegularExpression(net, QRegularExpression::MultilineOption).match(pages[0]).hasMatch())
        << net.toStdString() << "\n"
        << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("BENALI KARIM")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Juin / 2024")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("NOUVELLE.*\\s6\\s"), QRegularExpression::MultilineOption)
                    .match(pages[0])
                    .hasMatch())
        << pages[0].toStdString();

    // The screen still works on the same computation, with its own amounts.
    EXPECT_EQ(f->Traitement(), t);
    EXPECT_EQ(Montants(*t), ecran);
    EXPECT_EQ(f->LNet->text(), lnet);
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
}

} // namespace
