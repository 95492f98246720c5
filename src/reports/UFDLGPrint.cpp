/*
 * Asks for a page range, a number of copies and optionally a PDF file, then hands the choice back
 * to the caller and to the printer. ApplyPrintRange holds the rules: it turns the radio choice and
 * raw texts into page bounds and copies, and sets the message of the first rule broken. TFDLGPrint
 * gathers its widgets into a request through Request, runs ApplyPrintRange on Ok and, only when
 * accepted, sets the printer's output file. PrintRangeDialog wraps the dialog and updates the
 * caller's values only on acceptance.
 */
#include "reports/UFDLGPrint.h"

#include "common/Prompter.h"
#include "platform/desktop/DesktopPrinters.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The typed number, or `def` when the text is not a whole number.
int NumberOr(const QString& text, int def)
{
    bool ok = false;
    // Surrounding spaces are ignored: " 12 " gives 12, while "" or "3a" give def.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : def;
}

}  // namespace

QString DefaultPdfFileName(const QString& docName)
{
    QString name = docName.trimmed();
    // Each character not allowed in a file name becomes an underscore: "a/b" gives "a_b".
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        name.replace(c, QLatin1Char('_'));
    // A name that trims to nothing becomes "document".
    if (name.isEmpty())
        name = QStringLiteral("document");
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder is used only when it exists as a directory; otherwise the home folder.
    const QString folder = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

TPrintRangeResult ApplyPrintRange(const TPrintRangeRequest& r)
{
    TPrintRangeResult out;
    out.FirstPage = r.FirstPage;
    out.LastPage = r.LastPage;
    switch (r.Kind) {
    case TPrintRangeKind::All:
        break;
    case TPrintRangeKind::CurrentPage:
        out.FirstPage = out.LastPage = r.CurrentPage;
        break;
    case TPrintRangeKind::Pages:
        // Unreadable page texts become 0, which then fails the first-page check; the last page is
        // capped at the document's: From 2 To 99 on 10 pages gives 2 to 10.
        out.FirstPage = NumberOr(r.FromText, 0);
        out.LastPage = qMin(NumberOr(r.ToText, 0), r.LastPage);
        break;
    }
    // Copies falls back to the initial count when its text is not a number.
    out.Copies = NumberOr(r.CopiesText, r.Copies);

    // The checks run in order and only the first broken rule is reported: From 5 To 3 on 10 pages
    // passes the first two and fails the third.
    if (out.FirstPage < 1)
        out.Error = QStringLiteral("Le numéro de la première page doit être un nombre supérieur ou égal à 1.");
    else if (out.FirstPage > r.LastPage)
        out.Error = QStringLiteral("La première page dépasse la dernière page du document (%1).").arg(r.LastPage);
    else if (out.LastPage < out.FirstPage)
        out.Error = QStringLiteral("Le numéro de la dernière page doit être supérieur ou égal à celui de la "
                                   "première page.");
    else if (out.Copies < 1)
        out.Error = QStringLiteral("Le nombre de copies doit être un nombre supérieur ou égal à 1.");
    out.Accepted = out.Error.isEmpty();
    return out;
}

TFDLGPrint::TFDLGPrint(int currentPage, int firstPage, int lastPage, int copies, QPrinter* printer, QWidget* parent)
    : QDialog(parent), mCurrentPage(currentPage), mFirstPage(firstPage), mLastPage(lastPage), mCopies(copies),
      mPrinter(printer)
{
    setWindowTitle(QStringLiteral("Print"));

    auto* range = new QGroupBox(QStringLiteral("Print Range"));
    RBAll = new QRadioButton(QStringLiteral("All"));
    RBCurrent = new QRadioButton(QStringLiteral("Current Page"));
    RBPages = new QRadioButton(QStringLiteral("Page(s)  From"));
    EFrom = new QLineEdit(QString::number(firstPage));
    ETo = new QLineEdit(QString::number(lastPage));
    for (QLineEdit* e : {EFrom, ETo}) {
        e->setMaximumWidth(60);
        // Typing a page selects the range choice.
        connect(e, &QLineEdit::textEdited, RBPages, [this] { RBPages->setChecked(true); });
    }
    auto* group = new QButtonGroup(this);
    group->addButton(RBAll);
    group->addButton(RBCurrent);
    group->addButton(RBPages);
    RBAll->setChecked(true);
    auto* pagesRow = new QHBoxLayout;
    pagesRow->addWidget(RBPages);
    pagesRow->addWidget(EFrom);
    pagesRow->addWidget(new QLabel(QStringLiteral("To")));
    pagesRow->addWidget(ETo);
    pagesRow->addStretch();
    auto* rangeLayout = new QVBoxLayout(range);
    rangeLayout->addWidget(RBAll);
    rangeLayout->addWidget(RBCurrent);
    rangeLayout->addLayout(pagesRow);

    auto* copiesBox = new QGroupBox(QStringLiteral("Copies"));
    ECopies = new QLineEdit(QString::number(copies));
    ECopies->setMaximumWidth(60);
    auto* copiesLayout = new QHBoxLayout(copiesBox);
    copiesLayout->addWidget(new QLabel(QStringLiteral("Number of Copies")));
    copiesLayout->addWidget(ECopies);
    copiesLayout->addStretch();

    // Writing a PDF needs no printer: the choice when there is none to print on.
    auto* fileBox = new QGroupBox(QStringLiteral("Fichier"));
    CBPdfFile = new QCheckBox(QStringLiteral("Imprimer dans un fichier (PDF)"));
    EPdfFile = new QLineEdit;
    EPdfFile->setMinimumWidth(320);
    BPdfFile = new QPushButton(QStringLiteral("..."));
    BPdfFile->setMaximumWidth(32);
    const QString chosenFile = printer ? printer->outputFileName() : QString();
    // A file already set on the printer is kept; otherwise a name built from the printer's
    // document name is offered.
    EPdfFile->setText(chosenFile.isEmpty() ? DefaultPdfFileName(printer ? printer->docName() : QString()) : chosenFile);
    const DesktopPrintSystem& system = PrintSystem();
    // PDF output is preselected when the printer already writes to a file, or when the print
    // service is not running or has no printers.
    CBPdfFile->setChecked(!chosenFile.isEmpty() || !system.ServiceRunning() || !system.HasPrinters());
    auto enableFile = [this] {
        EPdfFile->setEnabled(CBPdfFile->isChecked());
        BPdfFile->setEnabled(CBPdfFile->isChecked());
    };
    // Run once so the file fields start in step with the checkbox, then again on each toggle.
    enableFile();
    connect(CBPdfFile, &QCheckBox::toggled, this, enableFile);
    connect(BPdfFile, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Imprimer dans un fichier (PDF)"),
                                                          EPdfFile->text(), QStringLiteral("PDF (*.pdf)"));
        if (!name.isEmpty())
            EPdfFile->setText(QDir::toNativeSeparators(name));
    });
    auto* fileLayout = new QVBoxLayout(fileBox);
    fileLayout->addWidget(CBPdfFile);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(EPdfFile);
    fileRow->addWidget(BPdfFile);
    fileLayout->addLayout(fileRow);

    auto* ok = new QPushButton(QStringLiteral("Ok"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* properties = new QPushButton(QStringLiteral("Properties"));
    ok->setDefault(true);
    // Properties works on the printer, so without one it stays disabled.
    properties->setEnabled(printer != nullptr);
    connect(ok, &QPushButton::clicked, this, &TFDLGPrint::OkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(properties, &QPushButton::clicked, this, &TFDLGPrint::PropertiesClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(properties);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addWidget(copiesBox);
    layout->addWidget(fileBox);
    layout->addLayout(buttons);
}

TPrintRangeRequest TFDLGPrint::Request() const
{
    TPrintRangeRequest r;
    r.Kind = RBCurrent->isChecked() ? TPrintRangeKind::CurrentPage
             : RBPages->isChecked() ? TPrintRangeKind::Pages
                                    : TPrintRangeKind::All;
    r.CurrentPage = mCurrentPage;
    r.FirstPage = mFirstPage;
    r.LastPage = mLastPage;
    r.Copies = mCopies;
    r.FromText = EFrom->text();
    r.ToText = ETo->text();
    r.CopiesText = ECopies->text();
    return r;
}

void TFDLGPrint::OkClick()
{
    mResult = ApplyPrintRange(Request());
    // Separators are normalised to "/" before the name is checked and used.
    QString file = QDir::fromNativeSeparators(EPdfFile->text().trimmed());
    // An empty file name fails only when PDF output is chosen and the range was otherwise
    // accepted.
    if (mResult.Accepted && CBPdfFile->isChecked() && file.isEmpty()) {
        mResult.Accepted = false;
        mResult.Error = QStringLiteral("Tapez le nom du fichier PDF à écrire.");
    }
    // On refusal the dialog stays open after the message, so the entry can be corrected.
    if (!mResult.Accepted) {
        ShowMessageBox(QStringLiteral("Impression"), mResult.Error, MsgIcon::Warning);
        return;
    }
    if (mPrinter && CBPdfFile->isChecked()) {
        // A folder (what the printer's properties offer as they open) takes the document's
        // file name.
        if (QFileInfo(file).isDir())
            file = QDir(file).filePath(QFileInfo(DefaultPdfFileName(mPrinter->docName())).fileName());
        else if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".pdf");
        // A name without an extension gets ".pdf", so "paie" becomes "paie.pdf"; the output format
        // is set to PDF before the file name.
        mPrinter->setOutputFormat(QPrinter::PdfFormat);
        mPrinter->setOutputFileName(file);
    } else if (mPrinter) {
        // Printing on paper clears any file name left on the printer.
        mPrinter->setOutputFileName(QString());
    }
    accept();
}

void TFDLGPrint::PropertiesClick()
{
    if (!mPrinter)
        return;
    QPrintDialog dialog(mPrinter, this);
    // The system dialog offers no page range or current page; this dialog's own fields hold the
    // range.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() == QDialog::Accepted) {
        // Copies and file chosen in the system dialog are brought back into this dialog's fields.
        TakePrinterCopies();
        TakePrinterFile();
    }
}

void TFDLGPrint::TakePrinterFile()
{
    if (!mPrinter)
        return;
    const QString file = mPrinter->outputFileName();
    // The PDF checkbox follows the printer: a file name checks it and fills the field, no file
    // unchecks it and keeps the typed name.
    CBPdfFile->setChecked(!file.isEmpty());
    if (!file.isEmpty())
        EPdfFile->setText(QDir::toNativeSeparators(file));
}

void TFDLGPrint::TakePrinterCopies()
{
    // Copies move from the printer to the copies field only when above 1; the printer is then
    // reset to 1, so the count is held in the field alone.
    if (!mPrinter || mPrinter->copyCount() <= 1)
        return;
    ECopies->setText(QString::number(mPrinter->copyCount()));
    mPrinter->setCopyCount(1);
}

bool PrintRangeDialog(int currentPage, int& firstPage, int& lastPage, int& copies, QPrinter* printer)
{
    TFDLGPrint dialog(currentPage, firstPage, lastPage, copies, printer);
    // On cancel the caller's values are left unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    firstPage = dialog.Result().FirstPage;
    lastPage = dialog.Result().LastPage;
    copies = dialog.Result().Copies;
    return true;
}
