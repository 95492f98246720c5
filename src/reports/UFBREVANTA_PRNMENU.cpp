/*
 * Drives a two-page dialog that lists registered documents and prints the chosen one through
 * caller-supplied callbacks. TBrevanta_Print owns the document vector and the window; the window
 * reads that vector by index, so list row i matches document i, separators included. Suivant moves
 * a document's panel into the options area, shows that page and then calls OnPrepare; Imprimer
 * calls OnPrint inside a try block. HidePanels returns each borrowed panel to its recorded parent,
 * and Execute resets the window, rebuilds the list and may preselect or print a document before
 * the window shows.
 */
#include "reports/UFBREVANTA_PRNMENU.h"

#include "common/Prompter.h"
#include "common/ui/BVLibUi.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// When null, Execute falls back to exec(); a set function replaces the modal loop.
std::function<void(TFBREVANTA_PRNMENU&)> TBrevanta_Print::ShowModal;

namespace
{
const QString kHeaderFR = QStringLiteral("Liste des Documents Disponibles");
const QString kHeaderAR = QStringLiteral("قــائمـة الوثــائــق الموجــودة");

// Language 1 picks the Arabic caption; any other value picks the French one.
QString CaptionIn(const TBrevanta_Document& doc, int language)
{
    return language == 1 ? doc.CaptionAR : doc.CaptionFR;
}

QFont HeadingFont(int language)
{
    QFont font(language == 1 ? QStringLiteral("Traditional Arabic") : QStringLiteral("Tahoma"));
    font.setPointSize(language == 1 ? 14 : 11);
    font.setBold(true);
    return font;
}
} // namespace

QStringList DocumentListLines(const std::vector<TBrevanta_Document>& documents, int language)
{
    QStringList lines;
    // The counter advances only on documents, so separators take no number: document, document,
    // separator, document give 01, 02, a dashed line, 03.
    int number = 0;
    for (const TBrevanta_Document& doc : documents) {
        if (doc.Identifier == 0) {
            lines.append(QString(100, QLatin1Char('-')));
            continue;
        }
        ++number;
        // The number is zero-padded to two digits; from 100 on it simply takes three.
        lines.append(
            QStringLiteral("%1 - %2").arg(number, 2, 10, QLatin1Char('0')).arg(CaptionIn(doc, language)));
    }
    return lines;
}

// ---------------------------------------------------------------------------------------

TFBREVANTA_PRNMENU::TFBREVANTA_PRNMENU(TBrevanta_Print* owner, QWidget* parent)
    : QDialog(parent), mOwner(owner)
{
    setWindowTitle(QStringLiteral("Editions"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    auto* root = new QVBoxLayout(this);
    LHeading = new QLabel(QStringLiteral("Préparations et éditions des Documents"), this);
    QFont headingFont = HeadingFont(0);
    headingFont.setPointSize(13);
    LHeading->setFont(headingFont);
    root->addWidget(LHeading);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    root->addWidget(rule);

    Pages = new QStackedWidget(this);
    root->addWidget(Pages, 1);

    // List page.
    PageList = new QWidget(Pages);
    auto* listLayout = new QVBoxLayout(PageList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    LListHeader = new QLabel(kHeaderFR, PageList);
    listLayout->addWidget(LListHeader);
    LBDocuments = new QListWidget(PageList);
    LBDocuments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LBDocuments->setSelectionMode(QAbstractItemView::SingleSelection);
    listLayout->addWidget(LBDocuments, 1);
    auto* listBar = new QHBoxLayout;
    RGLangue = new QGroupBox(QStringLiteral(" Langue "), PageList);
    auto* langLayout = new QHBoxLayout(RGLangue);
    RBFrancais = new QRadioButton(QStringLiteral("Français"), RGLangue);
    RBArabe = new QRadioButton(QStringLiteral("Arabe"), RGLangue);
    langLayout->addWidget(RBFrancais);
    langLayout->addWidget(RBArabe);
    mLanguageGroup = new QButtonGroup(this);
    // Button ids 0 and 1 are the same codes LanguageChoice returns.
    mLanguageGroup->addButton(RBFrancais, 0);
    mLanguageGroup->addButton(RBArabe, 1);
    RBFrancais->setChecked(true);
    listBar->addWidget(RGLangue);
    listBar->addStretch(1);
    BAnnuler1 = new QPushButton(QStringLiteral("Annuler"), PageList);
    BSuivant = new QPushButton(QStringLiteral("Suivant >>"), PageList);
    BSuivant->setDefault(true);
    listBar->addWidget(BAnnuler1, 0, Qt::AlignBottom);
    listBar->addWidget(BSuivant, 0, Qt::AlignBottom);
    listLayout->addLayout(listBar);
    Pages->addWidget(PageList);

    // Options page.
    PageOptions = new QWidget(Pages);
    auto* optionsLayout = new QVBoxLayout(PageOptions);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    LTitle = new QLabel(PageOptions);
    LTitle->setWordWrap(true);
    optionsLayout->addWidget(LTitle);
    OptionsArea = new QWidget(PageOptions);
    auto* areaLayout = new QVBoxLayout(OptionsArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addWidget(OptionsArea, 1);
    auto* optionsBar = new QHBoxLayout;
    optionsBar->addStretch(1);
    BAnnuler2 = new QPushButton(QStringLiteral("Annuler"), PageOptions);
    BPrecedent = new QPushButton(QStringLiteral("<< Précédent"), PageOptions);
    BPrint = new QPushButton(QStringLiteral("Imprimer >>"), PageOptions);
    optionsBar->addWidget(BAnnuler2);
    optionsBar->addWidget(BPrecedent);
    optionsBar->addWidget(BPrint);
    optionsLayout->addLayout(optionsBar);
    Pages->addWidget(PageOptions);
    Pages->setCurrentWidget(PageList);

    LListHeader->setFont(HeadingFont(0));
    LTitle->setFont(HeadingFont(0));

    connect(BAnnuler1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BAnnuler2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BSuivant, &QPushButton::clicked, this, &TFBREVANTA_PRNMENU::BSuivantClick);
    connect(BPrecedent, &QPushButton::clicked, this, &TFBREVANTA_PRNMENU::BPrecedentClick);
    connect(BPrint, &QPushButton::clicked, this, &TFBREVANTA_PRNMENU::BPrintClick);
    connect(LBDocuments, &QListWidget::itemDoubleClicked, this, [this] { BSuivantClick(); });
    // idToggled fires for the button switched off as well; only the one switched on rebuilds the
    // list, so a change rebuilds once.
    connect(mLanguageGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            LanguageChanged();
    });

    FitToScreen(this, QSize(640, 600));
}

int TFBREVANTA_PRNMENU::LanguageChoice() const
{
    return RBArabe->isChecked() ? 1 : 0;
}

void TFBREVANTA_PRNMENU::SetLanguageChoice(int language)
{
    // The blocker keeps idToggled from rebuilding the list here; Execute calls LanguageChanged
    // itself afterwards.
    const QSignalBlocker block(mLanguageGroup);
    (language == 1 ? RBArabe : RBFrancais)->setChecked(true);
}

void TFBREVANTA_PRNMENU::LanguageChanged()
{
    // The row is read before clearing so the same document stays selected once the captions change
    // language.
    const int row = LBDocuments->currentRow();
    LBDocuments->clear();
    const int language = LanguageChoice();
    const std::vector<TBrevanta_Document>& docs = mOwner->Documents();
    const QStringList lines = DocumentListLines(docs, language);
    // Lines and documents are one-to-one, so index i names the document of line i.
    for (int i = 0; i < int(lines.size()); ++i) {
        auto* item = new QListWidgetItem(lines[i], LBDocuments);
        const TBrevanta_Document& doc = docs[size_t(i)];
        // Separators and disabled documents get no flags and cannot be selected; only disabled
        // documents carry the tooltip.
        if (doc.Identifier == 0 || !doc.Enabled)
            item->setFlags(Qt::NoItemFlags);
        if (doc.Identifier != 0 && !doc.Enabled)
            item->setToolTip(QStringLiteral("Document non disponible"));
    }
    if (language == 1) {
        LBDocuments->setLayoutDirection(Qt::RightToLeft);
        QFont listFont = font();
        listFont.setPointSize(10);
        listFont.setBold(false);
        LBDocuments->setFont(listFont);
        LListHeader->setText(kHeaderAR);
        LListHeader->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    } else {
        LBDocuments->setLayoutDirection(Qt::LeftToRight);
        LBDocuments->setFont(font());
        LListHeader->setText(kHeaderFR);
        LListHeader->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    LListHeader->setFont(HeadingFont(language));
    LTitle->setFont(HeadingFont(language));
    // The saved row is restored only when it still exists in the rebuilt list.
    if (row >= 0 && row < LBDocuments->count())
        LBDocuments->setCurrentRow(row);
    QApplication::processEvents();
}

TBrevanta_Document* TFBREVANTA_PRNMENU::SelectedDocument() const
{
    const int row = LBDocuments->currentRow();
    std::vector<TBrevanta_Document>& docs = mOwner->Documents();
    // No selection (row -1) or a row beyond the vector yields null.
    if (row < 0 || row >= int(docs.size()))
        return nullptr;
    TBrevanta_Document& doc = docs[size_t(row)];
    if (doc.Identifier == 0 || !doc.Enabled)
        return nullptr;
    return &doc;
}

void TFBREVANTA_PRNMENU::SelectDocument(int index)
{
    LBDocuments->setCurrentRow(index);
}

void TFBREVANTA_PRNMENU::BSuivantClick()
{
    // The language is recorded on the owner before the selection is checked, so it is updated even
    // when nothing is selected.
    mOwner->Language = LanguageChoice();
    TBrevanta_Document* doc = SelectedDocument();
    if (!doc)
        return;
    LTitle->setText(CaptionIn(*doc, mOwner->Language));
    LTitle->setAlignment(mOwner->Language == 1 ? Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter
                                               : Qt::AlignLeft | Qt::AlignVCenter);
    // Panels shown earlier are put back first, so only this document's panel ends up in the
    // options area.
    mOwner->HidePanels();
    // A document without an options panel prints straight from the list page.
    if (!doc->Panel) {
        BPrintClick();
        return;
    }
    QApplication::processEvents();
    // addWidget reparents the borrowed panel into the options area; HidePanels later returns it to
    // PanelParent.
    OptionsArea->layout()->addWidget(doc->Panel);
    doc->Panel->show();
    // The options page is shown before the panel is prepared, so that the panel's first
    // control can take the focus.
    Pages->setCurrentWidget(PageOptions);
    if (mOwner->OnPrepare)
        mOwner->OnPrepare(*doc);
    QApplication::processEvents();
}

void TFBREVANTA_PRNMENU::BPrecedentClick()
{
    Pages->setCurrentWidget(PageList);
    mOwner->HidePanels();
}

void TFBREVANTA_PRNMENU::SetButtonsEnabled(bool enabled)
{
    for (QPushButton* b : {BPrint, BPrecedent, BAnnuler1, BAnnuler2, BSuivant})
        b->setEnabled(enabled);
}

void TFBREVANTA_PRNMENU::BPrintClick()
{
    TBrevanta_Document* doc = SelectedDocument();
    if (!doc)
        return;
    // The language is stamped on the document itself, so OnPrint can read it from the document it
    // receives.
    doc->Language = LanguageChoice();
    // The buttons are greyed and the event loop runs once so the greyed state is painted before
    // the print starts.
    SetButtonsEnabled(false);
    QApplication::processEvents();
    // An error a document raises is shown with its text, and the menu stays usable for
    // the next print.
    try {
        if (mOwner->OnPrint)
            mOwner->OnPrint(*doc);
    } catch (const DbError& e) {
        ShowMessage(QStringLiteral("Impression impossible : ") + e.message());
    } catch (const std::exception& e) {
        ShowMessage(QStringLiteral("Impression impossible : ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowMessage(QStringLiteral("Impression impossible : erreur inconnue."));
    }
    SetButtonsEnabled(true);
    // After the print, Précédent is enabled only when the dialog was not opened on a given
    // document (Tag 0).
    BPrecedent->setEnabled(Tag == 0);
}

void TFBREVANTA_PRNMENU::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Opened on a document that has a panel (Tag 1, still on the list page), the dialog moves to
    // its options page as soon as it shows.
    if (Tag == 1 && Pages->currentWidget() == PageList)
        BSuivantClick();
}

// ---------------------------------------------------------------------------------------

TBrevanta_Print::TBrevanta_Print(TCallback onPrepare, TCallback onPrint)
    : OnPrepare(std::move(onPrepare)), OnPrint(std::move(onPrint)),
      mWindow(std::make_unique<TFBREVANTA_PRNMENU>(this))
{
}

TBrevanta_Print::~TBrevanta_Print()
{
    // Panels go back to their own parents before the window, whose options area may hold one, is
    // destroyed along with it.
    HidePanels();
}

void TBrevanta_Print::AddDocument(int identifier, const QString& captionFR, QWidget* panel,
                                  const QString& captionAR, bool enabled)
{
    TBrevanta_Document doc;
    doc.Identifier = identifier;
    // Each caption falls back to the other, so a document registered in one language shows that
    // text in both.
    doc.CaptionFR = captionFR.isEmpty() ? captionAR : captionFR;
    doc.CaptionAR = captionAR.isEmpty() ? captionFR : captionAR;
    doc.Enabled = enabled;
    if (panel) {
        if (auto* frame = qobject_cast<QFrame*>(panel))
            frame->setFrameShape(QFrame::NoFrame);
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(QPalette::Window);
        panel->hide();
        doc.Panel = panel;
        // Kept in a QPointer, a destroyed parent reads as null rather than dangling.
        doc.PanelParent = panel->parentWidget();
    }
    mDocuments.push_back(std::move(doc));
}

void TBrevanta_Print::HidePanels()
{
    for (TBrevanta_Document& doc : mDocuments) {
        if (!doc.Panel)
            continue;
        doc.Panel->hide();
        // Only a panel that was moved into the options area is reparented; others stay where they
        // are.
        if (doc.Panel->parentWidget() != doc.PanelParent.data())
            doc.Panel->setParent(doc.PanelParent.data());
    }
}

void TBrevanta_Print::Execute(int identifier, int language)
{
    TFBREVANTA_PRNMENU& w = *mWindow;
    // Every run restores a known state: panels home, list page showing, language set without a
    // rebuild, then one rebuild.
    HidePanels();
    w.Pages->setCurrentWidget(w.PageList);
    w.SetLanguageChoice(language == 1 ? 1 : 0);
    // A negative language hides the language box; SetLanguageChoice was given 0, so the list is
    // French.
    w.RGLangue->setVisible(language >= 0);
    w.LanguageChanged();

    w.Tag = 0;
    if (identifier != 0) {
        // The first enabled document with the identifier is taken; a disabled one is skipped and
        // the search goes on.
        for (size_t i = 0; i < mDocuments.size(); ++i) {
            const TBrevanta_Document& doc = mDocuments[i];
            if (doc.Identifier != identifier || !doc.Enabled)
                continue;
            w.SelectDocument(int(i));
            w.Tag = 1;
            // Without a panel the document prints at once and the window never shows; with one,
            // Tag 1 makes showEvent move to its options page.
            if (!doc.Panel) {
                w.BPrintClick();
                return;
            }
            break;
        }
    }
    w.BPrecedent->setEnabled(w.Tag == 0);
    if (ShowModal)
        ShowModal(w);
    else
        w.exec();
}
