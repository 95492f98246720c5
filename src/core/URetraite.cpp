/*
 * Builds one employee's pension statement and turns each period's months into sums of pay items.
 * Text fields from the period editor go through AppliquerSaisie, which checks dates, month overlap
 * and numbers before it writes the dates and the situation; SaisieDeLaPeriode does the reverse.
 * TRetraite owns the periods. Recalculer creates the calculations for the nature, moves them month
 * by month with PlacerSurLeMois, copies in the period's situation and adds items 3 and 701 with
 * MontantDuMois. Ajouter picks default dates from TotalMois, so it relies on each earlier period
 * already having been recomputed. Grade lookups go through the global PayeInf grade list and
 * return nothing when it is absent.
 */
#include "core/URetraite.h"

#include "common/BVLibDates.h"
#include "common/BVLibEnv.h"
#include "common/BVLibFormat.h"
#include "common/Clock.h"
#include "common/Progress.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/UPayeTypeGrades.h"
#include "core/USituation.h"
#include "core/ucalcul.h"

#include <algorithm>

namespace {

const QString kFormatDate = QStringLiteral("dd/MM/yyyy");

const TGradeinfo* Grade(int code)
{
    // With no pay model or grade list loaded, every lookup yields nullptr, and callers treat that
    // as "no grade".
    return PayeInf && PayeInf->Grades ? PayeInf->Grades->FindByCode(code) : nullptr;
}

const TGradeinfo* GradeAuRang(int index)
{
    return PayeInf && PayeInf->Grades ? PayeInf->Grades->GetItem(index) : nullptr;
}

int RangDuGrade(int code)
{
    const TGradeinfo* g = Grade(code);
    // -1 matches the editor's "no grade" index, so a code missing from the list shows as
    // unselected.
    return g ? g->ordinal : -1;
}

/// "juin 2026".
QString NomDuMois(const QDate& d)
{
    return MonthNamesFR.value(d.month() - 1).toLower() + QLatin1Char(' ') + QString::number(d.year());
}

/// A typed date: day and month of one or two digits, a four-digit year.
QDate LireDate(const QString& texte)
{
    const QString t = Trimmed(texte);
    // Single-letter day and month accept one or two digits; an impossible day such as 31/02 gives
    // an invalid date and the field is refused.
    const QDate d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    return d.isValid() ? d : QDate();
}

} // namespace

QList<QDate> MoisTouches(const QDate& du, const QDate& au)
{
    QList<QDate> mois;
    if (!du.isValid() || !au.isValid())
        return mois;
    // Each step jumps to the first of the next month. For 15/01..10/03 it appends 01/01, 01/02 and
    // 01/03, then stops at 01/04. When au is before du the loop never runs.
    for (QDate d = du; d <= au; d = LastDayOfMonth(d).addDays(1))
        mois.append(FirstDayOfMonth(d));
    return mois;
}

int FinsDeMois(const QDate& du, const QDate& au)
{
    if (!du.isValid() || !au.isValid() || au < du)
        return 0;
    int n = 0;
    // Only month ends are counted, so 15/01..10/02 gives 1 here, while MoisTouches gives 2 for the
    // same range.
    for (QDate d = LastDayOfMonth(du); d <= au; d = LastDayOfMonth(d.addDays(1)))
        ++n;
    return n;
}

const TRetraitePeriode* PeriodeAuMemeMois(const TRetraitePeriodes& periodes, const TRetraitePeriode* soi,
                                          const QDate& du, const QDate& au, QDate* mois)
{
    if (!du.isValid() || !au.isValid() || au < du)
        return nullptr;
    const QDate premier = FirstDayOfMonth(du);
    const QDate dernier = FirstDayOfMonth(au);
    for (const auto& p : periodes) {
        // The edited period is skipped by identity, so its own old dates never clash with its new
        // ones. Periods with missing or reversed dates take no part.
        if (p.get() == soi || !p->du.isValid() || !p->au.isValid() || p->au < p->du)
            continue;
        const QDate autrePremier = FirstDayOfMonth(p->du);
        const QDate autreDernier = FirstDayOfMonth(p->au);
        // Comparing month starts turns this into a month-range overlap. For 15/01..10/02 against
        // 20/02..31/03: 01/01 ≤ 01/03 and 01/02 ≤ 01/02, so they overlap and mois is 01/02.
        if (premier <= autreDernier && autrePremier <= dernier) {
            if (mois)
                *mois = std::max(premier, autrePremier);
            // The first clash in list order is returned, not necessarily the earliest in time.
            return p.get();
        }
    }
    return nullptr;
}

void PlacerSurLeMois(TTraitement& traitement, const QDate& mois)
{
    // Each month is a full month of 30 days from its first day, without absence.
    TParametresData d = traitement.Parametres->Data;
    d.nj = 30;
    d.nj_absence = 0;
    d.periode_du = FirstDayOfMonth(mois);
    // SetData runs the parameters' Normalize, which derives nj_travail and the run's end from
    // periode_du and nj. It returns early when nothing changed.
    traitement.Parametres->SetData(d);
}

double MontantDuMois(const TTraitement& traitement, int code)
{
    const TTraitement_detail* detail = traitement.GetDetail(0);
    const TLigneRubrique* ligne = detail ? detail->FindLigne(code) : nullptr;
    // A missing detail or line adds 0, so a month where the item does not apply still counts as a
    // month.
    return ligne ? ligne->Montant[1] : 0.0;
}

int NpboniParDefaut(int gradeActuel)
{
    // Only the listed current-grade codes have a default; any other code leaves npboni at 0.
    switch (gradeActuel) {
    case 20001102:
        return 75;
    case 20001107:
    case 20001108:
    case 20001307:
    case 20001308:
        return 35;
    case 20001305:
        return 105;
    case 20001501:
        return 195;
    default:
        return 0;
    }
}

TRetraiteSaisie SaisieDeLaPeriode(const TRetraitePeriode& periode)
{
    TRetraiteSaisie s;
    // A null date becomes an empty field, which AppliquerSaisie would refuse until a date is
    // typed.
    s.du = periode.du.isValid() ? periode.du.toString(kFormatDate) : QString();
    s.au = periode.au.isValid() ? periode.au.toString(kFormatDate) : QString();
    const TSituationData d = periode.situation ? periode.situation->Data : TSituationData{};
    s.gradeOrigine = RangDuGrade(d.grade_origine);
    s.gradeActuel = RangDuGrade(d.grade_actuel);
    s.gradeFonction = RangDuGrade(d.grade_fonction);
    s.echelon = QString::number(d.echelon);
    s.nea = QString::number(d.nea);
    s.ne10 = QString::number(d.ne10);
    s.nescol = QString::number(d.nescol);
    s.tauxmuna = FormatReal2(d.tauxmuna);
    s.tauxexonirg = QString::number(d.tauxexonirg);
    s.npboni = QString::number(d.npboni);
    s.tauxiepas = FormatReal2(d.tauxiepas);
    s.qualification = d.qualification;
    s.sf = d.sf;
    s.ct = d.ct;
    s.icaf = d.icaf;
    return s;
}

bool AppliquerSaisie(TRetraitePeriode& periode, const TRetraiteSaisie& saisie, QString* message,
                     const TRetraitePeriodes* autres)
{
    // Checks run in order and stop at the first failure; periode is not touched until the end, so
    // a refusal changes nothing.
    auto refuser = [message](const QString& texte) {
        if (message)
            *message = texte;
        return false;
    };
    const QDate du = LireDate(saisie.du);
    if (!du.isValid())
        return refuser(QStringLiteral("« %1 » n'est pas une date de début valide : tapez-la sous la forme "
                                      "jj/mm/aaaa.")
                           .arg(Trimmed(saisie.du)));
    const QDate au = LireDate(saisie.au);
    if (!au.isValid())
        return refuser(QStringLiteral("« %1 » n'est pas une date de fin valide : tapez-la sous la forme "
                                      "jj/mm/aaaa.")
                           .arg(Trimmed(saisie.au)));
    if (au < du)
        return refuser(QStringLiteral("La période se termine le %1, avant son début le %2.")
                           .arg(au.toString(kFormatDate), du.toString(kFormatDate)));
    // Each month is counted once in the statement.
    QDate partage;
    // Passing the period itself as soi lets autres hold the full statement, this period included.
    if (const TRetraitePeriode* autre = autres ? PeriodeAuMemeMois(*autres, &periode, du, au, &partage) : nullptr)
        return refuser(QStringLiteral("La période du %1 au %2 partage le mois de %3 avec la période du %4 au %5 : "
                                      "chaque mois n'est compté qu'une fois. Changez les dates de l'une des deux.")
                           .arg(du.toString(kFormatDate), au.toString(kFormatDate), NomDuMois(partage),
                                autre->du.toString(kFormatDate), autre->au.toString(kFormatDate)));

    // Works on a copy so that a later refusal in the number loop leaves the stored situation as it
    // was.
    TSituationData d = periode.situation ? periode.situation->Data : TSituationData{};
    if (const TGradeinfo* g = GradeAuRang(saisie.gradeOrigine))
        d.grade_origine = g->code_grade;
    // The current grade is kept because it decides the npboni default below.
    const TGradeinfo* actuel = GradeAuRang(saisie.gradeActuel);
    if (actuel)
        d.grade_actuel = actuel->code_grade;
    if (const TGradeinfo* g = GradeAuRang(saisie.gradeFonction))
        d.grade_fonction = g->code_grade;

    // The numbers are checked as the pay screens check them; an empty "Augment.Indicière"
    // stands for the current grade's default.
    const struct {
        TChampSaisie champ;
        const QString* texte;
        qint32* entier;
        double* taux;
    } nombres[] = {
        {TChampSaisie::Echelon, &saisie.echelon, &d.echelon, nullptr},
        {TChampSaisie::Nea, &saisie.nea, &d.nea, nullptr},
        {TChampSaisie::Ne10, &saisie.ne10, &d.ne10, nullptr},
        {TChampSaisie::Nescol, &saisie.nescol, &d.nescol, nullptr},
        {TChampSaisie::Tauxmuna, &saisie.tauxmuna, nullptr, &d.tauxmuna},
        {TChampSaisie::Tauxexonirg, &saisie.tauxexonirg, &d.tauxexonirg, nullptr},
        {TChampSaisie::Npboni, &saisie.npboni, &d.npboni, nullptr},
        {TChampSaisie::Tauxiepas, &saisie.tauxiepas, nullptr, &d.tauxiepas},
    };
    for (const auto& n : nombres) {
        // An empty "Augment.Indicière" is accepted as 0 instead of refused, so the grade default
        // can apply below.
        if (n.champ == TChampSaisie::Npboni && Trimmed(*n.texte).isEmpty()) {
            *n.entier = 0;
            continue;
        }
        QString raison;
        // ControleSaisie trims, then checks form, decimals and range; its reason starts with the
        // field's label. For example, Echelon "13" fails against the maximum of 12.
        const std::optional<double> v = ControleSaisie(RegleSaisie(n.champ), *n.texte, &raison);
        if (!v)
            return refuser(raison);
        if (n.entier)
            *n.entier = qint32(*v);
        else
            *n.taux = *v;
    }
    // A typed 0 gets the default too; with no current grade chosen, npboni stays 0.
    if (actuel && d.npboni == 0)
        d.npboni = NpboniParDefaut(actuel->code_grade);

    d.qualification = saisie.qualification;
    d.sf = saisie.sf;
    d.ct = saisie.ct;
    d.icaf = saisie.icaf;
    // A single employee has no spouse whose work counts.
    if (d.sf == 0)
        d.ct = 0;

    periode.du = du;
    periode.au = au;
    // The situation's Normalize also zeroes the allowance children for a single employee and caps
    // ne10 and nescol at nea. Without a situation, only the dates are stored.
    if (periode.situation)
        periode.situation->SetData(d);
    return true;
}

TRetraite::TRetraite(qint32 matricule, int nature) : mMatricule(matricule), mNature(nature) {}

TRetraite::~TRetraite() = default;

TRetraitePeriode* TRetraite::Periode(int index) const
{
    return index >= 0 && index < Count() ? mPeriodes[size_t(index)].get() : nullptr;
}

void TRetraite::SetNature(int nature)
{
    mNature = nature;
    // Each period is recomputed in turn, each showing its own progress run.
    for (const auto& p : mPeriodes)
        Recalculer(*p);
}

void TRetraite::Defaut()
{
    SupprimerTous();
    Ajouter();
}

TRetraitePeriode& TRetraite::Ajouter()
{
    auto p = std::make_unique<TRetraitePeriode>();
    if (mPeriodes.empty()) {
        // The 60 months that end with the current month.
        const QDate today = Today();
        p->au = LastDayOfMonth(today);
        p->du = FirstDayOfMonth(today);
        // k runs from 1 to 59, each step moving du to the first of the previous month, so du..au
        // spans 60 months.
        for (int k = 1; k < RetraiteMoisMax; ++k)
            p->du = FirstDayOfMonth(p->du.addDays(-1));
    } else {
        // From the month after the last month counted (a period ending inside a month
        // counts it whole) to the month that completes the 60.
        QDate fin = mPeriodes.front()->au;
        // The list is never sorted, so the latest end is searched across every period.
        for (const auto& autre : mPeriodes)
            fin = std::max(fin, autre->au);
        p->du = LastDayOfMonth(fin).addDays(1);
        p->au = LastDayOfMonth(p->du);
        // The count uses nbr_mois from earlier recomputations; the new period is not in the list
        // yet. With 40 months counted, 19 more month ends follow the first, giving 20 months; at
        // 59 or more the loop does not run and one month is added.
        for (int k = RetraiteMoisMax - TotalMois() - 1; k > 0; --k)
            p->au = LastDayOfMonth(p->au.addDays(1));
    }
    // Without a database the period has no situation, and its calculations keep whatever situation
    // they loaded themselves.
    if (fdb)
        p->situation = std::make_unique<TSituationInf>(fdb->db_bv_personne, mMatricule, 0);
    mPeriodes.push_back(std::move(p));
    TRetraitePeriode& ajoutee = *mPeriodes.back();
    // Computed before returning so the next Ajouter sees its months in TotalMois.
    Recalculer(ajoutee);
    return ajoutee;
}

int TRetraite::Supprimer(int index)
{
    if (index < 0 || index >= Count())
        return Count() > 0 ? std::min(index, Count() - 1) : -1;
    mPeriodes.erase(mPeriodes.begin() + index);
    if (mPeriodes.empty())
        return -1;
    // Removing row 2 of three returns 1, the new last row; removing a middle row returns the same
    // index.
    return std::min(index, Count() - 1);
}

void TRetraite::SupprimerTous()
{
    mPeriodes.clear();
}

void TRetraite::Recalculer(TRetraitePeriode& periode)
{
    // Calculations are created afresh on each call; a nature outside the three known values
    // creates none, so months are counted but both sums stay 0.
    std::vector<std::unique_ptr<TTraitement>> calculs;
    if (mNature == RetraiteTraitement || mNature == RetraiteTraitementPrime)
        if (auto t = CreateTraitement(mMatricule, TypePayeTraitement))
            calculs.push_back(std::move(t));
    if (mNature == RetraitePrime || mNature == RetraiteTraitementPrime)
        if (auto t = CreateTraitement(mMatricule, TypePayePrime))
            calculs.push_back(std::move(t));

    int mois = 0;
    double ss = 0;
    double total = 0;
    const QList<QDate> touches = MoisTouches(periode.du, periode.au);
    ProgressCreate();
    ProgressStart(int(touches.size()), QStringLiteral("Calcul de la période ") + TextePeriode(periode) +
                                           QStringLiteral(" en cours ..."));
    for (const QDate& m : touches) {
        ++mois;
        for (const auto& t : calculs) {
            PlacerSurLeMois(*t, m);
            if (periode.situation)
                if (TSituationInf* s = t->GetSituation(1))
                    s->SetData(periode.situation->Data);
            // With pay and bonus both selected, each month adds both calculations' amounts into
            // the same totals.
            total += MontantDuMois(*t, RubriqueAssietteSS);
            ss += MontantDuMois(*t, RubriqueRetenueSS);
            if (OnMois)
                OnMois(periode, m, *t);
        }
        ProgressStep(1);
    }
    ProgressClose();
    // Months touched are counted, not month ends; results are stored only after the whole loop.
    periode.nbr_mois = mois;
    periode.ss = ss;
    periode.total_soumis = total;
}

int TRetraite::TotalMois() const
{
    int n = 0;
    for (const auto& p : mPeriodes)
        n += p->nbr_mois;
    return n;
}

double TRetraite::TotalSoumis() const
{
    double total = 0;
    for (const auto& p : mPeriodes)
        total += p->total_soumis;
    return total;
}

QString TRetraite::TexteMoyenne() const
{
    const int mois = TotalMois();
    // For example, 120000 over 60 months gives 2000 before formatting.
    return mois != 0 ? FormatAmount(TotalSoumis() / mois) : QStringLiteral("0.00");
}

QStringList TRetraite::Avertissements() const
{
    QStringList lignes;
    // This only warns: the months are kept and still counted in the totals.
    if (const int mois = TotalMois(); mois > RetraiteMoisMax)
        lignes << QStringLiteral("%1 mois sont comptés, plus que les %2 de l'état : l'état imprimé s'arrête au %2e "
                                 "mois et ne donnera pas ces totaux.")
                      .arg(mois)
                      .arg(RetraiteMoisMax);
    // Compared with the end of the current month, so a period ending anywhere within it raises no
    // warning.
    const QDate finDuMois = LastDayOfMonth(Today());
    for (const auto& p : mPeriodes)
        if (p->au.isValid() && p->au > finDuMois)
            lignes << QStringLiteral("La période du %1 au %2 se termine après le mois en cours (%3) : ses mois à "
                                     "venir sont comptés.")
                          .arg(p->du.toString(kFormatDate), p->au.toString(kFormatDate), NomDuMois(Today()));
    return lignes;
}

QString TRetraite::TextePeriode(const TRetraitePeriode& periode)
{
    return periode.du.toString(kFormatDate) + QStringLiteral("-->") + periode.au.toString(kFormatDate);
}

QString TRetraite::TexteSituation(const TRetraitePeriode& periode)
{
    if (!periode.situation)
        return QString();
    const TSituationData& d = periode.situation->Data;
    QString texte = QStringLiteral("Echelon=") + QString::number(d.echelon);
    // The grade is shown only when its code is found in the grade list.
    if (const TGradeinfo* g = Grade(d.grade_actuel))
        texte += QStringLiteral("; Grade=") + QString::number(g->code_grade) + QLatin1Char('-') + g->libelle_fr +
                 QLatin1Char('/') + g->libelle_ar;
    return texte;
}
