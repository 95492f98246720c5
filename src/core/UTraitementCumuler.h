#pragma once
// The monthly salary of an employee with, on request, the performance bonus folded into the
// same pay lines: what the pay slips and the statements of emoluments print.
#include "core/ucalcul.h"

#include <QtGlobal>

#include <memory>

/// The merged computation of one employee: the stored monthly salary and, when asked for,
/// the stored bonus recomputed for the 30 days that begin on the salary's first day, merged
/// code by code into copies of the salary's lines. Built for one document, never saved.
class TTraitementCumuler
{
  public:
    /// Builds both calculations from the stored rows. When the employee does not exist,
    /// TraitementMensuel stays null and there are no lines (see CreateTraitementCumuler).
    TTraitementCumuler(qint32 matricule, bool avecPrime);
    virtual ~TTraitementCumuler();
    TTraitementCumuler(const TTraitementCumuler&) = delete;
    TTraitementCumuler& operator=(const TTraitementCumuler&) = delete;

    qint32 matricule = 0;
    std::unique_ptr<TTraitement> TraitementMensuel; ///< the monthly salary (pay type 0)
    std::unique_ptr<TTraitement> TraitementPrime;   ///< the bonus (pay type 2), or null
    /// The merged lines: the salary's first-detail lines in their order, each plus the bonus
    /// lines of the same code in every pay-scale period the bonus month touches; bonus codes
    /// the salary lacks come last, in the bonus's order.
    TLignes Lignes;

    /// The first merged line of that code; nullptr when none.
    TLigneRubrique* FindLigne(int code) const;
    /// Amount of column 1 of the merged line of that code; 0 when there is none.
    double Montant(int code) const;
    /// Situation 1 of the monthly salary (identity block of the documents); nullptr when the
    /// employee was not found.
    TSituationInf* Situation() const;

  private:
    void PrimeSurTrenteJours();
    void Fusionner();
};

/// The merged computation of an employee; nullptr when the employee does not exist (so no
/// calculation can be built for it).
std::unique_ptr<TTraitementCumuler> CreateTraitementCumuler(qint32 matricule, bool avecPrime);
