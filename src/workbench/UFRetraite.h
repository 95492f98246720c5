#pragma once
// "Préparation de l'etat de calcul de la Retraite": the pension periods of one employee
// with their months, social-security deduction and pay subject to contributions, edited
// period by period and printed as the pension dossier workbook. Opened from the document
// menu; nothing of it is stored.
#include "core/URetraite.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TFrame_title;
class TRetraiteModel;

/// The pension statement window of one employee.
class TFRetraite : public QDialog {
    Q_OBJECT
public:
    /// The window for `matricule`, counting the monthly pay with the bonus when the print
    /// parameters ask for it. Starts without any period (see Action_defaut).
    explicit TFRetraite(qint32 matricule, QWidget* parent = nullptr);
    ~TFRetraite() override;

    qint32 matricule = 0;
    TRetraite& Retraite() { return *mRetraite; }

    /// "Défaut": every period removed, then the 60 months that end with the current one.
    void DefautClick();
    /// "Ajouter": a period after the last one, up to 60 months.
    void AjouterClick();
    /// "Modifier": the selected period (the first when none) in the period editor, then
    /// recomputed when confirmed.
    void ModifierClick();
    /// "Supprimer": the selected period (the first when none) removed; the row at the same
    /// place, or the last, is selected.
    void SupprimerClick();
    /// "Supprimer tous".
    void SupprimerTousClick();
    /// "Imprimer l'Etat de la Retraite": the pension dossier workbook with the place and
    /// date of signature of the print parameters.
    void ImprimerClick();
    /// A double click on the list: adds a period when there is none, else edits.
    void ListDoubleClick();
    /// The totals and the actions' states.
    void Rafraichir();

    /// Selected row; -1 for none.
    int SelectedRow() const;
    void SelectRow(int row);
    /// Text of a cell of the list (row, column 0..4).
    QString CellText(int row, int column) const;

    /// Shows the window modally; tests replace it to drive the window without blocking.
    /// Null: QDialog::exec.
    static std::function<void(TFRetraite&)> ShowModal;

    TFrame_title* FrameTitle = nullptr;
    QLabel* DBText1 = nullptr;  ///< the employee's name
    QComboBox* CBNature = nullptr;
    QTableView* LV = nullptr;
    QLabel* LMois = nullptr;
    QLabel* LMontant = nullptr;
    QLabel* LMontant_moy = nullptr;
    /// Beside the totals: more than 60 months counted, periods past the current month.
    QLabel* LAvertissement = nullptr;
    QAction* Action_defaut = nullptr;
    QAction* Action_ajouter = nullptr;
    QAction* Action_modifier = nullptr;
    QAction* Action_supprimer = nullptr;
    QAction* Action_supprimer_tous = nullptr;
    QAction* Action_imprimer = nullptr;
    QPushButton* BitBtn1 = nullptr;  ///< "Quitter"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildInformation();
    QWidget* BuildTotals();
    void NatureChange(int index);
    void ListChanged();

    std::unique_ptr<TRetraite> mRetraite;
    TRetraiteModel* mModel = nullptr;
};

/// Opens the window for one employee; nothing when the employee is not found.
void ShowRetraite(qint32 matricule);

/// The period editor ("Modifier la situation").
class TFRetraite_maj : public QDialog {
    Q_OBJECT
public:
    /// The editor of `periode`; `autres`, the statement's periods, may share no month with
    /// it (none checked when null).
    explicit TFRetraite_maj(TRetraitePeriode& periode, const TRetraitePeriodes* autres = nullptr,
                            QWidget* parent = nullptr);

    /// Set by "Ok" once the period took the fields.
    bool saved = false;

    /// The period's dates and situation into the fields.
    void show_data();
    /// The fields as typed.
    TRetraiteSaisie Saisie() const;
    /// "Ok": the fields into the period and the window closed; a date that cannot be read
    /// is told and the window stays open with the period unchanged.
    void OkClick();
    /// The grade buttons: the grade of their row (1 origine, 2 actuel, 3 fonction) into
    /// the three grade combos.
    void CopyGrade(int row);
    /// "(Nbr mois=n)" for the dates typed.
    void DatesChange();

    /// Shows the editor modally; tests replace it. Null: QDialog::exec.
    static std::function<void(TFRetraite_maj&)> ShowModal;

    QLineEdit* EPeriode_du = nullptr;
    QLineEdit* EPeriode_au = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* CB_grade_origine = nullptr;
    QComboBox* CB_grade_actuel = nullptr;
    QComboBox* CB_grade_fonction = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QLabel* L17 = nullptr;  ///< category of the grade of origin (hidden)
    QLabel* L18 = nullptr;
    QLabel* L19 = nullptr;
    QLineEdit* EEchelon = nullptr;
    QLineEdit* E20 = nullptr;
    QLineEdit* E21 = nullptr;
    QLineEdit* E22 = nullptr;
    QComboBox* CB_qualif = nullptr;
    QComboBox* CB_sf = nullptr;
    QComboBox* CB_ct = nullptr;
    QComboBox* CB_icaf = nullptr;
    QLineEdit* Enea = nullptr;
    QLineEdit* ene10 = nullptr;
    QLineEdit* Enescol = nullptr;
    QLineEdit* ETauxmuna = nullptr;
    QLineEdit* Etaux_exonirg = nullptr;
    QLineEdit* Enpboni = nullptr;
    QLineEdit* ETauxiepas = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BAnnuler = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GradeActuelChange(int index);
    void ShowCategory(QComboBox* combo, QLabel* label);

    TRetraitePeriode& mPeriode;
    const TRetraitePeriodes* mAutres;
    QList<QWidget*> mNavOrder;
};

/// Edits one period; true when the operator confirmed with "Ok" and the period took the
/// fields (sharing no month with the other periods of `autres`).
bool EditRetraitePeriode(TRetraitePeriode& periode, const TRetraitePeriodes* autres = nullptr);

/// Registers the pension statement with the document menu.
void RegisterRetraite();
