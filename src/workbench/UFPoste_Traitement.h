#pragma once
// The monthly salary screen: the employee at the current row of the employee table, the
// situation and run parameters that feed the pay calculation, the pay lines and the net,
// recomputed on every change; stepping between employees, saving and deleting.
#include "workbench/PayScreenBase.h"

#include <QDate>

class QPushButton;

/// "Traitement Mensuel" (pay type 0).
class TFPoste_Traitement : public TPayScreenBase {
    Q_OBJECT
public:
    explicit TFPoste_Traitement(qint32 typePaye = 0, QWidget* parent = nullptr);

    /// "Consulter l'historique des traitements du 12/01/1994 au " and today's date.
    QLabel* LHistorique;
    QPushButton* BMoisCourant;     ///< sets the period to the current month
    QPushButton* BPeriodePrecedente;  ///< previous pay-scale date
    QPushButton* BPeriodeSuivante;    ///< next pay-scale date

    /// The period start was edited: the current-month button follows it, and a date from
    /// 01/01/1994 to 31/12/2050 recomputes.
    void PeriodeChange();
    /// Steps the period start to the previous (-1) or next (+1) of the pay-scale dates.
    void PeriodeEtape(int sens);
    /// Sets the period start to the first day of the current month.
    void MoisCourant();

protected:
    void Affiche(TTraitementEx& t) override;
    void Lit(TTraitementEx& t) override;
};

/// Opens the monthly salary screen, modally, on the employee at the current row of the
/// employee table (the matricule argument is not used: callers stand on that row).
void ShowPosteTraitement(qint32 matricule, qint32 typePaye = 0);
