// The pay-item formula engine: applicability, calculation modes, pre-programmed items,
// section totals, gross, social-security base and net.
#include "core/ucalcul.h"

#include "common/BVLib.h"
#include "core/UIRG.h"
#include "core/UPayeType.h"
#include "core/ucalcul_outils.h"

#include <algorithm>
#include <cmath>

using ucalcul::EventDetache;

namespace {

// Items computed in a bonus run; every other line of a bonus is 0.
const QString kLignesPrime = QStringLiteral("-1-2-3-4-7-407-408-409-701-707-");

bool DansSection(int code)
{
    return (code >= 401 && code <= 499) || (code >= 501 && code <= 599) ||
           (code >= 601 && code <= 699) || (code >= 701 && code <= 799);
}

} // namespace

/// The bases of one line for columns 1 and 2 (index 0 unused), by the grid selector.
struct TTraitement_detail::Bases {
    std::array<double, 3> b1{}, b2{}, b3{}, b4{}, b5{};
};

double TTraitement_detail::Amount(int code, int column) const
{
    const TLigneRubrique* l = FindLigne(code);
    return l ? l->Montant[size_t(column)] : 0.0;
}

void TTraitement_detail::ZeroLignes()
{
    for (auto& l : Lignes)
        l->Montant = {};
}

bool TTraitement_detail::RubriqueApplicable(const TLigneRubrique* ligne) const
{
    if (!ligne || !ligne->Rubrique)
        return false;
    const TRubrique_Def& def = *ligne->Rubrique;
    if (Traitement->TypePaye == TypePayePrime)
        return kLignesPrime.contains(QLatin1Char('-') + QString::number(def.code_rub) +
                                     QLatin1Char('-'));

    bool applicable = false;
    switch (def.status) {
    case 1: applicable = true; break;                         // "Activé"
    case 2: applicable = periode_bareme >= 7; break;          // "Activé(2008)"
    case 3: applicable = periode_bareme <= 6; break;          // "Activé(2007)"
    default: break;                                           // "Désactivé"
    }
    if (applicable && def.code_rub == 533)
        applicable = ParametresDetail->Data.periode_du >= QDate(2015, 1, 1);
    return applicable;
}

void TTraitement_detail::CalculerLigne(TLigneRubrique* ligne)
{
    if (!ligne || !ligne->Rubrique)
        return;
    const TRubrique_Def& def = *ligne->Rubrique;
    const int code = def.code_rub;
    auto& M = ligne->Montant;
    auto zero = [&M] { M[1] = M[2] = M[3] = 0.0; };

    if (!RubriqueApplicable(ligne)) {
        zero();
        return;
    }
    if (def.mode_calcul == 0) {
        // Typed by the operator: kept as typed, unrounded.
        M[3] = M[1] - M[2];
        return;
    }
    const TTraitement& T = *Traitement;
    if (T.TypePaye == TypePayeRappel && code == 410) {
        zero();
        return;
    }

    // Items not yet in force on the run's first day.
    const QDate debut = T.Parametres->Data.periode_du;
    if ((code == 513 && debut < QDate(2002, 10, 1)) || (code == 511 && debut < QDate(2004, 1, 1)) ||
        ((code == 420 || code == 520) && debut < QDate(2015, 9, 1))) {
        zero();
        return;
    }

    // With a line 750 the absence is deducted by that line; otherwise items are prorated
    // on the worked days.
    const TParametresData& DP = ParametresDetail->Data;
    const int days = HasLigne750() ? DP.nj : DP.nj_travail;

    // Manual run: the operator types the amounts of the pay items.
    if (code >= 10 && code <= 699 && T.Parametres->Data.automatic == 1)
        return;
    if (days == 0) {
        ZeroLignes();
        return;
    }
    const double p = days / 30.0;

    // Grid selector: 0 follows the period (former grid up to period 6).
    int selecteur = def.bareme;
    if (selecteur == 0)
        selecteur = periode_bareme <= 6 ? 2 : 1;
    Bases b;
    for (size_t i = 1; i <= 2; ++i) {
        if (selecteur == 1) {
            b.b1[i] = TB_O[i];
            b.b2[i] = TB_A[i];
            b.b3[i] = TB_F[i];
            b.b4[i] = IEP_O[i];
        } else if (selecteur == 2) {
            b.b1[i] = TB_O_anc[i];
            b.b2[i] = TB_A_anc[i];
            b.b3[i] = TB_F_anc[i];
            b.b4[i] = IEP_O_anc[i];
            b.b5[i] = ICR_A[i];
        }
    }

    std::array<double, 3> rate{0.0, def.valeur, def.valeur};
    int premiere = 1;
    int derniere = T.NbSituations;
    if (def.attribution == 1 || def.attribution == 2) {
        rate[1] = rate[2] = 0.0;
        if (def.attribution == 1) {
            // Amount of the employee's present grade; the second column of amounts serves
            // from period 11 on.
            for (int i = 1; i <= T.NbSituations; ++i) {
                const TSituationInf* sit = T.GetSituation(i);
                const TGradeBenefItem* item =
                    (sit && def.GradeBenef) ? def.GradeBenef->FindByGrade(sit->Data.grade_actuel)
                                            : nullptr;
                if (item)
                    rate[size_t(i)] = periode_bareme < 11 ? item->valeur2007 : item->valeur2008;
            }
        } else {
            zero();
            for (int i = 1; i <= T.NbSituations; ++i) {
                const TSituationInf* sit = T.GetSituation(i);
                const TCategorieBenefItem* item =
                    (sit && sit->GradeActuel && def.CategorieBenef)
                        ? def.CategorieBenef->FindByCategorie(sit->GradeActuel->categorie)
                        : nullptr;
                if (item)
                    rate[size_t(i)] = item->valeur;
            }
        }
        if (rate[1] == 0.0 && rate[2] == 0.0) {
            zero();
            return;
        }
        if (rate[2] == 0.0) {
            M[2] = 0.0;
            derniere = 1;
        } else if (rate[1] == 0.0) {
            M[1] = 0.0;
            premiere = derniere = 2;
        }
    }

    if (T.TypePaye == TypePayePrime && code >= 407 && code <= 409) {
        // The bonus mark cannot exceed the grade's highest mark; the first column of amounts
        // serves up to period 6.
        bool trouve = false;
        double plafond = 0.0;
        for (int i = 1; i <= T.NbSituations; ++i) {
            const TSituationInf* sit = T.GetSituation(i);
            const TGradeBenefItem* item =
                (sit && def.GradeBenef) ? def.GradeBenef->FindByGrade(sit->Data.grade_actuel)
                                        : nullptr;
            if (!item)
                continue;
            const double v = periode_bareme < 7 ? item->valeur2007 : item->valeur2008;
            plafond = trouve ? std::min(plafond, v) : v;
            trouve = true;
        }
        TParametresData d = T.Parametres->Data;
        if (trouve && d.note > plafond)
            d.note = plafond;
        // A lowered mark raises the run's change event, which recomputes everything.
        T.Parametres->SetData(d);
        rate[1] = rate[2] = T.Parametres->Data.note;
    }

    if (code >= 1 && code <= 7) {
        CalculerAgregat(code, *ligne);
    } else if (DansSection(code)) {
        for (int i = premiere; i <= derniere; ++i)
            CalculerColonne(i, *ligne, b, rate[size_t(i)], p, days, premiere, derniere);
    } else {
        M[1] = M[2] = 0.0;
    }

    if (T.NbSituations == 1)
        M[2] = 0.0;
    M[1] = Round2(M[1]);
    M[2] = Round2(M[2]);
    M[3] = M[1] - M[2];
}

void TTraitement_detail::CalculerAgregat(int code, TLigneRubrique& ligne)
{
    auto& M = ligne.Montant;
    switch (code) {
    case 1:  // net = gross - deductions
        CalculerLigne(FindLigne(2));
        CalculerLigne(FindLigne(7));
        for (int c = 1; c <= 3; ++c)
            M[size_t(c)] = Amount(2, c) - Amount(7, c);
        return;
    case 2:  // gross = sections 4 + 5 + 6
        CalculerLigne(FindLigne(3));
        CalculerLigne(FindLigne(6));
        for (int c = 1; c <= 3; ++c)
            M[size_t(c)] = Amount(4, c) + Amount(5, c) + Amount(6, c);
        return;
    case 3: {  // social-security base: items of sections 4 and 5 subject to it
        CalculerLigne(FindLigne(4));
        CalculerLigne(FindLigne(5));
        std::array<double, 4> somme{};
        for (const auto& range : {std::pair{401, 499}, std::pair{501, 599}}) {
            for (auto it = mParCode.lower_bound(range.first);
                 it != mParCode.end() && it->first <= range.second; ++it) {
                if (it->second->Rubrique && it->second->Rubrique->soumis_ss == 1)
                    for (size_t c = 1; c <= 3; ++c)
                        somme[c] += it->second->Montant[c];
            }
        }
        M = somme;
        return;
    }
    default: {  // section totals 4 to 7
        // A blocked employee keeps nothing, or only the family benefits (state 1).
        const TSituationInf* sit1 = Traitement->GetSituation(1);
        const int etat = sit1 ? sit1->Data.Etat : 0;
        const bool calcule = etat == 0 || (etat == 1 && code == 6);
        // Summed apart and assigned once: an item's computation may lower the bonus mark,
        // which recomputes the whole run (this total included) before the item returns.
        std::array<double, 4> somme{};
        for (auto it = mParCode.lower_bound(code * 100 + 1);
             it != mParCode.end() && it->first <= code * 100 + 99; ++it) {
            TLigneRubrique* enfant = it->second;
            if (calcule)
                CalculerLigne(enfant);
            else
                enfant->Montant = {};
            for (size_t c = 1; c <= 3; ++c)
                somme[c] += enfant->Montant[c];
        }
        M = somme;
        return;
    }
    }
}

void TTraitement_detail::CalculerColonne(int i, TLigneRubrique& ligne, const Bases& b, double r,
                                         double p, int days, int premiere, int derniere)
{
    const TRubrique_Def& def = *ligne.Rubrique;
    const size_t c = size_t(i);
    double& montant = ligne.Montant[c];
    const TSituationInf* sit = Traitement->GetSituation(i);
    const TSituationData s = sit ? sit->Data : TSituationData{};
    // Echelon allowance: the looked-up IEP, or a percentage of the present grade's base.
    const double share = s.tauxiepas > 0 ? s.tauxiepas * b.b2[c] / 100.0 : b.b4[c];
    const bool ancien = periode_bareme <= 6;
    const TParametresData& P = Traitement->Parametres->Data;
    const TParametresData& DP = ParametresDetail->Data;

    switch (def.mode_calcul) {
    case 1: montant = r * p; return;
    case 2: montant = r / 100.0 * b.b1[c] * p; return;
    case 3: montant = r / 100.0 * b.b2[c] * p; return;
    case 4: montant = r / 100.0 * b.b3[c] * p; return;
    case 5: montant = r / 100.0 * (b.b1[c] + share) * p; return;
    case 6: montant = r / 100.0 * (b.b2[c] + share) * p; return;
    case 7: montant = r / 100.0 * (b.b3[c] + share) * p; return;
    case 255: break;
    default: return;  // unknown mode: left as it was
    }

    const int nea = s.nea;
    // Monthly amounts that the days do not prorate (the echelon allowance share, the family
    // benefits, the mutual's ceiling) count once per month of the run, at least one month as
    // for a monthly salary, absence or not; the details share the run's months by their days.
    const double mois = MoisDuDetail();
    switch (def.code_rub) {
    case 401: montant = b.b2[c] * p; break;
    case 402: montant = share * mois; break;
    case 403: montant = s.tauxiepas / 100.0 * b.b1[c] * p; break;
    case 404:
    case 420: {
        int maxEchelon = ucalcul::MajorationIEPMaxEchelon();
        if (ancien)
            maxEchelon = std::min(maxEchelon, 10);
        const int n = std::min(s.echelon, maxEchelon);
        const double f = ancien ? 2.0 : 4.0;
        montant = n * f / 100.0 * b.b1[c] * p;
        break;
    }
    case 405: montant = ancien ? b.b5[c] * p : 0.0; break;
    case 406: montant = s.npboni * 45 * p; break;
    case 407:
    case 408:
        montant = ancien ? r / 100.0 * b.b1[c] * p : r / 100.0 * (share + b.b2[c]) * p;
        break;
    case 409:
        montant = ancien ? r / 100.0 * (b.b1[c] + b.b4[c]) * p : r / 100.0 * (share + b.b2[c]) * p;
        break;
    case 410:
        // One what-if computation gives both columns.
        if (i == premiere) {
            double c1 = 0.0, c2 = 0.0;
            CalculerComplement(c1, c2);
            if (premiere == 1)
                ligne.Montant[1] = c1 * p;
            if (derniere == 2)
                ligne.Montant[2] = c2 * p;
        }
        break;
    case 414: montant = s.tauxexonirg * 45 * p; break;
    case 504: case 505: case 506: case 507: case 508: case 509:
        montant = r / 100.0 * b.b1[c] * p;
        break;
    case 513:
        if (P.periode_du < QDate(2004, 1, 1))
            montant = 0.0;
        else if (ancien)
            montant = r * p;  // an amount in the former periods
        else if (r > 30.0)
            montant = r / 100.0 * (b.b2[c] + b.b4[c]) * p;
        else
            montant = r / 100.0 * b.b2[c] * p;
        break;
    case 523: {
        const int cat = sit && sit->GradeActuel ? sit->GradeActuel->categorie : 0;
        double forfait = 0.0;
        if (cat >= 1 && cat <= 6)
            forfait = 3200.0;
        else if (cat >= 7 && cat <= 8)
            forfait = 2500.0;
        else if (cat >= 9 && cat <= 10)
            forfait = 2000.0;
        else if (cat >= 11 && cat <= 17)
            forfait = 1500.0;
        montant = forfait * p;
        break;
    }
    case 528:
    case 529:
    case 530: {
        const QDate effet = def.code_rub == 530 ? QDate(2012, 1, 1) : QDate(2008, 1, 1);
        montant = (P.periode_du < effet || ancien) ? 0.0 : r / 100.0 * (b.b2[c] + b.b4[c]) * p;
        break;
    }
    case 601: {
        // Children beyond the limit are paid at half rate; a half-rate family gets half for all.
        const int limite = PayeInf ? PayeInf->LimiteEnfants : 5;
        if (s.icaf == 0)
            montant = (std::min(nea, limite) * r + std::max(nea - limite, 0) * r / 2.0) * mois;
        else
            montant = nea * r / 2.0 * mois;
        break;
    }
    case 602: montant = std::min(s.ne10, 3) * r * mois; break;
    case 603: montant = (s.sf == 1 && s.ct == 0 && nea > 0) ? r * mois : 0.0; break;
    case 604: montant = (s.sf == 1 && s.ct == 0 && nea == 0) ? r * mois : 0.0; break;
    case 605: {
        const double plafond = PayeInf ? PayeInf->PlafondSalaireUnique : 7040.0;
        montant = (FindLigne(3) && s.sf == 1 && s.ct == 0 && s.ipsu7000 == 0 &&
                   Amount(3, i) * 30.0 / days <= plafond)
                      ? 500.0 * mois
                      : 0.0;
        break;
    }
    case 606:
        if (s.sf == 1 && s.icaf == 0)
            montant = s.nescol * r * mois;
        else if (s.sf == 1 && s.icaf == 1)
            montant = s.nescol * r / 2.0 * mois;
        else
            montant = 0.0;
        break;
    case 701: montant = r / 100.0 * Amount(3, i); break;
    case 702: montant = std::min(s.tauxmuna / 100.0 * Amount(3, i), 1000.0 * mois); break;
    case 706: {
        // Monthly tax on the month's taxable amount cut to the ten below, then prorated. The
        // amounts are whole centimes, so the cut is exact in integers, whatever the days.
        const qint64 centimes = MontantEnCentimes(Amount(3, i)) - MontantEnCentimes(Amount(701, i));
        const qint64 diviseur = qint64(days) * 1000;
        qint64 dizaines = centimes * 30 / diviseur;
        if (centimes * 30 % diviseur != 0 && centimes < 0)
            --dizaines;  // towards the ten below
        montant = ComputeIRG(0, 0, 0, double(dizaines * 10)) * p;
        break;
    }
    case 707: montant = (Amount(3, i) - Amount(701, i)) * 10 / 100; break;
    case 750:
        montant = DP.nj_absence != 0 ? DP.nj_absence * ligne.MontantPlein[c] / DP.nj : 0.0;
        break;
    default: break;  // no rule: left as it was
    }
}

double TTraitement_detail::MoisDuDetail() const
{
    // A run of n days holds max(1, n / 30) months; a detail of d of those days holds d / 30 of
    // them, or d / n when the run is shorter than a month.
    const int jours = ParametresDetail->Data.nj;
    int run = 0;
    for (const auto& d : Traitement->Details)
        run += d->ParametresDetail->Data.nj;
    run = std::max(run, jours);
    return run > 0 ? double(jours) / std::min(run, 30) : 1.0;
}

void TTraitement_detail::CalculerComplement(double& c1, double& c2)
{
    c1 = c2 = 0.0;
    TLigneRubrique* l410 = FindLigne(410);

    // The shared definitions 407-410 are changed for this computation only.
    ucalcul::StatusGuard statuts;
    for (int code : {407, 408, 409, 410})
        if (TLigneRubrique* l = FindLigne(code))
            statuts.Keep(l->Rubrique);

    const TParametresData bloc = ParametresDetail->Data;
    for (auto& l : Lignes)
        l->MontantTemp = l->Montant;
    {
        EventDetache<TParametresInf> detache(ParametresDetail->OnChange);
        struct Restaure {
            TTraitement_detail& d;
            const TParametresData& bloc;
            ~Restaure()
            {
                for (auto& l : d.Lignes)
                    l->Montant = l->MontantTemp;
                d.ParametresDetail->SetData(bloc);
            }
        } restaure{*this, bloc};

        // A full month without absence.
        TParametresData plein = bloc;
        plein.nj = 30;
        plein.nj_absence = 0;
        ParametresDetail->SetData(plein);
        for (int code : {407, 408, 409})
            if (TLigneRubrique* l = FindLigne(code); l && l->Rubrique)
                l->Rubrique->status = 1;
        if (l410 && l410->Rubrique)
            l410->Rubrique->status = 0;

        CalculerLigne(FindLigne(3));
        const double garanti = (l410 && l410->Rubrique) ? l410->Rubrique->valeur : 0.0;
        c1 = std::max(0.0, garanti - (Amount(3, 1) + Amount(407, 1) + Amount(408, 1) + Amount(409, 1)));
        c2 = std::max(0.0, garanti - (Amount(3, 2) + Amount(407, 2) + Amount(408, 2) + Amount(409, 2)));
    }
}

namespace ucalcul {

int MajorationIEPMaxEchelon()
{
    return Profile ? Profile->ReadInteger(QString::fromLatin1(ProfileKey::MAJORATION_IEP_MAX_ECHELON), 12)
                   : 12;
}

} // namespace ucalcul
