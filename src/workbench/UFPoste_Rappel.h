#pragma once
// The back-pay screen: what a new situation earns against what the former one earned over
// an interval of dates, split at the pay-scale period boundaries, with the recapitulation
// of all periods and the detail of each; saving and deleting the back pay.
#include "workbench/AvisPeriodesSansGrille.h"
#include "workbench/PayScreenBase.h"

#include <QDate>

class QTabBar;
struct TParametresData;

/// "Rappel" (pay type 1): situation 1 is the new one, situation 2 the former one; the
/// inputs show and feed the situation of the chosen tab (TTraitementEx::Colonne).
class TFPoste_Rappel : public TPayScreenBase {
    Q_OBJECT
public:
    explicit TFPoste_Rappel(QWidget* parent = nullptr);

    QTabBar* TabControl1;    ///< "Nouvelle Situation  ", "Ancienne Situation  "
    QPushButton* BitBtn2;    ///< "Reset": the new situation takes the former one

    /// Shows and feeds situation `onglet` + 1 (0 the new, 1 the former).
    void ChoisitSituation(int onglet);
    /// "Reset": situation 1 becomes a copy of situation 2.
    void Reset();

protected:
    /// The screens built like this one (the comparative sheet) give their own pay type,
    /// caption and commands.
    TFPoste_Rappel(qint32 typePaye, const QString& titre, QWidget* parent);

    void Affiche(TTraitementEx& t) override;
    void Lit(TTraitementEx& t) override;
    void PrepareTraitement(TTraitementEx& t) override;
    bool NetAvantGrille() const override;

    /// Lays the screen out and connects it. The situation inputs in `omises` are not shown
    /// and not read back (their situation values stay as they are); `entete` (may be null)
    /// heads the window; `commandes` stand left of the shared command buttons.
    void Construit(const QList<QWidget*>& omises, QWidget* entete = nullptr,
                   const QList<QWidget*>& commandes = {});

private:
    void AfficheParametres(const TParametresData& p, bool recapitulation);
    void MarqueDifferences(const TSituationData& nouvelle, const TSituationData& ancienne);
    /// A back pay touching a pay-scale period without a grid of its own says so, once.
    void SignalePeriodesSansGrille(const TTraitementEx& t);

    QList<QWidget*> mOmises;
    TAvisPeriodesSansGrille mAvisGrille;
};

/// Opens the back-pay screen, modally, on the employee at the current row of the employee
/// table.
void ShowPosteRappel();

/// Registers the back-pay screen and the comparative salary sheet with the positions list.
void RegisterRappelScreens();
