#pragma once
// "Configuration des Postes": the administrator's window over the grades and the amounts of
// the pay items paid by grade, with the chooser of pay items to give a grade.
#include "workbench/UFConfigGradesLogic.h"

#include <QDialog>

#include <functional>

class KeyedTableModel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QToolButton;
struct TVelmoraWindows;

/// "Rubriques Disponibles": a multiple choice among chooser lines (TConfigGrades::ChooserLines).
class TFChooseRubriques : public QDialog {
    Q_OBJECT
public:
    explicit TFChooseRubriques(const QStringList& lines, QWidget* parent = nullptr);
    /// The codes of the selected lines in list order; empty unless "Accept" closed the window.
    QStringList Chosen() const;
    bool Accepted() const { return mAccepted; }

    QListWidget* ListBox1 = nullptr;
    QPushButton* BtnAccept = nullptr;
    QPushButton* BtnAnnuler = nullptr;

private:
    bool mAccepted = false;
};

/// The pay items of definition set 0 paid by grade, chosen by the operator: their codes
/// (decimal texts), empty when none was chosen or the chooser was cancelled.
QStringList ChooseRubriques();

/// The window over one configuration session (which must be open and outlive it).
/// "Terminer", Escape and closing finish the session. "Terminer" stays open while an edit
/// cannot be saved; closing then offers to drop it (an empty new grade is dropped unasked).
class TFConfig_Grades : public QDialog {
    Q_OBJECT
public:
    explicit TFConfig_Grades(TConfigGrades& session, QWidget* parent = nullptr);
    ~TFConfig_Grades() override;

    /// The pay-item chooser of "Ajouter des Rubriques" (ChooseRubriques unless replaced).
    std::function<QStringList()> Chooser;

    /// Shows the current grade in the fields (but `typing`, the one being typed in) and the
    /// choices, and locks the fields of an inactive grade.
    void LoadFields(const QLineEdit* typing = nullptr);
    /// "Terminer": finishes the session and closes when it may.
    void Terminer();
    /// Escape and closing the window: as "Terminer", but a grade that cannot be saved is
    /// dropped when the operator agrees, so that the window can always be closed.
    void reject() override;
    /// "Ajouter des Rubriques".
    void AjouterRubriques();
    /// The field of a grade column (case ignored); nullptr when none.
    QLineEdit* Field(const QString& column) const;
    KeyedTableModel* GradesModel() const { return mGradesModel; }
    KeyedTableModel* RubriquesModel() const { return mRubriquesModel; }

    QLabel* LTitle = nullptr;
    QTableView* DBGrid1 = nullptr;       ///< grades: code and label
    QToolButton* NavFirst = nullptr;
    QToolButton* NavPrior = nullptr;
    QToolButton* NavNext = nullptr;
    QToolButton* NavLast = nullptr;
    QToolButton* NavInsert = nullptr;
    QToolButton* NavDelete = nullptr;
    QToolButton* NavEdit = nullptr;
    QToolButton* NavPost = nullptr;
    QToolButton* NavCancel = nullptr;
    QToolButton* NavRefresh = nullptr;
    QLineEdit* EditCode = nullptr;       ///< "Code Grade"
    QLineEdit* EditCategorie = nullptr;  ///< "Catégorie"
    QLineEdit* EditCategorie2007 = nullptr;  ///< "Ancienne catégorie"
    QLineEdit* EditSection2007 = nullptr;    ///< "Ancienne Section"
    QLineEdit* EditLibelleFr = nullptr;  ///< "Libelle Fr"
    QLineEdit* EditLibelleAr = nullptr;  ///< "Libellé Ar"
    QComboBox* CBCorps = nullptr;
    QComboBox* CBStatus = nullptr;
    QGroupBox* GBRubriques = nullptr;    ///< "Liste des Rubriques"
    QTableView* DBGrid2 = nullptr;       ///< pay items of the grade
    QPushButton* BtnAjouter = nullptr;
    QPushButton* BtnSupprimer = nullptr;
    QPushButton* BtnTerminer = nullptr;
    QCheckBox* CBShowDisabled = nullptr; ///< "Afficher les grades désactivés"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* AddField(const QString& column);
    void FieldEdited(QLineEdit* edit, const QString& column, const QString& text);
    void ShowStatus();
    void FocusGradeFields();
    void Navigate(int button);

    TConfigGrades& mSession;
    KeyedTableModel* mGradesModel = nullptr;
    KeyedTableModel* mRubriquesModel = nullptr;
    std::vector<std::pair<QLineEdit*, QString>> mFields;
    QList<QWidget*> mNavOrder;
    int mListener = 0;
    bool mWriting = false;
    bool mEnteringItems = false;
};

/// Opens the grade configuration over the program's data module, shows it modally and
/// finishes it.
void ConfigGrades();

/// Registers the grade configuration, the configuration presets and the options windows
/// with the main window.
void RegisterConfigurationWindows(TVelmoraWindows& windows);
