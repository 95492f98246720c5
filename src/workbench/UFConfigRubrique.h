#pragma once
// The pay-item property dialog: the labels of an item, its status, calculation mode, value
// type and value, base scale, social-security flag, who receives it, and its per-grade or
// per-category amounts; and the grade picker that adds grades to the per-grade amounts.
#include <QAbstractTableModel>
#include <QDialog>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;
class TCategorieBenef;
class TGradeBenef;
class TRubriqueDefs;
struct TGradeBenefItem;
struct TGradeinfo;
struct TRubrique_Def;

/// The rows of an item's per-grade amounts ("Code", "Grades", "Catégorie", "Valeur",
/// "Valeur(Old)": the amount of the periods before the one "Valeur" starts, shown only) or
/// per-category amounts ("Catégorie", "Valeur"): one per record, in list order. Only the
/// "Valeur" column is editable; its edit text is the amount in the two-decimal form, and a
/// typed text is checked as an amount (a refused text leaves the amount as it was and tells
/// the operator why).
class TBeneficiairesModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    explicit TBeneficiairesModel(TGradeBenef* grades, QObject* parent = nullptr);
    explicit TBeneficiairesModel(TCategorieBenef* categories, QObject* parent = nullptr);

    /// The column of the amounts.
    int ColonneValeur() const;
    /// The column of the grades' amounts of the earlier periods.
    static constexpr int kColonneAncienne = 4;
    /// The list changed outside the model: every row is read again.
    void Recharger();
    /// A grade record added in the dialog: its amount for the periods before 2025 follows
    /// the amount typed for it.
    void MarqueAjoute(const TGradeBenefItem* item) { mAjoutes.insert(item); }
    /// Removes the grade record of `row` from the list (and frees it).
    void SupprimeLigne(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  private:
    TGradeBenef* mGrades = nullptr;
    TCategorieBenef* mCategories = nullptr;
    QSet<const TGradeBenefItem*> mAjoutes;
};

/// "Propriété du Rubrique": edits one definition of the pay model. The per-grade and
/// per-category amounts are edited on copies; the definition itself changes only when the
/// operator confirms the save and the save succeeds: a refused confirmation or "Annuler"
/// leaves it as it was, and a failed save puts it back as it was and keeps the dialog open
/// with the operator's entries.
class TFConfig_Rubrique : public QDialog
{
    Q_OBJECT
  public:
    /// The dialog on `def`, a definition of set `set` (0 bv_rubriques, 1 bv_rubriques1).
    TFConfig_Rubrique(TRubrique_Def& def, int set, QWidget* parent = nullptr);
    ~TFConfig_Rubrique() override;

    /// The definition was saved.
    bool Enregistre() const { return mEnregistre; }
    /// The per-grade and per-category amounts being edited.
    TGradeBenef& Grades() const { return *mGrades; }
    TCategorieBenef& Categories() const { return *mCategories; }

    QLineEdit* ECode_rub;
    QLineEdit* ELibelle_fr;
    QLineEdit* EAbrev_fr;
    QComboBox* CBStatus;
    QComboBox* CBMode_calcul;
    QComboBox* CBValeur_Type;
    QLineEdit* EValeur;
    QGroupBox* RGBareme; ///< "Barème"
    QButtonGroup* RGBaremeItems;
    QGroupBox* RGSoumis_ss; ///< "< Sécurité sociale >"
    QButtonGroup* RGSoumis_ssItems;
    QComboBox* CBAttribution; ///< "Bénéficiaire"
    QGroupBox* PGrade;        ///< "Grades sélectionnés"
    QTreeView* VST2;
    /// Says from which date "Valeur" applies (the start of its pay-scale period in the
    /// scale table) and that "Valeur(Old)" serves the periods before.
    QLabel* LPeriodeValeur;
    QPushButton* BAjouterGrade;
    QPushButton* BSupprimerGrade;
    QGroupBox* PCategorie; ///< "Catégories sélectionnés"
    QTreeView* VST3;
    QPushButton* BAjouterCategorie;
    QPushButton* BOk;
    QPushButton* BAnnuler;

    /// Enabling by status, value type and beneficiary rule; the beneficiary panel shown.
    void Activation();
    /// "Ajouter" under the grades: the grade picker, then AjouteGrades.
    void AjouterGrades();
    /// Appends the grades of these codes that the list does not hold, at the item's value.
    void AjouteGrades(const QStringList& codes);
    /// "Supprimer" under the grades: the selected row goes; the next row (or the last) is
    /// selected.
    void SupprimerGrade();
    /// "Ajouter" under the categories: every category 1 to 17 and 100 to 700 that the list
    /// does not hold, at the item's value.
    void AjouterCategories();
    /// "Ok": the typed value checked, the operator's confirmation, the save.
    void Valider();

    /// The grade picker used by "Ajouter"; tests replace it. Null: SelectGrade.
    static std::function<QStringList()> ChoixGrades;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    void Remplit();
    void FinEditions();
    void EditeValeur(QTreeView* tree, const QModelIndex& current);
    /// The definition set whose list holds the definition; -1 when none.
    int Ensemble() const;

    TRubrique_Def& mDef;
    int mSet;
    std::unique_ptr<TGradeBenef> mGrades;
    std::unique_ptr<TCategorieBenef> mCategories;
    TBeneficiairesModel* mModeleGrades;
    TBeneficiairesModel* mModeleCategories;
    QString mValeurAffichee; ///< EValeur's text at opening
    bool mEnregistre = false;
    QList<QWidget*> mOrdreSaisie;
};

/// Opens the property dialog modally on `def` of definition set `set`; true when the
/// definition was saved.
bool ShowConfigRubrique(TRubrique_Def& def, int set);

/// "Liste des Grades": the grades of the pay model, several of which may be chosen.
class TFConfig_select_Grade : public QDialog
{
    Q_OBJECT
  public:
    explicit TFConfig_select_Grade(QWidget* parent = nullptr);

    /// The line of a grade: code, "- [Cat:", category on three characters, "] - ", labels.
    static QString Ligne(const TGradeinfo& grade);
    /// Codes (decimal texts) of the chosen lines, in list order.
    QStringList Selection() const;

    QListWidget* LBGrades;
    QPushButton* BOk;
    QPushButton* BAnnuler;
};

/// Opens the grade picker modally; the codes chosen, or an empty list when the operator
/// cancelled or chose nothing.
QStringList SelectGrade();
