#pragma once
// The pay calculation bound to a pay screen: its lines shown in a tree grid (rows in the
// fixed order, visibility, colours, the net label) with an in-place amount editor, and the
// three hooks through which the screen stores typed amounts, shows the computation and
// feeds its inputs back before each computation.
#include "core/ucalcul.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>
#include <memory>
#include <vector>

class TTraitementEx;
class TLignesModel;
class TPropertyEditLink;

/// Reads an amount typed to be stored (RegleMontant: digits with "." as the decimal
/// separator and at most two decimals, from 0 to 21 767 823.35). Anything else leaves
/// `montant` unchanged, tells the operator why, naming `libelle`, and returns false.
bool LireMontantSaisi(const QString& texte, double& montant, const QString& libelle = QStringLiteral("Montant"));

/// A pay calculation shown in a tree grid. One lives per pay screen and employee.
class TTraitementEx : public TTraitement {
public:
    /// The calculation of `matricule` for pay type `typePaye` (see TTraitement), showing
    /// detail 0, or the totals for back pay; the bonus also shows its zero lines.
    TTraitementEx(qint32 matricule, qint32 typePaye);
    /// Detaches the grid first, so that no row refers to a freed line.
    ~TTraitementEx() override;

    QPointer<QTreeView> Tree;      ///< the bound grid (not owned)
    QPointer<QLabel> NetControl;   ///< where the net is written (not owned)
    bool Refreshing = false;       ///< re-entry lock of Refresh
    int DetailIndex = 0;           ///< detail shown (>= 0), or -1 for the totals
    int Colonne = 1;               ///< amount column (1..3) that editing addresses
    bool ShowHidden = false;       ///< also show zero lines that apply to the shown detail
    bool ShowDisabled = false;     ///< show every line the employee state allows

    /// Set-value hook: stores the text typed into a line (in column Colonne).
    std::function<void(TLigneRubrique& ligne, const QString& texte)> OnSetValeur;
    /// Display hook: calculation → the screen's controls (called by Refresh).
    std::function<void(TTraitementEx&)> OnAffiche;
    /// Gather hook: the screen's controls → situation and run parameters (before each
    /// computation by Recalculer).
    std::function<void(TTraitementEx&)> OnLit;

    /// Binds the grid (installing its line model and amount editor when it has none yet),
    /// then Refresh.
    void SetTree(QTreeView* tree);
    /// Binds the net label, then UpdateNet.
    void SetNetControl(QLabel* label);
    /// Rows, display hook, repaint, net. Does nothing without a grid or while it runs.
    void Refresh();
    /// Ends a cell edit in progress, then (unless refreshing) gathers the inputs through
    /// OnLit and computes once. Does not rebuild the rows: call Refresh after it.
    void Recalculer();
    /// Ends a cell edit in progress, then saves (TTraitement::Enregistrer).
    bool Enregistrer();
    /// Stores both display options and rebuilds the rows' visibility.
    void SetAffichage(bool showHidden, bool showDisabled);
    /// The line of the current row; nullptr without one or on a total row (code below 10).
    TLigneRubrique* LigneSelectionnee() const;
    /// Writes the net (column 3 of line 1 of the shown detail or of the totals).
    void UpdateNet();
    /// Ends a cell edit, makes the rows when the grid has none, then sets their visibility.
    void BuildRows();
    /// Removes every row of the grid (the next BuildRows makes them again).
    void ClearTree();
    /// Removes the rows and unbinds the grid and the net label.
    void DetachTree();

    /// The lines the grid shows: those of detail DetailIndex, or the totals; nullptr when
    /// that detail does not exist.
    const TLignes* LignesAffichees() const;
    /// Detail DetailIndex; nullptr for the totals or a missing detail.
    TTraitement_detail* DetailAffiche() const;
    /// Whether the row of `ligne` is shown (amount, applicability, options, employee state).
    bool LigneVisible(const TLigneRubrique& ligne) const;
    /// Whether an amount can be typed into the line (in column Colonne).
    bool LigneEditable(const TLigneRubrique& ligne) const;
    /// Text of a grid cell: column 0 the label, 1..3 the amounts.
    QString TexteCellule(const TLigneRubrique& ligne, int column) const;
    /// Font colour of a line's cells; invalid for the grid's own colour.
    QColor CouleurTexte(const TLigneRubrique& ligne) const;

    /// The grid's current row changed: an editable line opens its editor at once.
    void LigneCourante(int row);
    /// An edit starts: keeps the amount of column Colonne to tell a change.
    void DebutEdition(TLigneRubrique& ligne);
    /// An edit ends with `texte`: the set-value hook stores it; a changed amount recomputes
    /// the shown detail and rebuilds the rows.
    void FinEdition(TLigneRubrique& ligne, const QString& texte);

private:
    TLignesModel* Model() const;
    void FinirEdition();
    std::vector<int> Rangees() const;
};

/// The calculation of an employee for a pay screen; nullptr when the employee is not found.
std::unique_ptr<TTraitementEx> CreateTraitementEx(qint32 matricule, qint32 typePaye);

/// The rows of a pay-line grid: one per line of the bound calculation, in the grid's
/// order, each shown or hidden. Column 0 holds the labels, columns 1..3 the amounts.
class TLignesModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TLignesModel(QObject* parent = nullptr);

    /// Gives `tree` a line model with these column captions and the amount editor, or
    /// returns the model it already has (captions replaced when given).
    static TLignesModel* Installer(QTreeView* tree, const QStringList& captions = {});

    /// The calculation shown; nullptr when detached.
    TTraitementEx* Traitement() const { return mTraitement; }
    /// Shows `traitement` (nullptr detaches); the rows are removed either way.
    void Attacher(TTraitementEx* traitement);
    /// Column captions: the labels' column, then one per amount column.
    void SetColonnes(const QStringList& captions);
    const QStringList& Colonnes() const { return mColonnes; }

    /// Rows as positions in the calculation's shown line list.
    void SetRangees(std::vector<int> positions);
    void SetVisibles(const std::vector<bool>& visibles);
    bool IsRowVisible(int row) const;
    /// The line of a row; nullptr outside the rows or without a calculation.
    TLigneRubrique* LigneAt(int row) const;
    /// Row of a line; -1 when it has none.
    int RowOf(const TLigneRubrique* ligne) const;
    /// Every cell is to be read again.
    void Rafraichir();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Editing: the text typed into an amount cell goes to the calculation (FinEdition).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    TTraitementEx* mTraitement = nullptr;
    QStringList mColonnes;
    std::vector<int> mRangees;
    std::vector<bool> mVisibles;
};

/// The in-place amount editor of a pay-line grid: a line edit over the cell, opened with
/// the amount ("0.00" format). Enter ends the edit, Escape cancels it, Up and Down end it
/// and move to the neighbouring row (whose editor then opens when it is editable).
/// Over a grid of another model it edits any editable cell: the editor opens with the
/// cell's Qt::EditRole text and hands the typed text to the model's setData.
class TPropertyEditLink : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TPropertyEditLink(QTreeView* tree);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    /// The text is given once, when the editor opens: a repaint never overwrites typing.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    /// The open editor; nullptr when none.
    QLineEdit* Editor() const;
    /// Hands the typed text over and closes the editor (nothing while it is handed over).
    void EndEdit();
    /// Closes the editor without handing its text over.
    void CancelEdit();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QPointer<QTreeView> mTree;
    mutable QPointer<QLineEdit> mEdit;
    mutable QPersistentModelIndex mIndex;  // cell being edited
    mutable bool mValidating = false;
};
