// Windows on an office's small screen: none opens larger than the room the screen leaves;
// maximised there, each shows its amounts, its net and its closing buttons; the keyboard
// starts where the work starts and Tab goes through the inputs as they read, passing over
// what cannot be typed in. Pictures on request: VELMORA_SCREENSHOTS=<folder> (run under
// Xvfb at 1024x768 and at 800x600).
#include "test_pay_screen_fixture.h"

#include "core/UDB.h"
#include "reports/UFBREVANTA_PRNMENU.h"
#include "reports/UQRPreview.h"
#include "workbench/PosteEdit.h"
#include "workbench/UFConfigRubrique.h"
#include "workbench/UFRetraite.h"
#include "workbench/UFConfigGrades.h"
#include "workbench/UFPoste_Liste.h"
#include "workbench/UFPoste_Rappel.h"
#include "workbench/UFPoste_Traitement.h"
#include "workbench/UFPoste_compare_trait.h"
#include "workbench/UFPoste_maj.h"
#include "workbench/UFPoste_prime.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTableView>
#include <QToolButton>

#include <functional>

namespace {

// Test fixture for the office-screen tests. On top of the pay-screen fixture it adds one employee,
// then opens a grade set and a form on that employee, so that each window built by Fenetres() has
// a record to show.
class EcranBureau : public PayScreenTest {
protected:
    void SetUp() override
    {
        PayScreenTest::SetUp();
        // Employee 11 comes with bank details, family counts and grade codes. Matricule 11 is the
        // key that the FindKey check, the form and the retirement window below all look up.
        Exec(QString::fromUtf8(
            "insert into bv_personne (MATRICULE, nom_fr, nom_ar, sexe, Etat, RIB_BANQUE, RIB_AGENCE, RIB_COMPTE, "
            "RIB_CLE, SITUATION_QUALIFICATION, SITUATION_SF, SITUATION_CT, SITUATION_NEA, SITUATION_NE10, "
            "SITUATION_NESCOL, SITUATION_ICAF, SITUATION_TAUXMUNA, SITUATION_GRADE_ORIGINE, "
            "SITUATION_GRADE_ACTUEL, SITUATION_GRADE_FONCTION, SITUATION_ECHELON, paye_trait) values "
            "(11, 'BENALI KARIM', 'بن علي كريم', 1, 0, '001', '00123', '0001234567', '42', 0, 1, 0, 2, 1, 2, 0, "
            "1.5, 1101, 1101, 1101, 3, 0)"));
        // ChargeModele runs after the insert. The FindKey on {11} then confirms that the new row
        // can be reached through mDb before the grades and the form are opened on it.
        ChargeModele();
        ASSERT_TRUE(mDb.db_bv_personne.FindKey({11}));
        mGrades = std::make_unique<TConfigGrades>(mDb);
        ASSERT_TRUE(mGrades->Open());
        // The form edits the employee inserted above. Begin must succeed, or the form window built
        // in Fenetres would have no record to show.
        mFiche = std::make_unique<TPosteEdit>(mDb, 11, false);
        ASSERT_TRUE(mFiche->Begin());
    }
    void TearDown() override
    {
        // The form and the grades are freed in reverse order of creation, and before the base
        // fixture's teardown, because both were built on mDb.
        mFiche.reset();
        mGrades.reset();
        PayScreenTest::TearDown();
    }

    /// A window of the program, what must stay in view on it, and where the keyboard starts.
    struct Fenetre {
        // Appears in SCOPED_TRACE and in the picture file names, and later tests use it to pick or
        // skip windows.
        QString nom;
        // Owns the window. Tests only show and hide it; it is destroyed with the vector that
        // Fenetres returned.
        std::unique_ptr<QWidget> fenetre;
        // Widgets that must lie whole within the window once it is resized. Grids in this list
        // must also show their last column.
        QList<QWidget*> enVue;
        // Holds the keyboard right after the window is shown, and is where the Tab and key walks
        // start. Left null, the Tab walk in the keyboard test visits nothing.
        QWidget* premier = nullptr;
    };

    // Builds one pay screen and calls Demarrer before reading any member. Save and delete are only
    // required in view if the screen has not hidden them.
    template <class Ecran>
    Fenetre Paie(const QString& nom, std::function<QWidget*(Ecran&)> premier)
    {
        auto f = std::make_unique<Ecran>();
        f->Demarrer();
        QList<QWidget*> vue = {f->VST2, f->LNet, f->BRetourner};
        for (QWidget* b : {f->BSave, f->BSupprimer})
            if (!b->isHidden())
                vue << b;
        // The chooser runs on the started screen, so it can return any member that Demarrer set
        // up.
        QWidget* p = premier(*f);
        return {nom, std::move(f), vue, p};
    }

    // Each call builds seven fresh, unshown windows, so every test that loops over them starts
    // from new windows. The order is: list, four pay screens, grades, form.
    std::vector<Fenetre> Fenetres()
    {
        std::vector<Fenetre> out;
        {
            auto liste = std::make_unique<TFPoste_Liste>(mDb);
            // Only the tool button carrying the quit action must stay in view. The grid is left
            // out of enVue, so its last column is not required to fit; it is only used as the
            // first focus.
            QList<QWidget*> vue;  // the grid of every column scrolls sideways
            for (auto* b : liste->findChildren<QToolButton*>())
                if (b->defaultAction() == liste->Action_quitter)
                    vue << b;
            QWidget* grille = liste->DBGrid1;
            out.push_back({QStringLiteral("liste_postes"), std::move(liste), vue, grille});
        }
        out.push_back(Paie<TFPoste_Traitement>(QStringLiteral("traitement"), [](auto& f) { return f.EPeriode_du; }));
        out.push_back(Paie<TFPoste_Rappel>(QStringLiteral("rappel"), [](auto& f) { return f.EPeriode_du; }));
        out.push_back(Paie<TFPoste_prime>(QStringLiteral("prime"), [](auto& f) { return f.ENote; }));
        out.push_back(Paie<TFPoste_compare_trait>(QStringLiteral("comparative"), [](auto& f) { return f.EEchelon; }));
        {
            auto grades = std::make_unique<TFConfig_Grades>(*mGrades);
            QList<QWidget*> vue = {grades->DBGrid2, grades->BtnTerminer};
            QWidget* liste = grades->DBGrid1;
            out.push_back({QStringLiteral("grades"), std::move(grades), vue, liste});
        }
        {
            auto fiche = std::make_unique<TFPoste_maj>(*mFiche);
            QList<QWidget*> vue = {fiche->BtnTerminer, fiche->BtnAnnuler};
            QWidget* premier = fiche->DBEdit31;  // the matricule of a saved employee is fixed
            out.push_back({QStringLiteral("fiche_poste"), std::move(fiche), vue, premier});
        }
        return out;
    }

    std::unique_ptr<TConfigGrades> mGrades;
    std::unique_ptr<TPosteEdit> mFiche;
};

/// The widget's whole rectangle lies within its window.
bool EnVue(const QWidget* w)
{
    // The rectangle is compared in window coordinates. A field that is clipped by a scroll area
    // but still inside the window therefore counts as in view here.
    const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    // A hidden widget fails whatever its position.
    return w->isVisible() && w->window()->rect().contains(r);
}

/// The last column of a grid ends within its visible width.
bool DernierColonneEnVue(const QWidget* w)
{
    // Only tree and table views are measured. Any other widget returns true, so the buttons and
    // labels in enVue pass this check.
    const QHeaderView* entete = nullptr;
    const QWidget* vue = nullptr;
    if (const auto* arbre = qobject_cast<const QTreeView*>(w)) {
        entete = arbre->header();
        vue = arbre->viewport();
    } else if (const auto* table = qobject_cast<const QTableView*>(w)) {
        entete = table->horizontalHeader();
        vue = table->viewport();
    }
    if (!entete)
        return true;
    // Takes the logical index at the last visual position, so a moved column is judged by where it
    // is drawn. It must start at or after 0 and end within the viewport. Example: a section at 900
    // that is 150 wide, in a viewport 1000 wide, ends at 1050 and fails.
    const int derniere = entete->logicalIndex(entete->count() - 1);
    return entete->sectionViewportPosition(derniere) >= 0 &&
           entete->sectionViewportPosition(derniere) + entete->sectionSize(derniere) <= vue->width();
}

TEST_F(EcranBureau, WindowsFitTheScreenAndKeepAmountsNetAndClosingButtonsInView)
{
    const QString dossier = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    QScreen* ecran = QGuiApplication::primaryScreen();
    ASSERT_TRUE(ecran);
    // availableGeometry leaves out panels, and it is the limit for the size each window chooses
    // when it opens.
    const QRect place = ecran->availableGeometry();
    // The full screen size, for example "1024x768", is used only in the picture names.
    const QString taille = QStringLiteral("%1x%2").arg(ecran->geometry().width()).arg(ecran->geometry().height());
    // Maximised on screens of 1024x768 and 800x600: what a title bar and a panel leave.
    const QSize maximise[] = {{1024, 708}, {800, 540}};
    for (Fenetre& f : Fenetres()) {
        SCOPED_TRACE(f.nom.toStdString());
        QWidget& w = *f.fenetre;
        w.show();
        QApplication::processEvents();
        // This is the size the window picked for itself on opening, before any resize.
        EXPECT_LE(w.width(), place.width());
        EXPECT_LE(w.height(), place.height());
        if (!dossier.isEmpty()) {
            EXPECT_TRUE(w.grab().save(QDir(dossier).filePath(QStringLiteral("%1_ouverte_ecran_%2.png").arg(f.nom, taille))));
        }
        for (const QSize& s : maximise) {
            SCOPED_TRACE(s.width());
            // If the minimum size hint were larger than s, setGeometry could not bring the window
            // down to s, and the checks below would run on a bigger window.
            EXPECT_LE(w.minimumSizeHint().width(), s.width());
            EXPECT_LE(w.minimumSizeHint().height(), s.height());
            // Anchored at the available area's top-left, so the window is exactly s, wherever the
            // panel is.
            w.setGeometry(QRect(place.topLeft(), s));
            QApplication::processEvents();
            for (QWidget* v : f.enVue) {
                EXPECT_TRUE(EnVue(v)) << v->metaObject()->className() << " " << v->objectName().toStdString();
                EXPECT_TRUE(DernierColonneEnVue(v)) << v->metaObject()->className();
            }
            if (!dossier.isEmpty()) {
                EXPECT_TRUE(w.grab().save(
                    QDir(dossier).filePath(QStringLiteral("%1_maximisee_%2x%3.png").arg(f.nom).arg(s.width()).arg(s.height()))));
            }
        }
        w.hide();
    }
}

TEST_F(EcranBureau, OtherLargeWindowsOpenWithinTheScreen)
{
    const QRect place = QGuiApplication::primaryScreen()->availableGeometry();
    // The first definition of the first rubric group gives the configuration window something to
    // edit.
    TRubrique_Def& def = *PayeInf->Rubriques[0]->GetItem(0);
    // The print menu is not a widget itself; its size is read through Window().
    TBrevanta_Print menu(nullptr, nullptr);
    std::vector<std::pair<const char*, std::unique_ptr<QWidget>>> fenetres;
    fenetres.emplace_back("rubrique", std::make_unique<TFConfig_Rubrique>(def, 0));
    fenetres.emplace_back("retraite", std::make_unique<TFRetraite>(11));
    fenetres.emplace_back("apercu", std::make_unique<TPrevForm>());
    // These windows are never shown, so only the size they take at construction is checked.
    for (const auto& [nom, w] : fenetres) {
        EXPECT_LE(w->width(), place.width()) << nom;
        EXPECT_LE(w->height(), place.height()) << nom;
    }
    EXPECT_LE(menu.Window()->width(), place.width());
    EXPECT_LE(menu.Window()->height(), place.height());
}

// For each window, the keyboard must land on premier. The test then follows nextInFocusChain until
// it comes back to premier, or until 500 steps if the chain never closes. Along the way it
// collects read-only line edits that Tab would stop on.
TEST_F(EcranBureau, KeyboardStartsWhereTheWorkStartsAndTabPassesOverWhatCannotBeTyped)
{
    for (Fenetre& f : Fenetres()) {
        SCOPED_TRACE(f.nom.toStdString());
        QWidget& w = *f.fenetre;
        w.show();
        QApplication::processEvents();
        EXPECT_EQ(w.focusWidget(), f.premier) << (w.focusWidget() ? w.focusWidget()->metaObject()->className() : "aucun");
        // What Tab goes through, from the first control round to it again.
        QStringList lectureSeule;
        int tabs = 0;
        for (QWidget* c = f.premier ? f.premier->nextInFocusChain() : nullptr; c && c != f.premier && tabs < 500;
             c = c->nextInFocusChain(), ++tabs) {
            const auto* saisie = qobject_cast<const QLineEdit*>(c);
            if (saisie && saisie->isReadOnly() && (c->focusPolicy() & Qt::TabFocus) && c->isVisible() &&
                c->isEnabled())
                lectureSeule << c->objectName() + QLatin1Char('@') + saisie->text();
        }
        EXPECT_TRUE(lectureSeule.isEmpty()) << lectureSeule.join(QStringLiteral(", ")).toStdString();
        w.hide();
    }
}

TEST_F(EcranBureau, TabOnTheMonthlySalaryFollowsTheScreensReadingOrder)
{
    TFPoste_Traitement f;
    f.Demarrer();
    f.show();
    QApplication::processEvents();
    QList<QWidget*> chaine;
    // The empty-list test lets the walk leave its starting widget. Only visible, enabled widgets
    // that accept Tab are kept.
    for (QWidget* c = f.EPeriode_du; c && (chaine.isEmpty() || c != f.EPeriode_du); c = c->nextInFocusChain())
        if ((c->focusPolicy() & Qt::TabFocus) && c->isVisible() && c->isEnabled())
            chaine << c;
    // Parameters, grades, situation, then the grid and the commands.
    const QList<QWidget*> ordre = {f.EPeriode_du, f.ENJ,      f.ENJ_Absence, f.CB_grade_origine, f.CB_grade_actuel,
                                   f.CB_grade_fonction, f.EEchelon, f.ene10, f.CB_qualif, f.CB_Etat,
                                   f.VST2,        f.CBShow_Hiden, f.BPremier, f.BSave, f.BRetourner};
    // Each listed widget must come strictly after the one before it. A widget missing from the
    // chain gets index -1 and fails. std::max keeps one misplaced widget from failing all the ones
    // after it.
    int avant = -1;
    for (QWidget* w : ordre) {
        const int ici = int(chaine.indexOf(w));
        EXPECT_GT(ici, avant) << w->metaObject()->className() << " " << w->objectName().toStdString();
        avant = std::max(avant, ici);
    }
    // Read-only display fields must not be Tab stops at all.
    for (QWidget* lu : {static_cast<QWidget*>(f.ENJ_Net), static_cast<QWidget*>(f.E20),
                        static_cast<QWidget*>(f.Enea), static_cast<QWidget*>(f.DBEdit1)})
        EXPECT_FALSE(chaine.contains(lu)) << lu->metaObject()->className();
}

TEST_F(EcranBureau, ColumnsAndPanelsAreSizedForWhatTheyShow)
{
    const QRect place = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is shown first and then given its geometry, so its layout is settled at the
    // target size before anything is measured.
    auto montre = [&](QWidget& w, const QSize& taille) {
        w.show();
        w.setGeometry(QRect(place.topLeft(), taille));
        QApplication::processEvents();
    };
    // The back-pay and comparative screens' inputs need no sideways bar at 1024x768.
    for (Fenetre& f : Fenetres()) {
        if (f.nom != QLatin1String("rappel") && f.nom != QLatin1String("comparative"))
            continue;
        SCOPED_TRACE(f.nom.toStdString());
        montre(*f.fenetre, {1024, 708});
        // A scroll bar maximum of 0 means the content fits the viewport's width.
        for (QScrollArea* zone : f.fenetre->findChildren<QScrollArea*>())
            EXPECT_EQ(zone->horizontalScrollBar()->maximum(), 0);
        f.fenetre->hide();
    }
    // The grade window's designation reads whole at 800x600.
    {
        TFConfig_Grades grades(*mGrades);
        montre(grades, {800, 540});
        // Measured with the grid's own font, so the check still holds if the font changes.
        const int designation = grades.DBGrid2->fontMetrics().horizontalAdvance(QStringLiteral("Prime de rendement"));
        EXPECT_GE(grades.DBGrid2->columnWidth(1), designation);
        EXPECT_TRUE(DernierColonneEnVue(grades.DBGrid2));
    }
    // The positions list's pay kinds read whole at 1024x768, all columns in view.
    {
        TFPoste_Liste liste(mDb);
        montre(liste, {1024, 708});
        // Column 10 must fit the longest pay-kind label plus an 8-pixel margin.
        EXPECT_GE(liste.DBGrid1->columnWidth(10),
                  liste.DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("Trait-Rappel-Prime")) + 8);
        EXPECT_TRUE(DernierColonneEnVue(liste.DBGrid1));
    }
}

/// The control lies within the viewport of the scrolling column that holds it, if any; one
/// larger than the viewport fills it.
::testing::AssertionResult DansSaColonne(const QWidget* w)
{
    // Fails when no widget holds the keyboard.
    if (!w)
        return ::testing::AssertionFailure() << "aucun contrôle n'a le clavier";
    // The nearest scroll area up the parent chain decides; any outer ones are never consulted.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const auto* zone = qobject_cast<const QScrollArea*>(p);
        if (!zone)
            continue;
        const QRect r(w->mapTo(zone->viewport(), QPoint(0, 0)), w->size());
        const QSize vu = zone->viewport()->rect().intersected(r).size();
        // The visible part must equal the widget's size clipped to the viewport. Example: a field
        // 300x30 in a viewport 250 wide passes only if the visible part is 250x30.
        if (vu == r.size().boundedTo(zone->viewport()->size()))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << w->metaObject()->className() << " « " << w->property("text").toString().toStdString() << " » at ("
               << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ") outside the column's "
               << zone->viewport()->width() << "x" << zone->viewport()->height();
    }
    // A control that sits in no scroll area always passes.
    return ::testing::AssertionSuccess();
}

struct Geste {
    const char* nom;
    int touche;
    int pas;  // moves of the focus walked from the start
};

/// Every gesture from every start.
template <size_t N>
std::vector<std::pair<Geste, QWidget*>> Gestes(const Geste (&gestes)[N], const QList<QWidget*>& departs)
{
    // Pairs are ordered by start first, then by gesture, so every gesture is tried from each
    // start.
    std::vector<std::pair<Geste, QWidget*>> out;
    for (QWidget* d : departs)
        for (const Geste& g : gestes)
            out.emplace_back(g, d);
    return out;
}

TEST_F(EcranBureau, TheFocusedFieldIsAlwaysInViewInItsScrollingColumn)
{
    // Maximised on screens of 1024x768 and 800x600.
    const QSize tailles[] = {{1024, 708}, {800, 540}};
    const Geste gestes[] = {{"Entrée", Qt::Key_Return, 40}, {"Bas", Qt::Key_Down, 40}, {"Haut", Qt::Key_Up, 40}, {"Tab", Qt::Key_Tab, 80}};
    for (Fenetre& f : Fenetres()) {
        // These two windows have no scrolling column, so they are skipped.
        if (f.nom == QLatin1String("liste_postes") || f.nom == QLatin1String("grades"))
            continue;  // no scrolling column
        SCOPED_TRACE(f.nom.toStdString());
        QWidget& w = *f.fenetre;
        for (QScrollArea* zone : w.findChildren<QScrollArea*>())
            EXPECT_FALSE(zone->focusPolicy() & Qt::TabFocus) << "a scroll area is no Tab stop";
        for (const QSize& taille : tailles) {
            SCOPED_TRACE(taille.width());
            w.resize(taille);
            // The window is resized before it is shown, so the first focus is checked at that
            // size.
            ASSERT_TRUE(ShowActive(&w));
            EXPECT_TRUE(DansSaColonne(QApplication::focusWidget())) << "first focus";
            QList<QWidget*> departs = {f.premier};
            if (auto* fiche = dynamic_cast<TFPoste_maj*>(&w))
                departs << fiche->DBEdit15;  // the account's fields are a second round of Enter
            for (const auto& [g, depart] : Gestes(gestes, departs)) {
                SCOPED_TRACE(g.nom);
                depart->setFocus(Qt::OtherFocusReason);
                QApplication::processEvents();
                // Up first walks Down pas times from the start, so it has inputs to climb back
                // over.
                if (g.touche == Qt::Key_Up) {
                    // From the end of the inputs back to the start.
                    for (int i = 0; i < g.pas; ++i)
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                }
                for (int i = 0; i < g.pas; ++i) {
                    QWidget* depuis = QApplication::focusWidget();
                    ASSERT_TRUE(depuis);
                    // Each key goes to whichever widget now holds the keyboard, so every step
                    // follows where the previous one moved.
                    QTest::keyClick(depuis, Qt::Key(g.touche));
                    QWidget* vers = QApplication::focusWidget();
                    ASSERT_FALSE(qobject_cast<QScrollArea*>(vers)) << "Tab landed on the scroll area";
                    EXPECT_TRUE(DansSaColonne(vers)) << "step " << i << " from " << depuis->metaObject()->className()
                                                     << " « " << depuis->property("text").toString().toStdString() << " »";
                }
            }
            // A click on a field half hidden at the column's edge brings it whole in view.
            for (QScrollArea* zone : w.findChildren<QScrollArea*>()) {
                // Only fields partly in view are tried. Fully visible ones pass DansSaColonne, and
                // fully hidden ones, with an empty intersection, cannot be clicked.
                for (QLineEdit* e : zone->widget()->findChildren<QLineEdit*>()) {
                    if (!e->isVisible() || !e->isEnabled() || !(e->focusPolicy() & Qt::ClickFocus) || DansSaColonne(e))
                        continue;
                    const QRect r(e->mapTo(zone->viewport(), QPoint(0, 0)), e->size());
                    const QRect vue = zone->viewport()->rect().intersected(r);
                    if (vue.isEmpty())
                        continue;
                    // The click lands at the centre of the visible part, mapped back into the
                    // field's own coordinates.
                    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, e->mapFrom(zone->viewport(), vue.center()));
                    // Checked only when the click gave the field the keyboard; a field that did
                    // not take focus is passed over.
                    if (QApplication::focusWidget() == e) {
                        EXPECT_TRUE(DansSaColonne(e)) << "after a click";
                    }
                }
            }
        }
        w.hide();
    }
}

} // namespace
