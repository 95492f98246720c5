/*
 * Builds the labels and frames of the two net-pay statements at fixed pixel positions on a band.
 * Each constructor creates every element once and keeps pointers to those that are filled per
 * employee, and Clear empties them before each fill. AddNetPayRows draws the framed three-row
 * block that both layouts share, used once on the annual statement and twice, monthly then annual,
 * on the certificate. It returns the labels the printing code fills: the caption's second line,
 * the children count and the three amounts.
 */
#include "reports/EmolumentsLayout.h"

#include "reports/ScaleReportsKit.h"

#include <QFontMetricsF>

namespace
{

// Geometry of the statements, in pixels at 96 dpi on a band of 718 pixels.
constexpr int kBandWidth = 718;
// The amounts column starts here; the vertical rule is drawn at x 519, two pixels wide, so it
// straddles this edge.
constexpr int kAmountsLeft = 520;
// A net-pay block is 2 × 46 + 30 = 122 pixels high, and the layouts below step over it with that
// same sum.
constexpr int kTwoLineRow = 46;
constexpr int kTotalRow = 30;

using reportkit::AddCentred;
using reportkit::PixelFont;

// Plain text of 12 pixels, not bold, unless the call says otherwise.
TQRLabel* AddText(TQRBand& band, int left, int top, const QString& text, int pixels = 12, bool bold = false)
{
    return reportkit::AddCaption(band, left, top, text, PixelFont(pixels, bold));
}

// The three rows of net pay from `top`, framed, with the amounts in a column on the right.
TNetPayRows AddNetPayRows(TQRBand& band, int top, const QString& salaire, const QString& allocations,
                          const QString& total)
{
    TNetPayRows rows;
    const int height = 2 * kTwoLineRow + kTotalRow;
    band.AddShape(0, top, kBandWidth, height);
    band.AddShape(kAmountsLeft - 1, top, 2, height, TQRShapeType::qrsVertLine);
    // The horizontal rules sit at top+45 and top+91 and are 2 pixels thick, so each one is centred
    // on a row boundary at top+46 and top+92.
    for (int r = 1; r <= 2; ++r)
        band.AddShape(0, top + r * kTwoLineRow - 1, kBandWidth, 2, TQRShapeType::qrsHorLine);

    AddText(band, 10, top + 6, salaire, 12, true);
    // The second caption line starts empty; the printing code or the layout sets it later.
    rows.Suite = AddText(band, 10, top + 24, QString(), 12, true);
    AddText(band, 10, top + kTwoLineRow + 6, allocations, 12, true);
    // "Pour ... enfants à charge", the number of children written on the dotted line.
    const int line = top + kTwoLineRow + 24;
    rows.Enfants = AddDottedValue(band, 10, line, QStringLiteral("Pour"), 40, 70);
    rows.Enfants->Font = PixelFont(12, true);
    rows.Enfants->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    AddText(band, 124, line, QStringLiteral("enfants à charge"), 11);
    // The total caption is 500 pixels wide (520 − 20), so it stops before the vertical rule.
    TQRLabel* totalCaption = band.AddLabel(10, top + 2 * kTwoLineRow, total, kAmountsLeft - 20, kTotalRow);
    totalCaption->Font = PixelFont(13, true);
    totalCaption->Alignment = Qt::AlignLeft | Qt::AlignVCenter;

    // Row tops from a block at 310: 310, 356 and 402; the last row is the shorter total row.
    const int tops[3] = {top, top + kTwoLineRow, top + 2 * kTwoLineRow};
    const int heights[3] = {kTwoLineRow, kTwoLineRow, kTotalRow};
    for (size_t r = 0; r < 3; ++r) {
        // Amount labels start 6 pixels right of the rule and are 718 − 520 − 16 = 182 pixels wide,
        // which leaves them 10 pixels inside the frame's right edge.
        TQRLabel* m =
            band.AddLabel(kAmountsLeft + 6, tops[r], QString(), kBandWidth - kAmountsLeft - 16, heights[r]);
        m->Font = PixelFont(13, true);
        m->Alignment = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
        rows.Montants[r] = m;
    }
    return rows;
}

// Suite is not cleared, so a caption set once in a constructor survives every Clear.
void ClearRows(TNetPayRows& rows)
{
    rows.Enfants->Caption.clear();
    for (TQRLabel* m : rows.Montants)
        m->Caption.clear();
}

// The place and date of signature over the right half of the page.
TFaitLeFields AddFaitLe(TQRBand& band, int top)
{
    return AddFaitLeFields(
        band, 330, top,
        QStringLiteral("Fait a .............................. , Le ............................."));
}

} // namespace

TBoursesLayout::TBoursesLayout(TQRBand& band)
{
    Entete = AddHeaderLines(band);
    // Titre keeps its pointer so that printing can replace this default title with another kind.
    Titre = AddCentred(band, 110, QStringLiteral("BOURSES NATIONALES"), PixelFont(24, true), 36);
    AddCentred(
        band, 152,
        QStringLiteral("   (Le Présent relevé est à produire pour chaque membre salairié de la famille)"),
        PixelFont(12, false), 20);
    Nom = AddDottedValue(band, 20, 220, QStringLiteral("de ( Nom et Prénoms ) : "), 160, 520);
    Profession = AddDottedValue(band, 20, 252, QStringLiteral("Profession : "), 160, 520);
    Annuel =
        AddNetPayRows(band, 310, QStringLiteral("SALAIRE NET ANNUEL (Toutes indemnités et touts"),
                      QStringLiteral("ALLOCATIONS FAMILIALES ET RESIDENTIELLES"), QStringLiteral("TOTAL"));
    // The block placed at 310 ends at 432, so the signature at 500 leaves a gap under the total.
    const TFaitLeFields fait = AddFaitLe(band, 500);
    FaitA = fait.FaitA;
    FaitLe = fait.FaitLe;
    TQRLabel* cachet =
        band.AddLabel(330, 530, QStringLiteral("(Cachet et Signature de l'Employeur ou Chef de Service)"),
                      kBandWidth - 330, 18);
    cachet->Font = PixelFont(11, true);
    cachet->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
}

void TBoursesLayout::Clear()
{
    Nom->Caption.clear();
    Profession->Caption.clear();
    ClearRows(Annuel);
}

TAttestationLayout::TAttestationLayout(TQRBand& band)
{
    Entete = AddHeaderLines(band);
    AddCentred(band, 100, QStringLiteral("RELEVE DES EMOLUMENTS ET ATTESTATION D'EMPLOI"),
               PixelFont(20, true), 32);

    // y advances once per element: Nom at 170, then 198, 226, 254 and 282, the two text lines at
    // 316 and 334, the monthly heading at 368 and the monthly block at 390.
    int y = 170;
    const int step = 28;
    Nom = AddDottedValue(band, 20, y, QStringLiteral("M./Mme/Melle  "), 110, 560);
    Naissance = AddDottedValue(band, 20, y += step, QStringLiteral("Date et lieu de naissance   "), 170, 500);
    Qualite = AddDottedValue(band, 20, y += step,
                             QStringLiteral("est employé (e) au sein de notre organisme en qualité de   "),
                             360, 318);
    Depuis = AddDottedValue(band, 20, y += step, QStringLiteral("depuis le   "), 110, 200);
    ATitre = AddDottedValue(band, 20, y += step, QStringLiteral("à titre (1)   "), 110, 200);
    AddText(
        band, 20, y += step + 6,
        QStringLiteral("et perçoit une rémunération mensuelle nette, non frappée d'opoposition, déduction "
                       "faite des rappels,"),
        11);
    AddText(band, 20, y += 18,
            QStringLiteral("primes et indemnitée non permanentes et détaillées comme suit (2) :"), 11);

    AddText(band, 0, y += 34, QStringLiteral("REMUNERATION MENSUELLE NETTE"), 13, true);
    Mensuel = AddNetPayRows(band, y += 22, QStringLiteral("SALAIRE NET MENSUEL (Toutes indemnités et touts"),
                            QStringLiteral("ALLOCATIONS FAMILIALES ET RESIDENTIELLES MENSUEL"),
                            QStringLiteral("TOTAL MENSUEL"));
    // The annual heading comes 24 pixels below the monthly block: 390 + 122 + 24 = 536, and its
    // block follows at 558.
    AddText(band, 0, y += 2 * kTwoLineRow + kTotalRow + 24, QStringLiteral("REMUNERATION ANNUELLE NETTE"), 13,
            true);
    Annuel = AddNetPayRows(band, y += 22, QStringLiteral("SALAIRE NET ANNUEL (Toutes indemnités et touts"),
                           QStringLiteral("ALLOCATIONS FAMILIALES ET RESIDENTIELLES ANNUEL"),
                           QStringLiteral("TOTAL ANNUEL"));
    // The annual caption is fixed here and never includes the bonus. Clear does not reset it.
    Annuel.Suite->Caption = QStringLiteral("retenues déduites)");

    // The certification comes at 558 + 122 + 20 = 700, and the signature at 740 with its stamp
    // caption at 770.
    AddText(band, 20, y += 2 * kTwoLineRow + kTotalRow + 20,
            QStringLiteral("Toutes les indications et mentions portées sur la présente attestation sont "
                           "certifiées exactes."),
            11);
    const TFaitLeFields fait = AddFaitLe(band, y += 40);
    FaitA = fait.FaitA;
    FaitLe = fait.FaitLe;
    TQRLabel* cachet = band.AddLabel(330, y + 30, QStringLiteral("Cachet et Signature de l'Employeur"),
                                     kBandWidth - 330, 18);
    cachet->Font = PixelFont(11, true);
    cachet->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;

    // Footnotes at the foot of the page.
    band.AddShape(0, 986, 240, 2, TQRShapeType::qrsHorLine);
    AddText(band, 0, 994,
            QStringLiteral("(1) Préciser si l'emploi est occupé à titre \"permanent\" ou \"temporaire\"."),
            10);
    AddText(band, 0, 1010,
            QStringLiteral("(2) Mentionner toutes retenues sur salaire par décision de justice, pension ou "
                           "remboursement d'un prêt."),
            10);
}

void TAttestationLayout::Clear()
{
    for (TQRLabel* l : {Nom, Naissance, Qualite, Depuis, ATitre})
        l->Caption.clear();
    ClearRows(Mensuel);
    ClearRows(Annuel);
}
