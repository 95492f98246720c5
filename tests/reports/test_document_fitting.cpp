// Every banded document printed with its fields at the limits of their inputs: the texts
// drawn on the pages are read back with their boxes, and no text runs over another; a text
// too long for its field is cut with an ellipsis, a figure (amount, account, date,
// matricule) never is.
#include "test_scales_fixture.h"
#include "PageTextBoxes.h"

#include "reports/Amendment.h"
#include "reports/BankTransfer.h"
#include "reports/BonusSheet.h"
#include "reports/ChildrenList.h"
#include "reports/Emoluments.h"
#include "reports/PaySlip.h"
#include "reports/ScaleReports.h"
#include "reports/ScaleReportsKit.h"
#include "reports/UQRPreview.h"

#include <functional>

using fixture::DocumentTest;

namespace
{

// An employee whose every text is as long as its input takes: name 50 characters, address
// 70, birth place 15, social-security and insurance numbers 15, pay-centre code 10, and the
// longest matricule (9 digits).
constexpr int kMatricule = 999999999;
const QString kNom = QStringLiteral("BOUABDELLAH-BENKHALED MOHAMED EL AMINE ABDELOUAHAB");
const QString kAdresse = QStringLiteral("CITE 1200 LOGEMENTS BATIMENT 14 ESCALIER BC APPARTEMENT 17 BAB EZZOUAR");
// A grade designation of 180 characters, a pay-item caption of 255 capitals.
const QString kGrade = QStringLiteral("Professeur principal de l'enseignement secondaire charge de la coordination "
                                      "pedagogique et de l'encadrement des enseignants stagiaires des etablissements "
                                      "du cycle fondamental moyen");
const QString kRubrique =
    QStringLiteral("INDEMNITE FORFAITAIRE COMPENSATRICE DES FRAIS ENGAGES AU TITRE DE LA DOCUMENTATION PEDAGOGIQUE "
                   "ET DE LA PREPARATION DES TRAVAUX DIRIGES ET PRATIQUES DANS LES ETABLISSEMENTS DE "
                   "L'ENSEIGNEMENT SECONDAIRE TECHNOLOGIQUE DES WILAYAS DU SUD ET DES HT. PLATEAUX.");

// A text that only the dots of a form's line make up: the line a value is written on.
bool IsDots(const QString& text)
{
    for (const QChar c : text)
        if (c != QLatin1Char('.') && c != QChar(0x2026) && !c.isSpace())
            return false;
    return true;
}

// Digits, blanks and the signs of amounts and dates only.
bool IsFigure(const QString& text)
{
    for (const QChar c : text)
        if (!c.isDigit() && !c.isSpace() && !QStringLiteral(".,/-+:?*%()'").contains(c))
            return false;
    return true;
}

class DocumentFittingTest : public DocumentTest
{
  protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(kNom.size(), 50);
        ASSERT_EQ(kAdresse.size(), 70);
        ASSERT_EQ(kGrade.size(), 180);
        ASSERT_EQ(kRubrique.size(), 255);
        mDb->Db().ExecuteScript(
            QStringLiteral(
                "create temp table copie as select * from bv_personne where matricule = 100;"
                "update copie set matricule = %1, nom_fr = %2, adresse = %3, lieu_n = 'BORDJ BOU ARRER',"
                " NSS = '123456789012345', NUM_MGEN = '987654321098765', matricule_cp = 'CP-0712345';"
                "insert into bv_personne select * from copie; drop table copie;"
                "insert into bv_enfants (matricule, num_enfant, date_naissance) values (%1, 1, '01/01/2024'),"
                " (%1, 2, '01/01/2000');"
                "update bv_grades set libelle_fr = %4 where code_grade = 9001;"
                "update bv_rubriques set libelle_fr = %5; update bv_rubriques1 set libelle_fr = %5;")
                .arg(kMatricule)
                .arg(SQLQuote(kNom), SQLQuote(kAdresse), SQLQuote(kGrade), SQLQuote(kRubrique)));
        mProfile->WriteString(QString::fromLatin1(ProfileKey::SS_AGENCE), QStringLiteral("AGENCE DE BORDJ BOU ARRERIDJ"));
        mProfile->WriteString(QString::fromLatin1(ProfileKey::SS_CENTRE_PAIEMENT),
                              QStringLiteral("CENTRE DE PAIEMENT DE BORDJ BOU ARRERIDJ"));
        mModel.reset();
        mModel = std::make_unique<TPayeInf>(*mDb);
        Refresh();
    }

    /// The pages of the document that `print` previews.
    static TQRPages Printed(const std::function<void()>& print)
    {
        TQRPages pages;
        ScopedPreviewHook hook([&pages](TPrevForm& form) { pages = form.Pages(); });
        print();
        return pages;
    }

    /// No two texts of a page overlap, none leaves the page's side margins, and no figure is
    /// cut. `expected` texts must be drawn whole.
    static void ExpectNoTextOverText(const TQRPages& pages, const QStringList& expected)
    {
        QStringList drawn;
        for (int p = 0; p < pages.PageCount(); ++p) {
            SCOPED_TRACE(testing::Message() << "page " << p + 1);
            std::vector<PageTextBox> boxes;
            for (const PageTextBox& b : PageTextBoxes(pages, p)) {
                drawn << b.Text;
                if (!IsDots(b.Text))
                    boxes.push_back(b);
            }
            for (size_t i = 0; i < boxes.size(); ++i) {
                const PageTextBox& a = boxes[i];
                EXPECT_GE(a.Box.left(), 38 - 0.5) << a.Text.toStdString();
                EXPECT_LE(a.Box.right(), 794 - 38 + 0.5) << a.Text.toStdString();
                if (a.Text.contains(QChar(0x2026))) {
                    EXPECT_FALSE(IsFigure(a.Text.left(a.Text.indexOf(QChar(0x2026))))) << a.Text.toStdString();
                }
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    const PageTextBox& b = boxes[j];
                    EXPECT_FALSE(a.Box.adjusted(0.5, 0.5, -0.5, -0.5).intersects(b.Box))
                        << "\"" << a.Text.toStdString() << "\" over \"" << b.Text.toStdString() << "\"";
                }
            }
        }
        for (const QString& text : expected)
            EXPECT_TRUE(drawn.contains(text)) << text.toStdString() << " not drawn whole";
    }
};

TEST_F(DocumentFittingTest, NoTextRunsOverAnotherAtTheLimitsOfTheInputs)
{
    StoreBonus(kMatricule, QDate(2022, 1, 1));
    const QDate faitLe(2025, 3, 10);
    const QString date = QStringLiteral("10/03/2025");
    const QString matricule = QString::number(kMatricule);
    struct Document {
        const char* name;
        std::function<void(const QString& faitA)> print;
        QStringList whole; // texts that must be drawn whole
    };
    const std::vector<Document> documents = {
        {"monthly pay slip",
         [&](const QString& faitA) { PrintFichePaye(kMatricule, 2025, 3, faitLe, faitA, 1); },
         {matricule, date}},
        {"monthly and annual pay slip",
         [&](const QString& faitA) { PrintFichePayeMensuelleAnnuelle(kMatricule, faitA, faitLe, 1); },
         {matricule, date}},
        {"amendment sheet",
         [&](const QString& faitA) { PrintFicheModificative(nullptr, kMatricule, 2025, 3, faitLe, faitA); },
         {matricule, date}},
        {"national grants statement",
         [&](const QString& faitA) { PrintReleveAnnuel(kMatricule, 0, faitA, faitLe, 1); }, {date}},
        {"annual statement", [&](const QString& faitA) { PrintReleveAnnuel(kMatricule, 1, faitA, faitLe, 1); },
         {date}},
        {"statement for the bank",
         [&](const QString& faitA) { PrintReleveEmoluments(kMatricule, faitA, 1, faitLe); }, {date}},
        {"bonus sheet", [&](const QString& faitA) { PrintFicheDecompte(kMatricule, faitA, faitLe); },
         {matricule, date}},
        {"work declaration",
         [&](const QString& faitA) {
             PrintDeclarationTravail(kMatricule, QStringLiteral("01/02/2025"), QStringLiteral("15/02/2025"),
                                     QStringLiteral("28/02/2025"), faitLe, faitA);
         },
         {QStringLiteral("123456789012345"), QStringLiteral("01/02/2025"), date}},
        // The bank pays from the transfer statement: the name prints whole there.
        {"monthly transfer statement", [](const QString&) { PrintEtatVirement(0); },
         {matricule, kNom, QStringLiteral("0000000001")}},
        {"bonus transfer statement", [](const QString&) { PrintEtatVirement(2); }, {matricule, kNom}},
        {"children under 6", [](const QString&) { PrintControleAge(0); }, {matricule}},
        {"children over 21", [](const QString&) { PrintControleAge(2); }, {matricule}},
        {"staff list with signatures", [](const QString&) { PrintDiversListes(0); }, {matricule}},
        {"staff list with social-security numbers", [](const QString&) { PrintDiversListes(1); },
         {QStringLiteral("123456789012345")}},
        {"staff list with insurance numbers", [](const QString&) { PrintDiversListes(2); },
         {QStringLiteral("987654321098765")}},
        {"staff list with birth dates", [](const QString&) { PrintDiversListes(3); }, {}},
        {"staff list with echelons", [](const QString&) { PrintDiversListes(4); }, {}},
        {"grade grid", [](const QString&) { PrintGrilleGrades(); }, {}},
    };
    // The place of signature takes 20 characters: the wilaya names that ran over the date,
    // and the widest letters. The address in Arabic with numbers, 70 characters too.
    const struct {
        QString place;
        QString adresse;
    } cases[] = {
        {QStringLiteral("OUM EL BOUAGHI"), kAdresse},
        {QStringLiteral("BORDJ BOU ARRERIDJ"),
         QStringLiteral("حي 1200 مسكن عمارة 14 الدرج ب شقة 17 باب الزوار ولاية الجزائر العاصمة.")},
        {QStringLiteral("WWWWWWWWWWWWWWWWWWWW"), kAdresse},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.adresse.size(), 70);
        mDb->Db().Execute(QStringLiteral("update bv_personne set adresse = %1 where matricule = %2")
                              .arg(SQLQuote(c.adresse))
                              .arg(kMatricule));
        Refresh();
        for (const Document& d : documents) {
            SCOPED_TRACE(std::string(d.name) + " at " + c.place.toStdString());
            reportkit::LocateEmployee(kMatricule);
            const TQRPages pages = Printed([&] { d.print(c.place); });
            ASSERT_GT(pages.PageCount(), 0);
            ExpectNoTextOverText(pages, d.whole);
            if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
                !folder.isEmpty() && c.adresse != kAdresse)
                WriteQRPagesPdf(pages, QDir(folder).filePath(QString::fromUtf8(d.name) + QStringLiteral(".pdf")));
        }
    }
}

} // namespace
