#pragma once
// The second print form: the reference documents besides the pay documents (a staff list
// with one chosen column, the income-tax tables, the index grids, the grade grid, the ICR
// and IFC scales). Created for one print and freed after it; the reports built from the pay
// model's lists produce their rows on demand, one per call of their NeedData handler.
#include "platform/report/QuickRep.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>

class Query;
struct TBaremeICRItem;

/// The report form. Builds every layout when created.
class TFPrn2
{
  public:
    TFPrn2();
    ~TFPrn2();
    TFPrn2(const TFPrn2&) = delete;
    TFPrn2& operator=(const TFPrn2&) = delete;

    // Staff list: running number, matricule, name and one chosen column, one row per QPrint
    // row.
    TQuickRep QRep_Liste_poste_01;
    std::array<TQRLabel*, 3> ListeEntete{}; ///< institution header lines
    TQRLabel* ListeSousTitre = nullptr;     ///< "( " heading " )"
    TQRMemo* ListeTitreColonne = nullptr;   ///< heading of the chosen column
    TQRDBText* ListeChamp = nullptr;        ///< the chosen column's field (empty: blank column)
    std::unique_ptr<Query> QPrint;
    std::unique_ptr<TQRDataSource> QPrintDataSet;

    // Income-tax table: one row per taxable amount, the report's Tag as the amount cursor.
    TQuickRep QRep_Bareme_IRG;
    TQRLabel* IRGTitre = nullptr;
    TQRLabel* IRGSoumis = nullptr;  ///< "Mensuel Soumis"
    TQRLabel* IRGMontant = nullptr; ///< "IRG"
    int IRGAnnee = 2022;
    void QRep_Bareme_IRGNeedData(TQuickRep& report, bool& moreData);

    // Index grid of one pay-scale period (the report's Tag): one block per category.
    TQuickRep QRep_bareme_RP2008;
    TQRLabel* GrilleTitre = nullptr;
    TQRLabel* GrilleCategorie = nullptr;   ///< "CATEGORIE : " c, or the out-of-category section
    TQRLabel* GrilleIndice = nullptr;      ///< base index
    TQRLabel* GrilleBase = nullptr;        ///< base salary
    TQRMemo* GrillePoints = nullptr;       ///< index points of echelons 1 to 12
    TQRMemo* GrilleIEP = nullptr;          ///< amounts of echelons 1 to 12
    TQRMemo* GrilleRemuneration = nullptr; ///< base salary + echelon amount
    QList<int> Categories;                 ///< the categories to print, in order
    int CategorieSuivante = 0;             ///< position in Categories of the next block
    void QRep_bareme_RP2008NeedData(TQuickRep& report, bool& moreData);

    // Grade grid: one block per grade of the pay model (the report's Tag as the cursor), the
    // net pay at echelons 0 to 12.
    TQuickRep QRep_Grille_grades;
    TQRLabel* GradeLibelle = nullptr;
    TQRLabel* GradeCategorie = nullptr;
    TQRMemo* GradeNets = nullptr;
    int GradeMatricule = 0;    ///< the employee whose pay is put on each grade
    bool GradeEmploye = false; ///< there is such an employee
    void QRep_Grille_gradesNeedData(TQuickRep& report, bool& moreData);

    // IFC scale: a formatted text shown as it is.
    TQuickRep QRep_IFC;
    TQRRichText* IFCTexte = nullptr;

    // ICR scale: the records of one band of the ICR grid.
    TQuickRep QRep_bareme_ICR;
    TQRLabel* ICRCategorie = nullptr;
    TQRLabel* ICRSection = nullptr;
    TQRLabel* ICRMontant = nullptr;
    int ICRPeriode = 2;
    const TBaremeICRItem* ICRCourant = nullptr; ///< the next record to print
    void QRep_bareme_ICRNeedData(TQuickRep& report, bool& moreData);
};

/// Caption of an index-grid block: "CATEGORIE : " c below 100, else "Hors Catégorie
/// Subdivision " followed by c div 100.
QString CategorieCaption(int categorie);
/// "1er", "2ème" ... "12ème".
QString EchelonCaption(int echelon);
