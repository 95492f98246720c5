#pragma once
// The performance bonus screen: a quarter's worth of the bonus pay items of the employee at
// the current row of the employee table, driven by the bonus mark (0 to 40), split over the
// pay-scale periods that the bonus period touches; saving, deleting and stepping between
// employees as on the monthly salary screen.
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
    QLineEdit* EPeriode_au; ///< last day of the bonus period ("au")
    QPushButton* Button5;   ///< "Refresh": applies the period
    /// Item 0 the totals of the periods, then one item per pay-scale period of the bonus.
    QComboBox* CBPeriode;

    /// "Refresh": the period typed in the two date fields becomes the bonus period (its
    /// days counted in 30-day months). A text that is not a date, or a period outside the
    /// pay-scale periods, is refused with a message. False when not applied.
    bool Rafraichir();
    /// A date field was edited: a complete period within the pay-scale periods is applied.
    void PeriodeChange();
    /// Shows the totals (item 0) or the pay-scale period of item `index`.
    void PeriodeChoisie(int index);

  protected:
    void Affiche(TTraitementEx& t) override;
    void Lit(TTraitementEx& t) override;
    /// A new grade gives the full mark again (the pay lowers it to the grade's cap).
    void GradeChange() override;
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    /// Both date fields as a period within the pay-scale periods; false otherwise.
    bool PeriodeSaisie(QDate& du, QDate& au) const;
    void RemplitPeriodes(TTraitementEx& t);
};

/// Opens the bonus screen, modally, on the employee at the current row of the employee
/// table.
void ShowPostePrime();

/// Registers the bonus screen with the positions list and the pay-item dialog with every
/// pay screen.
void RegisterPostePrime();
