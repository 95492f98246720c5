#pragma once
// The page layouts of the two statements of an employee's net pay: the annual statement
// that a family produces for each earning member, and the statement of monthly and annual
// net pay with an employment certificate, for a bank.
#include "reports/PaySlipLayout.h"

#include <array>

/// Rows of net pay: the net without family allowances, the family allowances for the
/// dependent children, and the total, each with its amount on the right.
struct TNetPayRows {
    TQRLabel* Suite = nullptr;           ///< second line of the net's caption
    TQRLabel* Enfants = nullptr;         ///< number of dependent children, over the dots
    std::array<TQRLabel*, 3> Montants{}; ///< net without allowances, allowances, total
};

/// The elements of the annual statement on one band (all owned by the band).
class TBoursesLayout
{
  public:
    explicit TBoursesLayout(TQRBand& band);

    std::array<TQRLabel*, 3> Entete{}; ///< institution header lines
    TQRLabel* Titre = nullptr;         ///< "BOURSES NATIONALES" or "RELEVE ANNUEL DES EMOLUMENTS"
    TQRLabel* Nom = nullptr;
    TQRLabel* Profession = nullptr;
    TNetPayRows Annuel;
    TQRLabel* FaitA = nullptr;
    TQRLabel* FaitLe = nullptr;

    /// Empties the employee's values and amounts.
    void Clear();
};

/// The elements of the statement with employment certificate on one band.
class TAttestationLayout
{
  public:
    explicit TAttestationLayout(TQRBand& band);

    std::array<TQRLabel*, 3> Entete{};
    TQRLabel* Nom = nullptr;
    TQRLabel* Naissance = nullptr; ///< birth date and place
    TQRLabel* Qualite = nullptr;   ///< grade designation
    TQRLabel* Depuis = nullptr;    ///< recruitment date
    TQRLabel* ATitre = nullptr;    ///< "PERMANENT" or "TEMPORAIRE"
    TNetPayRows Mensuel;
    TNetPayRows Annuel;
    TQRLabel* FaitA = nullptr;
    TQRLabel* FaitLe = nullptr;

    /// Empties the employee's values and amounts.
    void Clear();
};
