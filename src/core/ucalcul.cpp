#include "core/ucalcul.h"

#include "common/BVLib.h"
#include "common/Clock.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/ucalcul_outils.h"

#include <algorithm>

using ucalcul::EventDetache;

int TLigneRubrique::Code() const
{
    return Rubrique ? Rubrique->code_rub : 0;
}

void BuildLignes(TLignes& lignes, const TRubriqueDefs* defs)
{
    lignes.clear();
    if (!defs)
        return;
    // The items of a section come before their section total; the net comes last.
    static const int kRanges[][2] = {{401, 499}, {4, 4}, {501, 599}, {5, 5}, {3, 3}, {601, 699},
                                     {6, 6},     {2, 2}, {701, 799}, {7, 7}, {1, 1}};
    for (const auto& range : kRanges) {
        for (int k = 0; k < defs->Count(); ++k) {
            TRubrique_Def* def = defs->GetItem(k);
            if (def && def->code_rub >= range[0] && def->code_rub <= range[1])
                lignes.push_back(std::make_unique<TLigneRubrique>(def));
        }
    }
}

namespace {

// Situation numbers by pay type: monthly salary 0; back pay 1 (new) and 2 (former);
// bonus 3; comparative sheet 4 and 5.
constexpr int kNumeros[4][2] = {{0, -1}, {1, 2}, {3, -1}, {4, 5}};

QDate PremierJourDuTrimestre(const QDate& d)
{
    return QDate(d.year(), ((d.month() - 1) / 3) * 3 + 1, 1);
}

} // namespace

TTraitement::TTraitement(qint32 aMatricule, qint32 typePaye)
    : matricule(aMatricule), TypePaye(typePaye)
{
    if (typePaye < TypePayeTraitement || typePaye > TypePayeCompare || !fdb)
        return;
    NbSituations = (typePaye == TypePayeRappel || typePaye == TypePayeCompare) ? 2 : 1;

    KeyedTable& employes = fdb->db_bv_personne;
    Situation1 = std::make_unique<TSituationInf>(employes, matricule, kNumeros[typePaye][0]);
    if (NbSituations == 2)
        Situation2 = std::make_unique<TSituationInf>(employes, matricule, kNumeros[typePaye][1]);
    if (typePaye == TypePayeCompare) {
        // The other side of the comparison is the same situation one echelon higher.
        TSituationData d = Situation1->Data;
        if (d.echelon < 12)
            d.echelon += 1;
        Situation2->SetData(d);
    }
    Situation1->OnChange = [this](TSituationInf& s) { SituationChanged(s); };
    if (Situation2)
        Situation2->OnChange = [this](TSituationInf& s) { SituationChanged(s); };
    BeginUpdate();

    Parametres = std::make_unique<TParametresInf>();
    Parametres->OnChange = [this](TParametresInf& p) { ParametresChanged(p); };
    if (typePaye == TypePayePrime) {
        // A bonus covers the quarter that holds today.
        TParametresData d = Parametres->Data;
        d.nj = 90;
        d.periode_du = PremierJourDuTrimestre(Today());
        Parametres->SetData(d);
    }

    Found = ChercherEmploye();
    if (!Found)
        return;
    BuildLignes(Lignes, PayeInf ? PayeInf->Rubriques[size_t(DefinitionSet())].get() : nullptr);
    IsNew = true;
    for (const TSituationInf* s : {Situation1.get(), Situation2.get()})
        if (s && ErreurLecture.isEmpty())
            ErreurLecture = s->ErreurLecture;
    Charger();
    TRecalage recalage;
    const bool recale = RecalerPeriodes(recalage);
    Pending = true;
    EndUpdate();
    MarkSaved();
    // Carried over to other periods: not what is stored, until saved.
    if (recale)
        AvisPeriodes = TexteAvisPeriodes(recalage);
}

TTraitement::~TTraitement()
{
    // Details may reach the owner while they go; free them before anything else.
    while (!Details.empty())
        Details.pop_back();
    if (Situation1)
        Situation1->OnChange = nullptr;
    if (Situation2)
        Situation2->OnChange = nullptr;
    if (Parametres)
        Parametres->OnChange = nullptr;
}

bool TTraitement::ChercherEmploye()
{
    KeyedTable& t = fdb->db_bv_personne;
    try {
        int courant = 0;
        if (t.IsOpen() && !t.IsEmpty() && t.Read(QStringLiteral("matricule"), courant) &&
            courant == matricule)
            return true;
    } catch (const std::exception&) {
        // A row that cannot be read counts as another employee's.
    }
    try {
        return t.IsOpen() && t.FindKey({matricule});
    } catch (const std::exception&) {
        return false;
    }
}

int TTraitement::NumeroSituation(int i) const
{
    if (TypePaye < TypePayeTraitement || TypePaye > TypePayeCompare || i < 1 || i > NbSituations)
        return -1;
    return kNumeros[TypePaye][i - 1];
}

TSituationInf* TTraitement::GetSituation(int i) const
{
    if (i == 1)
        return Situation1.get();
    if (i == 2)
        return Situation2.get();
    return nullptr;
}

void TTraitement::BeginUpdate()
{
    Locked = true;
}

void TTraitement::EndUpdate()
{
    Locked = false;
    if (Pending)
        Calculer();
}

TTraitement_detail* TTraitement::GetDetail(int index) const
{
    if (index < 0 || index >= DetailCount())
        return nullptr;
    return Details[size_t(index)].get();
}

TTraitement_detail* TTraitement::FindDetail(int periode) const
{
    for (const auto& d : Details)
        if (d->periode_bareme == periode)
            return d.get();
    return nullptr;
}

TTraitement_detail* TTraitement::NouveauDetail(int periode)
{
    Details.push_back(std::make_unique<TTraitement_detail>(*this, periode));
    TTraitement_detail* detail = Details.back().get();
    // Its change event computes the new detail at once unless the run is suspended.
    detail->ParametresDetail->SetData(Parametres->Data);
    return detail;
}

void TTraitement::LibererDetail(int index)
{
    if (index >= 0 && index < DetailCount())
        Details.erase(Details.begin() + index);
}

TLigneRubrique* TTraitement::FindLigne(int code) const
{
    for (const auto& l : Lignes)
        if (l->Code() == code)
            return l.get();
    return nullptr;
}

bool TTraitement::Modified() const
{
    if (IsNew || !AvisPeriodes.isEmpty())
        return true;
    if (Parametres && Parametres->IsModified())
        return true;
    for (int i = 1; i <= 2; ++i)
        if (const TSituationInf* s = GetSituation(i); s && s->IsModified())
            return true;
    for (const auto& d : Details)
        if (d->Modified())
            return true;
    return false;
}

void TTraitement::MarkSaved()
{
    AvisPeriodes.clear();
    for (int i = 1; i <= 2; ++i)
        if (TSituationInf* s = GetSituation(i))
            s->Commit();
    if (Parametres)
        Parametres->Commit();
    for (const auto& d : Details)
        d->MarkSaved();
}

void TTraitement::SituationChanged(TSituationInf&)
{
    Calculer();
}

void TTraitement::ParametresChanged(TParametresInf&)
{
    // A detail's computation may lower the run's bonus mark; with the event detached the
    // recomputation that this causes stops after one level.
    EventDetache<TParametresInf> detache(Parametres->OnChange);
    Calculer();
}

void TTraitement::TrierDetails()
{
    std::stable_sort(Details.begin(), Details.end(), [](const auto& a, const auto& b) {
        return a->periode_bareme < b->periode_bareme;
    });
}

void TTraitement::Calculer()
{
    if (Locked) {
        Pending = true;
        return;
    }
    if (!Parametres)
        return;
    const TPeriode_bareme* periodes = PayeInf ? PayeInf->Periodes.get() : nullptr;
    if (!periodes || periodes->Count() == 0) {
        // Without pay-scale periods there is nothing to compute.
        Details.clear();
        for (auto& l : Lignes)
            l->Montant = {};
        Pending = false;
        return;
    }

    if (TypePaye == TypePayeRappel || TypePaye == TypePayePrime)
        DecouperPeriodes();
    else
        PeriodeMensuelle();
    TrierDetails();

    // A detail's computation may recompute the whole calculation (bonus mark): walk the
    // list by index and re-check its size at every step.
    for (size_t k = 0; k < Details.size(); ++k)
        Details[k]->Calculer();
    // Without a detail (a run of 0 days) nothing pays.
    if (Details.empty())
        Totaliser();
    Pending = false;
}

std::vector<TPartPeriode> TTraitement::PartagerPeriodes() const
{
    const TParametresData& run = Parametres->Data;
    const std::vector<TPeriodeItem> segments =
        PayeInf->Periodes->SplitInterval(run.periode_du, run.periode_au);
    // The run's days are shared out so that the parts add up to them: a segment gets the
    // days of the run up to its last day less those of the segments before it, the last one
    // what remains. In 30-day months a 31st alone counts no day, and the last day of
    // February the days up to the 30th; a segment left without a day has no part (nor
    // does a run of 0 days).
    std::vector<TPartPeriode> parts;
    int avant = 0;
    for (size_t k = 0; k < segments.size(); ++k) {
        const TPeriodeItem& seg = segments[k];
        const int jusqua = k + 1 == segments.size()
                               ? run.nj
                               : std::clamp(Days360Additive(run.periode_du, seg.dfin), avant, run.nj);
        const int jours = jusqua - avant;
        avant = jusqua;
        if (jours > 0)
            parts.push_back({seg.periode, seg.ddebut, seg.dfin, jours});
    }
    return parts;
}

void TTraitement::DecouperPeriodes()
{
    for (auto& d : Details)
        d->Utilise = false;

    for (const TPartPeriode& part : PartagerPeriodes()) {
        TTraitement_detail* detail = FindDetail(part.periode);
        const bool nouveau = detail == nullptr;
        if (nouveau)
            detail = NouveauDetail(part.periode);
        TParametresData d = detail->ParametresDetail->Data;
        if (nouveau)
            d.nj_absence = 0;  // an existing detail keeps its absence days
        d.periode_du = part.du;
        d.periode_au = part.au;
        d.nj = part.jours;
        detail->ParametresDetail->SetData(d);
        // The detail's computation may have run the whole split again: find it anew.
        if (TTraitement_detail* again = FindDetail(part.periode))
            again->Utilise = true;
    }

    for (int k = DetailCount() - 1; k >= 0; --k)
        if (!Details[size_t(k)]->Utilise)
            LibererDetail(k);

    TParametresData d = Parametres->Data;
    d.nj_absence = 0;
    for (const auto& det : Details)
        d.nj_absence += det->ParametresDetail->Data.nj_absence;
    Parametres->SetData(d);
}

std::vector<TAbsenceCoupee> TTraitement::AppliquerIntervalle(const QDate& du, const QDate& au)
{
    std::vector<TAbsenceCoupee> coupes;
    if (!Parametres)
        return coupes;
    // A month (monthly salary, comparative sheet) has its one detail, whatever its period.
    const bool parPeriode = TypePaye == TypePayeRappel || TypePaye == TypePayePrime;
    auto cle = [parPeriode](const TTraitement_detail& d) { return parPeriode ? d.periode_bareme : 0; };
    std::map<int, int> avant;
    for (const auto& d : Details)
        avant[cle(*d)] = d->ParametresDetail->Data.nj_absence;

    TParametresData p = Parametres->Data;
    p.nj = Days360(du, au);
    p.periode_du = du;
    p.periode_au = au;
    Parametres->SetData(p);

    for (const auto& d : Details) {
        const auto a = avant.find(cle(*d));
        const TParametresData& dp = d->ParametresDetail->Data;
        if (a != avant.end() && dp.nj_absence < a->second)
            coupes.push_back({d->periode_bareme, dp.periode_du, dp.periode_au, dp.nj, a->second, dp.nj_absence});
    }
    return coupes;
}

QString TexteAbsencesCoupees(const std::vector<TAbsenceCoupee>& coupes)
{
    using ucalcul::DateTexte;
    using ucalcul::Jours;
    QStringList lignes;
    for (const TAbsenceCoupee& c : coupes) {
        const int retires = c.avant - c.apres;
        lignes << QStringLiteral("La période barème %1 (du %2 au %3) ne compte plus que %4 : son absence passe de "
                                 "%5 à %6, %7 d'absence %8.")
                      .arg(c.periode)
                      .arg(DateTexte(c.du), DateTexte(c.au), Jours(c.jours))
                      .arg(c.avant)
                      .arg(Jours(c.apres))
                      .arg(Jours(retires), retires > 1 ? QStringLiteral("sont retirés") : QStringLiteral("est retiré"));
    }
    return lignes.join(QLatin1Char('\n'));
}

void TTraitement::PeriodeMensuelle()
{
    const TParametresData run = Parametres->Data;
    // The monthly salary is computed on the period that holds its first day.
    const std::vector<TPeriodeItem> segments =
        PayeInf->Periodes->SplitInterval(run.periode_du, run.periode_du.addDays(run.nj));
    const int periode = segments.empty() ? 0 : segments.front().periode;

    while (Details.size() > 1)
        Details.pop_back();
    if (Details.size() == 1) {
        Details.front()->periode_bareme = periode;
        Details.front()->ParametresDetail->SetData(Parametres->Data);
    } else {
        NouveauDetail(periode);
    }
}

void TTraitement::Totaliser()
{
    {
        EventDetache<TParametresInf> detache(Parametres->OnChange);
        TParametresData d = Parametres->Data;
        d.nj_absence = 0;
        for (const auto& det : Details)
            d.nj_absence += det->ParametresDetail->Data.nj_absence;
        Parametres->SetData(d);
    }
    for (auto& l : Lignes)
        l->Montant = {};
    // Totals and detail lines correspond by position (same definition set, same order).
    for (const auto& det : Details) {
        const size_t n = std::min(Lignes.size(), det->Lignes.size());
        for (size_t j = 0; j < n; ++j)
            for (int c = 1; c <= 3; ++c)
                Lignes[j]->Montant[size_t(c)] += det->Lignes[j]->Montant[size_t(c)];
    }
}

int TTraitement::SetModePrime(int status)
{
    TRubrique_Def* defs[3] = {};
    const int codes[3] = {407, 408, 409};
    for (int k = 0; k < 3; ++k)
        if (TLigneRubrique* l = FindLigne(codes[k]))
            defs[k] = l->Rubrique;

    int previous = status;
    for (int k = 2; k >= 0; --k)
        if (defs[k]) {
            previous = defs[k]->status;
            break;
        }
    bool deja = true;
    for (TRubrique_Def* def : defs)
        if (def && def->status != status)
            deja = false;
    if (deja)
        return previous;

    // The definitions are shared by every calculation: when the computation fails, put
    // them back as they were.
    ucalcul::StatusGuard guard;
    for (TRubrique_Def* def : defs)
        guard.Keep(def);
    for (TRubrique_Def* def : defs)
        if (def)
            def->status = status;
    Calculer();
    guard.Release();
    return previous;
}

std::unique_ptr<TTraitement> CreateTraitement(qint32 matricule, qint32 typePaye)
{
    auto t = std::make_unique<TTraitement>(matricule, typePaye);
    if (!t->Found)
        return nullptr;
    if (!t->ErreurLecture.isEmpty())
        throw DbError(t->ErreurLecture);
    return t;
}
