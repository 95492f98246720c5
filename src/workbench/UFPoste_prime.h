#pragma once
// The performance bonus screen: a quarter's worth of the bonus pay items of the employee at
// the current row of the employee table, driven by the bonus mark (0 to 40), split over the
// pay-scale periods that the bonus period touches; saving, deleting and stepping between
// employees as on the monthly salary screen.
#include "workbench/AvisPeriodesSansGrille.h"
#include "workbench/PayScreenBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// "Calcul de la Prime de rendement" (pay type 2, situation 3, definition set 1).
class TFPoste_prime : public TPayScreenBase
{
    Q_OBJECT
  public:
    explicit TFPoste_prime(QWidget* parent = nullptr);

    QLabel* LTitre;         ///< "Prime de rendement"
  protected:
    void Affiche(TTraitementEx& t) override;
    void Lit(TTraitementEx& t) override;
    /// A new grade gives the full mark again (the pay lowers it to the grade's cap).
    void GradeChange() override;

  private:
    /// A bonus touching a pay-scale period without a grid of its own says so, once.
    void SignalePeriodesSansGrille(const TTraitementEx& t);

    TAvisPeriodesSansGrille mAvisGrille;
};

/// Opens the bonus screen, modally, on the employee at the current row of the employee
/// table.
void ShowPostePrime();

/// Registers the bonus screen with the positions list and the pay-item dialog with every
/// pay screen.
void RegisterPostePrime();
