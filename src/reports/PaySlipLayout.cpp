#include "reports/PaySlipLayout.h"

#include <QFontMetricsF>

namespace
{

// Geometry of the slip, in pixels at 96 dpi on a band of 718 pixels.
constexpr int kBandWidth = 718;
constexpr int kIdentityTop = 134;
constexpr int kIdentityRow = 22;
constexpr int kTableTop = 272;
constexpr int kHeadingHeight = 24;
constexpr int kSectionsTop = kTableTop + kHeadingHeight + 8;
constexpr int kTitleHeight = 18;
constexpr int kTotalHeight = 26;
constexpr int kSignatureLeft = 360;

QFont PixelFont(int pixels, bool bold = false, bool underline = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

// Left edge of the amount columns: one wide column, or two narrower ones.
int ColumnsLeft(int columns)
{
    return columns == 1 ? 520 : 430;
}

int ColumnWidth(int columns)
{
    return (kBandWidth - ColumnsLeft(columns)) / columns;
}

} // namespace

TPaySlipLayout::TPaySlipLayout(TQRBand& band, const QStringList& columns)
    : mBand(band), mColumns(int(qMax<qsizetype>(1, columns.size())))
{
    const QFont normal = PixelFont(11);
    const QFont bold = PixelFont(11, true);
    mLineStep = QFontMetricsF(normal).lineSpacing();

    for (int k = 0; k < 3; ++k) {
        Entete[size_t(k)] = band.AddLabel(0, k * 18, QString());
        QFont f(QStringLiteral("DejaVu Sans"), 12);
        f.setBold(true);
        Entete[size_t(k)]->Font = f;
    }

    Titre = band.AddLabel(0, 64, QStringLiteral("FICHE DE PAIE"), kBandWidth, 36);
    Titre->Font = PixelFont(27, true);
    Titre->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    AvecPrime = band.AddLabel(kBandWidth - 170, 74, QString(), 170, 18);
    AvecPrime->Font = PixelFont(13, true);
    AvecPrime->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    SousTitre = band.AddLabel(0, 104, QString(), kBandWidth, 20);
    SousTitre->Font = PixelFont(14, true);
    SousTitre->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;

    // Identity block: four rows of two columns, then the address across the whole width.
    band.AddShape(0, kIdentityTop, kBandWidth, 5 * kIdentityRow + 16);
    const int row0 = kIdentityTop + 8;
    Matricule = AddIdentityRow(10, row0, QStringLiteral("Matricule....................:"), 142, 300);
    Nom = AddIdentityRow(10, row0 + kIdentityRow, QStringLiteral("Nom et Prénoms.......:"), 142, 300);
    Fonction = AddIdentityRow(10, row0 + 2 * kIdentityRow, QStringLiteral("Fonction........:"), 142, 300);
    Rib = AddIdentityRow(10, row0 + 3 * kIdentityRow, QStringLiteral("Mode Paiement(RIB).:"), 142, 300);
    Adresse = AddIdentityRow(10, row0 + 4 * kIdentityRow, QStringLiteral("Adresse.....................:"),
                             142, kBandWidth - 162);
    Categorie = AddIdentityRow(466, row0, QStringLiteral("Catégorie......:"), 100, 142);
    Echelon = AddIdentityRow(466, row0 + kIdentityRow, QStringLiteral("Echelon.........:"), 100, 142);
    SitFamiliale = AddIdentityRow(466, row0 + 2 * kIdentityRow, QStringLiteral("Sit.Familiale..:"), 100, 142);
    CodeCP = AddIdentityRow(466, row0 + 3 * kIdentityRow, QStringLiteral("Code C.Paye:"), 100, 142);

    // Table headings.
    TQRShape* heading = band.AddShape(0, kTableTop, kBandWidth, kHeadingHeight);
    heading->BrushColor = QColor(0xe4, 0xe4, 0xe4);
    TQRLabel* designations = band.AddLabel(10, kTableTop, QStringLiteral("Désignations des Rubriques"),
                                           ColumnsLeft(mColumns) - 20, kHeadingHeight);
    designations->Font = PixelFont(12, true);
    designations->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    for (int c = 0; c < mColumns; ++c) {
        TQRLabel* h = band.AddLabel(ColumnsLeft(mColumns) + c * ColumnWidth(mColumns), kTableTop,
                                    columns.value(c), ColumnWidth(mColumns), kHeadingHeight);
        h->Font = PixelFont(12, true);
        h->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    }

    static const char* const kTitres[4] = {"REMUNERATION PRINCIPALE", "INDEMNITES", "PRESTATIONS FAMILIALES",
                                           "RETENUES"};
    for (size_t s = 0; s < Sections.size(); ++s) {
        TPaySlipSection& section = Sections[s];
        section.Titre = band.AddLabel(10, 0, QString::fromUtf8(kTitres[s]));
        section.Titre->Font = PixelFont(12, true, true);
        section.Libelles = band.AddMemo(14, 0, ColumnsLeft(mColumns) - 20, 0);
        section.Libelles->Font = normal;
        for (int c = 0; c < mColumns; ++c) {
            TQRMemo* m = band.AddMemo(ColumnsLeft(mColumns) + c * ColumnWidth(mColumns) + 4, 0,
                                      ColumnWidth(mColumns) - 12, 0);
            m->Font = normal;
            m->Alignment = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop;
            section.Montants.push_back(m);
        }
    }

    mBrutLine = band.AddShape(0, 0, kBandWidth, kTotalHeight);
    mBrutLine->BrushColor = QColor(0xf0, 0xf0, 0xf0);
    mBrutTitre =
        band.AddLabel(10, 0, QStringLiteral("TOTAL BRUT MENSUEL"), ColumnsLeft(mColumns) - 20, kTotalHeight);
    mBrutTitre->Font = PixelFont(12, true, true);
    mBrutTitre->Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    mNetBox = band.AddShape(0, 0, kBandWidth, kTotalHeight + 4);
    mNetBox->PenWidth = 2;
    mNetBox->BrushColor = QColor(0xe4, 0xe4, 0xe4);
    mNetTitre =
        band.AddLabel(10, 0, QStringLiteral("NET A PAYER"), ColumnsLeft(mColumns) - 20, kTotalHeight + 4);
    mNetTitre->Font = PixelFont(13, true, true);
    mNetTitre->Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    for (int c = 0; c < mColumns; ++c) {
        Brut.push_back(AddAmount(c, kTotalHeight, true));
        Net.push_back(AddAmount(c, kTotalHeight + 4, true));
    }
    // Drawn last, over the shaded rows.
    mFrame = band.AddShape(0, kTableTop, kBandWidth, 0);
    for (int c = 0; c < mColumns; ++c)
        mColumnLines.push_back(band.AddShape(ColumnsLeft(mColumns) + c * ColumnWidth(mColumns) - 1, kTableTop,
                                             2, 0, TQRShapeType::qrsVertLine));

    // Place and date of signature: the values are written over the dotted parts of the text.
    const QString fait = QStringLiteral("Fait a .............................. , Le .....................");
    mFaitTexte = band.AddLabel(kSignatureLeft, 0, fait);
    mFaitTexte->Font = normal;
    const QFontMetricsF fm(normal);
    FaitA =
        band.AddLabel(kSignatureLeft + qRound(fm.horizontalAdvance(QStringLiteral("Fait a "))), 0, QString());
    FaitA->Font = bold;
    FaitLe = band.AddLabel(kSignatureLeft + qRound(fm.horizontalAdvance(QStringLiteral(
                                                "Fait a .............................. , Le "))),
                           0, QString());
    FaitLe->Font = bold;
    Comptable = band.AddMemo(kSignatureLeft, 0, kBandWidth - kSignatureLeft, 0);
    Comptable->Font = PixelFont(12, true);
    Comptable->Alignment = Qt::AlignHCenter | Qt::AlignTop;
}

TQRLabel* TPaySlipLayout::AddIdentityRow(int left, int top, const QString& caption, int captionWidth,
                                         int valueWidth)
{
    const QFont normal = PixelFont(11);
    TQRLabel* c = mBand.AddLabel(left, top, caption);
    c->Font = normal;
    // The dotted line the value is written on.
    TQRShape* line = mBand.AddShape(left + captionWidth, top + 13, valueWidth, 3, TQRShapeType::qrsHorLine);
    line->PenColor = QColor(0xa0, 0xa0, 0xa0);
    TQRLabel* v = mBand.AddLabel(left + captionWidth + 2, top - 1, QString(), valueWidth - 2, 15);
    v->Font = PixelFont(11, true);
    // Right-to-left values (an address in Arabic) keep the left edge of the field.
    v->Alignment = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
    return v;
}

TQRLabel* TPaySlipLayout::AddAmount(int column, int height, bool bold)
{
    TQRLabel* l = mBand.AddLabel(ColumnsLeft(mColumns) + column * ColumnWidth(mColumns) + 4, 0, QString(),
                                 ColumnWidth(mColumns) - 12, height);
    l->Font = PixelFont(12, bold);
    l->Alignment = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    return l;
}

void TPaySlipLayout::ClearIdentity()
{
    for (TQRLabel* l : {Matricule, Nom, Adresse, Rib, Fonction, Categorie, Echelon, SitFamiliale, CodeCP})
        l->Caption.clear();
}

void TPaySlipLayout::Arrange()
{
    qreal y = kSectionsTop;
    for (size_t s = 0; s < Sections.size(); ++s) {
        if (s == 3) {
            // The gross row closes the three sections of earnings, before the deductions.
            mBrutLine->Top = int(y);
            mBrutTitre->Top = int(y);
            for (TQRLabel* l : Brut)
                l->Top = int(y);
            y += kTotalHeight + 8;
        }
        TPaySlipSection& section = Sections[s];
        section.Titre->Top = int(y);
        y += kTitleHeight;
        const int lines = int(section.Libelles->Lines.size());
        const int height = qCeil(lines * mLineStep);
        section.Libelles->Top = int(y);
        section.Libelles->Height = height;
        for (TQRMemo* m : section.Montants) {
            m->Top = int(y);
            m->Height = height;
        }
        y += height + 8;
    }
    mNetBox->Top = int(y);
    mNetTitre->Top = int(y);
    for (TQRLabel* l : Net)
        l->Top = int(y);
    y += kTotalHeight + 4;

    mFrame->Height = int(y) - kTableTop;
    for (TQRShape* line : mColumnLines)
        line->Height = int(y) - kTableTop;

    y += 34;
    mFaitTexte->Top = int(y);
    // Written just above the dots, as on a form filled in by hand.
    FaitA->Top = int(y) - 5;
    FaitLe->Top = int(y) - 5;
    Comptable->Top = int(y) + 30;
    Comptable->Height =
        qCeil(qMax<qsizetype>(1, Comptable->Lines.size()) * QFontMetricsF(Comptable->Font).lineSpacing());
}
