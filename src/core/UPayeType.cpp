/*
 * Builds the pay model from a database and registers it in the global PayeInf, which the
 * destructor clears only while it still points at this object. Grades are loaded before the two
 * definition sets, which take them by reference. A save in one set makes the other set reread the
 * shared amounts of the same item.
 */
#include "core/UPayeType.h"

#include "core/UDB.h"

TPayeInf* PayeInf = nullptr;

TPayeInf::TPayeInf(Tfdb& db) : mDb(db)
{
    PayeInf = this;
    ReloadGradesAndRubriques();
    Periodes = std::make_unique<TPeriode_bareme>(mDb);
    Bareme = std::make_unique<TBareme>(mDb);
    BaremeICR = std::make_unique<TBareme_ICR>();
    Folios = std::make_unique<TListFolios>(mDb);
    Structures = std::make_unique<TListStructures>(mDb);
    Chapitres = std::make_unique<TListChapitres>(mDb);
}

TPayeInf::TPayeInf() : TPayeInf(*fdb) {}

TPayeInf::~TPayeInf()
{
    // This check keeps the destruction of a model that has since been replaced as PayeInf from
    // clearing the newer model's pointer.
    if (PayeInf == this)
        PayeInf = nullptr;
}

void TPayeInf::ReloadGradesAndRubriques()
{
    // The definitions point at grade records: free them before the grades they point at.
    Rubriques[1].reset();
    Rubriques[0].reset();
    Grades = std::make_unique<TListGrades>(mDb);
    Rubriques[0] = std::make_unique<TRubriqueDefs>(mDb, 0, *Grades);
    Rubriques[1] = std::make_unique<TRubriqueDefs>(mDb, 1, *Grades);
}

bool TPayeInf::UpdateRubrique(int set, const TRubrique_Def* def, const TGradeBenef* gradesAvant,
                              const TCategorieBenef* categoriesAvant)
{
    TRubriqueDefs* defs = set >= 0 && set < int(Rubriques.size()) ? Rubriques[size_t(set)].get() : nullptr;
    if (!defs || !def || !defs->UpdateRubrique(def, gradesAvant, categoriesAvant))
        return false;
    // Both sets share the item's per-grade and per-category rows.
    for (const auto& autre : Rubriques)
        if (autre && autre.get() != defs)
            autre->RechargeMontants(def->code_rub);
    return true;
}
