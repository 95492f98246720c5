/*
 * Builds the parameter panel P1 that the Editions document menu shares, and runs the prepare and
 * print steps for each numbered document. The constructor creates every optional control, sizes
 * one caption column to the widest caption and stacks the controls once. Prepare fills presets
 * from the current employee, today and the profile, then stacks only the controls that
 * DocumentControls lists for the document. Print asks PrintRefusal first, then reads the panel
 * into DocumentInfo, stores the comptable and place of signature when the document reads
 * parameters, and hands per-document extras to RunDocumentRoutine. ShowEditionsMenu wires a form
 * on its stack into the menu's callbacks and keeps FPRNMENU pointing at it only while the menu
 * runs.
 */
#include "reports/UFPRNMENU.h"

#include "common/BVLibEnv.h"
#include "common/BVLibProfile.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/CodePage1256.h"
#include "common/ui/BVLibUi.h"
#include "core/UDB.h"
#include "reports/UFBREVANTA_PRNMENU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <algorithm>

// ShowEditionsMenu sets this to its own stack-local form and resets it to null before that form is
// destroyed, so any reader must check for null.
TFPRNMENU* FPRNMENU = nullptr;

namespace
{
// The constructor measures caption and edit widths with this same font, so the font used for
// measuring and for drawing must stay identical or captions will clip.
QFont PanelFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// With no profile loaded this returns an empty string, so the presets come up blank instead of
// failing.
QString ProfileText(const char* key)
{
    // The store gives its line breaks as CR+LF; the memo wants plain line feeds.
    return Profile ? Profile->ReadString(QString::fromLatin1(key))
                         .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                   : QString();
}

// Gives nothing when there is no data module, the person table is closed or empty, or the
// matricule field cannot be read; Print treats nothing as "no employee".
std::optional<int> CurrentMatricule()
{
    if (!fdb || !fdb->db_bv_personne.IsOpen() || fdb->db_bv_personne.IsEmpty())
        return std::nullopt;
    int m = 0;
    if (!fdb->db_bv_personne.Read(QStringLiteral("matricule"), m))
        return std::nullopt;
    return m;
}

// Pixel layout: left margin of every panel control, height of one row, and panel width; the option
// frames below are 600 − 2 × 10 = 580 wide.
constexpr int kLeft = 10;
constexpr int kRowHeight = 28;
constexpr int kPanelWidth = 600;
} // namespace

// ---------------------------------------------------------------------------------------

TPrnLabeledEdit::TPrnLabeledEdit(const QString& caption, int labelWidth, int editWidth, int maxLength,
                                 QWidget* parent)
    : QWidget(parent)
{
    // The label fills the left labelWidth pixels, right-aligned, and the edit starts 6 pixels
    // after it, one pixel lower and two pixels shorter than the row; with labelWidth 200 and
    // editWidth 100 the widget is 306 × 28. A maxLength of 0 or less keeps the edit's default
    // limit, and the focus proxy sends focus given to the composite into the edit.
    EditLabel = new QLabel(caption, this);
    Edit = new QLineEdit(this);
    EditLabel->setFont(PanelFont());
    Edit->setFont(PanelFont());
    if (maxLength > 0)
        Edit->setMaxLength(maxLength);
    EditLabel->setBuddy(Edit);
    EditLabel->setGeometry(0, 0, labelWidth, kRowHeight);
    EditLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit->setGeometry(labelWidth + 6, 1, editWidth, kRowHeight - 2);
    setFocusProxy(Edit);
    resize(labelWidth + 6 + editWidth, kRowHeight);
}

QString TPrnLabeledEdit::text() const
{
    return Edit->text();
}

void TPrnLabeledEdit::setText(const QString& text)
{
    Edit->setText(text);
}

// ---------------------------------------------------------------------------------------

TFPRNMENU::TFPRNMENU(QWidget* parent) : QWidget(parent)
{
    // P1 starts hidden; ShowEditionsMenu passes it to every catalogue entry with options, so one
    // panel serves all of them.
    P1 = new QFrame(this);
    P1->setFrameShape(QFrame::StyledPanel);
    P1->setMinimumSize(kPanelWidth, 400);
    P1->resize(kPanelWidth, 440);
    P1->hide();

    // Every caption of the panel fits its label column.
    const QStringList captions{
        QStringLiteral("Matricule   "),
        QStringLiteral("Année   "),
        QStringLiteral("Mois   "),
        QStringLiteral("Trimestre   "),
        QStringLiteral("ayant cessé le travail le  "),
        QStringLiteral("a repris le travail le  "),
        QStringLiteral("n'a pas repris son travail à ce jour le  "),
        QStringLiteral("Journée du   "),
        QStringLiteral("Fait le   "),
        QStringLiteral("Fait a   "),
    };
    // Caption column = widest caption in the panel font plus 8 pixels, so every edit starts at the
    // same x; the date edits fit "00/00/00000" plus 16 pixels, one digit more than a dd/mm/yyyy
    // date.
    const QFontMetrics metrics(PanelFont());
    int labelWidth = 0;
    for (const QString& c : captions)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(c));
    labelWidth += 8;
    const int dateWidth = metrics.horizontalAdvance(QStringLiteral("00/00/00000")) + 16;

    // Every edit is created at the top of the panel; the StackControls calls in the constructor
    // and in Prepare set the order the controls appear in.
    auto edit = [&](int index, int editWidth, int maxLength) {
        auto* e = new TPrnLabeledEdit(captions[index], labelWidth, editWidth, maxLength, P1);
        e->move(kLeft, 0);
        return e;
    };
    // Year, month and quarter edits are one digit wider than their length limit (5 digit widths
    // for 4 characters, 3 for 2); the matricule edit gets 0, so no limit is set on it.
    EMatricule = edit(0, dateWidth, 0);
    EAnnee = edit(1, metrics.horizontalAdvance(QStringLiteral("00000")) + 16, 4);
    EMois = edit(2, metrics.horizontalAdvance(QStringLiteral("000")) + 16, 2);
    ETrimestre = edit(3, metrics.horizontalAdvance(QStringLiteral("000")) + 16, 2);
    EDate_1 = edit(4, dateWidth, 10);
    EDate_2 = edit(5, dateWidth, 10);
    EDate_3 = edit(6, dateWidth, 10);
    EJournee = edit(7, dateWidth, 10);
    EFaitle = edit(8, dateWidth, 10);
    EFaita = edit(9, 240, 20);
    // The three work-stoppage dates start as "/"; Print passes their texts as typed in
    // Date1..Date3 for document 24.
    for (TPrnLabeledEdit* e : {EDate_1, EDate_2, EDate_3})
        e->setText(QStringLiteral("/"));
    // The place of signature is written in capitals, whatever is typed, as the settings file
    // holds them (code page 1256 has no capital É: "Médéa" becomes "MEDEA").
    KeepCodePage1256(EFaita->Edit, ProfileFileCaption());
    // Calling setText inside textChanged raises the signal again, but the second time the text is
    // already folded, so the comparison ends the repetition.
    connect(EFaita->Edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString upper = FoldToCodePage1256(text.toUpper());
        if (upper != text) {
            // The cursor position is recomputed on the folded, upper-cased text left of the
            // cursor, so it stays after the same typed character even when folding changes the
            // length.
            const int pos = int(FoldToCodePage1256(text.left(EFaita->Edit->cursorPosition()).toUpper()).size());
            EFaita->Edit->setText(upper);
            EFaita->Edit->setCursorPosition(pos);
        }
    });

    const int panelInner = kPanelWidth - 2 * kLeft;
    // Each option frame wraps a single control and forwards focus to it, so Control() can return
    // the frame and setFocus still reaches the combo, list or memo.
    PControle_age = new QFrame(P1);
    PControle_age->setGeometry(kLeft, 0, panelInner, kRowHeight + 4);
    CBControle_age = new QComboBox(PControle_age);
    CBControle_age->addItems({
        QStringLiteral("Liste des personnes ayant des enfants mois de 6 ans"),
        QStringLiteral("Liste des personnes ayant des enfants plus de 17 ans"),
        QStringLiteral("Liste des personnes ayant des enfants plus de 21 ans"),
    });
    // Index 0 is chosen from the start, so Print always sends a real row index for document 6.
    CBControle_age->setCurrentIndex(0);
    CBControle_age->setGeometry(0, 2, panelInner, kRowHeight);
    PControle_age->setFocusProxy(CBControle_age);

    PListe_Poste = new QFrame(P1);
    PListe_Poste->setGeometry(kLeft, 0, panelInner, 140);
    LBListe_Poste = new QListWidget(PListe_Poste);
    LBListe_Poste->addItems({
        QStringLiteral("1-Liste simple (NOM+PRENOM+EMARGEMENT) ."),
        QStringLiteral("2-Liste simple (NOM+PRENOM+NUMERO SS) ."),
        QStringLiteral("3-Liste simple (NOM+PRENOM+NUMERO MGEN) ."),
        QStringLiteral("4-Liste simple (NOM+PRENOM+DATE DE NAISSANCE) ."),
        QStringLiteral("5-Liste simple (NOM+PRENOM+ECHELON)"),
    });
    // A list is always chosen, so that a print never runs with no choice.
    LBListe_Poste->setCurrentRow(0);
    LBListe_Poste->setGeometry(0, 0, panelInner, 140);
    PListe_Poste->setFocusProxy(LBListe_Poste);

    // The instruction list starts empty and is filled only when document 17 is prepared; Print
    // reports its item count and whether an item is current to PrintRefusal.
    PListe_pdf = new QFrame(P1);
    PListe_pdf->setGeometry(kLeft, 0, panelInner, 260);
    LBListe_pdf = new QListWidget(PListe_pdf);
    LBListe_pdf->setGeometry(0, 0, panelInner, 260);
    PListe_pdf->setFocusProxy(LBListe_pdf);

    PComptable = new QFrame(P1);
    // Frame height = 22-pixel caption + 2-pixel gap + 84-pixel memo = 108.
    PComptable->setGeometry(kLeft, 0, panelInner, 24 + 84);
    auto* lComptable = new QLabel(QStringLiteral("Comptable assignataire"), PComptable);
    lComptable->setFont(PanelFont());
    lComptable->setGeometry(0, 0, panelInner, 22);
    // This default is replaced on every Prepare by the stored comptable, even by an empty text
    // when no profile is loaded.
    MComptable = new QPlainTextEdit(QStringLiteral("LE GESTIONNAIRE"), PComptable);
    MComptable->setGeometry(0, 24, 420, 84);
    // Tab moves focus instead of inserting a tab character, so the memo keeps the keyboard flow of
    // the panel.
    MComptable->setTabChangesFocus(true);
    KeepCodePage1256(MComptable, ProfileFileCaption());
    PComptable->setFocusProxy(MComptable);

    CDPrime = new QCheckBox(QStringLiteral("Ajouter la Prime de Rendement"), P1);
    CDPrime->setFont(PanelFont());
    // The box lines up with the edit column, labelWidth + 6 pixels past the left margin.
    CDPrime->move(kLeft + labelWidth + 6, 0);
    CDPrime->resize(CDPrime->sizeHint().width() + 8, kRowHeight);

    // A double click does something only while OnListDoubleClick is set; ShowEditionsMenu points
    // it at the menu's print button and clears it before the menu is destroyed.
    for (QListWidget* list : {LBListe_Poste, LBListe_pdf})
        connect(list, &QListWidget::itemDoubleClicked, this, [this] {
            if (OnListDoubleClick)
                OnListDoubleClick();
        });

    // The ten edits whose key presses pass through eventFilter; this list, in this order, is
    // handed to EditNavKeyDown with every key.
    mNavEdits = {EMatricule->Edit, EAnnee->Edit,  EMois->Edit,    ETrimestre->Edit, EDate_1->Edit,
                 EDate_2->Edit,    EDate_3->Edit, EJournee->Edit, EFaitle->Edit,    EFaita->Edit};
    for (QWidget* e : mNavEdits)
        e->installEventFilter(this);

    // Prepare begins with this same call, so each document starts from the panel as arranged here
    // before its own controls are stacked with true.
    StackControls(10, 6, AllControls(), false);
}

// Walks the enum by integer cast from EMatricule to EJournee, so it counts on those being the
// first and last values with no gaps; a control placed outside that range is never reset by
// Prepare.
QList<QWidget*> TFPRNMENU::AllControls() const
{
    QList<QWidget*> all;
    for (int c = int(TPrnControl::EMatricule); c <= int(TPrnControl::EJournee); ++c)
        all.append(Control(TPrnControl(c)));
    return all;
}

QWidget* TFPRNMENU::Control(TPrnControl control) const
{
    switch (control) {
    case TPrnControl::EMatricule:
        return EMatricule;
    case TPrnControl::EAnnee:
        return EAnnee;
    case TPrnControl::EMois:
        return EMois;
    case TPrnControl::ETrimestre:
        return ETrimestre;
    case TPrnControl::PControle_age:
        return PControle_age;
    case TPrnControl::PListe_Poste:
        return PListe_Poste;
    case TPrnControl::PListe_pdf:
        return PListe_pdf;
    case TPrnControl::PComptable:
        return PComptable;
    case TPrnControl::EFaitle:
        return EFaitle;
    case TPrnControl::EFaita:
        return EFaita;
    case TPrnControl::CDPrime:
        return CDPrime;
    case TPrnControl::EDate_1:
        return EDate_1;
    case TPrnControl::EDate_2:
        return EDate_2;
    case TPrnControl::EDate_3:
        return EDate_3;
    case TPrnControl::EJournee:
        return EJournee;
    }
    // Reached only for a value with no case above; the caller gets null.
    return nullptr;
}

// Key presses in the navigation edits go to EditNavKeyDown first; when it handles the key the
// event is swallowed, otherwise the base filter runs and the edit gets the key as usual.
bool TFPRNMENU::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (EditNavKeyDown(watched, key, mNavEdits))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFPRNMENU::EditionsMenuPrepare(const TBrevanta_Document& document)
{
    Prepare(document.Identifier);
}

// Presets are written on every call, replacing whatever was typed for the previously chosen
// document.
void TFPRNMENU::Prepare(int numero)
{
    StackControls(10, 6, AllControls(), false);

    const TPresetTexts preset = PresetTexts(CurrentMatricule(), Today());
    EMatricule->setText(preset.Matricule);
    EAnnee->setText(preset.Annee);
    EMois->setText(preset.Mois);
    ETrimestre->setText(preset.Trimestre);
    EFaitle->setText(preset.FaitLe);
    EJournee->setText(preset.Journee);
    MComptable->setPlainText(ProfileText(ProfileKey::COMPTABLE_ASSIGNATAIRE));
    EFaita->setText(ProfileText(ProfileKey::USER_FAIT_A));

    // Only document 17 rereads the folder, so the list shows the files present when that document
    // is chosen.
    if (numero == 17)
        LoadInstructionPdfList();
    // The pension statement adds the bonus unless the operator says otherwise; the box is
    // never cleared here, so it stays checked for the next document.
    if (numero == 21)
        CDPrime->setChecked(true);

    // Controls are stacked in the order DocumentControls gives; an empty list leaves the panel as
    // reset above and moves no focus.
    QList<QWidget*> shown;
    for (TPrnControl c : DocumentControls(numero))
        shown.append(Control(c));
    if (shown.isEmpty())
        return;
    StackControls(10, 6, shown, true);
    // Focus moves only when the document names a focus control and CanFocus accepts its widget.
    if (const auto focus = DocumentFocus(numero); focus && CanFocus(Control(*focus)))
        Control(*focus)->setFocus(Qt::OtherFocusReason);
}

void TFPRNMENU::EditionsMenuPrint(const TBrevanta_Document& document)
{
    Print(document.Identifier);
}

void TFPRNMENU::Print(int numero)
{
    // The refusal check comes before any reading: it sees whether there is a current employee,
    // whether the selection copied by ShowEditionsMenu is empty, and the state of the instruction
    // list; any non-empty reason is shown and nothing is printed.
    TPrintSituation situation;
    situation.EmployeesEmpty = !CurrentMatricule().has_value();
    situation.SelectionEmpty = !fdb || fdb->SelectedMatricules.isEmpty();
    situation.InstructionFiles = LBListe_pdf->count();
    situation.InstructionChosen = LBListe_pdf->currentItem() != nullptr;
    if (const QString why = PrintRefusal(numero, EMatricule->text(), situation); !why.isEmpty()) {
        ShowMessageBox(QStringLiteral("Impression"), why, MsgIcon::Warning);
        return;
    }

    TPrintInputs inputs;
    inputs.Matricule = EMatricule->text();
    inputs.Annee = EAnnee->text();
    inputs.Mois = EMois->text();
    inputs.Trimestre = ETrimestre->text();
    inputs.FaitLe = EFaitle->text();
    inputs.FaitA = EFaita->text();
    inputs.AvecPrime = CDPrime->isChecked();
    ReadPrintParameters(DocumentInfo, numero, inputs);
    // For documents that do not read parameters the date edit and the stored comptable and place
    // of signature are left untouched.
    if (DocumentReadsParameters(numero)) {
        // An unreadable date shows the date that the document will carry.
        EFaitle->setText(ShortDateText(DocumentInfo.FaitLe));
        if (Profile) {
            Profile->WriteString(QString::fromLatin1(ProfileKey::COMPTABLE_ASSIGNATAIRE),
                                 MComptable->toPlainText());
            Profile->WriteString(QString::fromLatin1(ProfileKey::USER_FAIT_A), EFaita->text());
        }
    }

    TDocumentExtras extras;
    // Per-document extras: 6 sends the combo index, 8 the chosen list row, 17 the chosen file
    // joined to the instruction folder, 24 the three dates as typed; any other number sends
    // default extras.
    switch (numero) {
    case 6:
        extras.ListIndex = CBControle_age->currentIndex();
        break;
    case 8:
        extras.ListIndex = LBListe_Poste->currentRow();
        break;
    case 17:
        // With no current item FilePath stays empty; PrintRefusal was already told whether an item
        // was chosen.
        if (const QListWidgetItem* item = LBListe_pdf->currentItem())
            extras.FilePath = QDir(InstructionPdfFolder()).filePath(item->text());
        break;
    case 24:
        extras.Date1 = EDate_1->text();
        extras.Date2 = EDate_2->text();
        extras.Date3 = EDate_3->text();
        break;
    default:
        break;
    }
    RunDocumentRoutine(numero, extras);
}

void TFPRNMENU::LoadInstructionPdfList()
{
    // Clearing first keeps a reload from doubling the entries, and it also drops the current item,
    // so the file must be chosen again after each Prepare of document 17.
    LBListe_pdf->clear();
    LBListe_pdf->addItems(InstructionPdfFiles(InstructionPdfFolder()));
}

// ---------------------------------------------------------------------------------------

void ShowEditionsMenu(const QStringList& selectedMatricules)
{
    // The selection is overwritten on every opening, so an empty list clears the one from an
    // earlier visit; without a data module nothing is stored.
    if (fdb)
        fdb->SelectedMatricules = NormaliseMatricules(selectedMatricules);

    // The form lives on this stack frame; the inner block below ends the menu before FPRNMENU is
    // reset and the form is destroyed.
    TFPRNMENU form;
    FPRNMENU = &form;
    {
        // Both callbacks and OnListDoubleClick hold references (to the form and to the menu),
        // which is why the menu is scoped inside the form's lifetime and OnListDoubleClick is
        // cleared before the menu goes.
        TBrevanta_Print menu([&form](TBrevanta_Document& doc) { form.EditionsMenuPrepare(doc); },
                             [&form](TBrevanta_Document& doc) { form.EditionsMenuPrint(doc); });
        form.OnListDoubleClick = [&menu] { menu.Window()->BPrintClick(); };
        // Entries with options all get the same panel form.P1; the last argument is true for entry
        // 0 and for every number that has a document routine.
        for (const TCatalogueEntry& entry : EditionsCatalogue())
            menu.AddDocument(entry.Numero, entry.Caption, entry.HasOptions ? form.P1 : nullptr, QString(),
                             entry.Numero == 0 || HasDocumentRoutine(entry.Numero));
        // After Execute returns, queued events are processed while the menu, the form and FPRNMENU
        // are still valid, and again after FPRNMENU is reset.
        menu.Execute(0, -1);
        QApplication::processEvents();
        form.OnListDoubleClick = nullptr;
    }
    FPRNMENU = nullptr;
    QApplication::processEvents();
}
