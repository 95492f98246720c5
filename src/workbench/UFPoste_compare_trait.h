#pragma once
// The comparative salary sheet: the monthly salary of two situations of one employee side
// by side (new, former, difference), never stored, and the amendment sheet printed from it.
#include "workbench/UFPoste_Rappel.h"

#include <QDate>
#include <QString>

#include <functional>

class TTraitement;

/// Documents of the reports library that the comparative sheet prints; the program sets
/// them.
namespace CompareTraitHooks {
/// Prints the amendment sheet of the comparison `traitement` (its matricule given) for the
/// month `mois` of year `annee`, signed on `faitLe` at `faitA`. It must leave the
/// comparison's amounts as it found them. Empty: the print button stays disabled.
extern std::function<void(TTraitement* traitement, qint32 matricule, int annee, int mois, const QDate& faitLe,
                          const QString& faitA)>
    PrintFicheModificative;
} // namespace CompareTraitHooks

/// "Fiche Comparative de Traitement" (pay type 3): situation 1 the new one, situation 2 the
/// former one, which starts one echelon below; one pay-scale period.
class TFPoste_compare_trait : public TFPoste_Rappel {
    Q_OBJECT
public:
    explicit TFPoste_compare_trait(QWidget* parent = nullptr);

    QLabel* LTitre;     ///< the header
    QPushButton* BitBtn4;  ///< "Imprimer la Fiche Modificative de Traitement"

    /// Prints the amendment sheet of the comparison shown (today's month, signed today at
    /// the institution's town), then shows the comparison again.
    void ImprimeFiche();

protected:
    void Affiche(TTraitementEx& t) override;
};

/// Opens the comparative salary sheet, modally, on the employee at the current row of the
/// employee table.
void ShowPosteCompareTrait();
