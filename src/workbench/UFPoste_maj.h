#pragma once
// "Poste": the record editor of one employee (identity, birth, social numbers, state, bank
// account and children), data-aware on the current row of db_bv_personne.
#include <QDialog>

#include <vector>

class KeyedTableModel;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTableView;
class QToolButton;
class TPosteEdit;

/// The editor's window over an editing session (which must have begun and outlive it).
/// "Terminer" checks the employee and closes with Saved() true; "Annuler" and Escape close
/// with Saved() false. The caller then finishes the session with Saved().
class TFPoste_maj : public QDialog {
    Q_OBJECT
public:
    explicit TFPoste_maj(TPosteEdit& session, QWidget* parent = nullptr);
    ~TFPoste_maj() override;

    bool Saved() const { return mSaved; }
    /// The field of a column of the employee table (case ignored); nullptr when none.
    QLineEdit* Field(const QString& column) const;
    /// Shows the employee row in every field.
    void LoadFields();
    /// "Terminer" (tag 1) and "Annuler" (tag 0).
    void ButtonClick(int tag);
    /// Entering the children grid or its navigator: the employee is posted first. False
    /// (the faulty field gets the focus) when it cannot be.
    bool EnterChildren();
    /// Opens the bank-account entry on the employee's account (PosteHooks.EditRIB).
    void EditRIB();

    QLabel* LHeading = nullptr;
    QLabel* Img_new = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLineEdit* DBEdit1 = nullptr;   ///< MATRICULE
    QLineEdit* DBEdit31 = nullptr;  ///< matricule_cp
    QLineEdit* DBEdit2 = nullptr;   ///< nom_fr
    QLineEdit* DBEdit4 = nullptr;   ///< nom_ar
    QLineEdit* DBEdit8 = nullptr;   ///< adresse
    QGroupBox* DBRadioGroup1 = nullptr;  ///< sexe
    QRadioButton* RBFeminin = nullptr;
    QRadioButton* RBMasculin = nullptr;
    QLineEdit* DBEdit10 = nullptr;  ///< date_n
    QLineEdit* DBEdit11 = nullptr;  ///< lieu_n
    QLineEdit* DBEdit5 = nullptr;   ///< DATE_RECRU
    QLineEdit* DBEdit15 = nullptr;  ///< NSS
    QLineEdit* DBEdit16 = nullptr;  ///< NUM_MGEN
    QLineEdit* DBEdit22 = nullptr;  ///< obs
    QComboBox* CBCode_blocage = nullptr;
    QLabel* LBlocage = nullptr;
    QLabel* Image1 = nullptr;
    QLineEdit* DBERIB_BANQUE = nullptr;
    QLineEdit* DBERIB_AGENCE = nullptr;
    QLineEdit* DBERIB_COMPTE = nullptr;
    QLineEdit* DBERIB_CLE = nullptr;
    QPushButton* BtnEditer = nullptr;
    QLabel* L6 = nullptr;
    QLineEdit* DBEdit6 = nullptr;   ///< SITUATION_NEA
    QLineEdit* DBEdit9 = nullptr;   ///< SITUATION_NE10
    QTableView* DBGrid1 = nullptr;  ///< children
    KeyedTableModel* ChildModel = nullptr;
    QToolButton* NavFirst = nullptr;
    QToolButton* NavPrior = nullptr;
    QToolButton* NavNext = nullptr;
    QToolButton* NavLast = nullptr;
    QToolButton* NavInsert = nullptr;
    QToolButton* NavDelete = nullptr;
    QToolButton* NavPost = nullptr;
    QToolButton* NavCancel = nullptr;
    QPushButton* BtnTerminer = nullptr;
    QPushButton* BtnAnnuler = nullptr;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QLineEdit* edit;
        QString column;
    };
    QLineEdit* AddField(const QString& column);
    void FieldEdited(const Binding& binding, const QString& text);
    void ShowEtat();
    void SetMatriculeReadOnly();
    void ShowRIBMessage();
    void FocusColumn(const QString& column);
    void FocusChanged(QWidget* old, QWidget* now);
    /// The children navigator's cancel: drops the child row being edited at once.
    void CancelChild();
    bool InChildren(const QWidget* w) const;
    void NavMove(int which);

    TPosteEdit& mSession;
    std::vector<Binding> mBindings;
    QList<QWidget*> mNavIdentity;
    QList<QWidget*> mNavAccount;
    QButtonGroup* mSexe = nullptr;
    bool mSaved = false;
    bool mLoading = false;
    bool mWriting = false;
    int mListener = 0;
};

/// Opens the editor on the employee `matricule` (a new one when `isNew`) of the program's
/// data module; true when the employee was saved. False at once when the employee is not in
/// the employee table.
bool EditPoste(int matricule, bool isNew);
/// EditPoste on a new employee.
bool NewPoste(int matricule);
/// EditPoste on an existing employee.
bool ModifyPoste(int matricule);
