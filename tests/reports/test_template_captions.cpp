// The template database's pay items carry the codes whose meaning the pay rules and the
// documents give them: the quarterly statement's caption of a code, the slip's and the
// amendment sheet's label (the definition's French label) and the pension dossier's caption
// (from the French abbreviation) name the same allowance.
#include "test_certificats_fixture.h"

#include "reports/Amendment.h"
#include "reports/PaySlip.h"
#include "reports/PensionDossier.h"
#include "reports/ReleveTrimestriel.h"

using namespace fixture;

namespace
{

/// The documents over the template's own pay items, grades and pay scales, with one
/// secondary-school teacher of category 11 at echelon 5.
class TemplateItemsTest : public ClasseurTest
{
  protected:
    void SetUp() override
    {
        ClasseurTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString modele = CopyTemplateDatabase(mDir, QStringLiteral("Modele.mdb"));
        ASSERT_FALSE(modele.isEmpty());
        QStringList sql{QStringLiteral("attach database '%1' as modele").arg(modele)};
        for (const char* table : {"bv_periode_bareme", "bv_bareme_indice", "bv_bareme_rp", "bv_grades", "bv_rubriques",
                                  "bv_rubriques1", "bv_rub_grades", "bv_rub_Categories"})
            sql << QStringLiteral("delete from %1").arg(QLatin1String(table))
                << QStringLiteral("insert into %1 select * from modele.%1").arg(QLatin1String(table));
        for (const char* table : {"bv_personne", "bv_situations", "bv_personne_traitement",
                                  "bv_personne_traitement_detail", "bv_enfants"})
            sql << QStringLiteral("delete from %1").arg(QLatin1String(table));
        sql << QStringLiteral("detach database modele")
            << QStringLiteral(
                   "insert into bv_personne (MATRICULE, nom_fr, nom_ar, sexe, Etat, SITUATION_SF, SITUATION_CT, "
                   "SITUATION_NEA, SITUATION_NE10, SITUATION_NESCOL, SITUATION_ICAF, SITUATION_TAUXMUNA, "
                   "SITUATION_GRADE_ORIGINE, SITUATION_GRADE_ACTUEL, SITUATION_GRADE_FONCTION, SITUATION_ECHELON) "
                   "values (700, 'ENSEIGNANT MODELE', 'أستاذ نموذجي', 1, 0, 1, 0, 3, 1, 2, 0, 1, 1201, 1201, "
                   "1201, 5)");
        for (const QString& s : sql)
            mDb->Db().Execute(s);
        Refresh();
        mModel = std::make_unique<TPayeInf>(*mDb);
    }

    // March 2025, period 11: category 11's base salary is 698 × 45 = 31 410.00.
    static constexpr double kBase = 31410.00;
};

/// One pay item of the template and what every document calls it.
struct Item {
    int code;
    const char* fr;        // French label: the slip and the amendment sheet
    const char* ar;        // Arabic label
    const char* abrev;     // French abbreviation
    const char* releve;    // caption on the quarterly statement
    const char* dossier;   // caption on the pension dossier
};

// Every item of 501-599 of the template. 504-509, 511, 513, 523 and 528-530 are captioned by
// the statement; 531, 532 and 534 are the education sector's own, at codes the statement
// does not caption (it shows their Arabic label).
const Item kItems[] = {
    {504, "Indemnité de sujétion spéciale", "منحة التبعية الخاصة", "I.S.S", "Indemnité de sujétion spéciale", "I.S.S"},
    {505, "Indemnité de sujétion spéciale (2)", "منحة التبعية الخاصة (2)", "I.S.S2", "Indemnité de sujétion spéciale",
     "I.S.S2"},
    {506, "Indemnité de sujétion spéciale (3)", "منحة التبعية الخاصة (3)", "I.S.S3", "Indemnité de sujétion spéciale",
     "I.S.S3"},
    {507, "Indemnité de sujétion spéciale (4)", "منحة التبعية الخاصة (4)", "I.S.S4", "Indemnité de sujétion spéciale",
     "I.S.S4"},
    {508, "Indemnité de risque et d'astreinte", "منحة الخطر والإلزام", "I.RISQUE", "Indemnité de risque et d'astreint",
     "I.RISQUE"},
    {509, "Indemnité du personnel infirmier", "منحة سلك الممرضين", "I.INFIRM", "Indemnité personne infirmier",
     "I.INFIRM"},
    {511, "Indemnité de documentation", "منحة التوثيق", "IDOC", "منحة التوثيق", "م.التوثيق"},
    {513, "Indemnité de qualification", "منحة التأهيل", "IQUAF", "منحة التأهيل", "م.التأهيل"},
    {523, "Indemnité forfaitaire complémentaire", "المنحة الجزافية", "IFC", "منحة جزافية التعويضية",
     "م.جزافية تعويضية"},
    {528, "Soutien scolaire et rendement pédagogique", "منحة دعم مدرسي بيداغوجي", "PSP", "Prime de Soutien Pedagogique",
     "م.الدعم المدرسي و م.البيداغوجية"},
    {529, "Indemnité de gravité", "منحة الخطورة", "I.GRAVITE", "Indemnité de Gravité", "I.GRAVITE"},
    {530, "Indemnité des corps communs (10 %)", "منحة الأسلاك المشتركة (10%)", "I.CC10", "Indemnité de Corp.Com 10%",
     "I.CC10"},
    {531, "I.E. pédagogique", "المنحة البيداغوجية", "I.PEDAG", "المنحة البيداغوجية", "I.PEDAG"},
    {532, "Indemnité de différence de revenu", "منحة فارق الدخل", "IDR", "منحة فارق الدخل", "م.تعويض الراتب"},
    {534, "Indemnité sur salaire de base et IEP", "منحة بنسبة من الأجر القاعدي والخبرة", "IND.TBI",
     "منحة بنسبة من الأجر القاعدي والخبرة", "IND.TBI"},
};

} // namespace

TEST_F(TemplateItemsTest, EveryItemIsNamedAlikeOnTheStatementTheSlipAndThePensionDossier)
{
    std::vector<int> codes;
    const TRubriqueDefs& defs = *PayeInf->Rubriques[0];
    for (int i = 0; i < defs.Count(); ++i)
        if (const TRubrique_Def* d = defs.GetItem(i); d->code_rub >= 501 && d->code_rub <= 599)
            codes.push_back(d->code_rub);
    std::vector<int> attendus;
    for (const Item& item : kItems)
        attendus.push_back(item.code);
    // Nothing at the statement's permanent-service, post-work and nuisance codes.
    EXPECT_EQ(codes, attendus);

    for (const Item& item : kItems) {
        SCOPED_TRACE(item.code);
        const TRubrique_Def* d = defs.FindByCode(item.code);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->libelle_fr, QString::fromUtf8(item.fr));
        EXPECT_EQ(d->libelle_ar, QString::fromUtf8(item.ar));
        EXPECT_EQ(d->abrev_fr, QString::fromUtf8(item.abrev));
        EXPECT_EQ(LibelleRubriqueTrimestre(item.code), QString::fromUtf8(item.releve));
        EXPECT_EQ(CaptionRubriqueDossier(d->abrev_fr), QString::fromUtf8(item.dossier));
    }
}

TEST_F(TemplateItemsTest, TheStatementTheSlipAndTheAmendmentSheetShowEachAllowanceUnderItsName)
{
    const double documentation = 2000.00;        // per grade, category 11 and above
    const double soutien = Round2(kBase * 0.10);   // 10 % for category 11
    const double pedagogique = Round2(kBase * 0.15);

    ExportRelevePayeTrimestriel(700, 2025, 1, QStringLiteral("Oran"), QDate(2025, 3, 15));
    const SavedWorkbook saved = Opened();
    std::map<QString, double> lignes;
    for (int r = 10; r < 39; ++r)
        if (const QString caption = saved.Value(P1, Cell("A", r)); !caption.isEmpty())
            lignes[caption] = Number(saved, P1, Cell("C", r));
    EXPECT_EQ(lignes[QStringLiteral("منحة التوثيق")], documentation);
    EXPECT_EQ(lignes[QStringLiteral("Prime de Soutien Pedagogique")], soutien);
    EXPECT_EQ(lignes[QStringLiteral("المنحة البيداغوجية")], pedagogique);
    for (const char* autre : {"Indemnité de service permanent", "Indemnité du Travail poste", "منحة الضرر"})
        EXPECT_EQ(lignes.count(QString::fromUtf8(autre)), 0u) << autre;

    const QStringList fiche = PrintPages([] { PrintFichePaye(700, 2025, 3, QDate(2025, 3, 15), QStringLiteral("Oran"), 0); });
    ASSERT_EQ(fiche.size(), 1);
    EXPECT_TRUE(HasRow(fiche[0], QStringLiteral("Indemnité de documentation"), {FormatAmount(documentation)}))
        << fiche[0].toStdString();
    EXPECT_TRUE(HasRow(fiche[0], QStringLiteral("Soutien scolaire et rendement pédagogique"), {FormatAmount(soutien)}));
    EXPECT_TRUE(HasRow(fiche[0], QStringLiteral("I.E. pédagogique"), {FormatAmount(pedagogique)}));

    // The amendment sheet of a comparison with the same grade: each allowance unchanged.
    auto t = CreateTraitement(700, TypePayeCompare);
    ASSERT_TRUE(t);
    const QStringList modif = PrintPages([&] {
        PrintFicheModificative(t.get(), 700, 2025, 3, QDate(2025, 3, 15), QStringLiteral("Oran"));
    });
    ASSERT_EQ(modif.size(), 1);
    const auto same = [](double v) { return QStringList{FormatAmount(v), FormatAmount(v), FormatAmount(0.0)}; };
    EXPECT_TRUE(HasRow(modif[0], QStringLiteral("Indemnité de documentation"), same(documentation)))
        << modif[0].toStdString();
    EXPECT_TRUE(HasRow(modif[0], QStringLiteral("Soutien scolaire et rendement pédagogique"), same(soutien)));
    EXPECT_TRUE(HasRow(modif[0], QStringLiteral("I.E. pédagogique"), same(pedagogique)));
    EXPECT_TRUE(mPrompter.prompter.entries.empty()) << mPrompter.prompter.Texts().join('\n').toStdString();
}
