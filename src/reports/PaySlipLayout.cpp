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

QFont DocumentFont(int pixels, bool bold, bool underline)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

TQRLabel* AddDottedValue(TQRBand& band, int left, int top, const QString& caption, int captionWidth,
                         int valueWidth)
{
    TQRLabel* c = band.AddLabel(left, top, caption);
    c->Font = DocumentFont(11);
    // The dotted line the value is written on.
    TQRShape* line = band.AddShape(left + captionWidth, top + 13, valueWidth, 3, TQRShapeType::qrsHorLine);
    line->PenColor = QColor(0xa0, 0xa0, 0xa0);
    TQRLabel* v = band.AddLabel(left + captionWidth + 2, top - 1, QString(), valueWidth - 2, 15);
    v->Font = DocumentFont(11, true);
    // Right-to-left values (an address in Arabic) keep the left edge of the field.
    v->Alignment = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
    return v;
}

TFaitLeFields AddFaitLeFields(TQRBand& band, int left, int top, const QString& text)
{
    const QFont normal = DocumentFont(11);
    const QFontMetricsF fm(normal);
    TFaitLeFields f;
    f.Texte = band.AddLabel(left, 0, text);
    f.Texte->Font = normal;
    // The place goes after "Fait a ", the date after the ", Le " that follows the place's dots.
    const qsizetype le = text.indexOf(QStringLiteral(", Le "));
    f.FaitA = band.AddLabel(left + qRound(fm.horizontalAdvance(QStringLiteral("Fait a "))), 0, QString());
    f.FaitA->Font = DocumentFont(11, true);
    f.FaitLe = band.AddLabel(left + qRound(fm.horizontalAdvance(text.left(le + 5))), 0, QString());
    f.FaitLe->Font = DocumentFont(11, true);
    f.MoveTo(top);
    return f;
}

void TFaitLeFields::MoveTo(int top)
{
    Texte->Top = top;
    // Written just above the dots, as on a form filled in by hand.
    FaitA->Top = top - 5;
    FaitLe->Top = top - 5;
}

TPaySlipLayout::TPaySlipLayout(TQRBand& band, const QStringList& columns)
    : mBand(band), mColumns(int(qMax<qsizetype>(1, columns.size())))
{
    const QFont normal = DocumentFont(11);
    mLineStep = QFontMetricsF(normal).lineSpacing();

    for (int k = 0; k < 3; ++k) {
        Entete[size_t(k)] = band.AddLabel(0, k * 18, QString());
        QFont f(QStringLiteral("DejaVu Sans"), 12);
        f.setBold(true);
        Entete[size_t(k)]->Font = f;
    }

    Titre = band.AddLabel(0, 64, QStringLiteral("FICHE DE PAIE"), kBandWidth, 36);
    Titre->Font = DocumentFont(27, true);
    Titre->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    AvecPrime = band.AddLabel(kBandWidth - 170, 74, QString(), 170, 18);
    AvecPrime->Font = DocumentFont(13, true);
    AvecPrime->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    SousTitre = band.AddLabel(0, 104, QString(), kBandWidth, 20);
    SousTitre->Font = DocumentFont(14, true);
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
    designations->Font = DocumentFont(12, true);
    designations->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    for (int c = 0; c < mColumns; ++c) {
        TQRLabel* h = band.AddLabel(ColumnsLeft(mColumns) + c * ColumnWidth(mColumns), kTableTop,
                                    columns.value(c), ColumnWidth(mColumns), kHeadingHeight);
        h->Font = DocumentFont(12, true);
        h->Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    }

    static const char* const kTitres[4] = {"REMUNERATION PRINCIPALE", "INDEMNITES", "PRESTATIONS FAMILIALES",
                                           "RETENUES"};
    for (size_t s = 0; s < Sections.size(); ++s) {
        TPaySlipSection& section = Sections[s];
        section.Titre = band.AddLabel(10, 0, QString::fromUtf8(kTitres[s]));
        section.Titre->Font = DocumentFont(12, true, true);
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
    mBrutTitre->Font = DocumentFont(12, true, true);
    mBrutTitre->Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    mNetBox = band.AddShape(0, 0, kBandWidth, kTotalHeight + 4);
    mNetBox->PenWidth = 2;
    mNetBox->BrushColor = QColor(0xe4, 0xe4, 0xe4);
    mNetTitre =
        band.AddLabel(10, 0, QStringLiteral("NET A PAYER"), ColumnsLeft(mColumns) - 20, kTotalHeight + 4);
    mNetTitre->Font = DocumentFont(13, true, true);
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
    mFait = AddFaitLeFields(band, kSignatureLeft, 0,
                            QStringLiteral("Fait a .............................. , Le ....................."));
    FaitA = mFait.FaitA;
    FaitLe = mFait.FaitLe;
    Comptable = band.AddMemo(kSignatureLeft, 0, kBandWidth - kSignatureLeft, 0);
    Comptable->Font = DocumentFont(12, true);
    Comptable->Alignment = Qt::AlignHCenter | Qt::AlignTop;
}

TQRLabel* TPaySlipLayout::AddIdentityRow(int left, int top, const QString& caption, int captionWidth,
                                         int valueWidth)
{
    return AddDottedValue(mBand, left, top, caption, captionWidth, valueWidth);
}

TQRLabel* TPaySlipLayout::AddAmount(int column, int height, bool bold)
{
    TQRLabel* l = mBand.AddLabel(ColumnsLeft(mColumns) + column * ColumnWidth(mColumns) + 4, 0, QString(),
                                 ColumnWidth(mColumns) - 12, height);
    l->Font = DocumentFont(12, bold);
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
    mFait.MoveTo(int(y));
    Comptable->Top = int(y) + 30;
    Comptable->Height =
        qCeil(qMax<qsizetype>(1, Comptable->Lines.size()) * QFontMetricsF(Comptable->Font).lineSpacing());
}
