/*
 * Prepares one employee's retirement statement: a TRetraite statement holds the periods,
 * TRetraiteModel shows them by index in the table, and the window's actions change the statement
 * and then refresh the table and the totals. After the list's rows are added or removed the model
 * is reset; when only amounts change it is repainted; Rafraichir follows either way. ShowRetraite
 * positions the employee dataset, fills the default periods, shows the window and empties the
 * periods when it closes. EditRetraitePeriode edits one period in TFRetraite_maj, which loads the
 * period with show_data and, on "Ok", applies the fields with AppliquerSaisie. RegisterRetraite
 * ties document 21 to ShowRetraite.
 */
#include "workbench/UFRetraite.h"

#include "common/BVLibFormat.h"
#include "common/EngineFailure.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "common/ui/BVLibUi.h"
#include "core/UDB.h"
#include "core/UPayeType.h"
#include "core/UPayeTypeGrades.h"
#include "reports/DocumentInfo.h"
#include "reports/PensionDossier.h"
#include "workbench/UFrame_title.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Both hooks are null unless set: ShowRetraite and EditRetraitePeriode then call exec; a test sets
// them to drive the window without blocking.
std::function<void(TFRetraite&)> TFRetraite::ShowModal;
std::function<void(TFRetraite_maj&)> TFRetraite_maj::ShowModal;

namespace {

/// Document number of "Etat de calcul de la retraite (Excel)" in the document menu.
constexpr int DocumentRetraite = 21;

const QString kCaption = QStringLiteral("Préparation de l'etat de calcul de la Retraite");

// The label belongs to `parent`; bold copies the label's own font and only sets its weight, so
// family and size stay those of the parent.
QLabel* Texte(const QString& text, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

} // namespace

/// The period list as the window shows it: one row per period, asked for by index.
class TRetraiteModel : public QAbstractTableModel {
public:
    // The model keeps a reference to the statement, not a copy: every cell is read from it when
    // asked, so the statement must outlive any query (see the window's destructor).
    explicit TRetraiteModel(TRetraite& retraite, QObject* parent) : QAbstractTableModel(parent), mRetraite(retraite) {}

    // A flat table: child indexes have no rows. The row count is read live from Count(), so after
    // adding or removing periods the views must be told through Reset, or they keep the old count.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : mRetraite.Count(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList titles = {QStringLiteral("Périodes"), QStringLiteral("Situation durant la période"),
                                           QStringLiteral("Nbr mois"), QStringLiteral("SS"),
                                           QStringLiteral("Total soumis")};
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return titles.value(section);
        // Columns 2 to 4 (months, SS, total) are right-aligned like numbers; the period and the
        // situation stay left.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(section >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Alignment is answered before the role filter so that it reaches every cell, including
        // empty ones.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(index.column() >= 2 ? Qt::AlignRight | Qt::AlignVCenter
                                                           : Qt::AlignLeft | Qt::AlignVCenter);
        // The tooltip repeats the cell text, so a situation cut by the column width can still be
        // read whole.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        return Text(index.row(), index.column());
    }

    QString Text(int row, int column) const
    {
        const TRetraitePeriode* p = mRetraite.Periode(row);
        // When the statement gives no period for the row, every column is empty rather than
        // failing.
        if (!p)
            return {};
        switch (column) {
        case 0:
            return TRetraite::TextePeriode(*p);
        case 1:
            return TRetraite::TexteSituation(*p);
        case 2:
            return QString::number(p->nbr_mois);
        case 3:
            return FormatAmount(p->ss);
        case 4:
            return FormatAmount(p->total_soumis);
        default:
            return {};
        }
    }

    /// The rows were added or removed.
    void Reset()
    {
        // The data already changed inside the statement; the empty begin/end pair only makes the
        // views ask again for the row count and every cell, and drops their selection.
        beginResetModel();
        endResetModel();
    }
    /// The rows' amounts changed.
    void Repaint()
    {
        // The row count is unchanged, so one dataChanged from (0,0) to (n-1,4) repaints all cells;
        // it is skipped on an empty list, where index(-1,4) would be invalid.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 4));
    }

private:
    TRetraite& mRetraite;
};

// ---------------------------------------------------------------------------------------
// The statement window

TFRetraite::TFRetraite(qint32 aMatricule, QWidget* parent)
    : QDialog(parent), matricule(aMatricule),
      mRetraite(std::make_unique<TRetraite>(aMatricule, DocumentInfo.AvecPrime == 1 ? RetraiteTraitementPrime
                                                                                     : RetraiteTraitement))
{
    // The statement was made in the initializer list with RetraiteTraitementPrime when
    // DocumentInfo.AvecPrime is 1, else RetraiteTraitement; the window is built around it.
    setWindowTitle(kCaption);
    setObjectName(QStringLiteral("FRetraite"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(6);

    FrameTitle = new TFrame_title(QStringLiteral("Etat de calcul de la Retraite"), this);
    layout->addWidget(FrameTitle);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    layout->addLayout(body);
    body->addWidget(BuildInformation());

    auto* listHeader = new QHBoxLayout;
    listHeader->addWidget(Texte(QStringLiteral("Liste des Périodes"), this, true));
    listHeader->addStretch(1);
    CBNature = new QComboBox(this);
    CBNature->addItems({QStringLiteral("Traitement Mensuel"), QStringLiteral("Prime de Rendement"),
                        QStringLiteral("Traitement Mensuel + Prime de Rendement")});
    // The nature list starts on the statement's own nature. It is set before the connection to
    // NatureChange (made further down), so this first choice does not recompute anything.
    CBNature->setCurrentIndex(mRetraite->Nature());
    listHeader->addWidget(CBNature);
    body->addLayout(listHeader);

    mModel = new TRetraiteModel(*mRetraite, this);
    LV = new QTableView(this);
    LV->setModel(mModel);
    LV->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place: a period is changed only through the period editor opened
    // by ModifierClick.
    LV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV->verticalHeader()->hide();
    LV->horizontalHeader()->setHighlightSections(false);
    LV->setWordWrap(false);
    // The situation takes the room left by the dates and the amounts.
    const int widths[] = {170, 0, 70, 110, 120};
    // A zero width leaves column 1 alone; it is stretched below to fill what the other four leave.
    for (int c = 0; c < 5; ++c)
        if (widths[c] > 0)
            LV->setColumnWidth(c, widths[c]);
    LV->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    LV->setMinimumHeight(150);
    // The filter watches the viewport, not the table: doubleClicked is emitted only over a cell,
    // so a double click on an empty list is caught there (see eventFilter).
    LV->viewport()->installEventFilter(this);
    body->addWidget(LV, 1);

    body->addWidget(BuildTotals());

    Action_defaut = new QAction(QStringLiteral("Défaut"), this);
    Action_ajouter = new QAction(QStringLiteral("Ajouter"), this);
    Action_modifier = new QAction(QStringLiteral("Modifier"), this);
    Action_supprimer = new QAction(QStringLiteral("Supprimer"), this);
    Action_supprimer_tous = new QAction(QStringLiteral("Supprimer tous"), this);
    Action_imprimer = new QAction(QStringLiteral("Imprimer l'Etat de la Retraite"), this);
    connect(Action_defaut, &QAction::triggered, this, &TFRetraite::DefautClick);
    connect(Action_ajouter, &QAction::triggered, this, &TFRetraite::AjouterClick);
    connect(Action_modifier, &QAction::triggered, this, &TFRetraite::ModifierClick);
    connect(Action_supprimer, &QAction::triggered, this, &TFRetraite::SupprimerClick);
    connect(Action_supprimer_tous, &QAction::triggered, this, &TFRetraite::SupprimerTousClick);
    connect(Action_imprimer, &QAction::triggered, this, &TFRetraite::ImprimerClick);

    auto* buttons = new QHBoxLayout;
    // The five list actions sit on the left; the print button is pushed to the right by the
    // stretch, next to "Quitter".
    for (QAction* a : {Action_defaut, Action_ajouter, Action_modifier, Action_supprimer, Action_supprimer_tous}) {
        auto* b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* print = new QToolButton(this);
    print->setDefaultAction(Action_imprimer);
    buttons->addWidget(print);
    BitBtn1 = new QPushButton(QStringLiteral("Quitter"), this);
    // With autoDefault off, "Quitter" does not become the dialog's default button, so Return does
    // not close the window unless the button has focus.
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(BitBtn1);
    body->addLayout(buttons);

    // Connected only now, after the initial index is set, so the construction does not call
    // NatureChange.
    connect(CBNature, qOverload<int>(&QComboBox::currentIndexChanged), this, &TFRetraite::NatureChange);
    // Fires only on a cell, so only with rows: ListDoubleClick then edits the period.
    connect(LV, &QTableView::doubleClicked, this, [this] { ListDoubleClick(); });
    LV->verticalHeader()->setDefaultSectionSize(LV->fontMetrics().height() + 8);
    FitToScreen(this, QSize(900, 640));
    // Fills the totals and enables the actions for what the statement holds now; ShowRetraite then
    // calls DefautClick, which refreshes again.
    Rafraichir();
}

TFRetraite::~TFRetraite()
{
    // The statement is freed before the dialog hides its table: the table must no longer
    // ask the model, which reads the statement.
    LV->setModel(nullptr);
}

QWidget* TFRetraite::BuildInformation()
{
    // Column 1 stretches so the explanatory lines take the panel's width; column 0 holds the bold
    // captions.
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setVerticalSpacing(1);
    grid->setColumnStretch(1, 1);

    grid->addWidget(Texte(QStringLiteral("Nom Prénoms :"), panel, true), 0, 0);
    DBText1 = Texte(QString(), panel, true);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    grid->addWidget(DBText1, 0, 1);

    auto* important = Texte(QStringLiteral("Important :"), panel, true);
    important->setStyleSheet(QStringLiteral("color: #b00000;"));
    grid->addWidget(important, 1, 0, Qt::AlignTop);
    const QStringList lines = {
        QStringLiteral("Le mode de calcul de l'état de retraite :"),
        QStringLiteral("1- La génération de l'état de retraite depuis : 01/01/2004."),
        QStringLiteral("2- Le calcul du mois comporte (Traitement brut mensuel + Prime de rendement mensuelle, "
                       "Note max 40% corps"),
        QStringLiteral("enseignant et 30% autre corps)."),
        QStringLiteral("3- Rappel des périodes barèmes :"),
        QStringLiteral("* 01/01/2004 : Institution de l'indemnité de documentation et l'indemnité de"),
        QStringLiteral("qualification. ( Décret exécutif n3/495 du 21/12/2003) ."),
        QStringLiteral("* 01/07/2006 : Changement de ICR (décret 06/251 du 15/07/2006)."),
    };
    for (int k = 0; k < lines.size(); ++k) {
        QLabel* l = Texte(lines[k], panel, k == 0);
        // The continuation lines sit under the text of the line they continue.
        if (k == 3 || k == 6)
            l->setIndent(14);
        grid->addWidget(l, 1 + k, 1);
    }
    auto* nb = Texte(QStringLiteral("N.B :"), panel, true);
    nb->setStyleSheet(QStringLiteral("color: #b00000;"));
    // The "N.B" row comes right after the explanation: with eight lines from row 1, it is row 9.
    grid->addWidget(nb, 1 + int(lines.size()), 0);
    grid->addWidget(Texte(QStringLiteral("N'oubliez pas de vérifier l'état de retraite avec le registre"), panel),
                    1 + int(lines.size()), 1);

    // The employee dataset stands on the employee: its display name heads the window.
    if (fdb && fdb->db_bv_personne.IsOpen())
        DBText1->setText(fdb->db_bv_personne.Value(QStringLiteral("lnom_fr")).toString());
    return panel;
}

QWidget* TFRetraite::BuildTotals()
{
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    QFont bold = font();
    bold.setBold(true);

    // The month count stands inside the caption's parentheses.
    const QString before = QStringLiteral("Montant Global   (");
    // The caption keeps eleven blanks inside its parentheses as the place of the month count.
    auto* global = new QLabel(QStringLiteral("Montant Global   (           Mois) ="), panel);
    global->setFont(bold);
    // LMois is a child of the caption label, so its geometry is relative to the caption, not to
    // the grid.
    LMois = new QLabel(global);
    LMois->setFont(bold);
    LMois->setAlignment(Qt::AlignCenter);
    const QFontMetrics fm(bold);
    // x is the width of "Montant Global   (" in the bold font and the width is that of the eleven
    // blanks, so the centered count fills the blanks exactly; a font change keeps it aligned
    // because both come from the same metrics.
    LMois->setGeometry(fm.horizontalAdvance(before), 0, fm.horizontalAdvance(QStringLiteral("           ")),
                       fm.height() + 2);
    LMontant = new QLabel(panel);
    LMontant->setFont(bold);
    LMontant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LMontant->setMinimumWidth(130);

    auto* moyenne = new QLabel(QStringLiteral("Salaire mensuel moyenne ="), panel);
    moyenne->setFont(bold);
    LMontant_moy = new QLabel(panel);
    LMontant_moy->setFont(bold);
    LMontant_moy->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LMontant_moy->setMinimumWidth(130);

    auto* rappel = new QLabel(QStringLiteral("( Assurez-vous de ne pas dépasser 60 mois )"), panel);
    rappel->setStyleSheet(QStringLiteral("color: #b00000;"));

    // The reminder spans both total rows in column 0; stretching column 1 pushes the captions and
    // amounts to the right edge.
    grid->addWidget(rappel, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);
    grid->addWidget(global, 0, 2, Qt::AlignRight);
    grid->addWidget(LMontant, 0, 3);
    grid->addWidget(moyenne, 1, 2, Qt::AlignRight);
    grid->addWidget(LMontant_moy, 1, 3);
    // Spans the four columns under the totals; Rafraichir shows it only when the statement reports
    // warnings.
    LAvertissement = new QLabel(panel);
    LAvertissement->setWordWrap(true);
    LAvertissement->setStyleSheet(QStringLiteral("color: #b00000;"));
    LAvertissement->setVisible(false);
    grid->addWidget(LAvertissement, 2, 0, 1, 4);
    return panel;
}

int TFRetraite::SelectedRow() const
{
    // Single selection, so at most one row; -1 when none is selected.
    const QModelIndexList rows = LV->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TFRetraite::SelectRow(int row)
{
    // Any row outside 0..Count()-1 clears the selection instead of selecting nothing silently.
    if (row < 0 || row >= mRetraite->Count()) {
        LV->clearSelection();
        return;
    }
    LV->selectRow(row);
}

QString TFRetraite::CellText(int row, int column) const
{
    // The same text as the table shows, read straight from the model.
    return mModel->Text(row, column);
}

void TFRetraite::ListChanged()
{
    // Reset comes before Rafraichir so the table and the totals reflect the same periods; the
    // reset drops the table's selection.
    mModel->Reset();
    Rafraichir();
}

namespace {

// The periods are computed from the stored computations: one that cannot be read stops
// the step with a message rather than counting a fresh run.
template <class F>
void CalculerPeriodes(F&& step)
{
    // Only DbError is caught; any other exception leaves the step and the caller. After a caught
    // error the callers still refresh, so the list shows whatever the step left.
    try {
        step();
    } catch (const DbError& e) {
        ShowEngineFailure(QStringLiteral("Les montants du relevé n'ont pas pu être calculés."), e.message());
    }
}

} // namespace

void TFRetraite::DefautClick()
{
    CalculerPeriodes([&] { mRetraite->Defaut(); });
    // Refreshed even when the step failed, so the window always shows the statement's actual
    // periods.
    ListChanged();
}

void TFRetraite::AjouterClick()
{
    CalculerPeriodes([&] { mRetraite->Ajouter(); });
    ListChanged();
}

void TFRetraite::ModifierClick()
{
    if (mRetraite->Count() == 0)
        return;
    // With no selection the first period is edited: max turns -1 into 0.
    const int row = std::max(SelectedRow(), 0);
    TRetraitePeriode* p = mRetraite->Periode(row);
    // The other periods are passed to the editor for its checks; on "Annuler" nothing is
    // recomputed.
    if (!EditRetraitePeriode(*p, &mRetraite->Periodes()))
        return;
    // The period was edited in place, so the row count is unchanged: a repaint is enough, no
    // reset.
    CalculerPeriodes([&] { mRetraite->Recalculer(*p); });
    mModel->Repaint();
    Rafraichir();
}

void TFRetraite::SupprimerClick()
{
    if (mRetraite->Count() == 0)
        return;
    // Supprimer gives the row to select next; it is selected after ListChanged because the reset
    // drops the selection.
    const int next = mRetraite->Supprimer(std::max(SelectedRow(), 0));
    ListChanged();
    SelectRow(next);
}

void TFRetraite::SupprimerTousClick()
{
    // Removes every period at once, with no confirmation.
    mRetraite->SupprimerTous();
    ListChanged();
}

void TFRetraite::ImprimerClick()
{
    // Exports with the nature chosen in the list and the place and date of DocumentInfo; the
    // action is disabled while the list is empty.
    ExportEtatRetraiteExcel(matricule, mRetraite->Periodes(), DocumentInfo.FaitA, CBNature->currentIndex(),
                            DocumentInfo.FaitLe);
}

void TFRetraite::ListDoubleClick()
{
    // An empty list has nothing to edit, so a double click adds the first period instead.
    if (mRetraite->Count() == 0)
        AjouterClick();
    else
        ModifierClick();
}

void TFRetraite::NatureChange(int index)
{
    // The nature changes only amounts, not the periods, so the table is repainted rather than
    // reset.
    mRetraite->SetNature(index);
    mModel->Repaint();
    Rafraichir();
}

void TFRetraite::Rafraichir()
{
    LMois->setText(QString::number(mRetraite->TotalMois()));
    LMontant->setText(FormatAmount(mRetraite->TotalSoumis()));
    LMontant_moy->setText(mRetraite->TexteMoyenne());
    const QStringList avertissements = mRetraite->Avertissements();
    LAvertissement->setText(avertissements.join(QLatin1Char('\n')));
    LAvertissement->setVisible(!avertissements.isEmpty());
    // Modify, delete, delete all and print need a period; "Défaut" and "Ajouter" stay enabled.
    const bool periodes = mRetraite->Count() > 0;
    for (QAction* a : {Action_modifier, Action_supprimer, Action_supprimer_tous, Action_imprimer})
        if (a)
            a->setEnabled(periodes);
}

bool TFRetraite::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the empty list adds the first period.
    if (watched == LV->viewport() && event->type() == QEvent::MouseButtonDblClick && mRetraite->Count() == 0) {
        AjouterClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowRetraite(qint32 matricule)
{
    // Returns without a window when there is no database, the employee table is closed, the
    // employee is not found or the lookup throws.
    if (!fdb)
        return;
    KeyedTable& employes = fdb->db_bv_personne;
    try {
        // FindKey also positions the employee dataset, which BuildInformation reads for the name,
        // so it must run before the window is built.
        if (!employes.IsOpen() || !employes.FindKey({matricule}))
            return;
    } catch (const std::exception&) {
        return;
    }
    TFRetraite form(matricule);
    form.DefautClick();
    if (TFRetraite::ShowModal)
        TFRetraite::ShowModal(form);
    else
        form.exec();
    // After the window closes, whatever the answer, the statement's periods are emptied.
    form.SupprimerTousClick();
}

// ---------------------------------------------------------------------------------------
// The period editor

TFRetraite_maj::TFRetraite_maj(TRetraitePeriode& periode, const TRetraitePeriodes* autres, QWidget* parent)
    : QDialog(parent), mPeriode(periode), mAutres(autres)
{
    setWindowTitle(QStringLiteral("Modifier"));
    auto* layout = new QVBoxLayout(this);
    // One tab holds the whole editor.
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("Modifier la situation"));
    layout->addWidget(tabs);
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);

    // A width of 0 leaves the field free; disabled fields are still read by Saisie.
    auto edit = [page](int width = 0, bool enabled = true) {
        auto* e = new QLineEdit(page);
        if (width > 0)
            e->setFixedWidth(width);
        e->setEnabled(enabled);
        return e;
    };
    auto combo = [page](const QStringList& items) {
        auto* c = new QComboBox(page);
        c->addItems(items);
        c->setMinimumWidth(130);
        return c;
    };
    int row = 0;

    // Dates of the period and the month-end count.
    EPeriode_du = edit(90);
    // Ten characters: a date d/M/yyyy with two-digit day and month, as DatesChange reads it.
    EPeriode_du->setMaxLength(10);
    EPeriode_au = edit(90);
    EPeriode_au->setMaxLength(10);
    Label2 = new QLabel(page);
    auto* dates = new QHBoxLayout;
    dates->addWidget(EPeriode_du);
    dates->addWidget(new QLabel(QStringLiteral("au"), page));
    dates->addWidget(EPeriode_au);
    dates->addWidget(Label2);
    dates->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("Périodes du"), page), row, 0);
    grid->addLayout(dates, row++, 1, 1, 3);

    // The three grades, each with its copy button and its (hidden) category.
    QStringList grades;
    // Without grades the three lists are empty; a list's index is the grade's index in
    // PayeInf->Grades, which ShowCategory relies on.
    if (PayeInf && PayeInf->Grades)
        PayeInf->Grades->FillStrings(grades);
    // `tag` (1 origin, 2 current, 3 function) tells CopyGrade which list to copy; the category
    // label is hidden but still filled by ShowCategory.
    auto gradeRow = [&](const QString& caption, QComboBox*& cb, QToolButton*& button, QLabel*& category, int tag) {
        cb = combo(grades);
        // -1 means no grade, which GradeActuelChange treats as "fill me".
        cb->setCurrentIndex(-1);
        cb->setMinimumWidth(360);
        button = new QToolButton(page);
        button->setText(QStringLiteral("▼"));
        button->setToolTip(QStringLiteral("Ce grade dans les trois grades"));
        connect(button, &QToolButton::clicked, this, [this, tag] { CopyGrade(tag); });
        auto* categoryCaption = new QLabel(QStringLiteral("Catégorie :"), page);
        categoryCaption->hide();
        category = new QLabel(page);
        category->hide();
        grid->addWidget(new QLabel(caption, page), row, 0);
        grid->addWidget(cb, row, 1);
        grid->addWidget(button, row, 2);
        grid->addWidget(categoryCaption, row, 3);
        grid->addWidget(category, row++, 4);
    };
    gradeRow(QStringLiteral("Garde d'Origine :"), CB_grade_origine, SpeedButton1, L17, 1);
    gradeRow(QStringLiteral("Grade Actuel :"), CB_grade_actuel, SpeedButton2, L18, 2);
    gradeRow(QStringLiteral("Grade Fonction :"), CB_grade_fonction, SpeedButton3, L19, 3);

    // Echelon and the indices (shown empty).
    EEchelon = edit(60);
    E20 = edit(70);
    E21 = edit(70);
    E22 = edit(70);
    // Read-only indices; show_data empties them and nothing in this window fills them.
    for (QLineEdit* e : {E20, E21, E22})
        e->setReadOnly(true);
    auto* indices = new QHBoxLayout;
    indices->addWidget(EEchelon);
    indices->addSpacing(16);
    indices->addWidget(new QLabel(QStringLiteral("Indice de Base :"), page));
    indices->addWidget(E20);
    indices->addWidget(new QLabel(QStringLiteral("Indice d'Echelon :"), page));
    indices->addWidget(E21);
    indices->addWidget(new QLabel(QStringLiteral("T o t a l :"), page));
    indices->addWidget(E22);
    indices->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("Echelon :"), page), row, 0);
    grid->addLayout(indices, row++, 1, 1, 4);

    // The family and the rates, two columns of captioned fields.
    CB_qualif = combo({QStringLiteral("Titulaire"), QStringLiteral("Stagiaire"), QStringLiteral("Contractuel"),
                       QStringLiteral("Vacataire")});
    CB_sf = combo({QStringLiteral("Célibataire"), QStringLiteral("Marié")});
    CB_ct = combo({QStringLiteral("Non"), QStringLiteral("Oui")});
    CB_icaf = combo({QStringLiteral("Non"), QStringLiteral("Oui")});
    Enea = edit(70, false);
    ene10 = edit(70, false);
    Enescol = edit(70, false);
    ETauxmuna = edit(70, false);
    Etaux_exonirg = edit(70);
    Enpboni = edit(70);
    ETauxiepas = edit(70);
    auto* family = new QGridLayout;
    // Two columns of captioned fields, six on the left and five on the right, with a 30-pixel gap
    // in column 2; column 5 stretches.
    const std::pair<QString, QWidget*> left[] = {
        {QStringLiteral("Qualification"), CB_qualif}, {QStringLiteral("Situation Familiale"), CB_sf},
        {QStringLiteral("Conjoint Travail"), CB_ct},  {QStringLiteral("Seuil >=15000"), CB_icaf},
        {QStringLiteral("Nbr Enfants Alloc."), Enea}, {QStringLiteral("Nbr Enfants +10ans"), ene10},
    };
    const std::pair<QString, QWidget*> right[] = {
        {QStringLiteral("Nbr Enfants scol."), Enescol}, {QStringLiteral("Taux Munatec"), ETauxmuna},
        {QStringLiteral("Bonif.F.Chahid"), Etaux_exonirg}, {QStringLiteral("Augment.Indicière"), Enpboni},
        {QStringLiteral("Taux IEP A.S"), ETauxiepas},
    };
    int r = 0;
    for (const auto& [caption, w] : left) {
        family->addWidget(new QLabel(caption, page), r, 0);
        family->addWidget(w, r++, 1, Qt::AlignLeft);
    }
    r = 0;
    for (const auto& [caption, w] : right) {
        family->addWidget(new QLabel(caption, page), r, 3);
        family->addWidget(w, r++, 4, Qt::AlignLeft);
    }
    family->setColumnMinimumWidth(2, 30);
    family->setColumnStretch(5, 1);
    grid->addLayout(family, row++, 0, 1, 5);
    grid->setRowStretch(row, 1);

    BOk = new QPushButton(QStringLiteral("Ok"), this);
    BAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    // Neither button is a default; Return on "Ok" is handled by eventFilter.
    BOk->setAutoDefault(false);
    BAnnuler->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BOk);
    buttons->addWidget(BAnnuler);
    layout->addLayout(buttons);
    connect(BOk, &QPushButton::clicked, this, &TFRetraite_maj::OkClick);
    connect(BAnnuler, &QPushButton::clicked, this, &QDialog::reject);

    // Each keystroke in either date recomputes the month count.
    connect(EPeriode_du, &QLineEdit::textChanged, this, &TFRetraite_maj::DatesChange);
    connect(EPeriode_au, &QLineEdit::textChanged, this, &TFRetraite_maj::DatesChange);
    connect(CB_grade_actuel, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TFRetraite_maj::GradeActuelChange);
    // The origin and function lists only show their category; the current grade also fills empty
    // lists (GradeActuelChange).
    connect(CB_grade_origine, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { ShowCategory(CB_grade_origine, L17); });
    connect(CB_grade_fonction, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { ShowCategory(CB_grade_fonction, L19); });

    // The order Return, Up and Down move through; the lists are not in it, so they keep their own
    // keys.
    mNavOrder = {EPeriode_du, EPeriode_au, EEchelon, Enea, ene10, Enescol, ETauxmuna, Etaux_exonirg, Enpboni,
                 ETauxiepas, BOk};
    for (QWidget* w : mNavOrder)
        w->installEventFilter(this);
}

void TFRetraite_maj::show_data()
{
    // Indices and categories are emptied first, so nothing from a previous period stays shown.
    for (QLineEdit* e : {E20, E21, E22})
        e->clear();
    for (QLabel* l : {L17, L18, L19})
        l->clear();
    const TRetraiteSaisie s = SaisieDeLaPeriode(mPeriode);
    // Setting the dates fires DatesChange, which shows the month count.
    EPeriode_du->setText(s.du);
    EPeriode_au->setText(s.au);
    CB_grade_origine->setCurrentIndex(s.gradeOrigine);
    // Setting the current grade can fire GradeActuelChange: when the stored origin grade is -1 it
    // takes the current grade; the function grade is set right after, so its stored value wins.
    CB_grade_actuel->setCurrentIndex(s.gradeActuel);
    CB_grade_fonction->setCurrentIndex(s.gradeFonction);
    // Called explicitly because a list whose index did not change emits no signal and would keep
    // an empty category.
    ShowCategory(CB_grade_origine, L17);
    ShowCategory(CB_grade_actuel, L18);
    ShowCategory(CB_grade_fonction, L19);
    CB_qualif->setCurrentIndex(s.qualification);
    CB_sf->setCurrentIndex(s.sf);
    CB_ct->setCurrentIndex(s.ct);
    CB_icaf->setCurrentIndex(s.icaf);
    Enea->setText(s.nea);
    ene10->setText(s.ne10);
    Enescol->setText(s.nescol);
    Etaux_exonirg->setText(s.tauxexonirg);
    Enpboni->setText(s.npboni);
    EEchelon->setText(s.echelon);
    ETauxmuna->setText(s.tauxmuna);
    ETauxiepas->setText(s.tauxiepas);
}

TRetraiteSaisie TFRetraite_maj::Saisie() const
{
    // The raw texts and indexes; their checking is left to AppliquerSaisie.
    TRetraiteSaisie s;
    s.du = EPeriode_du->text();
    s.au = EPeriode_au->text();
    s.gradeOrigine = CB_grade_origine->currentIndex();
    s.gradeActuel = CB_grade_actuel->currentIndex();
    s.gradeFonction = CB_grade_fonction->currentIndex();
    s.echelon = EEchelon->text();
    s.nea = Enea->text();
    s.ne10 = ene10->text();
    s.nescol = Enescol->text();
    s.tauxmuna = ETauxmuna->text();
    s.tauxexonirg = Etaux_exonirg->text();
    s.npboni = Enpboni->text();
    s.tauxiepas = ETauxiepas->text();
    s.qualification = CB_qualif->currentIndex();
    s.sf = CB_sf->currentIndex();
    s.ct = CB_ct->currentIndex();
    s.icaf = CB_icaf->currentIndex();
    return s;
}

void TFRetraite_maj::OkClick()
{
    QString message;
    // On a refused entry the message is shown and the window stays open for correction.
    if (!AppliquerSaisie(mPeriode, Saisie(), &message, mAutres)) {
        ShowMessage(message);
        return;
    }
    // Read by EditRetraitePeriode after the window closes: true only after a successful "Ok".
    saved = true;
    accept();
}

void TFRetraite_maj::CopyGrade(int row)
{
    // A tag other than 1 or 2 copies the function grade; a -1 index is copied too and clears all
    // three.
    QComboBox* source = row == 1 ? CB_grade_origine : row == 2 ? CB_grade_actuel : CB_grade_fonction;
    const int index = source->currentIndex();
    for (QComboBox* cb : {CB_grade_origine, CB_grade_actuel, CB_grade_fonction})
        cb->setCurrentIndex(index);
}

void TFRetraite_maj::GradeActuelChange(int index)
{
    ShowCategory(CB_grade_actuel, L18);
    // Only empty lists take the current grade; a grade already chosen is kept.
    for (QComboBox* cb : {CB_grade_origine, CB_grade_fonction})
        if (cb->currentIndex() < 0)
            cb->setCurrentIndex(index);
}

void TFRetraite_maj::ShowCategory(QComboBox* combo, QLabel* label)
{
    // Without grades, or when GetItem gives no grade for the index, the category is emptied.
    const TGradeinfo* g =
        PayeInf && PayeInf->Grades ? PayeInf->Grades->GetItem(combo->currentIndex()) : nullptr;
    label->setText(g ? QString::number(g->categorie) : QString());
}

void TFRetraite_maj::DatesChange()
{
    Label2->clear();
    // "d/M/yyyy" accepts both 1/2/2004 and 01/02/2004; an unreadable date gives an invalid QDate.
    const QDate du = QDate::fromString(Trimmed(EPeriode_du->text()), QStringLiteral("d/M/yyyy"));
    const QDate au = QDate::fromString(Trimmed(EPeriode_au->text()), QStringLiteral("d/M/yyyy"));
    // The count is shown only for two valid dates in order; otherwise the label stays empty.
    if (du.isValid() && au.isValid() && du <= au)
        Label2->setText(QStringLiteral("(Nbr mois=") + QString::number(FinsDeMois(du, au)) + QLatin1Char(')'));
}

bool TFRetraite_maj::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Return on "Ok" validates like a click, since the button is not a default button.
        if (watched == BOk && enter) {
            OkClick();
            return true;
        }
        // Return, Up and Down move between fields and are consumed, so the fields never receive
        // them.
        if (enter || key == Qt::Key_Up || key == Qt::Key_Down) {
            EditNavKeyDown(watched, key, mNavOrder);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool EditRetraitePeriode(TRetraitePeriode& periode, const TRetraitePeriodes* autres)
{
    TFRetraite_maj form(periode, autres);
    // Reset before showing, so cancelling or closing returns false.
    form.saved = false;
    form.show_data();
    if (TFRetraite_maj::ShowModal)
        TFRetraite_maj::ShowModal(form);
    else
        form.exec();
    // Pending events are processed after the window closes, before the caller refreshes.
    ProcessPendingMessages();
    return form.saved;
}

void RegisterRetraite()
{
    // Document 21 opens the statement of the document's employee; the extras are not used.
    RegisterDocumentRoutine(DocumentRetraite,
                            [](const TDOCUMENT_INFO& info, const TDocumentExtras&) { ShowRetraite(info.Matricule); });
}
