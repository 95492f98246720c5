#pragma once
// Pension statement of one employee: consecutive periods, each with the employee's
// situation during it, whose months are recomputed one by one as monthly pay (30 days from
// the first of the month) and summed: months counted, social-security deduction (item 701)
// and pay subject to contributions (item 3). Nothing here is written to the database.
#include "core/USituation.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class TTraitement;

/// Which pay a pension statement counts (the item index of the nature list).
enum TRetraiteNature : int {
    RetraiteTraitement = 0,       ///< monthly pay
    RetraitePrime = 1,            ///< performance bonus
    RetraiteTraitementPrime = 2,  ///< monthly pay and performance bonus
};

/// Months that a pension statement covers.
constexpr int RetraiteMoisMax = 60;

/// Pay items summed by the statement.
constexpr int RubriqueAssietteSS = 3;
constexpr int RubriqueRetenueSS = 701;

/// One pension period.
struct TRetraitePeriode {
    QDate du;  ///< first day
    QDate au;  ///< last day
    /// The employee's situation during the period (created as situation 0, then edited).
    std::unique_ptr<TSituationInf> situation;
    qint32 nbr_mois = 0;      ///< months counted by the last recomputation
    double ss = 0;            ///< sum of item 701, column 1, over those months
    double total_soumis = 0;  ///< sum of item 3, column 1, over those months
};

/// The periods of a statement, in the order they were added (never sorted).
using TRetraitePeriodes = std::vector<std::unique_ptr<TRetraitePeriode>>;

/// First days of the months that du..au touches, in order (a period starting inside a month
/// counts that month whole). Empty when a date is null or au is before du.
QList<QDate> MoisTouches(const QDate& du, const QDate& au);
/// Month ends that fall inside du..au (the count the period editor shows; 15/01..10/02
/// gives 1). 0 when a date is null or au is before du.
int FinsDeMois(const QDate& du, const QDate& au);

/// The period of `periodes`, other than `soi`, that shares a month with du..au, the months
/// counted as the statement counts them (a period that starts or ends inside a month counts
/// that month whole); nullptr when none. `mois` receives the first month shared.
const TRetraitePeriode* PeriodeAuMemeMois(const TRetraitePeriodes& periodes, const TRetraitePeriode* soi,
                                          const QDate& du, const QDate& au, QDate* mois = nullptr);

/// Puts a calculation on the month of `mois`: 30 days from its first day, no absence, the
/// other run parameters kept. The calculation recomputes.
void PlacerSurLeMois(TTraitement& traitement, const QDate& mois);
/// Column-1 amount of a pay item in the calculation's first detail; 0 when the detail or
/// the line is missing.
double MontantDuMois(const TTraitement& traitement, int code);

/// The value of "Augment.Indicière" that a current grade takes when none is typed; 0 for
/// the grades that have none.
int NpboniParDefaut(int gradeActuel);

/// The edit fields of one period as the period editor shows and reads them.
struct TRetraiteSaisie {
    QString du;
    QString au;
    int gradeOrigine = -1;   ///< item index in the grade list; -1 none
    int gradeActuel = -1;
    int gradeFonction = -1;
    QString echelon;
    QString nea;
    QString ne10;
    QString nescol;
    QString tauxmuna;
    QString tauxexonirg;
    QString npboni;
    QString tauxiepas;
    int qualification = 0;
    int sf = 0;
    int ct = 0;
    int icaf = 0;
};

/// The fields of a period: dates "dd/mm/yyyy", grades as their ordinal in the pay model's
/// grade list (-1 when not there), integers in decimal, rates with two decimals.
TRetraiteSaisie SaisieDeLaPeriode(const TRetraitePeriode& periode);

/// Reads the editor's fields into the period. Dates must read "dd/mm/yyyy" and the end may
/// not come before the start, the period may share no month with another of `autres` (the
/// statement's periods, the period itself among them or not), and every number must pass
/// its rule as on the pay screens (RegleSaisie): otherwise nothing changes and `message`
/// says why, naming the field or the other period. A
/// grade index that names no grade keeps the grade; a current grade with "Augment.Indicière"
/// 0 or empty takes the grade's default; a single employee's spouse is not counted as
/// working.
bool AppliquerSaisie(TRetraitePeriode& periode, const TRetraiteSaisie& saisie, QString* message,
                     const TRetraitePeriodes* autres = nullptr);

/// The statement of one employee: its periods, their recomputation and the totals.
class TRetraite {
public:
    /// An empty statement (no period) for `matricule`, counting the pay of `nature`.
    explicit TRetraite(qint32 matricule, int nature = RetraiteTraitement);
    ~TRetraite();
    TRetraite(const TRetraite&) = delete;
    TRetraite& operator=(const TRetraite&) = delete;

    qint32 Matricule() const { return mMatricule; }
    int Nature() const { return mNature; }
    /// Changes the pay counted and recomputes every period in list order.
    void SetNature(int nature);

    const TRetraitePeriodes& Periodes() const { return mPeriodes; }
    int Count() const { return int(mPeriodes.size()); }
    /// The period at `index`; nullptr outside 0..Count()-1.
    TRetraitePeriode* Periode(int index) const;

    /// Every period removed, then one added: the 60 months that end with the current one.
    void Defaut();
    /// Adds a period and computes it. The first covers the 60 months that end with the
    /// current month; a later one starts with the month after the last month any period
    /// counts and runs to the end of the month that brings the total to 60 months (one
    /// month when 59 or more are counted already). Its situation is the employee's current
    /// one.
    TRetraitePeriode& Ajouter();
    /// Removes the period at `index` (nothing outside the list). Returns the row to select
    /// afterwards: the same index, the last row past the end, -1 when the list is empty.
    int Supprimer(int index);
    void SupprimerTous();

    /// Recomputes one period: each month it touches is computed with the period's situation
    /// by the calculations of the nature (monthly pay, bonus or both), whose items 3 and 701
    /// are added up. The stored computations that the calculations load are not saved.
    void Recalculer(TRetraitePeriode& periode);

    /// Months, and the sum of item 3, over every period.
    int TotalMois() const;
    double TotalSoumis() const;
    /// Average per month as shown ("0.00" when no month is counted).
    QString TexteMoyenne() const;
    /// What the operator should know of the totals, one sentence each, empty when nothing:
    /// more than 60 months counted, periods that end after the current month. Neither is
    /// refused.
    QStringList Avertissements() const;

    /// Row texts of the period list.
    static QString TextePeriode(const TRetraitePeriode& periode);    ///< "du-->au"
    static QString TexteSituation(const TRetraitePeriode& periode);  ///< echelon and grade

    /// Called for every month computed, with the calculation that computed it (several
    /// times per month for the monthly pay with the bonus); for checks and tools.
    std::function<void(const TRetraitePeriode&, const QDate& mois, const TTraitement&)> OnMois;

private:
    qint32 mMatricule;
    int mNature;
    TRetraitePeriodes mPeriodes;
};
