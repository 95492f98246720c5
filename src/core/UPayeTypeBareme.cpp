/*
 * Holds the pay scale tables. These are the scale periods with their derived end dates, the grids
 * of base indices and amounts by period, category and section, and an ICR table built from
 * constants. TBareme reads periods 1 to 7 from stored rows, derives periods 8 to 10 from the
 * section-0 index rows, and copies period 10 as period 11. Find reads period 0, or any period
 * above MaxPeriode, as MaxPeriode. PeriodesSansGrille and TextePeriodesSansGrille report the
 * periods with no grid of their own, following that same mapping. Lookups return pointers into
 * vectors that only the constructors fill.
 */
#include "core/UPayeTypeBareme.h"

#include "common/Prompter.h"
#include "core/UDB.h"

#include <QStringList>

#include <algorithm>
#include <functional>

// ---- periods ----

TPeriode_bareme::TPeriode_bareme(const Tfdb& db)
{
    // Rows come in period-number order, and the end dates below assume that order also runs by
    // start date.
    if (auto q = db.GetQuery(QStringLiteral("select * from bv_periode_bareme order by periode_bareme"))) {
        int k = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            TPeriodeItem p;
            // p.periode starts as the row's position (1 for the first row) before Read fills it
            // from periode_bareme.
            p.periode = ++k;
            q->Read(QStringLiteral("periode_bareme"), p.periode);
            // The second argument is the date used when ddebut yields none.
            p.ddebut = q->Date(QStringLiteral("ddebut"), QDate(2008, 1, 1));
            mItems.push_back(p);
        }
    }
    // The stored end dates are not used: a period ends the day before the next one
    // starts, and the last one never ends.
    for (size_t i = 0; i < mItems.size(); ++i)
        mItems[i].dfin = (i + 1 < mItems.size()) ? mItems[i + 1].ddebut.addDays(-1) : FarEnd;
}

const TPeriodeItem* TPeriode_bareme::GetItem(int index) const
{
    // Any index outside 0 to Count()-1 gives null rather than a reference.
    return (index >= 0 && index < Count()) ? &mItems[size_t(index)] : nullptr;
}

// Cuts d1..d2 into one segment per period it crosses, each clamped to that period's dates. Take
// period 1 from 01/01 to 30/06, period 2 from 01/07, and the interval 15/06 to 10/07. This gives
// (1, 15/06, 30/06), then s moves to 01/07, then (2, 01/07, 10/07). An empty period table gives no
// segment.
std::vector<TPeriodeItem> TPeriode_bareme::SplitInterval(const QDate& d1, const QDate& d2) const
{
    std::vector<TPeriodeItem> segments;
    if (mItems.empty())
        return segments;
    QDate s = d1, e = d2;
    const TPeriodeItem& first = mItems.front();
    const TPeriodeItem& last = mItems.back();
    // A start before the first period is moved up to that period's first day.
    if (first.ddebut > s)
        s = first.ddebut;
    // A start past the last period's end is pulled back inside it, so the last period still yields
    // a segment.
    if (last.dfin < s)
        s = last.dfin.addDays(-1);
    // An end before the start means "the start day and the next one"; a one-day
    // interval stays one day.
    if (e < s)
        e = s.addDays(1);
    if (last.dfin < e)
        e = last.dfin;
    // Each period ends the day before the next begins, as the constructor sets. After a cut, s
    // therefore falls in the following item, and the scan continues from there without restarting.
    for (const TPeriodeItem& p : mItems) {
        if (p.ddebut <= s && s <= p.dfin) {
            if (e <= p.dfin) {
                segments.push_back({p.periode, s, e});
                break;
            }
            segments.push_back({p.periode, s, p.dfin});
            s = p.dfin.addDays(1);  // the next period starts that day and continues the cut
        }
    }
    return segments;
}

bool TPeriode_bareme::Covers(const QDate& d1, const QDate& d2) const
{
    // The check is true only when both dates are valid and lie between the first start and the
    // last end (FarEnd), and d2 is not before d1. An empty table covers nothing.
    if (mItems.empty() || !d1.isValid() || !d2.isValid())
        return false;
    const QDate from = mItems.front().ddebut, to = mItems.back().dfin;
    auto inside = [&](const QDate& d) { return from <= d && d <= to; };
    return inside(d1) && inside(d2) && d2 >= d1;
}

// ---- grids ----

namespace {

// Echelon points added to every index in period 8: 2.5 points per echelon, rounded half up.
constexpr std::array<int, 13> kAjoutPeriode8 = {50, 3, 5, 8, 10, 13, 15, 18, 20, 23, 25, 28, 30};

// Base indices of periods 9 and 10, by position of the section-0 index row (in category order).
constexpr std::array<int, 24> kIndiceBase9 = {325, 344, 365, 388, 413, 440, 473, 504, 543, 578, 623,  662,
                                              703, 746, 791, 838, 887, 1055, 1115, 1180, 1250, 1325, 1405, 1605};
// These positions match kIndiceBase9, and each entry here is 75 points above its counterpart (400
// against 325).
constexpr std::array<int, 24> kIndiceBase10 = {400, 419, 440, 463, 488, 515, 548, 579, 618, 653, 698,  737,
                                               778, 821, 866, 913, 962, 1130, 1190, 1255, 1325, 1400, 1480, 1680};

// Echelon e earns 5 % of the base index per echelon, in whole points rounded half up.
// (Index points are integers: this is not the centime rounding of amounts.)
constexpr int IndiceEchelonDemiHaut(int base, int echelon) { return (base * echelon + 10) / 20; }

// Every amount slot is overwritten with its index times TBareme::ValeurPoint, so any stored amount
// for the row is discarded.
void MontantsDesIndices(TBaremeItem& row)
{
    for (size_t e = 0; e < row.Montant.size(); ++e)
        row.Montant[e] = double(row.Indice[e]) * TBareme::ValeurPoint;
}

// PI1 to PI12 are the echelon index columns read below.
QString PIColumn(int e) { return QStringLiteral("PI") + QString::number(e); }

} // namespace

TBareme::TBareme(const Tfdb& db)
{
    // Periods 1 to 7: amount rows joined to the index rows of the same scale, category and
    // section. "select *" repeats bareme, categorie and section: reads take the first.
    if (auto q = db.GetQuery(QStringLiteral(
            " select * from bv_bareme_rp b,bv_bareme_indice i where b.bareme=i.bareme   and "
            "b.categorie=i.categorie   and b.section=i.section order by "
            "b.bareme,b.periode_bareme,b.categorie,b.section"))) {
        for (q->First(); !q->Eof(); q->Next()) {
            TBaremeItem row;
            q->Read(QStringLiteral("periode_bareme"), row.periode_bareme);
            q->Read(QStringLiteral("categorie"), row.categorie);
            q->Read(QStringLiteral("section"), row.section);
            // INDICE is the base index (echelon 0), and PI1 to PI12 are the echelon indices. TB
            // and IEP1 to IEP12 hold the matching stored amounts.
            q->Read(QStringLiteral("INDICE"), row.Indice[0]);
            for (int e = 1; e <= 12; ++e)
                q->Read(PIColumn(e), row.Indice[size_t(e)]);
            if (row.periode_bareme == 7) {
                // Period 7 amounts come from the index points, whatever the stored amounts say.
                MontantsDesIndices(row);
            } else {
                q->Read(QStringLiteral("TB"), row.Montant[0]);
                for (int e = 1; e <= 12; ++e)
                    q->Read(QStringLiteral("IEP") + QString::number(e), row.Montant[size_t(e)]);
            }
            // The periods derived below overwrite this maximum, and it ends at 11.
            MaxPeriode = std::max(MaxPeriode, row.periode_bareme);
            mItems.push_back(row);
        }
    }

    // Periods 8 to 10 are built on the section-0 index rows, one row per category.
    std::vector<TBaremeItem> section0;
    if (auto q = db.GetQuery(QStringLiteral(
            " select i.* from bv_bareme_indice i where i.section=0 order by i.categorie,i.section"))) {
        // This query does not read section, so the derived rows keep TBaremeItem's default
        // section. Find reaches them only with that section.
        for (q->First(); !q->Eof(); q->Next()) {
            TBaremeItem row;
            q->Read(QStringLiteral("categorie"), row.categorie);
            q->Read(QStringLiteral("INDICE"), row.Indice[0]);
            for (int e = 1; e <= 12; ++e)
                q->Read(PIColumn(e), row.Indice[size_t(e)]);
            // Rows arrive in category order, and that position is the index into kIndiceBase9 and
            // kIndiceBase10.
            section0.push_back(row);
        }
    }

    // Period 8: 50 points on the base index and 2.5 points per echelon.
    MaxPeriode = 8;
    // A base index of 300 becomes 350 (adding 50), and an echelon-1 index of 315 becomes 318
    // (adding 3).
    for (const TBaremeItem& src : section0) {
        TBaremeItem row = src;
        row.periode_bareme = 8;
        for (size_t e = 0; e < row.Indice.size(); ++e)
            row.Indice[e] = src.Indice[e] + kAjoutPeriode8[e];
        MontantsDesIndices(row);
        mItems.push_back(row);
    }

    // Periods 9 and 10: new base indices by row position; a row past the tables gets none.
    auto buildFromBase = [&](int periode, const std::array<int, 24>& bases) {
        MaxPeriode = periode;
        // Only the first 24 section-0 rows get a row. With fewer rows, the later table entries go
        // unused.
        for (size_t k = 0; k < section0.size() && k < bases.size(); ++k) {
            // This is a fresh row: its echelon indices come only from the new base, not from
            // section0's own PI columns.
            TBaremeItem row;
            row.periode_bareme = periode;
            row.categorie = section0[k].categorie;
            row.Indice[0] = bases[k];
            for (int e = 1; e <= 12; ++e)
                row.Indice[size_t(e)] = IndiceEchelonDemiHaut(bases[k], e);
            MontantsDesIndices(row);
            mItems.push_back(row);
        }
    };
    buildFromBase(9, kIndiceBase9);
    buildFromBase(10, kIndiceBase10);

    // Period 11 keeps the grid of period 10.
    const size_t n = mItems.size();
    // n is taken before the loop, so the copies appended here are not scanned again.
    for (size_t i = 0; i < n; ++i) {
        if (mItems[i].periode_bareme != 10)
            continue;
        // The row is copied by value before push_back, because a reference into mItems could
        // dangle once the vector reallocates.
        TBaremeItem row = mItems[i];
        row.periode_bareme = 11;
        mItems.push_back(row);
    }
    MaxPeriode = 11;
}

bool TBareme::HoldsPeriode(int periode) const
{
    // This is a linear scan, true when any row of any category or section carries that period.
    return std::any_of(mItems.begin(), mItems.end(),
                       [periode](const TBaremeItem& row) { return row.periode_bareme == periode; });
}

// Lists the periods, limited to `touchees` unless that list is empty, for which Find returns no
// row of their own. Each comes with the grid it falls back on: MaxPeriode if the period is above
// it and MaxPeriode has rows, otherwise 0. With MaxPeriode 11, period 12 gives 11. A period 5 with
// no stored rows gives 0, because Find searches period 5 itself and returns null.
std::vector<TPeriodeSansGrille> PeriodesSansGrille(const TPeriode_bareme& periodes, const TBareme& bareme,
                                                   const std::vector<int>& touchees)
{
    std::vector<TPeriodeSansGrille> out;
    for (int i = 0; i < periodes.Count(); ++i) {
        const TPeriodeItem* p = periodes.GetItem(i);
        if (!touchees.empty() && std::find(touchees.begin(), touchees.end(), p->periode) == touchees.end())
            continue;
        // Rows of a period above MaxPeriode are never found: Find prices it on MaxPeriode.
        if (p->periode <= bareme.MaxPeriode && bareme.HoldsPeriode(p->periode))
            continue;
        // Find's own mapping: a period above the last grid is priced on the last grid.
        const int grille = p->periode > bareme.MaxPeriode && bareme.HoldsPeriode(bareme.MaxPeriode)
                               ? bareme.MaxPeriode
                               : 0;
        // A grid of 0 means every lookup for that period returns 0 amounts.
        out.push_back({p->periode, p->ddebut, grille});
    }
    return out;
}

QString TextePeriodesSansGrille(const std::vector<TPeriodeSansGrille>& periodes)
{
    QStringList lignes;
    for (const TPeriodeSansGrille& p : periodes) {
        const QString periode = QStringLiteral("La période de barème %1 (à partir du %2) n'a pas de grille propre")
                                    .arg(p.periode)
                                    .arg(p.ddebut.toString(QStringLiteral("dd/MM/yyyy")));
        // The wording depends on the grid: a positive grid names the period it is paid on, and 0
        // says its amounts are zero.
        lignes << (p.grille > 0 ? periode + QStringLiteral(" : elle est payée sur la grille de la période %1.")
                                                .arg(p.grille)
                                : periode + QStringLiteral(" : ses traitements de base et ses montants "
                                                           "d'échelon sont nuls."));
    }
    return lignes.join(QLatin1Char('\n'));
}

const TBaremeItem* TBareme::Find(int periode, int categorie, int section) const
{
    // Find(12, c, s) with MaxPeriode 11 searches period 11. Negative periods are searched as
    // given.
    if (periode == 0 || periode > MaxPeriode)
        periode = MaxPeriode;
    // The first row matching all three keys wins, so a duplicated key hides the later rows.
    for (const TBaremeItem& row : mItems)
        if (row.periode_bareme == periode && row.categorie == categorie && row.section == section)
            return &row;
    return nullptr;
}

double TBareme::GetTraitementBase(int periode, int categorie, int section) const
{
    const TBaremeItem* row = Find(periode, categorie, section);
    // Montant[0] is the base amount, and the answer is 0 when no row matches.
    return row ? row->Montant[0] : 0.0;
}

int TBareme::GetIndice(int periode, int categorie, int section) const
{
    const TBaremeItem* row = Find(periode, categorie, section);
    return row ? row->Indice[0] : 0;
}

// `echelon` is an in-out parameter: callers index the row with it after it may have been capped at
// 10.
const TBaremeItem* TBareme::FindEchelonRow(int periode, int categorie, int section, int& echelon,
                                           const char* missingPrefix) const
{
    // An echelon outside 1 to 12 returns null silently, with no message.
    if (echelon < 1 || echelon > 12)
        return nullptr;
    const TBaremeItem* row = Find(periode, categorie, section);
    if (!row) {
        // The caller's prefix is followed by the category and section, and this message appears
        // only when the row is missing.
        ShowMessage(QLatin1String(missingPrefix) + QString::number(categorie) + QStringLiteral(" section=") +
                    QString::number(section));
        return nullptr;
    }
    // The former grids (periods 1 to 6) stop at echelon 10.
    if (periode >= 1 && periode <= 6 && echelon > 10)
        echelon = 10;
    return row;
}

double TBareme::GetIEP(int periode, int categorie, int section, int echelon) const
{
    const TBaremeItem* row = FindEchelonRow(periode, categorie, section, echelon, "p=nil    2007  categorie=");
    // The echelon amount is taken at its possibly capped position, and the answer is 0 when no row
    // is found.
    return row ? row->Montant[size_t(echelon)] : 0.0;
}

int TBareme::GetIndiceEchelon(int periode, int categorie, int section, int echelon) const
{
    const TBaremeItem* row = FindEchelonRow(periode, categorie, section, echelon, "p=nil      categorie=");
    // This is the same lookup as GetIEP, answered from the index column.
    return row ? row->Indice[size_t(echelon)] : 0;
}

const TBaremeItem* TBareme::GetItem(int index) const
{
    return (index >= 0 && index < Count()) ? &mItems[size_t(index)] : nullptr;
}

// ---- ICR ----

namespace {

struct IcrLigne {
    int periode;
    int categorie;
    // Slots past a category's section count are left zero by the initializer and are never read.
    std::array<double, 5> sections;  // categories 1-9 have 3 sections, 10-13 have 4, 14-20 have 5
};

// Category 9 gives 3 sections, 13 gives 4, and 14 or above gives 5.
int SectionsOf(int categorie) { return categorie <= 9 ? 3 : categorie <= 13 ? 4 : 5; }

// ICR amounts in dinars: band 1 before 01/07/2006, band 2 from then on.
constexpr IcrLigne kICR[] = {
    {1, 1, {1350.00, 1328.00, 1306.00}},
    {1, 2, {1284.00, 1272.00, 1240.00}},
    {1, 3, {1230.00, 1230.00, 1230.00}},
    {1, 4, {1220.00, 1220.00, 1220.00}},
    {1, 5, {1180.00, 1180.00, 1180.00}},
    {1, 6, {1140.00, 1140.00, 1140.00}},
    {1, 7, {1100.00, 1100.00, 1100.00}},
    {1, 8, {1060.00, 1060.00, 1060.00}},
    {1, 9, {1010.00, 1010.00, 1010.00}},
    {1, 10, {970.00, 970.00, 970.00, 970.00}},
    {1, 11, {970.00, 970.00, 970.00, 970.00}},
    {1, 12, {910.00, 910.00, 910.00, 910.00}},
    {1, 13, {910.00, 910.00, 910.00, 910.00}},
    {1, 14, {850.00, 850.00, 850.00, 850.00, 850.00}},
    {1, 15, {790.00, 790.00, 790.00, 790.00, 790.00}},
    {1, 16, {700.00, 600.00, 500.00, 500.00, 500.00}},
    {1, 17, {500.00, 500.00, 500.00, 500.00, 500.00}},
    {1, 18, {500.00, 500.00, 500.00, 500.00, 500.00}},
    {1, 19, {500.00, 500.00, 500.00, 500.00, 500.00}},
    {1, 20, {500.00, 500.00, 500.00, 500.00, 500.00}},
    {2, 1, {3850.00, 3828.00, 3806.00}},
    {2, 2, {3784.00, 3772.00, 3740.00}},
    {2, 3, {3730.00, 3730.00, 3730.00}},
    {2, 4, {3720.00, 3720.00, 3680.00}},
    {2, 5, {3680.00, 3680.00, 3680.00}},
    {2, 6, {3640.00, 3640.00, 3640.00}},
    {2, 7, {3600.00, 3600.00, 3600.00}},
    {2, 8, {5060.00, 5060.00, 5060.00}},
    {2, 9, {5010.00, 5010.00, 5010.00}},
    {2, 10, {4970.00, 4970.00, 4970.00, 4970.00}},
    {2, 11, {4970.00, 4970.00, 4970.00, 4970.00}},
    {2, 12, {4910.00, 4910.00, 4910.00, 4910.00}},
    {2, 13, {4910.00, 4910.00, 4910.00, 4910.00}},
    {2, 14, {4850.00, 4850.00, 4850.00, 4850.00, 4850.00}},
    {2, 15, {6290.00, 6290.00, 6290.00, 6290.00, 6290.00}},
    {2, 16, {6200.00, 6100.00, 6000.00, 6000.00, 6000.00}},
    {2, 17, {6000.00, 6000.00, 6000.00, 6000.00, 6000.00}},
    {2, 18, {6000.00, 6000.00, 6000.00, 6000.00, 6000.00}},
    {2, 19, {6000.00, 6000.00, 6000.00, 6000.00, 6000.00}},
    {2, 20, {6000.00, 6000.00, 6000.00, 6000.00, 6000.00}},
};

} // namespace

TBareme_ICR::TBareme_ICR()
{
    // Each table line expands into one item per section, numbered from 1, in table order.
    for (const IcrLigne& l : kICR)
        for (int s = 1; s <= SectionsOf(l.categorie); ++s)
            mItems.push_back({l.periode, l.categorie, s, l.sections[size_t(s - 1)]});
}

const TBaremeICRItem* TBareme_ICR::Find(int periode, int categorie, int section) const
{
    // The period is remapped with this table's own MaxPeriode, as TBareme::Find does with its own.
    if (periode == 0 || periode > MaxPeriode)
        periode = MaxPeriode;
    for (const TBaremeICRItem& r : mItems)
        if (r.periode == periode && r.categorie == categorie && r.section == section)
            return &r;
    return nullptr;
}

double TBareme_ICR::GetMontant(int periode, int categorie, int section) const
{
    const TBaremeICRItem* r = Find(periode, categorie, section);
    return r ? r->Montant : 0.0;
}

// The first item of a period in table order is category 1, section 1, given how the constructor
// fills mItems.
const TBaremeICRItem* TBareme_ICR::FindFirstOfPeriode(int periode) const
{
    for (const TBaremeICRItem& r : mItems)
        if (r.periode == periode)
            return &r;
    return nullptr;
}

// Next walks mItems by address. std::less gives a total order on pointers, so a pointer from
// elsewhere can be compared and yields null. Next does not stop at a period's end: after the last
// item of period 1 comes the first item of period 2.
const TBaremeICRItem* TBareme_ICR::Next(const TBaremeICRItem* item) const
{
    const std::less<const TBaremeICRItem*> before;
    if (!item || mItems.empty() || before(item, mItems.data()) || !before(item, mItems.data() + mItems.size()))
        return nullptr;
    const size_t next = size_t(item - mItems.data()) + 1;
    // The last item has no successor and gives null.
    return next < mItems.size() ? &mItems[next] : nullptr;
}

const TBaremeICRItem* TBareme_ICR::GetItem(int index) const
{
    // Any index outside 0 to Count()-1 gives null.
    return (index >= 0 && index < Count()) ? &mItems[size_t(index)] : nullptr;
}
