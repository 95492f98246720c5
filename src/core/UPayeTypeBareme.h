#pragma once
// Pay-scale periods and grids: the dated reforms of the pay scales, the base salary and
// echelon amounts per category and section, and the ICR allowance grid.
#include <QDate>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class Tfdb;

/// One pay-scale period, or one segment of a cut interval.
struct TPeriodeItem {
    int periode = 0;  ///< period number
    QDate ddebut;     ///< first day
    QDate dfin;       ///< last day
};

/// The pay-scale periods in number order; contiguous, the last one never ends.
class TPeriode_bareme {
public:
    /// Loads the periods of bv_periode_bareme; each ends the day before the next starts.
    explicit TPeriode_bareme(const Tfdb& db);

    const TPeriodeItem* GetItem(int index) const;
    int Count() const { return int(mItems.size()); }

    /// Cuts [d1, d2] at the period boundaries: one segment per period touched, in period
    /// order. A start before the first period starts with it; d2 before d1 gives
    /// d1 to the next day; d1 = d2 gives that one day. Empty when no period is loaded.
    std::vector<TPeriodeItem> SplitInterval(const QDate& d1, const QDate& d2) const;
    /// True when d1 and d2 both lie within the loaded periods and d2 >= d1.
    bool Covers(const QDate& d1, const QDate& d2) const;

    /// The end of the last period: 31/12/9999.
    const QDate FarEnd{9999, 12, 31};

private:
    std::vector<TPeriodeItem> mItems;
};

/// One grid row: base salary and echelon amounts with their index points.
struct TBaremeItem {
    int periode_bareme = 0;
    int categorie = 0;
    int section = 0;                     ///< 0 on the grids of periods 8 to 11
    std::array<double, 13> Montant{};    ///< [0] base salary (TB), [e] echelon e amount (IEP)
    std::array<int, 13> Indice{};        ///< [0] base index, [e] echelon e index points
};

/// The pay-scale grids: periods 1 to 7 from the database, 8 to 11 built from the
/// section-0 index rows.
class TBareme {
public:
    explicit TBareme(const Tfdb& db);

    /// The row of that period, category and section; a period of 0 or above MaxPeriode
    /// means MaxPeriode. nullptr when none.
    const TBaremeItem* Find(int periode, int categorie, int section) const;
    /// Base salary; 0.0 when there is no row.
    double GetTraitementBase(int periode, int categorie, int section) const;
    /// Echelon amount (echelons above 10 take echelon 10 in periods 1 to 6); 0.0 outside
    /// echelons 1 to 12; a missing row is reported to the operator and gives 0.0.
    double GetIEP(int periode, int categorie, int section, int echelon) const;
    /// Base index; 0 when there is no row.
    int GetIndice(int periode, int categorie, int section) const;
    /// Echelon index points, with the rules of GetIEP.
    int GetIndiceEchelon(int periode, int categorie, int section, int echelon) const;

    const TBaremeItem* GetItem(int index) const;
    int Count() const { return int(mItems.size()); }
    int MaxPeriode = 0;  ///< highest period held (11 once built)
    /// True when the grid holds a row of exactly that period.
    bool HoldsPeriode(int periode) const;

    /// Dinars per index point.
    static constexpr int ValeurPoint = 45;

private:
    const TBaremeItem* FindEchelonRow(int periode, int categorie, int section, int& echelon,
                                      const char* missingPrefix) const;
    std::vector<TBaremeItem> mItems;
};

/// A pay-scale period that holds no grid row of its own.
struct TPeriodeSansGrille {
    int periode = 0;  ///< the period's number
    QDate ddebut;     ///< its first day
    int grille = 0;   ///< the period whose grid prices it (MaxPeriode); 0 when none does
};

/// The periods among `periodes` (every loaded period when empty) that hold no grid row of
/// their own, in period order. A period above the grids' last one is priced on that one;
/// a period below it without rows is priced on none (its grid amounts are nil).
std::vector<TPeriodeSansGrille> PeriodesSansGrille(const TPeriode_bareme& periodes, const TBareme& bareme,
                                                   const std::vector<int>& touchees = {});
/// What the operator is told of those periods, one line each; empty when there is none.
QString TextePeriodesSansGrille(const std::vector<TPeriodeSansGrille>& periodes);

/// One ICR record: amount by band, category and section.
struct TBaremeICRItem {
    int periode = 0;  ///< band: 1 before 01/07/2006, 2 from then on
    int categorie = 0;
    int section = 0;
    double Montant = 0.0;
};

/// The built-in ICR grid: 156 records in (band, category, section) order.
class TBareme_ICR {
public:
    TBareme_ICR();
    /// The record of that band, category and section; a band of 0 or above 2 means 2.
    const TBaremeICRItem* Find(int periode, int categorie, int section) const;
    /// The amount; 0.0 when there is no record.
    double GetMontant(int periode, int categorie, int section) const;
    /// First record of exactly that band; nullptr when none.
    const TBaremeICRItem* FindFirstOfPeriode(int periode) const;
    /// The record after `item` in the list (across bands); nullptr at the end or for a
    /// record not of this list.
    const TBaremeICRItem* Next(const TBaremeICRItem* item) const;

    const TBaremeICRItem* GetItem(int index) const;
    int Count() const { return int(mItems.size()); }
    int MaxPeriode = 2;

private:
    std::vector<TBaremeICRItem> mItems;
};
