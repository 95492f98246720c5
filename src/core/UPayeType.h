#pragma once
// The pay model: everything the pay calculation and the screens look up again and again,
// read once from the payroll database when it is connected.
#include "core/UPayeTypeBareme.h"
#include "core/UPayeTypeGrades.h"
#include "core/UPayeTypeRubriques.h"

#include <array>
#include <memory>

class Tfdb;

/// The one pay model. Creating it installs it as PayeInf; destroying it resets PayeInf.
/// Callers read its fields directly.
class TPayeInf {
public:
    /// Builds the model from `db`: grades, definition sets 0 and 1, periods, grids, ICR grid,
    /// folios, structures, chapters, in that order.
    explicit TPayeInf(Tfdb& db);
    /// Builds the model from the program's data module (fdb).
    TPayeInf();
    ~TPayeInf();
    TPayeInf(const TPayeInf&) = delete;
    TPayeInf& operator=(const TPayeInf&) = delete;

    /// Reloads the grade list and both definition sets (after the grade configuration).
    void ReloadGradesAndRubriques();
    /// Saves `def`, a definition of set `set` (TRubriqueDefs::UpdateRubrique with the lists
    /// as they were when the edit began), then reads the shared per-grade and per-category
    /// amounts of the same item in the other set again. False when not saved.
    bool UpdateRubrique(int set, const TRubrique_Def* def, const TGradeBenef* gradesAvant,
                        const TCategorieBenef* categoriesAvant);

    /// Children paid at the full rate by the family allowance (item 601).
    int LimiteEnfants = 5;
    /// Monthly base at or below which the single-income allowance (item 605) is granted.
    double PlafondSalaireUnique = 7040.0;

    std::unique_ptr<TListGrades> Grades;
    std::array<std::unique_ptr<TRubriqueDefs>, 2> Rubriques;  ///< [0] bv_rubriques, [1] bv_rubriques1
    std::unique_ptr<TPeriode_bareme> Periodes;
    std::unique_ptr<TBareme> Bareme;
    std::unique_ptr<TBareme_ICR> BaremeICR;
    std::unique_ptr<TListFolios> Folios;
    std::unique_ptr<TListStructures> Structures;
    std::unique_ptr<TListChapitres> Chapitres;

private:
    Tfdb& mDb;
};

/// The pay model in force; nullptr while no database is connected.
extern TPayeInf* PayeInf;
