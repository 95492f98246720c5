#pragma once
// "Liste des Postes": the employee list from which every per-employee task starts.
#include "workbench/PosteListe.h"

#include <QDialog>

#include <functional>

class KeyedTableModel;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QToolBar;
class Tfdb;

/// The positions list over db_bv_personne: grade filter, count, choice of the pay screen,
/// add, modify, delete, search and the selection read by the document menu.
class TFPoste_Liste : public QDialog {
    Q_OBJECT
public:
    explicit TFPoste_Liste(Tfdb& db, QWidget* parent = nullptr);
    ~TFPoste_Liste() override;

    /// MATRICULE of every selected grid row, in row order (decimal text).
    QStringList SelectedMatricules() const;
    /// Shows the count of listed rows and enables the actions that need a row.
    void Show_Nombre();
    /// Enables the actions whose windows are set in PosteHooks (call after setting them).
    void UpdateActions();
    /// Applies the grade filter of CB_Grade_actuel.
    void FilterGrade();
    /// Selects every row of the table.
    void SelectAll();

    /// The record editor (matricule, isNew) → saved; EditPoste unless replaced (tests).
    std::function<bool(int matricule, bool isNew)> Editor;

    TPosteListe& Logic() { return mLogic; }
    KeyedTableModel* Model() const { return mModel; }

    QLabel* LHeading = nullptr;
    QTableView* DBGrid1 = nullptr;
    QComboBox* CB_Grade_actuel = nullptr;
    QPushButton* BtnGradePrior = nullptr;  ///< "<<"
    QPushButton* BtnGradeNext = nullptr;   ///< ">>"
    QLabel* LNombre = nullptr;
    QComboBox* CBNature_paie = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    QAction* Action_quitter = nullptr;
    QAction* Action_ajouter = nullptr;
    QAction* Action_modifier = nullptr;
    QAction* Action_supprimer = nullptr;
    QAction* Action_traitement = nullptr;
    QAction* Action_cherche = nullptr;
    QAction* Action_imprimer = nullptr;     ///< the main window's print action
    QAction* Action_calculatrice = nullptr; ///< the main window's calculator action
    QAction* Action_selectionner_tout = nullptr;
    QAction* Action_premier = nullptr;
    QAction* Action_precedent = nullptr;
    QAction* Action_suivant = nullptr;
    QAction* Action_dernier = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Ajouter();
    void Modifier();
    void Supprimer();
    void Traitement();
    void Cherche();
    /// The print action, with the selection and the current row kept through it.
    void Imprimer();
    void Move(void (KeyedTable::*move)());
    int CurrentMatricule() const;
    std::function<void(int)> PayScreen() const;

    Tfdb& mDb;
    TPosteListe mLogic;
    KeyedTableModel* mModel = nullptr;
};

/// The list while it is shown (the document menu reads its selection), else nullptr.
extern TFPoste_Liste* FPoste_Liste;

/// Shows the positions list modally over the program's data module; when it closes, the
/// employee table lists every employee again.
void ShowPosteListe();
