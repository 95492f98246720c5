#pragma once
// The page layout shared by the two pay slips: institution header, title, identity block,
// the four sections of pay lines with their totals, the gross and net rows, the place and
// date of signature and the paying officer's text; and the pieces that the other documents
// of the print form build theirs from.
#include "platform/report/QuickRep.h"

#include <array>
#include <vector>

/// A caption at (left, top) followed by a dotted line of `valueWidth` pixels, `captionWidth`
/// pixels from the left; returns the (empty) value label written on the line.
TQRLabel* AddDottedValue(TQRBand& band, int left, int top, const QString& caption, int captionWidth,
                         int valueWidth);

/// The "Fait a ..., Le ..." line of a document with the place and the date written over its
/// dots: the place no wider than its dots, the date up to the band's right edge.
struct TFaitLeFields {
    /// The words and the dots of the line, one label each.
    std::vector<TQRLabel*> Texte;
    TQRLabel* FaitA = nullptr;
    TQRLabel* FaitLe = nullptr;
    /// Places the line at `top`.
    void MoveTo(int top);
};
/// Adds the line `text` ("Fait a " + dots + ", Le " + dots) at (left, top).
TFaitLeFields AddFaitLeFields(TQRBand& band, int left, int top, const QString& text);

/// The signature block of a document: the "Fait a ..., Le ..." line and, under it, the
/// paying officer's text (bold, centred), from `left` to the band's right edge.
struct TSignatureBlock {
    TFaitLeFields Fait;
    TQRMemo* Comptable = nullptr;
    /// Places the block at `top`; the officer's text as tall as its lines.
    void MoveTo(int top);
};
TSignatureBlock AddSignatureBlock(TQRBand& band, int left);

/// Room left above a table of pay lines for the line that names the employee on the pages
/// the table goes on to.
constexpr int kContinuationRoom = 18;

class TPayLinesTable;
/// Arranges the table of pay lines, then the signature block `gap` pixels below it; the band
/// grows past `designHeight` when they need it, and goes on over the next pages when it no
/// longer fits one.
void ArrangeBelowTable(TQRBand& band, int designHeight, TPayLinesTable& table, TSignatureBlock& signature,
                       int gap);

/// One section of pay lines: its title, the captions and one amount memo per column.
struct TPaySlipSection {
    TQRLabel* Titre = nullptr;
    TQRMemo* Libelles = nullptr;
    std::vector<TQRMemo*> Montants;
};

/// The three institution header lines at the top of a band, bold.
std::array<TQRLabel*, 3> AddHeaderLines(TQRBand& band);

/// The table of pay lines of a document: headings, the four sections (4, 5, 6, 7), the gross
/// row after section 6, the net row, the frame and the column rules. The sections grow with
/// their lines, so the rows below them are placed once the lines are known (Arrange).
class TPayLinesTable
{
  public:
    /// Builds the table on `band` from `top`: `designation` heads the captions, `columns`
    /// the amount columns, which share the width from `amountsLeft` to the band's edge.
    TPayLinesTable(TQRBand& band, int top, int headingHeight, const QString& designation, int amountsLeft,
                   const QStringList& columns);

    std::array<TPaySlipSection, 4> Sections;
    std::vector<TQRLabel*> Brut; ///< gross amount, one per column
    std::vector<TQRLabel*> Net;  ///< net amount, one per column

    /// Places the sections one under the other from their number of lines, then the gross
    /// and net rows, the frame and the column rules; returns the table's bottom. The band
    /// repeats the headings on the pages the table goes on to, under a line naming the
    /// employee whose table goes on (NameOnContinuation).
    int Arrange();
    /// The employee named above the headings on the pages the table goes on to, as the
    /// identity block prints the matricule and the name.
    void NameOnContinuation(const QString& matricule, const QString& nom);
    /// Top of the net row (after Arrange).
    int NetTop() const { return mNetBox->Top; }

  private:
    TQRLabel* AddAmount(int column, int height);

    TQRBand& mBand;
    int mTop;
    int mHeadingHeight;
    int mAmountsLeft;
    int mColumnWidth;
    qreal mLineStep = 14;
    TQRLabel* mBrutTitre = nullptr;
    TQRLabel* mNetTitre = nullptr;
    TQRLabel* mSuite = nullptr;
    TQRShape* mBrutLine = nullptr;
    TQRShape* mNetBox = nullptr;
    TQRShape* mFrame = nullptr;
    std::vector<TQRShape*> mColumnLines;
};

/// The elements of a pay slip on one band (all owned by the band).
class TPaySlipLayout
{
  public:
    /// Builds the elements on `band`. `columns` lists the headings of the amount columns:
    /// {"Montant"} for the monthly slip, {"Mensuel", "Annuel"} for the monthly and annual one.
    TPaySlipLayout(TQRBand& band, const QStringList& columns);

    std::array<TQRLabel*, 3> Entete{}; ///< institution header lines
    TQRLabel* Titre = nullptr;         ///< "FICHE DE PAIE"
    TQRLabel* SousTitre = nullptr;     ///< month of the slip, or "MENSUELLE & ANNUELLE"
    TQRLabel* AvecPrime = nullptr;     ///< "AVEC PRIME" or empty

    // Identity block (values only; the captions are fixed).
    TQRLabel* Matricule = nullptr;
    TQRLabel* Nom = nullptr;
    TQRLabel* Adresse = nullptr;
    TQRLabel* Rib = nullptr;
    TQRLabel* Fonction = nullptr;
    TQRLabel* Categorie = nullptr;
    TQRLabel* Echelon = nullptr;
    TQRLabel* SitFamiliale = nullptr;
    TQRLabel* CodeCP = nullptr;

    /// Sections 4, 5, 6 and 7, in that order.
    std::array<TPaySlipSection, 4> Sections;
    std::vector<TQRLabel*> Brut; ///< gross amount, one per column
    std::vector<TQRLabel*> Net;  ///< net amount, one per column

    TQRLabel* FaitA = nullptr;
    TQRLabel* FaitLe = nullptr;
    TQRMemo* Comptable = nullptr;

    /// Empties every identity value.
    void ClearIdentity();
    /// Places the sections one under the other from their number of lines, then the gross
    /// and net rows, the table's frame and the signature block below them; a page the table
    /// goes on to names the employee of the identity block.
    void Arrange();

  private:
    TQRLabel* AddIdentityRow(int left, int top, const QString& caption, int captionWidth, int valueWidth);

    TQRBand& mBand;
    int mDesignHeight;
    TPayLinesTable mTable;
    TSignatureBlock mSignature;
};
