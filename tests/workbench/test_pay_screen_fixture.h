#pragma once
// What the pay-screen tests share: a copy of the template database with the test's
// employees, the pay model built on it, the screen opened on an employee, and the
// operator's gestures (typing into an input, choosing in a list, typing an amount into the
// grid).
#include "../core/test_udb_fixture.h"

#include "core/UPayeType.h"
#include "workbench/PayScreenBase.h"
#include "workbench/ucalculex.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

#include <algorithm>
#include <initializer_list>
#include <memory>

class PayScreenTest : public TemplateDbTest {
protected:
    /// Opens every data set over the employees the test inserted and builds the pay model.
    void ChargeModele()
    {
        for (KeyedTable* t : mDb.DataSets())
            t->Open();
        mModel = std::make_unique<TPayeInf>(mDb);
    }

    void TearDown() override
    {
        mModel.reset();
        TemplateDbTest::TearDown();
    }

    /// The screen, shown, on `matricule` at the current row of the employee table.
    template <class Ecran>
    std::unique_ptr<Ecran> Ouvre(int matricule)
    {
        EXPECT_TRUE(mDb.db_bv_personne.FindKey({matricule}));
        auto f = std::make_unique<Ecran>();
        f->Demarrer();
        EXPECT_TRUE(ShowActive(f.get()));
        QApplication::processEvents();
        return f;
    }

    /// Types `texte` into an input, as the operator does, then leaves it.
    static void Tape(QLineEdit* e, const QString& texte)
    {
        e->setText(texte);
        emit e->textEdited(texte);
        emit e->editingFinished();
    }

    static void Choisit(QComboBox* c, int index)
    {
        c->setCurrentIndex(index);
        emit c->activated(index);
    }

    /// Row of the grid that shows the line `code`; -1 when none.
    static int Rangee(const TPayScreenBase& f, int code)
    {
        const auto* modele = qobject_cast<const TLignesModel*>(f.VST2->model());
        for (int r = 0; modele && r < modele->rowCount(); ++r)
            if (modele->LigneAt(r) && modele->LigneAt(r)->Code() == code)
                return r;
        return -1;
    }

    /// Text of the grid cell of line `code`, amount column `colonne`.
    static QString Cellule(const TPayScreenBase& f, int code, int colonne)
    {
        const int r = Rangee(f, code);
        return r < 0 ? QStringLiteral("<none>") : f.VST2->model()->index(r, colonne).data().toString();
    }

    /// Opens the grid's editor on the row of `code` (coming from another row, as choosing
    /// the row opens it) and types `texte`, ended with Enter. False when the row offers no
    /// editor.
    static bool SaisitMontant(TPayScreenBase& f, int code, const QString& texte)
    {
        auto* modele = qobject_cast<TLignesModel*>(f.VST2->model());
        auto* editeur = qobject_cast<TPropertyEditLink*>(f.VST2->itemDelegate());
        const int row = Rangee(f, code);
        if (!modele || !editeur || row < 0)
            return false;
        f.VST2->setCurrentIndex({});
        f.VST2->setCurrentIndex(modele->index(row, 0));
        QLineEdit* e = editeur->Editor();
        if (!e)
            return false;
        e->setText(texte);
        QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(e, &entree);
        QApplication::processEvents();
        return true;
    }

    /// Questions asked with that title, among those offering `boutons`.
    int Questions(const QString& titre, std::initializer_list<MsgButtons> boutons = {MsgButtons::YesNo}) const
    {
        int n = 0;
        for (const auto& e : mPrompts.prompter.entries)
            n += e.title == titre && std::find(boutons.begin(), boutons.end(), e.buttons) != boutons.end();
        return n;
    }

    std::unique_ptr<TPayeInf> mModel;
};
