#include "reports/ReleveTrimestriel.h"

#include "common/BVLib.h"
#include "common/BVLibExcel.h"
#include "core/UPayeType.h"
#include "core/UPayeTypeGrades.h"
#include "core/ucalcul.h"
#include "platform/db/Database.h"
#include "reports/CertificatsClasseur.h"
#include "reports/DocCatalogue.h"

#include <array>
#include <map>

namespace
{

// Height of an employee's block, one printed page; its item rows start on row 10, and the
// template formats them down to row 38.
constexpr int kHauteur = 39;
constexpr int kPremiereLigne = 10;
constexpr int kDerniereLigneModele = 38;
// The rows of the template's block that a page of extra item rows repeats: the one with the
// employee's name, and the column headings.
constexpr int kLigneNom = 5;
constexpr int kLigneEntetes = 9;
// Item rows on the block's first page (10 to 39), and on each page after it (below the
// name and the headings).
constexpr int kRubriquesPremierePage = kHauteur - kPremiereLigne + 1;
constexpr int kRubriquesPageSuivante = kHauteur - 2;
constexpr int kMaxCode = 1000;
// Absence deductions get a row even when nothing was deducted.
constexpr int kAbsences = 750;

// The statement's own captions of the pay items.
const std::map<int, QString>& LibellesFixes()
{
    static const std::map<int, QString> libelles = [] {
        std::map<int, QString> m;
        const auto add = [&m](std::initializer_list<int> codes, const QString& libelle) {
            for (int code : codes)
                m[code] = libelle;
        };
        add({1}, QStringLiteral("الراتب الصافي"));
        add({2}, QStringLiteral("المجموع العام"));
        add({3}, QStringLiteral("المجموع الخام"));
        add({4}, QStringLiteral("مجموع الأجر الأساسي"));
        add({5}, QStringLiteral("مجموع المنح"));
        add({6}, QStringLiteral("مجموع المنحة العائلية"));
        add({7}, QStringLiteral("مجموع الإقتطاعات"));
        add({401}, QStringLiteral("الأجر القاعدي"));
        add({402, 403}, QStringLiteral("منحة الخبرة المهنية"));
        add({404}, QStringLiteral("تعويض الخبرة الخبرة المهنية"));
        add({405}, QStringLiteral("Indemnité complémentaire de revenu"));
        add({406}, QStringLiteral("الزيادة الإستدلالية في المنصب العالي"));
        add({407, 408, 409}, QStringLiteral("منحة المردودية"));
        add({410}, QStringLiteral("Bonification IDR"));
        add({412}, QStringLiteral("Autre Rémunération Principale"));
        add({414}, QStringLiteral("منحة أبن الشهيد"));
        add({501}, QStringLiteral("Indemnité de service permanent"));
        add({502}, QStringLiteral("Indemnité du Travail poste"));
        add({503}, QStringLiteral("منحة الضرر"));
        add({504, 505, 506, 507}, QStringLiteral("Indemnité de sujétion spéciale"));
        add({508, 526}, QStringLiteral("Indemnité de risque et d'astreint"));
        add({509}, QStringLiteral("Indemnité personne infirmier"));
        add({510}, QStringLiteral("Indemnité de zone géographique"));
        add({511}, QStringLiteral("منحة التوثيق"));
        add({512}, QStringLiteral("Indemnité de Contrôle et Vérification"));
        add({513}, QStringLiteral("منحة التأهيل"));
        add({514}, QStringLiteral("Indemnité de véhicule"));
        add({515}, QStringLiteral("Indemnité de caisse"));
        add({516}, QStringLiteral("Indemnité de représentation"));
        add({517}, QStringLiteral("Indemnité de Respons . Pers"));
        add({518}, QStringLiteral("Indemnité spécifique au poste"));
        add({519}, QStringLiteral("Indemnité de logement"));
        add({520}, QStringLiteral("Indemnité de Responsabilité (Fonct Sup)"));
        add({521}, QStringLiteral("Indemnité de tournée"));
        add({522}, QStringLiteral("Indemnité pour tache d'enseign. et de formation"));
        add({523}, QStringLiteral("منحة جزافية التعويضية"));
        add({524}, QStringLiteral("Indemnité des services techniques.communs"));
        add({525}, QStringLiteral("Indemnité des services administratifs.communs"));
        add({527}, QStringLiteral("تعويض الضرر"));
        add({528}, QStringLiteral("Prime de Soutien Pedagogique"));
        add({529}, QStringLiteral("Indemnité de Gravité"));
        add({530}, QStringLiteral("Indemnité de Corp.Com 10%"));
        add({590}, QStringLiteral("Autre indemnité 1"));
        add({591}, QStringLiteral("Autre indemnité 2 (trop perçu)"));
        add({601}, QStringLiteral("المنحة العائلية"));
        add({602}, QStringLiteral("القيمة المضافة للمنحة العائلية"));
        add({603, 604}, QStringLiteral("منحة الأجر الوحيد"));
        add({605}, QStringLiteral("IPSU"));
        add({606}, QStringLiteral("المنحة المدرسية"));
        add({610}, QStringLiteral("منح عائلية أخرى"));
        add({701}, QStringLiteral("الضمان الاجتماعي"));
        add({702}, QStringLiteral("التعاضدية"));
        add({703}, QStringLiteral("Retenu 1"));
        add({704}, QStringLiteral("Retenu 2"));
        add({705}, QStringLiteral("Opposition"));
        add({706, 707}, QStringLiteral("إقتطاع الضريبة على الدخل"));
        add({kAbsences}, QStringLiteral("إقتطاعات الغيابات"));
        return m;
    }();
    return libelles;
}

// The codes in the order of the statement's rows: the principal pay and allowances, the
// gross, the family benefits and their total, the general total, the deductions and their
// total, the net last. The totals 4 and 5 get no row.
const std::vector<int>& OrdreRubriques()
{
    static const std::vector<int> ordre = [] {
        std::vector<int> v;
        const auto range = [&v](int from, int to) {
            for (int c = from; c <= to; ++c)
                v.push_back(c);
        };
        range(400, 599);
        v.push_back(3);
        range(600, 699);
        v.push_back(6);
        v.push_back(2);
        range(700, 799);
        v.push_back(7);
        v.push_back(1);
        return v;
    }();
    return ordre;
}

using TMontants = std::array<double, kMaxCode + 1>;

// An employee's amounts per pay item code: the three months of the monthly computation, the
// performance bonus, the spare column (always 0) and their sum.
struct TTablesTrimestre {
    std::array<TMontants, 3> Mois{};
    TMontants Prime{};
    TMontants Autre{};
    TMontants Somme{};
};

// Column-1 amounts of a computation, per code, added over its pay-scale periods: a bonus
// whose run straddles a change of period counts every part of it.
void LireMontants(const TTraitement* traitement, TMontants& montants)
{
    if (!traitement)
        return;
    for (int code = 1; code <= kMaxCode; ++code)
        if (const TLigneRubrique* ligne = traitement->FindLigne(code))
            montants[size_t(code)] = ligne->Montant[1];
}

class TReleveTrimestriel
{
  public:
    /// Fills the block of one employee at `offset`; returns the rows the block takes, a
    /// multiple of the block's height (more than one block when its item rows run past).
    int EcrireEmploye(const Query& employe, int offset)
    {
        const auto cell = [offset](const char* name, const TExcelValue& value) {
            ExcelSetCell(MSExcel, QString::fromLatin1(name), value, offset);
        };
        cell("B5", employe.Str(QStringLiteral("nom_ar")));
        cell("I5", ShortDateText(employe.Date(QStringLiteral("date_n"))) + QLatin1Char(' ') +
                       employe.Str(QStringLiteral("lieu_n")));
        if (const TGradeinfo* fonction = GradeOf(employe.Int(QStringLiteral("SITUATION_GRADE_FONCTION"))))
            cell("B6", fonction->libelle_ar.isEmpty() ? fonction->libelle_fr : fonction->libelle_ar);
        if (const TGradeinfo* actuel = GradeOf(employe.Int(QStringLiteral("SITUATION_GRADE_ACTUEL"))))
            cell("I6", QString::number(actuel->categorie));
        cell("I7", (employe.Int(QStringLiteral("SITUATION_SF")) == 1 ? QStringLiteral("م") : QStringLiteral("أ")) +
                       QLatin1Char('/') + QString::number(employe.Int(QStringLiteral("SITUATION_NEA"))) +
                       QLatin1Char('/') + QString::number(employe.Int(QStringLiteral("SITUATION_NE10"))));
        cell("B7", employe.Str(QStringLiteral("rib_banque")) + QLatin1Char('.') +
                       employe.Str(QStringLiteral("rib_agence")) + QLatin1Char('.') +
                       employe.Str(QStringLiteral("rib_compte")) + QLatin1Char('.') +
                       employe.Str(QStringLiteral("rib_cle")));
        cell("K6", QString::number(employe.Int(QStringLiteral("SITUATION_ECHELON"))));

        const int matricule = employe.Int(QStringLiteral("matricule"));
        const std::unique_ptr<TTraitement> mensuel = CreateTraitement(matricule, TypePayeTraitement);
        const std::unique_ptr<TTraitement> prime = CreateTraitement(matricule, TypePayePrime);
        cell("N7", TExcelValue::Amount(prime ? prime->Parametres->Data.note
                                             : employe.Real(QStringLiteral("SITUATION_NOTE1"))));
        if (mensuel) {
            const TTraitement_detail* detail = mensuel->GetDetail(0);
            const TSituationInf* situation = mensuel->GetSituation(1);
            if (detail && situation)
                cell("N6", detail->GetIndice(situation->GradeActuel) +
                               detail->GetIndiceEchelon(situation->GradeActuel, situation));
        }

        mTables = TTablesTrimestre{};
        LireMontants(mensuel.get(), mTables.Mois[0]);
        mTables.Mois[1] = mTables.Mois[0];
        mTables.Mois[2] = mTables.Mois[0];
        LireMontants(prime.get(), mTables.Prime);
        for (size_t c = 1; c <= kMaxCode; ++c)
            mTables.Somme[c] =
                mTables.Mois[0][c] + mTables.Mois[1][c] + mTables.Mois[2][c] + mTables.Prime[c] + mTables.Autre[c];

        mCompteur = -1;
        mOffset = offset;
        for (int code : OrdreRubriques())
            WriteTrimestreRubriqueRow(code);
        const int pages = mCompteur < kRubriquesPremierePage
                              ? 1
                              : 2 + (mCompteur - kRubriquesPremierePage) / kRubriquesPageSuivante;
        return pages * kHauteur;
    }

  private:
    // Row on the sheet of the employee's item row `index` (from 0).
    int LigneRubrique(int index) const
    {
        if (index < kRubriquesPremierePage)
            return mOffset + kPremiereLigne + index;
        const int suite = index - kRubriquesPremierePage;
        const int page = 1 + suite / kRubriquesPageSuivante;
        return mOffset + kHauteur * page + 3 + suite % kRubriquesPageSuivante;
    }

    // The row of one pay item for the current employee, with the sum of its five amounts.
    void WriteTrimestreRubriqueRow(int code)
    {
        if (mTables.Somme[size_t(code)] == 0.0 && code != kAbsences)
            return;
        ++mCompteur;
        const int r = LigneRubrique(mCompteur);
        // Rows past the block go on pages of their own that start, like the block, with the
        // employee's name and the column headings; the next employee's block follows them.
        if (mCompteur >= kRubriquesPremierePage && (mCompteur - kRubriquesPremierePage) % kRubriquesPageSuivante == 0) {
            const int debut = r - 2;
            ExcelSelectCell(MSExcel, debut, 1);
            ExcelPageBreak(MSExcel);
            ExcelCopyRows(MSExcel, mOffset + kLigneNom, debut);
            ExcelCopyRows(MSExcel, kLigneEntetes, debut + 1);
        }
        // Rows below those the template formats take the look of its item row (borders,
        // number format, merged columns).
        if (r - mOffset > kDerniereLigneModele)
            ExcelCopyRows(MSExcel, kPremiereLigne, r);
        const int decalage = r - kPremiereLigne;
        const size_t c = size_t(code);
        ExcelSetCell(MSExcel, QStringLiteral("A10"), LibelleRubriqueTrimestre(code), decalage);
        ExcelSetCell(MSExcel, QStringLiteral("C10"), TExcelValue::Amount(mTables.Mois[0][c]), decalage);
        ExcelSetCell(MSExcel, QStringLiteral("E10"), TExcelValue::Amount(mTables.Mois[1][c]), decalage);
        ExcelSetCell(MSExcel, QStringLiteral("G10"), TExcelValue::Amount(mTables.Mois[2][c]), decalage);
        ExcelSetCell(MSExcel, QStringLiteral("I10"), TExcelValue::Amount(mTables.Prime[c]), decalage);
        ExcelSetCell(MSExcel, QStringLiteral("K10"), TExcelValue::Amount(mTables.Autre[c]), decalage);
        ExcelSetCell(MSExcel, QStringLiteral("M10"),
                     TExcelValue::Formula(QStringLiteral("=C%1+E%1+G%1+I%1+K%1").arg(r)), decalage);
    }

    TTablesTrimestre mTables;
    int mCompteur = -1;
    int mOffset = 0;
};

} // namespace

QString TitreTrimestreAR(int trimestre, int annee)
{
    static const QStringList ordinaux = {QStringLiteral("الأول"), QStringLiteral("الثاني"),
                                         QStringLiteral("الثالث"), QStringLiteral("الرابع")};
    return QStringLiteral("كشف راتب الثلاثـــي ") + ordinaux.value(trimestre - 1) + QStringLiteral(" \\ ") +
           QString::number(annee);
}

QString TitreTrimestreFR(int trimestre)
{
    static const QStringList rangs = {QStringLiteral("1er"), QStringLiteral("2em"), QStringLiteral("3em"),
                                      QStringLiteral("4em")};
    return QStringLiteral("Relevé de Paie du ") + rangs.value(trimestre - 1) + QStringLiteral(" Trimestre");
}

QString LibelleRubriqueTrimestre(int code)
{
    const auto fixe = LibellesFixes().find(code);
    if (fixe != LibellesFixes().end() && !Trimmed(fixe->second).isEmpty())
        return Trimmed(fixe->second);
    const TRubrique_Def* def =
        PayeInf && PayeInf->Rubriques[0] ? PayeInf->Rubriques[0]->FindByCode(code) : nullptr;
    if (!def)
        return {};
    return def->libelle_ar.isEmpty() ? def->libelle_fr : def->libelle_ar;
}

void ExportRelevePayeTrimestriel(int, int annee, int trimestre, const QString&, const QDate&)
{
    TClasseurExport classeur(QStringLiteral("releve_paye_trimestriel.xlt"), QStringLiteral("Relevé de Paye Trimestriel"));
    const bool rempli = classeur.Fill([&] {
        ExcelSelectSheet(MSExcel, QStringLiteral("PAGE1"));
        ExcelSetCell(MSExcel, QStringLiteral("K1"), Profile ? Profile->ReadString(QString::fromLatin1(ProfileKey::ENTETE_AR_3))
                                                            : QString());
        ExcelSetCell(MSExcel, QStringLiteral("E1"), TitreTrimestreAR(trimestre, annee));
        ExcelSetCell(MSExcel, QStringLiteral("E2"), TitreTrimestreFR(trimestre));

        const std::unique_ptr<Query> employes = EmployesQuery(QString());
        TReleveTrimestriel releve;
        // The template's block stays on rows 1 to 39 while the employees' blocks are made
        // from it below, then goes.
        int fin = kHauteur;
        {
            TProgressScope progress(employes->RecordCount(),
                                    QStringLiteral("Préparation du Relevé de Paye Trimestriel PAGE1"));
            for (employes->First(); !employes->Eof(); employes->Next()) {
                const int offset = fin;
                ExcelSelectCell(MSExcel, offset + 1, 1);
                ExcelPageBreak(MSExcel);
                ExcelCopyRows(MSExcel, QStringLiteral("1:%1").arg(kHauteur), offset + 1);
                fin = offset + releve.EcrireEmploye(*employes, offset);
                progress.Step();
            }
        }
        ExcelDeleteRows(MSExcel, QStringLiteral("1:%1").arg(kHauteur));
        ExcelSetPrintArea(MSExcel, fin > kHauteur ? QStringLiteral("$A$1:$N$%1").arg(fin - kHauteur) : QString());
    });
    if (rempli)
        classeur.Show(QStringLiteral("PAGE1"));
}
