/*
 * Builds the reference lists of the pay model from the payroll database: the corps labels and the
 * visible grades go into TListGrades, while folios, structures and budget chapters share one
 * loader that reads a code column and the two labels of each row. Each constructor runs its query
 * once and leaves its list empty when the query cannot be opened. Rows are kept in the order the
 * query sorts them. FindByCode and FillStrings work only on what was loaded, so a grade hidden in
 * the table is absent from both.
 */
#include "core/UPayeTypeGrades.h"

#include "common/BVLib.h"
#include "core/UDB.h"

namespace {

// Code and labels of a reference list row; labels are kept as stored.
template <class T, class Code>
void LoadCodeLabels(const Tfdb& db, const QString& sql, const QString& codeColumn, Code T::*code,
                    std::vector<std::unique_ptr<T>>& items)
{
    // A query that cannot be opened tests false; the list is then left untouched.
    auto q = db.GetQuery(sql);
    if (!q)
        return;
    for (q->First(); !q->Eof(); q->Next()) {
        auto item = std::make_unique<T>();
        // The code is written through the member pointer, so the same loader fills the int codes
        // of folios and structures and the QString code of chapters.
        q->Read(codeColumn, (*item).*code);
        q->Read(QStringLiteral("libelle_fr"), item->libelle_fr);
        q->Read(QStringLiteral("libelle_ar"), item->libelle_ar);
        items.push_back(std::move(item));
    }
}

// Reads a text column and returns it trimmed, for labels stored with padding.
QString TrimmedText(const Query& q, const QString& column)
{
    QString s;
    q.Read(column, s);
    return Trimmed(s);
}

} // namespace

TListGrades::TListGrades(const Tfdb& db)
{
    if (auto q = db.GetQuery(QStringLiteral("select * from bv_corps order by corps"))) {
        // One label per row, so that positions match the rows even when a label is missing.
        for (q->First(); !q->Eof(); q->Next())
            mCorps << TrimmedText(*q, QStringLiteral("libelle_fr"));
    }
    auto q = db.GetQuery(QStringLiteral("select * from bv_grades where visible=1 order by code_grade"));
    if (!q)
        return;
    // ordinal counts the loaded grades from 0 in code order; hidden grades take no number.
    int ordinal = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        TGradeinfo& g = AddNew();
        g.ordinal = ordinal++;
        q->Read(QStringLiteral("code_grade"), g.code_grade);
        q->Read(QStringLiteral("corps"), g.corps);
        g.libelle_fr = TrimmedText(*q, QStringLiteral("libelle_fr"));
        g.libelle_ar = TrimmedText(*q, QStringLiteral("libelle_ar"));
        q->Read(QStringLiteral("categorie"), g.categorie);
        q->Read(QStringLiteral("categorie_2007"), g.categorie_2007);
        q->Read(QStringLiteral("section_2007"), g.section_2007);
        q->Read(QStringLiteral("num_folio"), g.num_folio);
        q->Read(QStringLiteral("max_note_prime"), g.max_note_prime);
    }
}

TGradeinfo* TListGrades::FindByCode(int code) const
{
    return FindFirst([code](const TGradeinfo& g) { return g.code_grade == code; });
}

void TListGrades::FillStrings(QStringList& strings) const
{
    strings.clear();
    for (const auto& g : mItems) {
        // Example: fr "Ingénieur" with ar empty gives "Ingénieur"; with both labels it gives
        // "Ingénieur/ar label". For code 12 the line is then "12- Ingénieur".
        const QString label = (!g->libelle_fr.isEmpty() && !g->libelle_ar.isEmpty())
                                  ? g->libelle_fr + u'/' + g->libelle_ar
                                  : g->libelle_fr + g->libelle_ar;
        strings << QString::number(g->code_grade) + QStringLiteral("- ") + label;
    }
}

TListFolios::TListFolios(const Tfdb& db)
{
    LoadCodeLabels(db, QStringLiteral("select * from FOLIO order by num_folio"), QStringLiteral("num_folio"),
                   &TFolioinfo::num_folio, mItems);
}

TListStructures::TListStructures(const Tfdb& db)
{
    LoadCodeLabels(db, QStringLiteral("select * from structures order by code_structure"),
                   QStringLiteral("code_structure"), &TStructureinfo::code_structure, mItems);
}

TListChapitres::TListChapitres(const Tfdb& db)
{
    LoadCodeLabels(db, QStringLiteral("select * from chapitres order by code_chap"), QStringLiteral("code_chap"),
                   &TChapitreinfo::code_chap, mItems);
}
