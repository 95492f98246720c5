#pragma once
// Reference lists of the pay model: grades with their corps, folios, structures and
// budget chapters, each read once from the payroll database.
#include "core/OwnedList.h"

#include <QString>
#include <QStringList>

class Tfdb;

/// One grade (one visible row of bv_grades).
struct TGradeinfo {
    int code_grade = 0;      ///< grade code stored by employees and situations
    int ordinal = 0;         ///< position in the grade list, from 0
    int corps = 1;           ///< corps number (1 when not stored)
    QString libelle_fr;      ///< French label, trimmed
    QString libelle_ar;      ///< Arabic label, trimmed
    int categorie = 0;       ///< category on the current grids (periods above 6)
    int categorie_2007 = 0;  ///< category on the former grids (periods up to 6)
    int section_2007 = 0;    ///< section on the former grids
    int num_folio = 0;
    int max_note_prime = 0;  ///< highest bonus mark of the grade
};

/// The visible grades (visible = 1) in code order, and the corps labels.
class TListGrades : public TOwnedList<TGradeinfo> {
public:
    /// Loads the corps labels and the visible grades; a list that cannot be read stays empty.
    explicit TListGrades(const Tfdb& db);
    /// The first grade with that code; nullptr when none (or the grade is not visible).
    TGradeinfo* FindByCode(int code) const;
    /// One line per grade: code, "- ", then "fr/ar" when both labels exist, else the one there is.
    void FillStrings(QStringList& strings) const;
    /// Corps labels, one per row of bv_corps in corps order.
    const QStringList& Corps() const { return mCorps; }

private:
    QStringList mCorps;
};

struct TFolioinfo {
    int num_folio = 0;
    QString libelle_fr;
    QString libelle_ar;
};

struct TStructureinfo {
    int code_structure = 0;
    QString libelle_fr;
    QString libelle_ar;
};

struct TChapitreinfo {
    QString code_chap;
    QString libelle_fr;
    QString libelle_ar;
};

/// Folios (table FOLIO, in num_folio order).
class TListFolios : public TOwnedList<TFolioinfo> {
public:
    explicit TListFolios(const Tfdb& db);
};

/// Structures (table structures, in code_structure order).
class TListStructures : public TOwnedList<TStructureinfo> {
public:
    explicit TListStructures(const Tfdb& db);
};

/// Budget chapters (table chapitres, in code_chap order).
class TListChapitres : public TOwnedList<TChapitreinfo> {
public:
    explicit TListChapitres(const Tfdb& db);
};
