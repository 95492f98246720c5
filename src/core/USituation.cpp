#include "core/USituation.h"

#include "common/BVLib.h"
#include "common/Clock.h"
#include "core/UPayeType.h"
#include "core/ucalcul.h"
#include "platform/db/Database.h"
#include "platform/db/KeyedTable.h"

#include <QRegularExpression>
#include <QStringList>

#include <memory>


namespace {

// The grade record of a code in the pay model's grade list; none without a model.
const TGradeinfo* FindGrade(qint32 code)
{
    return PayeInf && PayeInf->Grades ? PayeInf->Grades->FindByCode(code) : nullptr;
}

// The situation columns, in the order of the employee row write and of the bv_situations
// insert (after matricule and num_situation, before Etat). Each is "situation_" + name.
struct SituationField {
    const char* name;
    qint32 TSituationData::*integer;
    double TSituationData::*real;
};

constexpr SituationField kFields[] = {
    {"qualification", &TSituationData::qualification, nullptr},
    {"sf", &TSituationData::sf, nullptr},
    {"ct", &TSituationData::ct, nullptr},
    {"nea", &TSituationData::nea, nullptr},
    {"ne10", &TSituationData::ne10, nullptr},
    {"nescol", &TSituationData::nescol, nullptr},
    {"icaf", &TSituationData::icaf, nullptr},
    {"ipsu7000", &TSituationData::ipsu7000, nullptr},
    {"tauxiepas", nullptr, &TSituationData::tauxiepas},
    {"tauxmuna", nullptr, &TSituationData::tauxmuna},
    {"taux_isp", nullptr, &TSituationData::taux_isp},
    {"tauxexonirg", &TSituationData::tauxexonirg, nullptr},
    {"grade_origine", &TSituationData::grade_origine, nullptr},
    {"grade_actuel", &TSituationData::grade_actuel, nullptr},
    {"grade_fonction", &TSituationData::grade_fonction, nullptr},
    {"echelon", &TSituationData::echelon, nullptr},
    {"npboni", &TSituationData::npboni, nullptr},
};

const QString kEtat = QStringLiteral("Etat");

bool IsExemptionCount(const SituationField& f)
{
    return f.integer == &TSituationData::tauxexonirg;
}

// The exemption count is "situation_tauxexonirg" in the employee row but
// "situation_taux_exonirg" in bv_situations.
QString ColumnName(const SituationField& f, bool employeeRow)
{
    if (IsExemptionCount(f) && !employeeRow)
        return QStringLiteral("situation_taux_exonirg");
    return QStringLiteral("situation_") + QLatin1String(f.name);
}

// Reads every situation column of the current row of `source` (the employee table or a
// bv_situations query). Each read stands alone: a missing column, a null or a bad value
// keeps the field as it was.
template <class Source>
void ReadFields(const Source& source, bool employeeRow, TSituationData& data)
{
    for (const SituationField& f : kFields) {
        const QString column = ColumnName(f, employeeRow);
        if (f.integer)
            source.Read(column, data.*(f.integer));
        else
            source.Read(column, data.*(f.real));
    }
    source.Read(kEtat, data.Etat);
}

}  // namespace

// ---- TSituationInf -----------------------------------------------------------------------

TSituationInf::TSituationInf(KeyedTable& employees, qint32 matricule_, qint32 numSituation)
    : matricule(matricule_), num_situation(numSituation), mEmployees(employees)
{
    Data.icaf = 1;
    Load();
    if (Loaded)
        Saved = Data;
}

TSituationInf::~TSituationInf() = default;

void TSituationInf::Load()
{
    FromDefault = false;
    if (!LoadNum(num_situation)) {
        LoadNum(0);
        FromDefault = true;
    }
}

bool TSituationInf::PositionEmployeeRow()
{
    try {
        qint32 current = 0;
        if (mEmployees.Read(QStringLiteral("matricule"), current) && current == matricule)
            return true;
        return mEmployees.FindKey({matricule});
    } catch (const std::exception&) {
        return false;
    }
}

bool TSituationInf::LoadNum(qint32 n)
{
    Loaded = false;
    if (n == 3)
        return false;  // the bonus situation always starts from situation 0
    if (n <= 0) {
        if (PositionEmployeeRow()) {
            Loaded = true;
            ReadFields(mEmployees, true, Data);
        }
    } else {
        const QString sql = QStringLiteral(" select * from bv_situations where matricule=%1 and num_situation=%2")
                                .arg(matricule)
                                .arg(n);
        QString error;
        std::unique_ptr<Query> query = mEmployees.GetDatabase().OpenQuery(sql, &error);
        if (!query)
            ErreurLecture = DbReadFailure(QStringLiteral("la situation %1 du poste %2").arg(n).arg(matricule), error)
                                .message();
        if (query && query->RecordCount() == 1) {
            query->First();
            Loaded = true;
            ReadFields(*query, false, Data);
        }
    }
    if (Loaded) {
        // The employee state belongs to the monthly salary: every other situation is active.
        if (num_situation != 0)
            Data.Etat = 0;
        Normalize();
    }
    return Loaded;
}

void TSituationInf::Save()
{
    if (!ErreurLecture.isEmpty())
        throw DbError(ErreurLecture);
    if (!Loaded || !IsModified())
        return;
    Transaction transaction(mEmployees.GetDatabase());
    if (num_situation == 0 || num_situation == 3)
        SaveEmployeeRow();
    else
        SaveSituationRow();
    transaction.Commit();
    FromDefault = false;
}

void TSituationInf::SaveEmployeeRow()
{
    if (!PositionEmployeeRow())
        throw DbError(QStringLiteral("Situation non enregistrée : le poste %1 est introuvable.").arg(matricule));
    mEmployees.Edit();
    try {
        for (const SituationField& f : kFields) {
            const QString column = ColumnName(f, true);
            if (f.integer)
                mEmployees.SetValue(column, Data.*(f.integer));
            else
                mEmployees.SetValue(column, Data.*(f.real));
        }
        // The bonus situation never changes the employee's state.
        if (num_situation == 0)
            mEmployees.SetValue(kEtat, Data.Etat);
        mEmployees.Post();
    } catch (...) {
        mEmployees.Cancel();
        throw;
    }
}

void TSituationInf::SaveSituationRow()
{
    Database& db = mEmployees.GetDatabase();
    db.Execute(QStringLiteral("delete from bv_situations where matricule=%1 and num_situation=%2")
                   .arg(matricule)
                   .arg(num_situation));
    QStringList values{QString::number(matricule), QString::number(num_situation)};
    for (const SituationField& f : kFields) {
        // The rates and the exemption count are written as amounts with two decimals.
        if (f.real)
            values << FormatReal2(Data.*(f.real));
        else if (IsExemptionCount(f))
            values << FormatReal2(Data.*(f.integer));
        else
            values << QString::number(Data.*(f.integer));
    }
    values << QString::number(Data.Etat);
    db.Execute(QStringLiteral("insert into bv_situations values(") + values.join(QLatin1Char(',')) + QLatin1Char(')'));
}

bool TSituationInf::IsModified() const
{
    if (num_situation == 3)
        return !(Data == Saved);
    return FromDefault || !(Data == Saved);
}

void TSituationInf::SetData(const TSituationData& data)
{
    if (data == Data)
        return;
    Data = data;
    Normalize();
}

void TSituationInf::Normalize()
{
    GradeOrigine = FindGrade(Data.grade_origine);
    GradeActuel = FindGrade(Data.grade_actuel);
    GradeFonction = FindGrade(Data.grade_fonction);
    // A single employee has no dependent children; the sub-counts never exceed the count.
    if (Data.sf == 0)
        Data.nea = 0;
    if (Data.ne10 > Data.nea)
        Data.ne10 = Data.nea;
    if (Data.nescol > Data.nea)
        Data.nescol = Data.nea;
    // A copy, so that a handler may detach or replace the event while it runs.
    if (auto handler = OnChange)
        handler(*this);
}

void TSituationInf::Commit()
{
    Saved = Data;
}

// ---- TParametresInf ----------------------------------------------------------------------

TParametresInf::TParametresInf()
{
    Data.nj = 30;
    Data.nj_absence = 0;
    Data.periode_du = FirstDayOfMonth(Today());
    Data.automatic = 0;
    Data.note = 40.0;
    Data.obs.clear();
    Normalize();
}

TParametresInf::~TParametresInf() = default;

void TParametresInf::SetData(const TParametresData& data)
{
    if (data == Data)
        return;
    Data = data;
    Normalize();
}

void TParametresInf::Normalize()
{
    if (Data.nj < 0)
        Data.nj = 0;
    if (Data.nj_absence > Data.nj)
        Data.nj_absence = Data.nj;  // a negative absence is kept
    Data.nj_travail = Data.nj - Data.nj_absence;
    // The run ends on the last of nj days counted in 30-day months. A 31st weighs no day: when
    // that count would end the run on a 31st before the end given, and the days up to the end
    // given are still nj (31/12/2007 to 01/01/2008: the one day is 01/01/2008), the end given
    // stays, so that the day that counts decides the pay-scale period.
    const QDate fin = AddDays360(Data.nj, Data.periode_du);
    const QDate donnee = Data.periode_au;
    const bool garde = fin.day() == 31 && donnee.isValid() && donnee > fin &&
                       Days360(Data.periode_du, donnee) == Data.nj;
    Data.periode_au = garde ? donnee : fin;
    if (Data.note < 0)
        Data.note = 0;
    else if (Data.note > 40)
        Data.note = 40;
    Data.obs.truncate(50);
    if (auto handler = OnChange)
        handler(*this);
}

namespace {

/// A bound as the operator reads it: grouped by three, decimals only when it has some.
QString Borne(double b)
{
    QString t = FormatAmount(b);
    if (t.endsWith(QLatin1String(".00")))
        t.chop(3);
    return t;
}

} // namespace

std::optional<double> ControleSaisie(const TRegleSaisie& regle, const QString& texte, QString* refus)
{
    const QString t = Trimmed(texte);
    auto refuse = [&](const QString& raison) -> std::optional<double> {
        if (refus)
            *refus = regle.Libelle + QStringLiteral(" : ") + raison;
        return std::nullopt;
    };
    auto motif = [](const QString& m) { return m.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m); };
    if (t.isEmpty())
        return refuse(QStringLiteral("aucune valeur n'a été saisie."));
    static const QRegularExpression entier(QStringLiteral("^[+-]?\\d+$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (regle.Decimales <= 0 && !entier.match(t).hasMatch())
        return refuse(QStringLiteral("« %1 » n'est pas un nombre entier.").arg(t));
    if (regle.Decimales > 0 && !decimal.match(t).hasMatch())
        return refuse(QStringLiteral("« %1 » n'est pas un nombre : tapez des chiffres avec le point comme "
                                     "séparateur décimal (par exemple 12.50).")
                          .arg(t));
    if (const qsizetype point = t.indexOf(u'.'); point >= 0 && t.size() - point - 1 > regle.Decimales)
        return refuse(QStringLiteral("« %1 » a plus de %2 décimales.").arg(t).arg(regle.Decimales));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || v > regle.Max)
        return refuse(QStringLiteral("%1 dépasse le maximum de %2%3.").arg(t, Borne(regle.Max), motif(regle.MotifMax)));
    if (v < regle.Min) {
        // A sign where none is allowed says so.
        const QString raison = regle.Min >= 0 && regle.MotifMin.isEmpty()
                                   ? QStringLiteral(" : un nombre négatif n'est pas admis")
                                   : motif(regle.MotifMin);
        return refuse(QStringLiteral("%1 est au-dessous du minimum de %2%3.").arg(t, Borne(regle.Min), raison));
    }
    return v + 0.0;  // "-0" is 0
}

TRegleSaisie RegleSaisie(TChampSaisie champ)
{
    constexpr int entier = 0;
    constexpr int centimes = 2;
    const double sansMax = TRegleSaisie{}.Max;
    const struct {
        TChampSaisie champ;
        const char* libelle;
        double max;
        int decimales;
    } regles[] = {
        {TChampSaisie::Echelon, "Echelon", 12, entier},
        {TChampSaisie::Nea, "Nbr Enfants Alloc.", sansMax, entier},
        {TChampSaisie::Ne10, "Nbr Enfants +10ans", sansMax, entier},
        {TChampSaisie::Nescol, "Nbr Enfants scol.", sansMax, entier},
        {TChampSaisie::Tauxmuna, "Taux Munatec", 100, centimes},
        {TChampSaisie::Tauxexonirg, "Bonif.F.Chahid", sansMax, entier},
        {TChampSaisie::Npboni, "Augment.Indicière", sansMax, entier},
        {TChampSaisie::Tauxiepas, "Taux IEP A.S", 100, centimes},
        {TChampSaisie::Jours, "Nombre Jour", 30, entier},
        {TChampSaisie::Absence, "Absence", 30, entier},
        {TChampSaisie::Note, "Note", 40, centimes},
    };
    for (const auto& r : regles)
        if (r.champ == champ)
            return TRegleSaisie{QString::fromUtf8(r.libelle), 0, r.max, r.decimales, {}, {}};
    return {};
}

TRegleSaisie RegleMontant(const QString& libelle)
{
    return TRegleSaisie{libelle, 0, double(Base216MaxCentimes) / 100.0, 2, {}, {}};
}
