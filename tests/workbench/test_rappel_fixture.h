#pragma once
// The two-situation pay screens (back pay, comparative sheet) over a copy of the template
// database: a few employees, item 406 typed by the operator, helpers that type into the
// inputs and the grid as the operator does.
#include "../core/test_udb_fixture.h"

#include "common/BVLib.h"
#include "core/UPayeType.h"
#include "workbench/PayScreenBase.h"
#include "workbench/ucalculex.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

#include <memory>

class EcranDeuxSituations : public TemplateDbTest {
protected:
    /// Item typed by the operator in these tests.
    static constexpr int kSaisie = 406;

    void SetUp() override
    {
        TemplateDbTest::SetUp();
        Exec(QStringLiteral("update bv_rubriques set mode_calcul=0 where code_rub=%1").arg(kSaisie));
        Exec(QString::fromUtf8(
            "insert into bv_personne (MATRICULE, nom_fr, nom_ar, sexe, Etat, SITUATION_QUALIFICATION, "
            "SITUATION_SF, SITUATION_CT, SITUATION_NEA, SITUATION_NE10, SITUATION_NESCOL, SITUATION_ICAF, "
            "SITUATION_TAUXMUNA, SITUATION_GRADE_ORIGINE, SITUATION_GRADE_ACTUEL, SITUATION_GRADE_FONCTION, "
            "SITUATION_ECHELON, paye_rappel) values "
            "(21, 'BENALI KARIM', 'بن علي كريم', 1, 0, 0, 1, 0, 2, 1, 2, 0, 1.5, 1101, 1101, 1101, 3, 0), "
            "(22, 'HADDAD SAMIA', '', 2, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1201, 1201, 1201, 12, 0)"));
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
        f->show();
        QApplication::processEvents();
        return f;
    }

    /// Types `texte` into an input, then leaves it.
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

    /// Opens the grid's editor on the row of `code` and types `texte`, ended with Enter.
    /// False when the row offers no editor.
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

    /// Whether the input shows its field in red (the two situations differ).
    static bool Rouge(const QWidget* w) { return w->palette().color(QPalette::Active, QPalette::Text) == QColor(Qt::red); }

    /// The screen fits a large and a small screen without squeezing; pictures of it are
    /// written only on request (VELMORA_SCREENSHOTS=<folder>), named after `nom`.
    static void VerifieTaille(QWidget& f, const QString& nom)
    {
        const QString dossier = qEnvironmentVariable("VELMORA_SCREENSHOTS");
        for (const QSize taille : {QSize(1280, 800), QSize(1024, 604)}) {
            SCOPED_TRACE(taille.height());
            f.resize(taille);
            QApplication::processEvents();
            if (!dossier.isEmpty())
                EXPECT_TRUE(f.grab().save(QDir(dossier).filePath(
                    QStringLiteral("velmora_%1_%2x%3.png").arg(nom).arg(taille.width()).arg(taille.height()))));
            EXPECT_LE(f.minimumSizeHint().height(), taille.height());
            EXPECT_LE(f.minimumSizeHint().width(), taille.width());
        }
    }

    int Questions(const QString& titre) const
    {
        int n = 0;
        for (const auto& e : mPrompts.prompter.entries)
            n += e.title == titre && e.buttons == MsgButtons::YesNo;
        return n;
    }

    std::unique_ptr<TPayeInf> mModel;
};
