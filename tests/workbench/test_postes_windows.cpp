// The positions list and the position editor driven offscreen: captions, filter and count,
// actions and their hooks, the editor's fields, state, account and typed-date checks.
#include "test_postes_fixture.h"

#include "common/BankRef.h"
#include "platform/db/KeyedTableModel.h"
#include "workbench/PosteEdit.h"
#include "workbench/UFPoste_Liste.h"
#include "workbench/UFPoste_maj.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

#include <sqlite3.h>

#include <functional>
#include <optional>

namespace {

void TypeInto(QLineEdit* edit, const QString& text)
{
    // Selecting everything first makes the typed text replace the field's content.
    edit->selectAll();
    for (const QChar c : text) {
        // Key code 0 with the character as text: the widget receives the text as typed input and
        // not as a special key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// A birth date typed into the current child's cell, as the grid's editor gives it.
void TypeBirthDate(TFPoste_maj& form, const QString& text)
{
    QLineEdit editor;
    editor.setText(text);
    const QModelIndex cell = form.ChildModel->index(form.ChildModel->CurrentRow(), 1);
    // The delegate of column 1, the birth date, gets the text through setModelData, so whatever it
    // does with text typed in the grid applies here too.
    form.DBGrid1->itemDelegateForColumn(1)->setModelData(&editor, form.ChildModel, cell);
}

/// Hands each box to `recorder` while a window of its own holds the focus, as a modal box
/// takes it from the window that asked.
class FocusTakingPrompter : public Prompter {
public:
    explicit FocusTakingPrompter(RecordingPrompter& recorder) : mRecorder(recorder), mScope(*this) {}
    MsgAnswer Ask(MsgIcon icon, const QString& title, const QString& text, MsgButtons buttons,
                  MsgAnswer defaultAnswer) override
    {
        // Read before the box is shown, because showing it changes the active window.
        QWidget* asking = QApplication::activeWindow();
        QWidget box;
        auto* ok = new QPushButton(QStringLiteral("OK"), &box);
        ok->setFocus();
        // On a real display the window system hands the focus over some time later.
        EXPECT_TRUE(ShowActive(&box));
        box.hide();
        // The asking window is made active again and waited for, so focus comes back where a
        // closed modal box leaves it. With no active window there is nothing to return to.
        if (asking) {
            asking->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(asking));
        }
        // The answer comes from the recorder, which also keeps the box's icon, title and text for
        // the checks.
        return mRecorder.Ask(icon, title, text, buttons, defaultAnswer);
    }

private:
    RecordingPrompter& mRecorder;
    // Built from this prompter and declared after mRecorder, so it holds this prompter as long as
    // the object lives.
    ScopedPrompter mScope;
};

/// A click of the mouse's left button on `w` (at its centre unless `at` is given).
void Click(QWidget* w, std::optional<QPoint> at = std::nullopt)
{
    // The point is in the widget's coordinates and is mapped to global for the event's second
    // position.
    const QPointF p = at ? QPointF(*at) : QRectF(w->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    // Runs whatever the click's handlers posted before the test checks the result.
    QApplication::processEvents();
}

void PressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::processEvents();
}

class PostesWindowTest : public PostesTest {
protected:
    // Three employees. Employee 10 is in grade 1101 with state 3, a valid account, both pay flags
    // and one child. Employee 11 is in 1101 with state 1. Employee 12 is in 1102 with the
    // defaults.
    void SetUp() override
    {
        PostesTest::SetUp();
        AddEmployee(10, 1101, QStringLiteral("BENALI AHMED"));
        AddEmployee(11, 1101, QStringLiteral("SAIDI FATIMA"));
        AddEmployee(12, 1102, QStringLiteral("KACI OMAR"));
        // The key is computed from the account's parts, so the stored account is valid whatever
        // the key rule yields.
        const QString key = TBankRef::RIBKey(QStringLiteral("001"), QStringLiteral("00101"), QStringLiteral("1234567890"));
        Exec(QStringLiteral("update bv_personne set Etat=3, date_n='04/05/1980', RIB_BANQUE='001', RIB_AGENCE='00101', "
                            "RIB_COMPTE='1234567890', RIB_CLE='%1', paye_trait=1, paye_prime=1, "
                            "SITUATION_SF=1, SITUATION_NEA=1 where matricule=10")
                 .arg(key));
        Exec(QStringLiteral("update bv_personne set Etat=1 where matricule=11"));
        AddChild(10, 1, QStringLiteral("01/01/2010"));
        OpenTables();
    }
};

TEST_F(PostesWindowTest, ListShowsFiltersCountsAndEnablesItsActions)
{
    TFPoste_Liste form(mDb);
    form.show();
    // Building the list sets the global FPoste_Liste, which hooks and helpers use to reach it.
    EXPECT_EQ(FPoste_Liste, &form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Liste des Postes"));
    QStringList captions;
    for (int c = 0; c < form.Model()->columnCount(); ++c)
        captions << form.Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"", "Matr.", "Stru.", "Noms et Prénoms", "Date Nais", "SF", "Cat", "Ech",
                                     "Grade Actuel", "Relevé d'identité Bancaire", "Paye"}));
    EXPECT_EQ(form.DBGrid1->columnWidth(0), 19);
    EXPECT_EQ(form.LNombre->text(), QStringLiteral("3"));
    EXPECT_EQ(form.CB_Grade_actuel->itemText(0), QStringLiteral("~"));
    EXPECT_EQ(form.CBNature_paie->currentText(), QStringLiteral("TRAITEMENT MENSUEL"));
    EXPECT_EQ(form.Action_ajouter->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(form.Action_modifier->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    EXPECT_EQ(form.Action_supprimer->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(form.Action_cherche->shortcut(), QKeySequence(Qt::Key_F3));
    const QModelIndex paye = form.Model()->index(0, 10);
    // Row 0 is employee 10, which was given paye_trait 1 and paye_prime 1.
    EXPECT_EQ(paye.data().toString(), QStringLiteral("Trait-Prime"));

    // Windows that do not exist yet leave their actions disabled.
    EXPECT_TRUE(form.Action_modifier->isEnabled());
    EXPECT_FALSE(form.Action_traitement->isEnabled());
    EXPECT_FALSE(form.Action_cherche->isEnabled());
    EXPECT_FALSE(form.Action_imprimer->isEnabled());
    QList<int> opened;
    PosteHooks.ShowPosteTraitement = [&](int m) { opened << m; };
    // Setting the hook does not change the action by itself. UpdateActions reads the hooks again.
    form.UpdateActions();
    EXPECT_TRUE(form.Action_traitement->isEnabled());
    form.CBNature_paie->setCurrentIndex(1);  // back pay: not set
    EXPECT_FALSE(form.Action_traitement->isEnabled());
    form.CBNature_paie->setCurrentIndex(0);

    // Grade filter: "<<" on "~" and ">>" on the last grade do nothing.
    form.BtnGradePrior->click();
    EXPECT_EQ(form.CB_Grade_actuel->currentIndex(), 0);
    form.CB_Grade_actuel->setCurrentIndex(form.CB_Grade_actuel->findText(QStringLiteral("1102-"), Qt::MatchStartsWith));
    EXPECT_EQ(form.LNombre->text(), QStringLiteral("1"));
    // The grade after 1102 holds nobody, so the count drops to 0 and the row actions are disabled.
    form.BtnGradeNext->click();
    EXPECT_EQ(form.LNombre->text(), QStringLiteral("0"));
    EXPECT_FALSE(form.Action_modifier->isEnabled());
    EXPECT_FALSE(form.Action_supprimer->isEnabled());
    EXPECT_FALSE(form.Action_traitement->isEnabled());
    const int last = form.CB_Grade_actuel->count() - 1;
    form.CB_Grade_actuel->setCurrentIndex(last);
    form.BtnGradeNext->click();
    EXPECT_EQ(form.CB_Grade_actuel->currentIndex(), last);

    // On an empty list a double click adds: the employee takes the filtered grade.
    form.CB_Grade_actuel->setCurrentIndex(form.CB_Grade_actuel->findText(QStringLiteral("1201-"), Qt::MatchStartsWith));
    QList<int> edited;
    form.Editor = [&](int m, bool isNew) {
        EXPECT_TRUE(isNew);
        edited << m;
        return true;
    };
    // The double click lands at 5,5 on the empty viewport, where no row is.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.DBGrid1->viewport(), &dbl);
    // 12 is the highest matricule, so the new employee is 13.
    EXPECT_EQ(edited, QList<int>{13});
    EXPECT_EQ(form.LNombre->text(), QStringLiteral("1"));
    EXPECT_EQ(Field(13, "situation_grade_actuel"), 1201);
    EXPECT_EQ(opened, QList<int>{13});  // the chosen pay screen opens on the new employee

    // Delete through the action, after the question.
    form.CB_Grade_actuel->setCurrentIndex(0);
    // Back on "~": employees 10 to 12 plus the new 13.
    EXPECT_EQ(form.LNombre->text(), QStringLiteral("4"));
    // The delete action takes the table's current row, so 13 is made current. OK is set as the
    // answer to the question.
    mDb.db_bv_personne.FindKey({13});
    mPrompts.prompter.Answer(MsgAnswer::Ok);
    form.Action_supprimer->trigger();
    EXPECT_EQ(form.LNombre->text(), QStringLiteral("3"));
    EXPECT_EQ(Rows(QStringLiteral("bv_personne"), 13), 0);

    // The document menu reads the selected rows.
    form.SelectAll();
    EXPECT_EQ(form.SelectedMatricules(), (QStringList{"10", "11", "12"}));
}

TEST_F(PostesWindowTest, PrintingKeepsTheOperatorsSelectionAndCurrentRow)
{
    for (int matricule = 13; matricule <= 19; ++matricule)
        AddEmployee(matricule, 1101);
    mDb.db_bv_personne.Refresh();
    TFPoste_Liste form(mDb);
    form.show();
    ASSERT_EQ(form.Model()->rowCount(), 10);  // matricules 10 to 19, row k holds 10 + k

    // A print reads the selection, then walks the employees it prints on the table, as the
    // documents do.
    QList<QStringList> printed;
    // The hook moves the employee table's cursor over each printed row and then to the last one.
    // The checks after each print show that the grid's selection, its current cell and the table's
    // row come back as they were.
    PosteHooks.Print = [&] {
        printed << FPoste_Liste->SelectedMatricules();
        for (const QString& m : printed.last()) {
            mDb.db_bv_personne.FindKey({m.toInt()});
            QApplication::processEvents();
        }
        mDb.db_bv_personne.Last();
    };
    form.UpdateActions();

    const struct {
        QList<int> selected;
        int current;
    } cases[] = {{{2, 4, 9}, 2}, {{5}, 7}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        QItemSelectionModel* selection = form.DBGrid1->selectionModel();
        // The current cell is set first, then the selection is replaced, so the current row can
        // lie outside the selection.
        selection->setCurrentIndex(form.Model()->index(c.current, 3), QItemSelectionModel::ClearAndSelect |
                                                                           QItemSelectionModel::Rows);
        QItemSelection rows;
        for (int row : c.selected)
            rows.select(form.Model()->index(row, 0), form.Model()->index(row, form.Model()->columnCount() - 1));
        selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QStringList expected;
        for (int row : c.selected)
            expected << QString::number(10 + row);
        ASSERT_EQ(form.SelectedMatricules(), expected);

        printed.clear();
        form.Action_imprimer->trigger();
        // Two prints in a row: the second must read the same selection as the first.
        form.Action_imprimer->trigger();
        EXPECT_EQ(printed, (QList<QStringList>{expected, expected}));
        EXPECT_EQ(form.SelectedMatricules(), expected);
        EXPECT_EQ(form.DBGrid1->currentIndex().row(), c.current);
        EXPECT_EQ(form.DBGrid1->currentIndex().column(), 3);
        // The table's cursor follows the grid's current row again, not the last row the hook moved
        // it to.
        EXPECT_EQ(mDb.db_bv_personne.Int(QStringLiteral("matricule")), 10 + c.current);
    }
}

TEST_F(PostesWindowTest, EditorShowsTheEmployeeAndChecksItBeforeClosing)
{
    Exec(QStringLiteral("update bv_personne set obs='%1' where matricule=10").arg(QString(40, u'O')));
    mDb.db_bv_personne.Refresh();
    // false means an existing employee. Begin must succeed before a form is built on the session.
    TPosteEdit session(mDb, 10, false);
    ASSERT_TRUE(session.Begin());
    TFPoste_maj form(session);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Poste"));
    EXPECT_FALSE(form.Img_new->isVisible());
    EXPECT_TRUE(form.DBEdit1->isReadOnly());
    EXPECT_EQ(form.DBEdit1->text(), QStringLiteral("10"));
    EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("BENALI AHMED"));
    EXPECT_EQ(form.DBEdit10->text(), QStringLiteral("04/05/1980"));
    EXPECT_TRUE(form.RBMasculin->isChecked());
    EXPECT_EQ(form.DBEdit22->text(), QString(40, u'O'));  // a stored value is never cut
    EXPECT_EQ(form.DBEdit6->text(), QStringLiteral("1"));
    EXPECT_EQ(form.ChildModel->rowCount(), 1);

    // State: 3 is "BLOQUE", shown; 0 hides the mark.
    EXPECT_EQ(form.CBCode_blocage->currentIndex(), 3);
    EXPECT_TRUE(form.LBlocage->isVisible());
    EXPECT_EQ(form.LBlocage->text(), QStringLiteral("BLOQUE"));
    // Emitting activated stands for the operator's choice, which is what updates the session's
    // state. A plain setCurrentIndex would not emit it.
    form.CBCode_blocage->activated(0);
    EXPECT_EQ(session.Etat(), 0);
    EXPECT_FALSE(form.LBlocage->isVisible());

    // Typing: capitals in text fields; the account is checked on every change.
    EXPECT_FALSE(form.L6->isVisible());
    TypeInto(form.DBERIB_CLE, QStringLiteral("00"));
    EXPECT_TRUE(form.L6->isVisible());
    EXPECT_EQ(form.L6->text(), QStringLiteral("Clé de Contrôle erronée"));
    TypeInto(form.DBEdit2, QStringLiteral("benali ahmed"));
    EXPECT_EQ(form.DBEdit2->text(), QStringLiteral("BENALI AHMED"));
    TypeInto(form.DBEdit11, QStringLiteral("tizi ouzou"));
    // Checked on the table, not the widget, so the capital letters reach the stored value.
    EXPECT_EQ(mDb.db_bv_personne.Str(QStringLiteral("lieu_n")), QStringLiteral("TIZI OUZOU"));

    // The bank-account entry gives a whole account back: every part is shown whole.
    EXPECT_FALSE(form.BtnEditer->isEnabled());
    const QString key = TBankRef::RIBKey(QStringLiteral("000"), QStringLiteral("00000"), QStringLiteral("0000000123"));
    QString given;
    // The hook gets the current account as 20 characters and hands back a whole one: 3 bank + 5
    // agency + 10 account = 18 digits, then the key.
    PosteHooks.EditRIB = [&](QString& rib) {
        given = rib;
        rib = QStringLiteral("000000000000000123") + key;
        return true;
    };
    form.EditRIB();
    EXPECT_EQ(given.size(), 20);
    // The account part is the last 10 of the 18 digits, 0000000123.
    EXPECT_EQ(form.DBERIB_COMPTE->text(), QStringLiteral("0000000123"));
    EXPECT_EQ(form.DBERIB_CLE->text(), key);
    EXPECT_FALSE(form.L6->isVisible());

    // A bad date keeps the editor open with a message.
    TypeInto(form.DBEdit10, QStringLiteral("31/02/1980"));
    form.BtnTerminer->click();
    // A date that fails its check leaves Saved false and the editor open.
    EXPECT_FALSE(form.Saved());
    EXPECT_TRUE(form.isVisible());
    ASSERT_FALSE(mPrompts.prompter.entries.empty());
    EXPECT_TRUE(mPrompts.prompter.Texts().last().contains(QStringLiteral("jj/mm/aaaa")));
    TypeInto(form.DBEdit10, QStringLiteral("28/02/1980"));
    form.BtnTerminer->click();
    EXPECT_TRUE(form.Saved());
    EXPECT_FALSE(form.isVisible());
    // The form's Saved is passed to Finish, which returns true here. The fields are then read back
    // from the database.
    EXPECT_TRUE(session.Finish(form.Saved()));
    EXPECT_EQ(Text(10, "date_n"), QStringLiteral("28/02/1980"));
    EXPECT_EQ(Text(10, "nom_fr"), QStringLiteral("BENALI AHMED"));
    // The state chosen through the combo box is saved with the rest.
    EXPECT_EQ(Field(10, "Etat"), 0);
    EXPECT_EQ(Text(10, "RIB_COMPTE"), QStringLiteral("0000000123"));
}

TEST_F(PostesWindowTest, NewEmployeeEditorAddsChildrenAndEscapeTakesThemBack)
{
    AddEmployee(14, 1101);
    mDb.db_bv_personne.Refresh();
    // true means a new employee, so the matricule field is editable and the new mark is shown.
    TPosteEdit session(mDb, 14, true);
    ASSERT_TRUE(session.Begin());
    TFPoste_maj form(session);
    form.resize(900, 680);
    form.show();
    EXPECT_TRUE(form.Img_new->isVisible());
    EXPECT_FALSE(form.DBEdit1->isReadOnly());
    EXPECT_EQ(form.ChildModel->rowCount(), 0);

    form.NavInsert->click();  // posts the employee first, then starts the child
    EXPECT_TRUE(form.DBEdit1->isReadOnly());
    ASSERT_EQ(form.ChildModel->rowCount(), 1);
    EXPECT_EQ(form.ChildModel->index(0, 0).data().toString(), QStringLiteral("1"));
    form.DBGrid1->closePersistentEditor(form.ChildModel->index(0, 1));
    ASSERT_TRUE(form.ChildModel->setData(form.ChildModel->index(0, 1), QDate(2012, 3, 1)));
    form.NavPost->click();
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 14), 1);
    EXPECT_EQ(form.DBEdit6->text(), QStringLiteral("1"));  // counters shown as written
    // The age is counted from the birth date to the fixture's fixed today.
    EXPECT_EQ(form.ChildModel->index(0, 2).data().toString(), QStringLiteral("12 Ans 3 Mois 14 Jr"));

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape closes the form unsaved. Finish(false) then takes back the child and the counter
    // written when the child was posted.
    QApplication::sendEvent(&form, &escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Saved());
    EXPECT_FALSE(session.Finish(form.Saved()));
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 14), 0);
    EXPECT_EQ(Field(14, "situation_nea"), 0);
}

TEST_F(PostesWindowTest, ChildIsSavedOnlyWithAValidBirthDate)
{
    TPosteEdit session(mDb, 10, false);
    ASSERT_TRUE(session.Begin());
    TFPoste_maj form(session);
    form.show();
    ASSERT_EQ(form.ChildModel->rowCount(), 1);
    auto typeBirthDate = [&](const QString& text) { TypeBirthDate(form, text); };
    // A refused date, no date at all, a date that is not one: the child is not saved.
    for (const char* typed : {"31/02/2015", "", "99/99/2015"}) {
        SCOPED_TRACE(typed);
        mPrompts.prompter.entries.clear();
        form.NavInsert->click();
        ASSERT_EQ(form.ChildModel->rowCount(), 2);
        typeBirthDate(QLatin1String(typed));
        if (*typed == '9')  // stored as typed by another path
            mDb.db_bv_enfants.SetValue(QStringLiteral("date_naissance"), QLatin1String(typed));
        form.NavPost->click();
        // Each refusal leaves the one stored child and a count of 1.
        EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 10), 1);
        EXPECT_EQ(Field(10, "SITUATION_NEA"), 1);
        ASSERT_FALSE(mPrompts.prompter.Texts().isEmpty());
        EXPECT_TRUE(mPrompts.prompter.Texts().last().startsWith(QStringLiteral("L'enfant n'est pas enregistré sans une date de naissance valide")))
            << mPrompts.prompter.Texts().last().toStdString();
        // "Terminer" does not close on it either.
        form.BtnTerminer->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 10), 1);
        // Cancel drops the unsaved row, so the next case starts again from one child.
        form.NavCancel->click();
        EXPECT_EQ(form.ChildModel->rowCount(), 1);
    }
    mPrompts.prompter.entries.clear();
    form.NavInsert->click();
    typeBirthDate(QStringLiteral("01/03/2015"));
    // A valid date posts with no box, adding a second child and raising the count to 2.
    form.NavPost->click();
    EXPECT_TRUE(mPrompts.prompter.Texts().isEmpty()) << mPrompts.prompter.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 10), 2);
    EXPECT_EQ(Field(10, "SITUATION_NEA"), 2);
    form.BtnTerminer->click();
    EXPECT_TRUE(session.Finish(form.Saved()));
}

TEST_F(PostesWindowTest, AnExistingChildKeepsAValidBirthDate)
{
    TPosteEdit session(mDb, 10, false);
    ASSERT_TRUE(session.Begin());
    TFPoste_maj form(session);
    form.show();
    ASSERT_EQ(form.ChildModel->rowCount(), 1);
    const QModelIndex cell = form.ChildModel->index(0, 1);
    auto typeBirthDate = [&](const QString& text) { TypeBirthDate(form, text); };
    const QString stored = QStringLiteral("select date_naissance from bv_enfants where matricule=10");
    const QString before = TextOf(stored);
    // Emptied or made impossible: refused, the stored date stays, closing does not write it.
    for (const char* typed : {"", "31/02/2015"}) {
        SCOPED_TRACE(typed);
        mPrompts.prompter.entries.clear();
        typeBirthDate(QLatin1String(typed));
        form.NavPost->click();
        EXPECT_EQ(TextOf(stored), before);
        form.NavCancel->click();
        // Cancel puts the stored date back in the cell.
        EXPECT_EQ(form.ChildModel->data(cell).toString(), QStringLiteral("01/01/2010"));
    }
    // A valid date replaces it; the child is still counted once.
    mPrompts.prompter.entries.clear();
    typeBirthDate(QStringLiteral("15/06/2012"));
    form.NavPost->click();
    EXPECT_TRUE(mPrompts.prompter.Texts().isEmpty()) << mPrompts.prompter.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(TextOf(stored), before);
    // Editing an existing child replaces its row instead of adding one.
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 10), 1);
    EXPECT_EQ(Field(10, "SITUATION_NEA"), 1);
    form.BtnTerminer->click();
    EXPECT_TRUE(session.Finish(form.Saved()));
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 10), 1);
}

TEST_F(PostesWindowTest, ARefusedChildIsToldOnceAndItsRowCancelsAtOnce)
{
    // Active for the whole test, so each box takes the focus and gives it back as a modal box
    // would.
    FocusTakingPrompter boxes(mPrompts.prompter);
    TPosteEdit session(mDb, 10, false);
    ASSERT_TRUE(session.Begin());
    TFPoste_maj form(session);
    // The form must really be active, because the cases follow the focus widget and the grid's
    // focus after each box.
    ASSERT_TRUE(ShowActive(&form));
    ASSERT_EQ(form.ChildModel->rowCount(), 1);
    struct Case {
        const char* what;
        const char* typed;
        std::function<void()> gesture;  // after the date is typed in the new row
        const char* box;                // the one box told; none when empty
    };
    // Return goes to whichever widget has the focus, which is the date cell's editor after typing.
    auto enter = [] { PressKey(QApplication::focusWidget(), Qt::Key_Return); };
    const Case cases[] = {
        {"date impossible validée", "31/02/2015", enter, "Date Naissance invalide : « 31/02/2015 »."},
        {"date impossible laissée", "31/02/2015", [] {}, ""},
        {"sans date, autre ligne", "",
         [&] {
             enter();
             const QModelIndex first = form.ChildModel->index(0, 0);
             Click(form.DBGrid1->viewport(), form.DBGrid1->visualRect(first).center());
         },
         "L'enfant n'est pas enregistré sans une date de naissance valide."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPrompts.prompter.entries.clear();
        Click(form.NavInsert);
        ASSERT_EQ(form.ChildModel->rowCount(), 2);
        // Insert opens the new row's date editor and gives it the focus, so the keys below go
        // straight to it.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor) && form.DBGrid1->isAncestorOf(editor));
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(editor, &key);
        }
        c.gesture();
        const QStringList told = mPrompts.prompter.Texts();
        if (*c.box == 0) {
            EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_FALSE(told.isEmpty());
            EXPECT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(told[0].startsWith(QString::fromUtf8(c.box))) << told[0].toStdString();
            EXPECT_FALSE(told[0].contains(QStringLiteral("moteur"))) << told[0].toStdString();
            EXPECT_EQ(mPrompts.prompter.entries[0].icon, MsgIcon::Warning);
        }
        EXPECT_EQ(form.ChildModel->rowCount(), 2);  // the row waits for its date or its cancel

        // One click on the row's cancel button: the row is gone, nothing more is told.
        Click(form.NavCancel);
        EXPECT_EQ(form.ChildModel->rowCount(), 1);
        EXPECT_EQ(mDb.db_bv_enfants.GetState(), KeyedTable::State::Browse);
        // The same texts as before the click: cancelling tells nothing more.
        EXPECT_EQ(mPrompts.prompter.Texts(), told);
        // After the box's focus round trip, the focus must end on the grid.
        EXPECT_TRUE(form.DBGrid1->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    }
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 10), 1);
    form.BtnTerminer->click();
    EXPECT_TRUE(session.Finish(form.Saved()));
}

TEST_F(PostesWindowTest, ThePostalAccountTypedFieldByFieldKeepsItsPlaces)
{
    TPosteEdit session(mDb, 11, false);
    ASSERT_TRUE(session.Begin());
    TFPoste_maj form(session);
    ASSERT_TRUE(ShowActive(&form));
    const QList<QLineEdit*> parts = {form.DBERIB_BANQUE, form.DBERIB_AGENCE, form.DBERIB_COMPTE, form.DBERIB_CLE};
    // Each part's position in form coordinates. Comparing before and after shows that the error
    // line appearing does not move the fields.
    auto places = [&] {
        QList<QPoint> out;
        for (QLineEdit* e : parts)
            out << e->mapTo(&form, QPoint(0, 0));
        return out;
    };
    const QList<QPoint> before = places();
    const QString key = TBankRef::RIBKey(QStringLiteral("000"), QStringLiteral("00000"), QStringLiteral("0087654321"));
    // A key sure to be wrong: 11, or 12 if the right key is 11.
    const QString wrong = key == QLatin1String("11") ? QStringLiteral("12") : QStringLiteral("11");
    // Bank, Tab, account, Tab, key: the agency of a postal account is 00000, passed over.
    form.DBERIB_BANQUE->setFocus();
    QTest::keyClicks(form.DBERIB_BANQUE, QStringLiteral("000"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.DBERIB_COMPTE);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0087654321"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.DBERIB_CLE);
    QTest::keyClicks(QApplication::focusWidget(), wrong);
    QApplication::processEvents();
    // The agency holds 00000 even though nothing was typed into it.
    EXPECT_EQ(form.DBERIB_AGENCE->text(), QStringLiteral("00000"));
    EXPECT_EQ(form.DBERIB_COMPTE->text(), QStringLiteral("0087654321"));
    EXPECT_TRUE(form.L6->isVisible());
    EXPECT_EQ(form.L6->text(), QStringLiteral("Clé de Contrôle erronée"));
    EXPECT_EQ(places(), before);  // the message's line is there already
    form.DBERIB_CLE->clear();
    QTest::keyClicks(form.DBERIB_CLE, key);
    QApplication::processEvents();
    EXPECT_FALSE(form.L6->isVisible()) << form.L6->text().toStdString();
    EXPECT_EQ(places(), before);
    // The session joins the parts: 000 + 00000 + 0087654321 is 18 digits, then the key.
    EXPECT_EQ(session.RIB(), QStringLiteral("000000000087654321") + key);
}

TEST_F(PostesWindowTest, OneClickOnCancelDropsTheNewChildWhateverIsTypedInItsCell)
{
    TPosteEdit session(mDb, 10, false);
    ASSERT_TRUE(session.Begin());
    TFPoste_maj form(session);
    ASSERT_TRUE(ShowActive(&form));
    ASSERT_EQ(form.ChildModel->rowCount(), 1);
    // Both child counters joined into one string, which must be unchanged after every cancel.
    const QString allowances = form.DBEdit6->text() + QLatin1Char('/') + form.DBEdit9->text();
    // A date that is none, a valid one, a part of one, nothing.
    for (const char* typed : {"32/13/2020", "12/05/2015", "12/0", ""}) {
        SCOPED_TRACE(typed);
        mPrompts.prompter.entries.clear();
        QTest::mouseClick(form.NavInsert, Qt::LeftButton);
        ASSERT_EQ(form.ChildModel->rowCount(), 2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor) && form.DBGrid1->isAncestorOf(editor));
        QTest::keyClicks(editor, QString::fromUtf8(typed));
        // Cancel is clicked while the text is still in the cell's editor, never committed. The row
        // must go without any attempt to save it.
        QTest::mouseClick(form.NavCancel, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(form.ChildModel->rowCount(), 1);
        EXPECT_EQ(mDb.db_bv_enfants.GetState(), KeyedTable::State::Browse);
        EXPECT_TRUE(mPrompts.prompter.Texts().isEmpty()) << mPrompts.prompter.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 10), 1);
        EXPECT_EQ(form.DBEdit6->text() + QLatin1Char('/') + form.DBEdit9->text(), allowances);
        EXPECT_EQ(form.ChildModel->data(form.ChildModel->index(0, 1)).toString(), QStringLiteral("01/01/2010"));
    }
    form.BtnTerminer->click();
    EXPECT_TRUE(session.Finish(form.Saved()));
    EXPECT_EQ(Rows(QStringLiteral("bv_enfants"), 10), 1);
}

/// Statements that read the employee table whole (every row, or every row of a filter),
/// counted while `action` runs.
int WholeEmployeeReads(Database& db, const std::function<void()>& action)
{
    // Lives on this function's stack and is passed as the trace context. The callback casts it
    // back.
    struct Count {
        int reads = 0;
    } count;
    // With SQLITE_TRACE_STMT, sqlite calls back as each statement starts, passing the prepared
    // statement as the third pointer. sqlite3_sql gives its text.
    sqlite3_trace_v2(
        db.Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            // A select from "bv_personne" followed by " where (", " order by" or the end matches.
            // So a filter read counts, but "where matricule=10" does not, because "where" is
            // followed by "m" and not by "(".
            static const QRegularExpression whole(QStringLiteral("^select .* from \"bv_personne\"( where \\(| order by|$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
            if (whole.match(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)))).hasMatch())
                ++static_cast<Count*>(context)->reads;
            // The return value of a trace callback is ignored. 0 is returned by convention.
            return 0;
        },
        &count);
    action();
    // The trace is removed before returning, so the callback never touches the stack-held count
    // after this function ends.
    sqlite3_trace_v2(db.Handle(), 0, nullptr, nullptr);
    return count.reads;
}

TEST_F(PostesWindowTest, TheListOpenedAgainShowsTheSameRowsAndReadsTheEmployeesOnlyForAGrade)
{
    const struct {
        const char* what;
        const char* grade;  // chosen while the list is shown
        int reads;          // whole reads of the employee table from opening to closing
    } visits[] = {
        {"opened and closed", nullptr, 0},
        {"opened again", nullptr, 0},
        {"a grade chosen, then closed", "1102-", 2},  // the grade's employees, then everyone again
        {"opened after a grade was chosen", nullptr, 0},
    };
    QStringList first;
    for (const auto& v : visits) {
        SCOPED_TRACE(v.what);
        QStringList shown;
        int count = -1;
        // Once the list is on screen: its rows, the grade, then the list closes.
        QTimer poll;
        poll.setInterval(5);
        // The test relies on ShowPosteListe returning only once the list closes, so the checks run
        // from this 5 ms poll inside that wait, once the window is visible.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!FPoste_Liste || !FPoste_Liste->isVisible())
                return;
            poll.stop();
            const QAbstractItemModel* model = FPoste_Liste->Model();
            for (int r = 0; r < model->rowCount(); ++r) {
                QStringList cells;
                for (int c = 1; c < model->columnCount(); ++c)
                    cells << model->index(r, c).data().toString();
                shown << cells.join(u'|');
            }
            if (v.grade) {
                QComboBox* grades = FPoste_Liste->CB_Grade_actuel;
                grades->setCurrentIndex(grades->findText(QLatin1String(v.grade), Qt::MatchStartsWith));
                count = FPoste_Liste->LNombre->text().toInt();
            }
            // Closing the list lets ShowPosteListe return.
            FPoste_Liste->reject();
        });
        poll.start();
        // The reads are counted from opening, through the poll's work, to closing.
        EXPECT_EQ(WholeEmployeeReads(mDb.Db(), [] { ShowPosteListe(); }), v.reads);
        EXPECT_EQ(shown.size(), 3);
        if (first.isEmpty())
            first = shown;
        EXPECT_EQ(shown, first);
        if (v.grade) {
            EXPECT_EQ(count, 1);
        }
        // Closed: every employee held again, no filter.
        EXPECT_TRUE(mDb.db_bv_personne.Filter().isEmpty());
        EXPECT_EQ(mDb.db_bv_personne.RecordCount(), 3);
    }
}

} // namespace

TEST_F(PostesWindowTest, ChildrenCountsKeepEveryKeyTypedAndAreCheckedBeforeClosing)
{
    TPosteEdit session(mDb, 10, false);
    ASSERT_TRUE(session.Begin());
    TFPoste_maj form(session);
    form.show();
    // No key is dropped: "-5x" is shown and refused, not read as 5.
    TypeInto(form.DBEdit9, QStringLiteral("-5x"));
    EXPECT_EQ(form.DBEdit9->text(), QStringLiteral("-5x"));
    // Typing shows no box. The check runs when Terminer is pressed.
    EXPECT_TRUE(mPrompts.prompter.entries.empty());
    form.BtnTerminer->click();
    EXPECT_FALSE(form.Saved());
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 1u);
    EXPECT_EQ(mPrompts.prompter.entries[0].text,
              QStringLiteral("Nombre d'enfant plus de 10 ans : « -5x » n'est pas un nombre entier."));
    // More children over 10 than children counted.
    TypeInto(form.DBEdit9, QStringLiteral("7"));
    form.BtnTerminer->click();
    EXPECT_FALSE(form.Saved());
    ASSERT_EQ(mPrompts.prompter.entries.size(), 2u);
    // The maximum is 1, the one child employee 10 has.
    EXPECT_TRUE(mPrompts.prompter.entries[1].text.startsWith(QStringLiteral("Nombre d'enfant plus de 10 ans : 7 dépasse le maximum de 1")))
        << mPrompts.prompter.entries[1].text.toStdString();
    TypeInto(form.DBEdit9, QStringLiteral("1"));
    form.BtnTerminer->click();
    EXPECT_TRUE(form.Saved());
    EXPECT_TRUE(session.Finish(form.Saved()));
    // situation_ne10 holds the count typed into DBEdit9.
    EXPECT_EQ(Field(10, "situation_ne10"), 1);
}
