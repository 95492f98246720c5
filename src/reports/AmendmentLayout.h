#pragma once
// The page layout of the amendment sheet: institution header, title and month, identity
// block, the new and the former administrative situation side by side, then for each
// section of pay lines the new amount, the former amount and the monthly difference, the
// gross and net rows, the place and date of signature and the paying officer's text.
#include "reports/PaySlipLayout.h"

#include <array>
#include <vector>

/// Columns of a row of the situation table.
enum TSituationColumn {
    scGrade,        ///< designation of the present grade
    scCatOrigine,   ///< category of the grade of origin
    scEchelon,      ///< echelon
    scCatActuel,    ///< category of the present grade
    scCatFonction,  ///< category of the function grade
    scIndice,       ///< base index points of the present grade
    scPI,           ///< index points of the echelon
    scSitFamiliale, ///< family situation
    scCT,           ///< spouse works
    scColumnCount
};

/// The elements of the amendment sheet on one band (all owned by the band).
class TAmendmentLayout
{
  public:
    explicit TAmendmentLayout(TQRBand& band);

    std::array<TQRLabel*, 3> Entete{}; ///< institution header lines
    TQRLabel* Mois = nullptr;          ///< month name " / " year

    // Identity block (values only).
    TQRLabel* Matricule = nullptr;
    TQRLabel* Nom = nullptr;
    TQRLabel* Adresse = nullptr;
    TQRLabel* Rib = nullptr;
    TQRLabel* CodeCP = nullptr;

    /// Situation table: row 0 "NOUVELLE" (situation 1), row 1 "ANCIENNE" (situation 2).
    std::array<std::array<TQRLabel*, scColumnCount>, 2> Situations{};

    /// Sections 4, 5, 6 and 7, each with the amount memos new, former, difference.
    std::array<TPaySlipSection, 4> Sections;
    std::vector<TQRLabel*> Brut; ///< gross: new, former, difference
    std::vector<TQRLabel*> Net;  ///< net: new, former, difference

    TQRLabel* FaitA = nullptr;
    TQRLabel* FaitLe = nullptr;
    TQRMemo* Comptable = nullptr;

    /// Empties the identity values and the situation table, in normal weight.
    void ClearIdentity();
    /// Places the sections from their number of lines, then the gross and net rows and the
    /// signature block below them; a page the table goes on to names the employee of the
    /// identity block.
    void Arrange();

  private:
    TQRBand& mBand;
    int mDesignHeight;
    TPayLinesTable mTable;
    TSignatureBlock mSignature;
};
