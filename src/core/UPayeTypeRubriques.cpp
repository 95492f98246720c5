/*
 * Loads and saves the pay-item definitions of one set, each with its per-grade and per-category
 * amounts. TRubriqueDefs reads the set's table in code order, and every definition then has its
 * TGradeBenef and TCategorieBenef read their rows; both lists reach the item's code through a
 * back-pointer to the definition. UpdateRubrique writes the definition row and both amount lists
 * in one transaction. The lists are either replaced in full (Save) or, given copies taken with
 * Copie before the edit, only the rows whose amounts differ are rewritten (SaveChanges). Zero
 * amounts are not written as rows. The file also holds the calculation-mode labels and the
 * employee-state labels.
 */
#include "core/UPayeTypeRubriques.h"

#include "common/BVLib.h"
#include "common/Prompter.h"
#include "core/UDB.h"
#include "core/UPayeTypeGrades.h"

#include <algorithm>
#include <optional>
#include <utility>

// Index i of this array describes code ModeCalculCodes[i]. Index and code agree up to 7, but the
// last entry, "Préprogrammé", is code 255, so a stored mode must be mapped through the codes array
// rather than used as an index.
const std::array<QString, 9> ModeCalculLabels = {
    QStringLiteral("Manuel"),
    QStringLiteral("Montant fixe"),
    QStringLiteral("Taux*<Traitement Base Grade Origine>"),
    QStringLiteral("Taux*<Traitement Base Grade Actuel>"),
    QStringLiteral("Taux*<Traitement Base Grade Fonction>"),
    QStringLiteral("Taux*(<Traitement Base Grade Origine> + IEP)"),
    QStringLiteral("Taux*(<Traitement Base Grade Actuel> + IEP)"),
    QStringLiteral("Taux*(<Traitement Base Grade Fonction> + IEP)"),
    QStringLiteral("Préprogrammé"),
};
const std::array<int, 9> ModeCalculCodes = {0, 1, 2, 3, 4, 5, 6, 7, 255};

QString EtatLabel(int etat)
{
    switch (etat) {
    case 1:
        return QStringLiteral("Bloqué Sauf PF");
    case 2:
        return QStringLiteral("Maternité");
    case 3:
        return QStringLiteral("Bloqué");
    default:
        return {};
    }
}

QString EtatBanner(int etat)
{
    switch (etat) {
    case 1:
        return QStringLiteral("POSTE BLOQUE SAUF PF");
    case 2:
        // The banner for state 2 is its label upper-cased: "MATERNITÉ".
        return EtatLabel(2).toUpper();
    case 3:
        return QStringLiteral("POSTE BLOQUE");
    default:
        return {};
    }
}

// ---- per-grade amounts ----

TGradeBenefItem* TGradeBenef::FindByGrade(int code) const
{
    // Items with no grade never match.
    return FindFirst([code](const TGradeBenefItem& it) { return it.PGrade && it.PGrade->code_grade == code; });
}

TGradeBenefItem* TGradeBenef::Add(std::unique_ptr<TGradeBenefItem> item) { return Adopt(std::move(item)); }

void TGradeBenef::Remove(TGradeBenefItem* item)
{
    // Items are matched by their owned pointer; erasing the unique_ptr frees the item.
    auto it = std::find_if(mItems.begin(), mItems.end(), [item](const auto& p) { return p.get() == item; });
    if (it != mItems.end())
        mItems.erase(it);
}

void TGradeBenef::Load(const Tfdb& db, const TListGrades& grades)
{
    // Only rows with at least one non-zero amount are read. The item code comes from the owning
    // definition, so its code_rub must already be set.
    auto q = db.GetQuery(QStringLiteral(" select * from bv_rub_grades where code_rub=%1"
                                        " and (valeur2007<>0 or valeur2008<>0) order by code_grade;")
                             .arg(mDef->code_rub));
    if (!q)
        return;
    for (q->First(); !q->Eof(); q->Next()) {
        // Amounts of grades that are not in the model (unknown or hidden) are not loaded.
        TGradeinfo* grade = grades.FindByCode(q->Int(QStringLiteral("code_grade")));
        if (!grade)
            continue;
        auto item = std::make_unique<TGradeBenefItem>();
        item->PGrade = grade;
        q->Read(QStringLiteral("valeur2007"), item->valeur2007);
        q->Read(QStringLiteral("valeur2008"), item->valeur2008);
        mItems.push_back(std::move(item));
    }
}

void TGradeBenef::Save(Database& db, const TListGrades& grades) const
{
    // Only the rows of the grades in the model are replaced: the amounts of hidden grades
    // must survive a save so that showing the grade again brings them back.
    QStringList codes;
    // Example: with grades 3 and 5 in the model, the delete is "… code_rub=X and code_grade in
    // (3,5)". An empty grade list issues no delete.
    for (int i = 0; i < grades.Count(); ++i)
        codes << QString::number(grades.GetItem(i)->code_grade);
    const QString code = QString::number(mDef->code_rub);
    if (!codes.isEmpty())
        db.Execute(QStringLiteral("delete from bv_rub_grades where code_rub=") + code +
                   QStringLiteral(" and code_grade in (") + codes.join(u',') + u')');
    for (const auto& it : mItems) {
        // An item with no grade or with two zero amounts writes no row, so that grade is left with
        // none after the delete.
        if (!it->PGrade || (it->valeur2007 == 0.0 && it->valeur2008 == 0.0))
            continue;
        db.Execute(QStringLiteral(" insert into bv_rub_grades values(") + code + u',' +
                   QString::number(it->PGrade->code_grade) + u',' + FormatReal2(it->valeur2007) + u',' +
                   FormatReal2(it->valeur2008) + u')');
    }
}

namespace {

/// Both amounts of a grade; none when the grade has no item or two zero amounts (no row).
std::optional<std::pair<double, double>> MontantsGrade(const TGradeBenefItem* it)
{
    if (!it || (it->valeur2007 == 0.0 && it->valeur2008 == 0.0))
        return std::nullopt;
    return std::make_pair(it->valeur2007, it->valeur2008);
}

} // namespace

void TGradeBenef::SaveChanges(Database& db, const TGradeBenef& avant) const
{
    // The codes from both lists are gathered once each. Grades that exist only in avant (removed
    // in the edit) and grades only in this list (added) are both visited.
    QList<int> codes;
    for (const TGradeBenef* l : {&avant, this})
        for (int i = 0; i < l->Count(); ++i)
            if (const TGradeinfo* g = l->GetItem(i)->PGrade; g && !codes.contains(g->code_grade))
                codes << g->code_grade;
    const QString code = QString::number(mDef->code_rub);
    for (const int grade : std::as_const(codes)) {
        // Example: before (100, 0) and after (100, 50) differ, so the row is deleted and (100, 50)
        // is inserted. Before (100, 0) and after nothing, or (0, 0), gives a delete only. Equal
        // pairs leave the row untouched.
        const auto apres = MontantsGrade(FindByGrade(grade));
        if (apres == MontantsGrade(avant.FindByGrade(grade)))
            continue;  // not edited: the stored row stays, whatever it holds now
        db.Execute(QStringLiteral("delete from bv_rub_grades where code_rub=") + code +
                   QStringLiteral(" and code_grade=") + QString::number(grade));
        if (apres)
            db.Execute(QStringLiteral(" insert into bv_rub_grades values(") + code + u',' + QString::number(grade) +
                       u',' + FormatReal2(apres->first) + u',' + FormatReal2(apres->second) + u')');
    }
}

std::unique_ptr<TGradeBenef> TGradeBenef::Copie() const
{
    auto c = std::make_unique<TGradeBenef>(mDef);
    // Items are copied by value, so each copy points at the same grade objects as the original.
    for (const auto& it : mItems)
        c->Add(std::make_unique<TGradeBenefItem>(*it));
    return c;
}

// ---- per-category amounts ----

TCategorieBenefItem* TCategorieBenef::FindByCategorie(int categorie) const
{
    return FindFirst([categorie](const TCategorieBenefItem& it) { return it.Categorie == categorie; });
}

TCategorieBenefItem* TCategorieBenef::Add(std::unique_ptr<TCategorieBenefItem> item) { return Adopt(std::move(item)); }

void TCategorieBenef::Load(const Tfdb& db)
{
    auto q = db.GetQuery(QStringLiteral(" select * from bv_rub_Categories where code_rub=%1 order by Categorie;")
                             .arg(mDef->code_rub));
    if (!q)
        return;
    for (q->First(); !q->Eof(); q->Next()) {
        auto item = std::make_unique<TCategorieBenefItem>();
        q->Read(QStringLiteral("Categorie"), item->Categorie);
        q->Read(QStringLiteral("valeur"), item->valeur);
        // Category-0 rows are read and then dropped.
        if (item->Categorie != 0)
            mItems.push_back(std::move(item));
    }
}

void TCategorieBenef::Save(Database& db) const
{
    const QString code = QString::number(mDef->code_rub);
    // Unlike TGradeBenef::Save, every category row of the item is deleted, whatever its category,
    // before the non-zero items are written back.
    db.Execute(QStringLiteral("delete from bv_rub_Categories where code_rub=") + code);
    for (const auto& it : mItems) {
        if (it->valeur == 0.0)
            continue;
        db.Execute(QStringLiteral(" insert into bv_rub_Categories values(") + code + u',' +
                   QString::number(it->Categorie) + u',' + FormatReal2(it->valeur) + u')');
    }
}

void TCategorieBenef::SaveChanges(Database& db, const TCategorieBenef& avant) const
{
    // A missing item and a zero amount both count as "no row", just as MontantsGrade treats
    // grades. Example: category 4 going from 250 to 0 gives a delete with no insert.
    auto montant = [](const TCategorieBenefItem* it) {
        return it && it->valeur != 0.0 ? std::optional<double>(it->valeur) : std::nullopt;
    };
    QList<int> categories;
    for (const TCategorieBenef* l : {&avant, this})
        for (int i = 0; i < l->Count(); ++i)
            if (const int c = l->GetItem(i)->Categorie; !categories.contains(c))
                categories << c;
    const QString code = QString::number(mDef->code_rub);
    for (const int categorie : std::as_const(categories)) {
        const auto apres = montant(FindByCategorie(categorie));
        if (apres == montant(avant.FindByCategorie(categorie)))
            continue;
        db.Execute(QStringLiteral("delete from bv_rub_Categories where code_rub=") + code +
                   QStringLiteral(" and Categorie=") + QString::number(categorie));
        if (apres)
            db.Execute(QStringLiteral(" insert into bv_rub_Categories values(") + code + u',' +
                       QString::number(categorie) + u',' + FormatReal2(*apres) + u')');
    }
}

std::unique_ptr<TCategorieBenef> TCategorieBenef::Copie() const
{
    auto c = std::make_unique<TCategorieBenef>(mDef);
    for (const auto& it : mItems)
        c->Add(std::make_unique<TCategorieBenefItem>(*it));
    return c;
}

// ---- definitions ----

TRubrique_Def::TRubrique_Def()
    : GradeBenef(std::make_unique<TGradeBenef>(this)), CategorieBenef(std::make_unique<TCategorieBenef>(this))
{
}

TRubriqueDefs::TRubriqueDefs(Tfdb& db, int kind, const TListGrades& grades) : mDb(db), mKind(kind), mGrades(grades)
{
    // Item 414 (bonification, sons of martyrs) must exist in set 0 whatever set is loaded;
    // the table's key refuses it when it is already there.
    if (mDb.Db().IsOpen())
        mDb.Db().TryExecute(QStringLiteral("insert into bv_rubriques values(414,'Bonification (Fils de Chahid)',"
                                           "'','BONI','BONI',2,1,255,1,0,2,0.00)"));
    // TableName follows mKind, so set 1 reads bv_rubriques1 and any other kind reads bv_rubriques.
    auto q = mDb.GetQuery(QStringLiteral("select * from ") + TableName() + QStringLiteral(" order by code_rub;"));
    if (!q)
        return;
    for (q->First(); !q->Eof(); q->Next()) {
        auto def = std::make_unique<TRubrique_Def>();
        q->Read(QStringLiteral("code_rub"), def->code_rub);
        q->Read(QStringLiteral("libelle_fr"), def->libelle_fr);
        q->Read(QStringLiteral("abrev_fr"), def->abrev_fr);
        q->Read(QStringLiteral("libelle_ar"), def->libelle_ar);
        q->Read(QStringLiteral("abrev_ar"), def->abrev_ar);
        q->Read(QStringLiteral("status"), def->status);
        q->Read(QStringLiteral("bareme"), def->bareme);
        q->Read(QStringLiteral("mode_calcul"), def->mode_calcul);
        q->Read(QStringLiteral("soumis_ss"), def->soumis_ss);
        q->Read(QStringLiteral("attribution"), def->attribution);
        q->Read(QStringLiteral("valeur_type"), def->valeur_type);
        q->Read(QStringLiteral("valeur"), def->valeur);
        // The two amount lists were bound to def by its constructor and query with def->code_rub.
        // They must therefore load after code_rub has been read, or they would query with code 0.
        def->GradeBenef->Load(mDb, mGrades);
        def->CategorieBenef->Load(mDb);
        mItems.push_back(std::move(def));
    }
}

QString TRubriqueDefs::TableName() const
{
    return mKind == 1 ? QStringLiteral("bv_rubriques1") : QStringLiteral("bv_rubriques");
}

TRubrique_Def* TRubriqueDefs::FindByCode(int code) const
{
    return FindFirst([code](const TRubrique_Def& d) { return d.code_rub == code; });
}

void TRubriqueDefs::RechargeMontants(int code)
{
    TRubrique_Def* def = FindByCode(code);
    if (!def)
        return;
    // Fresh lists bound to def replace the old ones, which frees the old items. Reloaded rows are
    // therefore not added on top of stale ones.
    def->GradeBenef = std::make_unique<TGradeBenef>(def);
    def->GradeBenef->Load(mDb, mGrades);
    def->CategorieBenef = std::make_unique<TCategorieBenef>(def);
    def->CategorieBenef->Load(mDb);
}

bool TRubriqueDefs::UpdateRubrique(const TRubrique_Def* def, const TGradeBenef* gradesAvant,
                                   const TCategorieBenef* categoriesAvant)
{
    if (!def)
        return false;
    Database& db = mDb.Db();
    try {
        // Commit runs only after every statement has succeeded; an exception thrown before it
        // skips the commit and goes to the handler.
        Transaction tr(db);
        db.Execute(QStringLiteral(" update ") + TableName() + QStringLiteral(" set") +
                   QStringLiteral(" libelle_fr=") + SQLQuote(def->libelle_fr) +
                   QStringLiteral(" ,libelle_ar=") + SQLQuote(def->libelle_ar) +
                   QStringLiteral(" ,abrev_fr=") + SQLQuote(def->abrev_fr) +
                   QStringLiteral(" ,abrev_ar=") + SQLQuote(def->abrev_ar) +
                   QStringLiteral(" ,status=") + QString::number(def->status) +
                   QStringLiteral(" ,bareme=") + QString::number(def->bareme) +
                   QStringLiteral(" ,mode_calcul=") + QString::number(def->mode_calcul) +
                   QStringLiteral(" ,soumis_ss=") + QString::number(def->soumis_ss) +
                   QStringLiteral(" ,attribution=") + QString::number(def->attribution) +
                   QStringLiteral(" ,valeur_type=") + QString::number(def->valeur_type) +
                   QStringLiteral(" ,valeur=") + FormatReal2(def->valeur) +
                   QStringLiteral(" where code_rub=") + QString::number(def->code_rub));
        // Without a before-copy, the rows of every grade in the set's grade list are replaced.
        // With one, only the grades whose amounts were edited are touched.
        if (gradesAvant)
            def->GradeBenef->SaveChanges(db, *gradesAvant);
        else
            def->GradeBenef->Save(db, mGrades);
        // The same choice applies to categories. A full Save here deletes every category row of
        // the item, not only the edited ones.
        if (categoriesAvant)
            def->CategorieBenef->SaveChanges(db, *categoriesAvant);
        else
            def->CategorieBenef->Save(db);
        tr.Commit();
        return true;
    } catch (const std::exception& e) {
        // A DbError supplies its own message; any other std::exception gives its what() text.
        const QString reason = dynamic_cast<const DbError*>(&e) ? static_cast<const DbError&>(e).message()
                                                                 : QString::fromUtf8(e.what());
        ShowMessageBox(QStringLiteral("Rubrique"),
                       QStringLiteral("La rubrique %1 n'a pas été enregistrée : %2")
                           .arg(def->code_rub)
                           .arg(reason),
                       MsgIcon::Error);
        return false;
    }
}
