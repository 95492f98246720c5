// One period detail of a pay calculation: its parameters, lines and grid look-ups.
#include "core/ucalcul.h"

#include "core/UPayeType.h"
#include "core/ucalcul_outils.h"

#include <algorithm>

using ucalcul::EventDetache;

// Builds this detail's lines from the pay-item definitions of the owner's definition set, or with
// no definitions when PayeInf is null. It indexes the lines by code, then hooks parameter changes
// so that every later SetData on ParametresDetail recomputes the detail.
TTraitement_detail::TTraitement_detail(TTraitement& owner, qint32 periode)
    : Traitement(&owner), periode_bareme(periode),
      ParametresDetail(std::make_unique<TParametresInf>())
{
    BuildLignes(Lignes,
                PayeInf ? PayeInf->Rubriques[size_t(owner.DefinitionSet())].get() : nullptr);
    // FindLigne reads only this index, so it must be rebuilt whenever Lignes changes.
    IndexerLignes();
    ParametresDetail->OnChange = [this](TParametresInf& p) { ParametresChanged(p); };
}

TTraitement_detail::~TTraitement_detail()
{
    // Unhooks the callback so that no parameter change reaches this object while its members are
    // destroyed.
    ParametresDetail->OnChange = nullptr;
}

void TTraitement_detail::IndexerLignes()
{
    // Rebuilt from scratch. The map is ordered by code, which lets section totals walk a code
    // range with lower_bound.
    mParCode.clear();
    for (const auto& l : Lignes)
        mParCode.emplace(l->Code(), l.get());  // keeps the first line of a code
}

TLigneRubrique* TTraitement_detail::GetLigne(int index) const
{
    // Index is 0-based into Lignes; an index out of range gives null rather than failing.
    if (index < 0 || index >= LigneCount())
        return nullptr;
    return Lignes[size_t(index)].get();
}

TLigneRubrique* TTraitement_detail::FindLigne(int code) const
{
    const auto it = mParCode.find(code);
    return it == mParCode.end() ? nullptr : it->second;
}

void TTraitement_detail::MarkSaved()
{
    // Commit marks the parameters as saved, and MontantSauve becomes the reference that Modified
    // compares against.
    ParametresDetail->Commit();
    for (auto& l : Lignes)
        l->MontantSauve = l->Montant;
}

bool TTraitement_detail::Modified() const
{
    if (ParametresDetail->IsModified())
        return true;
    for (const auto& l : Lignes)
        for (size_t c = 1; c <= 3; ++c)
            if (l->Montant[c] != l->MontantSauve[c])
                return true;
    return false;
}

void TTraitement_detail::ParametresChanged(TParametresInf&)
{
    // Calculer itself calls SetData on these parameters. With the event attached, each call would
    // re-enter ParametresChanged and recurse.
    EventDetache<TParametresInf> detache(ParametresDetail->OnChange);
    Calculer();
}

bool TTraitement_detail::HasLigne750() const
{
    // Absence is deducted by line 750 only where that item is in force; elsewhere the
    // items are prorated on the worked days.
    const TLigneRubrique* l = FindLigne(750);
    return l && RubriqueApplicable(l);
}

void TTraitement_detail::Calculer()
{
    // A locked run keeps its current amounts and totals.
    if (Traitement->Locked)
        return;

    // The grid bases are cached per situation column before any line is computed. CalculerColonne
    // reads these caches, not the grid.
    for (int i = 1; i <= Traitement->NbSituations; ++i) {
        const TSituationInf* sit = Traitement->GetSituation(i);
        // A missing situation leaves that column's cached bases unchanged.
        if (!sit)
            continue;
        const size_t c = size_t(i);
        TB_O[c] = GetTB(sit->GradeOrigine);
        TB_A[c] = GetTB(sit->GradeActuel);
        TB_F[c] = GetTB(sit->GradeFonction);
        IEP_O[c] = GetIEP(sit->GradeOrigine, sit);
        TB_O_anc[c] = GetTBAncien(sit->GradeOrigine);
        TB_A_anc[c] = GetTBAncien(sit->GradeActuel);
        TB_F_anc[c] = GetTBAncien(sit->GradeFonction);
        IEP_O_anc[c] = GetIEPAncien(sit->GradeOrigine, sit);
        ICR_A[c] = GetICR(sit->GradeActuel);
    }

    const TParametresData bloc = ParametresDetail->Data;
    if (bloc.nj_absence != 0) {
        // The absence deduction is a share of the full-month net without family benefits.
        {
            // Detached so that setting the no-absence data does not trigger a recomputation
            // through ParametresChanged. The event is back once this block ends.
            EventDetache<TParametresInf> detache(ParametresDetail->OnChange);
            TParametresData sansAbsence = bloc;
            sansAbsence.nj_absence = 0;
            ParametresDetail->SetData(sansAbsence);
        }
        TLigneRubrique* net = FindLigne(1);
        CalculerLigne(net);
        if (HasLigne750()) {
            TLigneRubrique* l750 = FindLigne(750);
            const TLigneRubrique* l6 = FindLigne(6);
            for (size_t c = 1; c <= 3; ++c)
                l750->MontantPlein[c] = (net ? net->Montant[c] : 0.0) - (l6 ? l6->Montant[c] : 0.0);
        }
        // Restoring the real data must not recompute either. The single final pass below does
        // that.
        EventDetache<TParametresInf> detache(ParametresDetail->OnChange);
        ParametresDetail->SetData(bloc);
    }

    // Computing the net pulls in the gross, the deductions and every section total. The owner then
    // adds up its details.
    CalculerLigne(FindLigne(1));
    Traitement->Totaliser();
}

// Grid look-ups. From period 7 on, grades are placed on the grid by their category alone
// (section 0); up to period 6 by their former category and section.

double TTraitement_detail::GetTB(const TGradeinfo* grade) const
{
    // A missing grade, PayeInf or grid gives 0 rather than failing.
    if (!grade || !PayeInf || !PayeInf->Bareme)
        return 0.0;
    // Example: period 8 looks up (categorie, 0); period 5 looks up (categorie_2007, section_2007).
    if (periode_bareme >= 7)
        return PayeInf->Bareme->GetTraitementBase(periode_bareme, grade->categorie, 0);
    return PayeInf->Bareme->GetTraitementBase(periode_bareme, grade->categorie_2007,
                                              grade->section_2007);
}

double TTraitement_detail::GetIEP(const TGradeinfo* grade, const TSituationInf* sit) const
{
    if (!grade || !sit || !PayeInf || !PayeInf->Bareme)
        return 0.0;
    if (periode_bareme >= 7)
        return PayeInf->Bareme->GetIEP(periode_bareme, grade->categorie, 0, sit->Data.echelon);
    return PayeInf->Bareme->GetIEP(periode_bareme, grade->categorie_2007, grade->section_2007,
                                   sit->Data.echelon);
}

int TTraitement_detail::GetIndice(const TGradeinfo* grade) const
{
    if (!grade || !PayeInf || !PayeInf->Bareme)
        return 0;
    if (periode_bareme >= 7)
        return PayeInf->Bareme->GetIndice(periode_bareme, grade->categorie, 0);
    return PayeInf->Bareme->GetIndice(periode_bareme, grade->categorie_2007, grade->section_2007);
}

int TTraitement_detail::GetIndiceEchelon(const TGradeinfo* grade, const TSituationInf* sit) const
{
    if (!grade || !sit || !PayeInf || !PayeInf->Bareme)
        return 0;
    if (periode_bareme >= 7)
        return PayeInf->Bareme->GetIndiceEchelon(periode_bareme, grade->categorie, 0,
                                                 sit->Data.echelon);
    return PayeInf->Bareme->GetIndiceEchelon(periode_bareme, grade->categorie_2007,
                                             grade->section_2007, sit->Data.echelon);
}

double TTraitement_detail::GetTBAncien(const TGradeinfo* grade) const
{
    if (!grade || !PayeInf || !PayeInf->Bareme)
        return 0.0;
    // The period is capped at 6, so from period 7 on this reads period 6 of the former grid. For
    // example, period 9 reads period 6.
    return PayeInf->Bareme->GetTraitementBase(std::min(periode_bareme, 6), grade->categorie_2007,
                                              grade->section_2007);
}

double TTraitement_detail::GetIEPAncien(const TGradeinfo* grade, const TSituationInf* sit) const
{
    if (!grade || !sit || !PayeInf || !PayeInf->Bareme)
        return 0.0;
    return PayeInf->Bareme->GetIEP(std::min(periode_bareme, 6), grade->categorie_2007,
                                   grade->section_2007, sit->Data.echelon);
}

double TTraitement_detail::GetICR(const TGradeinfo* grade) const
{
    if (!grade || !PayeInf || !PayeInf->BaremeICR)
        return 0.0;
    // ICR bands by the detail's first day: before 01/07/2006, up to 31/12/2007, from 2008.
    const QDate du = ParametresDetail->Data.periode_du;
    int bande = 3;
    // Example: a detail starting on 15/03/2007 falls in band 2.
    if (du < QDate(2006, 7, 1))
        bande = 1;
    else if (du < QDate(2008, 1, 1))
        bande = 2;
    return PayeInf->BaremeICR->GetMontant(bande, grade->categorie_2007, grade->section_2007);
}
