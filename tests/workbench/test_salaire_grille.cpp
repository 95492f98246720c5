// The pay-line grid: rows and their order, which rows are shown, colours and texts, typed
// amounts (stored, refused, recomputed), the in-place editor and detaching.
#include "../core/test_ucalcul_fixture.h"

#include "common/BVLib.h"
#include "workbench/ucalculex.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

#include <cmath>
#include <limits>

using fixture::CalculTest;

namespace {

class GrilleTest : public CalculTest {
protected:
    /// Employee 100's calculation of `type`, bound to the test's grid and net label, with
    /// the screens' set-value hook (the amount goes to column Colonne).
    std::unique_ptr<TTraitementEx> Lie(int type)
    {
        auto t = CreateTraitementEx(100, type);
        EXPECT_TRUE(t);
        if (!t)
            return t;
        TTraitementEx* x = t.get();
        t->OnSetValeur = [x](TLigneRubrique& l, const QString& texte) {
            double m = 0;
            if (LireMontantSaisi(texte, m))
                l.Montant[size_t(x->Colonne)] = m;
        };
        t->SetTree(&mTree);
        t->SetNetControl(&mNet);
        return t;
    }

    TLignesModel* Modele() { return qobject_cast<TLignesModel*>(mTree.model()); }

    QList<int> CodesDesRangees()
    {
        QList<int> codes;
        for (int r = 0; r < Modele()->rowCount(); ++r)
            codes << Modele()->LigneAt(r)->Code();
        return codes;
    }

    QList<int> CodesVisibles()
    {
        QList<int> codes;
        for (int r = 0; r < Modele()->rowCount(); ++r) {
            EXPECT_EQ(Modele()->IsRowVisible(r), !mTree.isRowHidden(r, {})) << "row " << r;
            if (Modele()->IsRowVisible(r))
                codes << Modele()->LigneAt(r)->Code();
        }
        return codes;
    }

    int Rangee(int code)
    {
        for (int r = 0; r < Modele()->rowCount(); ++r)
            if (Modele()->LigneAt(r)->Code() == code)
                return r;
        ADD_FAILURE() << "no row for " << code;
        return -1;
    }

    QModelIndex Cellule(int code, int colonne = 1) { return Modele()->index(Rangee(code), colonne); }

    /// Types `texte` into the amount cell of `code`, as the editor hands it over.
    bool Saisit(int code, const QString& texte) { return Modele()->setData(Cellule(code), texte); }

    QTreeView mTree;
    QLabel mNet;
};

const QList<int> kOrdreMensuel = {401, 402, 404, 405, 407, 408, 409, 410, 414, 4,   // main pay
                                  501, 502, 503, 511, 523, 533, 5,                 // allowances
                                  3,                                               // SS base
                                  601, 602, 605, 606, 6,                           // family
                                  2,                                               // gross
                                  701, 702, 706, 750, 799, 7};                     // deductions

} // namespace

TEST_F(GrilleTest, RowsFollowTheGroupsWithTheirTotalsLast)
{
    {
        auto t = Lie(TypePayeTraitement);
        EXPECT_EQ(CodesDesRangees(), kOrdreMensuel);  // the net is in the label only
        EXPECT_EQ(t->DetailIndex, 0);
        EXPECT_EQ(Modele()->LigneAt(0), t->GetDetail(0)->FindLigne(401));
        EXPECT_EQ(mNet.text(), "41 761.10");
        // Rebuilding keeps the rows: only their visibility changes.
        TLigneRubrique* premiere = Modele()->LigneAt(0);
        t->Refresh();
        t->SetAffichage(true, true);
        EXPECT_EQ(Modele()->LigneAt(0), premiere);
        EXPECT_EQ(Modele()->rowCount(), kOrdreMensuel.size());
    }
    // Back pay shows the totals of its periods and the net as the last row.
    auto r = Lie(TypePayeRappel);
    EXPECT_EQ(r->DetailIndex, -1);
    EXPECT_EQ(CodesDesRangees(), kOrdreMensuel + QList<int>{1});
    EXPECT_EQ(Modele()->LigneAt(0), r->FindLigne(401));
    EXPECT_EQ(mNet.text(), "0.00");  // column 3: new minus former situation
    EXPECT_FALSE(Modele()->flags(Cellule(799)) & Qt::ItemIsEditable);  // totals are read-only
}

TEST_F(GrilleTest, VisibleRowsFollowAmountsOptionsAndEmployeeState)
{
    const QList<int> montants = {401, 402, 404, 4, 501, 502, 503, 511, 523, 5, 3,
                                 601, 602, 606, 6, 2, 701, 702, 706, 7};
    auto avec = [&](QList<int> codes, const QList<int>& ajouts) {
        codes += ajouts;
        std::sort(codes.begin(), codes.end(),
                  [](int a, int b) { return kOrdreMensuel.indexOf(a) < kOrdreMensuel.indexOf(b); });
        return codes;
    };
    auto t = Lie(TypePayeTraitement);
    // Zero lines: only the one typed by hand (799) stays in sight.
    EXPECT_EQ(CodesVisibles(), avec(montants, {799}));
    // Hidden lines: every zero line that applies in the period (not 405, only before 2008,
    // nor the disabled ones).
    t->SetAffichage(true, false);
    EXPECT_EQ(CodesVisibles(), avec(montants, {799, 410, 605, 750}));
    t->SetAffichage(false, true);
    EXPECT_EQ(CodesVisibles(), kOrdreMensuel);

    struct Cas {
        int etat;
        bool tout;
        QList<int> visibles;
    };
    // A post blocked except family benefits shows the gross and the family lines only
    // (its low pay now earns the single-income allowance 605); maternity and a blocked post
    // show nothing, even with every line asked for.
    const Cas cas[] = {{1, false, {601, 602, 605, 606, 6, 2}},
                       {1, true, {601, 602, 605, 606, 6, 2}},
                       {2, true, {}},
                       {3, true, {}}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.etat);
        SetSituation(*t, 1, [&](TSituationData& d) { d.Etat = c.etat; });
        t->SetAffichage(false, c.tout);
        EXPECT_EQ(CodesVisibles(), c.visibles);
    }

    // The bonus shows each of its lines, whatever its amount.
    t.reset();
    auto p = Lie(TypePayePrime);
    EXPECT_TRUE(p->ShowHidden);
    EXPECT_EQ(CodesVisibles(), CodesDesRangees());
    EXPECT_EQ(CodesDesRangees(), (QList<int>{401, 407, 4, 501, 5, 3, 2, 701, 707, 7}));
}

TEST_F(GrilleTest, TextsAndColours)
{
    auto t = Lie(TypePayeTraitement);
    auto texte = [&](int code, int colonne) { return Modele()->data(Cellule(code, colonne)).toString(); };
    auto couleur = [&](int code) { return Modele()->data(Cellule(code, 0), Qt::ForegroundRole).value<QColor>(); };
    EXPECT_EQ(texte(4, 0), "Total Principal (R4)");
    EXPECT_EQ(texte(401, 0), "Base (TB)");
    EXPECT_EQ(texte(401, 1), "18 000.00");
    EXPECT_EQ(texte(2, 1), "48 200.00");
    EXPECT_EQ(Modele()->headerData(1, Qt::Horizontal).toString(), "Montant");

    const QColor total(0xFF, 0xFF, 0x80), saisie(0x59, 0xFF, 0xAC), desactivee(0x80, 0x80, 0x80);
    EXPECT_EQ(couleur(4), total);
    EXPECT_EQ(couleur(799), saisie);      // typed by hand
    EXPECT_EQ(couleur(407), desactivee);  // disabled
    EXPECT_FALSE(couleur(401).isValid());  // the grid's own colour
    // In a manual run every enabled item is typed.
    TParametresData p = t->Parametres->Data;
    p.automatic = 1;
    t->Parametres->SetData(p);
    EXPECT_EQ(couleur(401), saisie);
    EXPECT_EQ(couleur(407), desactivee);

    // Back pay labels its lines with the abbreviation alone.
    t.reset();
    auto r = Lie(TypePayeRappel);
    EXPECT_EQ(texte(4, 0), "Total R4");
    EXPECT_EQ(texte(401, 0), "TB");
}

TEST_F(GrilleTest, TypedAmountGoesToItsColumnAndRecomputes)
{
    auto t = Lie(TypePayeTraitement);
    TTraitement_detail* d = t->GetDetail(0);
    // Only the amount of a line typed by hand can be edited, in the amount column.
    EXPECT_TRUE(Modele()->flags(Cellule(799)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Modele()->flags(Cellule(799, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Modele()->flags(Cellule(401)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Modele()->flags(Cellule(7)) & Qt::ItemIsEditable);

    ASSERT_TRUE(Saisit(799, "150.25"));
    EXPECT_EQ(d->FindLigne(799)->Montant[1], 150.25);
    EXPECT_EQ(d->FindLigne(799)->Montant[3], 150.25);
    EXPECT_EQ(t->FindLigne(7)->Montant[1], 6589.15);
    EXPECT_EQ(mNet.text(), "41 610.85");
    EXPECT_TRUE(mPrompter.prompter.entries.empty());

    // The same amount again recomputes nothing: an inconsistent line stays as it is.
    d->FindLigne(401)->Montant[1] = 1.0;
    ASSERT_TRUE(Saisit(799, "150.25"));
    EXPECT_EQ(d->FindLigne(401)->Montant[1], 1.0);
    ASSERT_TRUE(Saisit(799, "100"));
    EXPECT_EQ(d->FindLigne(401)->Montant[1], 18000.0);
    EXPECT_EQ(mNet.text(), "41 661.10");

    // A manual run makes every item editable; its typed amounts are kept.
    TParametresData p = t->Parametres->Data;
    p.automatic = 1;
    t->Parametres->SetData(p);
    EXPECT_TRUE(Modele()->flags(Cellule(401)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Modele()->flags(Cellule(405)) & Qt::ItemIsEditable);  // does not apply
    ASSERT_TRUE(Saisit(401, "20000"));
    EXPECT_EQ(d->FindLigne(401)->Montant[1], 20000.0);
    EXPECT_EQ(t->FindLigne(4)->Montant[1], 28100.0);
}

TEST_F(GrilleTest, AmountsThatCannotBeStoredAreRefusedWithAReason)
{
    auto t = Lie(TypePayeTraitement);
    const TLigneRubrique* l = t->GetDetail(0)->FindLigne(799);
    ASSERT_TRUE(Saisit(799, "25"));
    struct Cas {
        const char* texte;
        const char* raison;
    };
    const Cas refuses[] = {{"-5", "négatif"},
                           {"-0.01", "négatif"},
                           {"21767823.36", "21 767 823.35"},
                           {"99999999999999999999", "21 767 823.35"},
                           {"1e3", "point"},
                           {"12,50", "point"},
                           {"abc", "point"},
                           {"nan", "point"},
                           {"inf", "point"},
                           {"100.125", "Montant : « 100.125 » a plus de 2 décimales."},
                           {"1500.255", "a plus de 2 décimales"},
                           {"", "aucune valeur n'a été saisie"},
                           {"  ", "aucune valeur n'a été saisie"}};
    for (const Cas& c : refuses) {
        SCOPED_TRACE(c.texte);
        mPrompter.prompter.entries.clear();
        Saisit(799, QString::fromUtf8(c.texte));
        EXPECT_EQ(l->Montant[1], 25.0);
        ASSERT_EQ(mPrompter.prompter.entries.size(), 1u);
        EXPECT_TRUE(mPrompter.prompter.entries[0].text.contains(QString::fromUtf8(c.raison)))
            << mPrompter.prompter.entries[0].text.toStdString();
        EXPECT_TRUE(mPrompter.prompter.entries[0].text.contains("inchangé"));
    }

    struct Accepte {
        const char* texte;
        double montant;
    };
    const Accepte acceptes[] = {{"21767823.35", 21767823.35}, {" 12.5 ", 12.5}, {"0", 0.0},
                                {"-0", 0.0},                  {".5", 0.5},     {"7.", 7.0}};
    mPrompter.prompter.entries.clear();
    for (const Accepte& a : acceptes) {
        SCOPED_TRACE(a.texte);
        Saisit(799, QString::fromUtf8(a.texte));
        EXPECT_EQ(l->Montant[1], a.montant);
        EXPECT_FALSE(std::signbit(l->Montant[1]));
    }
    EXPECT_TRUE(mPrompter.prompter.entries.empty());
}

TEST_F(GrilleTest, EditorOpensOnAnEditableRowAndFollowsUpAndDown)
{
    auto t = Lie(TypePayeTraitement);
    TParametresData p = t->Parametres->Data;
    p.automatic = 1;  // every item editable
    t->Parametres->SetData(p);
    t->Refresh();
    mTree.resize(500, 700);
    mTree.show();
    QApplication::processEvents();
    auto* editeur = qobject_cast<TPropertyEditLink*>(mTree.itemDelegate());
    ASSERT_TRUE(editeur);
    // Types into the open editor and ends with `touche`.
    auto tape = [](QLineEdit* e, const QString& texte, int touche) {
        e->setText(texte);
        QKeyEvent k(QEvent::KeyPress, touche, Qt::NoModifier);
        QApplication::sendEvent(e, &k);
        QApplication::processEvents();
    };

    // Choosing a total row opens nothing; choosing an editable row opens its editor with
    // the amount.
    mTree.setCurrentIndex(Cellule(4, 0));
    EXPECT_EQ(editeur->Editor(), nullptr);
    mTree.setCurrentIndex(Cellule(401, 0));
    QLineEdit* e = editeur->Editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->text(), "18000.00");

    // Down hands the amount over and moves on: the next row's editor opens.
    tape(e, "19000", Qt::Key_Down);
    EXPECT_EQ(t->GetDetail(0)->FindLigne(401)->Montant[1], 19000.0);
    EXPECT_EQ(mTree.currentIndex().row(), Rangee(402));
    e = editeur->Editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->text(), "4500.00");
    // Up goes back the same way.
    tape(e, "4500.00", Qt::Key_Up);
    EXPECT_EQ(mTree.currentIndex().row(), Rangee(401));
    ASSERT_TRUE(e = editeur->Editor());
    EXPECT_EQ(e->text(), "19000.00");
    tape(e, "19000", Qt::Key_Down);
    ASSERT_TRUE(e = editeur->Editor());

    // Enter ends the edit; Escape drops it.
    tape(e, "4000", Qt::Key_Return);
    EXPECT_EQ(t->GetDetail(0)->FindLigne(402)->Montant[1], 4000.0);
    mTree.setCurrentIndex(Cellule(404, 0));
    e = editeur->Editor();
    ASSERT_TRUE(e);
    tape(e, "1", Qt::Key_Escape);
    EXPECT_EQ(t->GetDetail(0)->FindLigne(404)->Montant[1], 3600.0);

    // An edit in progress is handed over before a recomputation.
    mTree.setCurrentIndex(Cellule(501, 0));
    ASSERT_TRUE(editeur->Editor());
    editeur->Editor()->setText("11000");
    t->Recalculer();
    EXPECT_EQ(t->GetDetail(0)->FindLigne(501)->Montant[1], 11000.0);
    EXPECT_EQ(t->LigneSelectionnee(), t->GetDetail(0)->FindLigne(501));
}

TEST_F(GrilleTest, GridLetsGoOfTheLinesBeforeTheyAreFreed)
{
    auto t = Lie(TypePayeTraitement);
    TLignesModel* modele = Modele();
    ASSERT_GT(modele->rowCount(), 0);
    t.reset();
    EXPECT_EQ(modele->Traitement(), nullptr);
    EXPECT_EQ(modele->rowCount(), 0);
    EXPECT_EQ(mTree.model(), modele);  // the grid keeps its model for the next calculation

    // The next calculation makes its rows again on the same grid.
    auto u = Lie(TypePayeTraitement);
    EXPECT_EQ(Modele(), modele);
    EXPECT_EQ(CodesDesRangees(), kOrdreMensuel);
    // Clearing the rows (another detail shown) makes them again at the next refresh.
    u->ClearTree();
    EXPECT_EQ(modele->rowCount(), 0);
    u->Refresh();
    EXPECT_EQ(modele->rowCount(), kOrdreMensuel.size());
}
