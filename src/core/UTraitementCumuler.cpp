#include "core/UTraitementCumuler.h"

TTraitementCumuler::TTraitementCumuler(qint32 aMatricule, bool avecPrime) : matricule(aMatricule)
{
    TraitementMensuel = CreateTraitement(matricule, TypePayeTraitement);
    if (!TraitementMensuel)
        return;
    if (avecPrime) {
        TraitementPrime = CreateTraitement(matricule, TypePayePrime);
        if (TraitementPrime)
            PrimeSurTrenteJours();
    }
    Fusionner();
}

TTraitementCumuler::~TTraitementCumuler() = default;

void TTraitementCumuler::PrimeSurTrenteJours()
{
    // The slip shows one month of bonus: the stored run (a quarter as a rule) is recomputed
    // for the 30 days that begin on the salary's first day, without absence.
    TParametresData d = TraitementPrime->Parametres->Data;
    d.periode_du = TraitementMensuel->Parametres->Data.periode_du;
    d.nj = 30;
    d.nj_absence = 0;
    TraitementPrime->Parametres->SetData(d);
    // Details that survive the new split keep their absence days: clear them.
    for (int k = 0; k < TraitementPrime->DetailCount(); ++k) {
        TTraitement_detail* detail = TraitementPrime->GetDetail(k);
        TParametresData p = detail->ParametresDetail->Data;
        p.nj_absence = 0;
        detail->ParametresDetail->SetData(p);
    }
    TraitementPrime->Calculer();
}

void TTraitementCumuler::Fusionner()
{
    Lignes.clear();
    if (const TTraitement_detail* mensuel = TraitementMensuel->GetDetail(0))
        for (const auto& ligne : mensuel->Lignes)
            Lignes.push_back(std::make_unique<TLigneRubrique>(*ligne));
    if (!TraitementPrime)
        return;
    // The month of bonus may straddle a change of pay-scale period: every part of it counts.
    for (const auto& prime : TraitementPrime->Details) {
        for (const auto& ligne : prime->Lignes) {
            if (TLigneRubrique* cible = FindLigne(ligne->Code())) {
                for (int c = 1; c <= 3; ++c)
                    cible->Montant[size_t(c)] += ligne->Montant[size_t(c)];
            } else {
                Lignes.push_back(std::make_unique<TLigneRubrique>(*ligne));
            }
        }
    }
}

TLigneRubrique* TTraitementCumuler::FindLigne(int code) const
{
    for (const auto& l : Lignes)
        if (l->Code() == code)
            return l.get();
    return nullptr;
}

double TTraitementCumuler::Montant(int code) const
{
    const TLigneRubrique* l = FindLigne(code);
    return l ? l->Montant[1] : 0.0;
}

TSituationInf* TTraitementCumuler::Situation() const
{
    return TraitementMensuel ? TraitementMensuel->GetSituation(1) : nullptr;
}

std::unique_ptr<TTraitementCumuler> CreateTraitementCumuler(qint32 matricule, bool avecPrime)
{
    auto t = std::make_unique<TTraitementCumuler>(matricule, avecPrime);
    if (!t->TraitementMensuel)
        return nullptr;
    return t;
}
