#pragma once
// Pay-item definitions: what each pay line is, how its amount is computed, and the
// amounts that depend on the employee's grade or category.
#include "core/OwnedList.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class Tfdb;
class Database;
class TListGrades;
struct TGradeinfo;
struct TRubrique_Def;

/// Amount of an item for one grade.
struct TGradeBenefItem {
    TGradeinfo* PGrade = nullptr;  ///< grade of the pay model's grade list (not owned)
    double valeur2007 = 0.0;       ///< amount used in pay-scale periods below 11
    double valeur2008 = 0.0;       ///< amount used from period 11 on
};

/// The per-grade amounts of one item (rows of bv_rub_grades).
class TGradeBenef : public TOwnedList<TGradeBenefItem> {
public:
    explicit TGradeBenef(TRubrique_Def* def) : mDef(def) {}
    TRubrique_Def* Def() const { return mDef; }
    /// First item of the grade with that code; nullptr when none.
    TGradeBenefItem* FindByGrade(int code) const;
    /// Appends an item; the list owns it. Returns the item.
    TGradeBenefItem* Add(std::unique_ptr<TGradeBenefItem> item);
    /// Removes and frees the item; nothing happens when it is not in the list.
    void Remove(TGradeBenefItem* item);
    /// Reads the item's non-zero amounts of the grades in `grades` (other grades are skipped).
    void Load(const Tfdb& db, const TListGrades& grades);
    /// Replaces the stored amounts of the grades in `grades` by the non-zero items of the
    /// list; rows of other grades are left alone. Throws DbError.
    void Save(Database& db, const TListGrades& grades) const;
    /// Writes only the amounts that differ from `avant` (the list as it was when the edit
    /// began): a grade whose amounts changed or that was added gets its row replaced, one
    /// removed or brought to two zero amounts loses it; every other row stays as stored.
    /// Throws DbError.
    void SaveChanges(Database& db, const TGradeBenef& avant) const;
    /// A copy of the list (same grades, same amounts) for the same definition.
    std::unique_ptr<TGradeBenef> Copie() const;

private:
    TRubrique_Def* mDef;
};

/// Amount of an item for one grade category.
struct TCategorieBenefItem {
    int Categorie = 0;  ///< the grade's categorie
    double valeur = 0.0;
};

/// The per-category amounts of one item (rows of bv_rub_Categories).
class TCategorieBenef : public TOwnedList<TCategorieBenefItem> {
public:
    explicit TCategorieBenef(TRubrique_Def* def) : mDef(def) {}
    TRubrique_Def* Def() const { return mDef; }
    /// First item of that category; nullptr when none.
    TCategorieBenefItem* FindByCategorie(int categorie) const;
    /// Appends an item; the list owns it. Returns the item.
    TCategorieBenefItem* Add(std::unique_ptr<TCategorieBenefItem> item);
    /// Reads the item's category amounts (category 0 is skipped).
    void Load(const Tfdb& db);
    /// Replaces the item's stored category amounts by the non-zero items. Throws DbError.
    void Save(Database& db) const;
    /// Writes only the category amounts that differ from `avant`, as TGradeBenef::SaveChanges.
    void SaveChanges(Database& db, const TCategorieBenef& avant) const;
    /// A copy of the list for the same definition.
    std::unique_ptr<TCategorieBenef> Copie() const;

private:
    TRubrique_Def* mDef;
};

/// One pay-item definition (one row of bv_rubriques or bv_rubriques1).
struct TRubrique_Def {
    TRubrique_Def();
    TRubrique_Def(const TRubrique_Def&) = delete;
    TRubrique_Def& operator=(const TRubrique_Def&) = delete;

    int code_rub = 0;     ///< 1-7 totals; then 401-499, 501-599, 601-699, 701-799
    QString libelle_fr;
    QString libelle_ar;
    QString abrev_fr;
    QString abrev_ar;
    int status = 0;       ///< 0 never, 1 always, 2 periods 7 and above, 3 periods 1 to 6
    int bareme = 0;       ///< 0 by period, 1 current grid, 2 former grid
    int mode_calcul = 0;  ///< 0 manual, 1 fixed amount, 2-7 rate on a base, 255 pre-programmed
    int soumis_ss = 0;    ///< 1 when subject to social security
    int attribution = 0;  ///< 0 own valeur, 1 amount of the grade, 2 amount of the category
    int valeur_type = 0;  ///< 0 none, 1 rate, 2 amount
    double valeur = 0.0;
    std::unique_ptr<TGradeBenef> GradeBenef;          ///< amounts per grade (owned)
    std::unique_ptr<TCategorieBenef> CategorieBenef;  ///< amounts per category (owned)
};

/// One definition set: set 0 (bv_rubriques) for the monthly salary, back pay and
/// comparison; set 1 (bv_rubriques1) for the bonus.
class TRubriqueDefs : public TOwnedList<TRubrique_Def> {
public:
    /// Loads set `kind` (any kind but 1 loads bv_rubriques) in code order. Per-grade amounts
    /// are resolved against `grades`, which must outlive the set. Item 414 is first made
    /// sure to exist in bv_rubriques.
    TRubriqueDefs(Tfdb& db, int kind, const TListGrades& grades);

    int Kind() const { return mKind; }
    /// The table of the set: bv_rubriques1 for set 1, else bv_rubriques.
    QString TableName() const;
    /// First definition with that code; nullptr when none.
    TRubrique_Def* FindByCode(int code) const;

    /// Writes the definition, its per-grade amounts (grades of the set's grade list only)
    /// and its per-category amounts, all in one transaction. With `gradesAvant` and
    /// `categoriesAvant` (the two lists as they were when the edit began), only the amounts
    /// that differ from them are written, so that rows changed elsewhere since (the other
    /// set shares them) are not put back. On failure nothing is changed in the database,
    /// the operator is told, and false is returned.
    bool UpdateRubrique(const TRubrique_Def* def, const TGradeBenef* gradesAvant = nullptr,
                        const TCategorieBenef* categoriesAvant = nullptr);
    /// Reads again the per-grade and per-category amounts of the definition `code` (the
    /// rows both sets share, after the other set saved them). Nothing when the set has no
    /// such definition.
    void RechargeMontants(int code);

private:
    Tfdb& mDb;
    int mKind;
    const TListGrades& mGrades;
};

/// Calculation-mode labels and their codes, index by index (the property dialog's choice).
extern const std::array<QString, 9> ModeCalculLabels;
extern const std::array<int, 9> ModeCalculCodes;

/// Label of an employee state: 1 "Bloqué Sauf PF", 2 "Maternité", 3 "Bloqué"; empty otherwise.
QString EtatLabel(int etat);
/// Banner of an employee state on the back-pay, bonus and comparison screens:
/// 1 "POSTE BLOQUE SAUF PF", 2 "MATERNITÉ", 3 "POSTE BLOQUE"; empty otherwise.
QString EtatBanner(int etat);
