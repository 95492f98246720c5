// Print range and zoom dialogs of the preview: their rules as tables, and the windows
// driven without being shown modally.
#include "reports/UFDLGPrint.h"
#include "reports/UZoom.h"
#include "platform/desktop/DesktopPrinters.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// ApplyPrintRange checks the dialog's typed texts against a request. The rows show how a range or
// copy count is trimmed, lowered to the page count, or refused.
TEST(PrintRange, RulesOfTheDialog)
{
    using K = TPrintRangeKind;
    // Each row gives the range kind, the current page, the three typed texts, and then whether the
    // result is accepted with its first page, last page and copies.
    const struct {
        K kind;
        int current;
        const char *from, *to, *copies;
        bool accepted;
        int first, last, nCopies;
    } cases[] = {
        // A 5-page report, opened on page 3 with pages 1 to 5 and one copy.
        {K::All, 3, "1", "5", "1", true, 1, 5, 1},
        {K::CurrentPage, 3, "1", "5", "1", true, 3, 3, 1},
        {K::Pages, 3, "2", "99", "1", true, 2, 5, 1},  // last lowered to the page count
        {K::Pages, 3, " 2 ", "3", "2", true, 2, 3, 2},
        {K::Pages, 3, "4", "2", "1", false, 0, 0, 0},  // last before first
        {K::Pages, 3, "0", "3", "1", false, 0, 0, 0},  // first page below 1
        {K::Pages, 3, "-1", "3", "1", false, 0, 0, 0},
        {K::Pages, 3, "abc", "3", "1", false, 0, 0, 0},  // not a number counts as 0
        {K::Pages, 3, "2", "", "1", false, 0, 0, 0},
        {K::Pages, 3, "6", "9", "1", false, 0, 0, 0},  // beyond the document
        {K::All, 3, "1", "5", "", true, 1, 5, 1},      // copies not a number: as passed in
        {K::All, 3, "1", "5", "x", true, 1, 5, 1},
        {K::All, 3, "1", "5", "3", true, 1, 5, 3},
        {K::All, 3, "1", "5", "0", false, 0, 0, 0},  // zero copies
        {K::All, 3, "1", "5", "-2", false, 0, 0, 0},
        {K::Pages, 3, "4", "2", "0", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " from '" << c.from << "' to '" << c.to << "' copies '"
                                        << c.copies << "'");
        // Every request describes a 5-page document, with pages 1 to 5 and one copy passed in.
        // Only the kind, the current page and the typed texts change per row.
        TPrintRangeRequest r;
        r.Kind = c.kind;
        r.CurrentPage = c.current;
        r.FirstPage = 1;
        r.LastPage = 5;
        r.Copies = 1;
        r.FromText = QString::fromUtf8(c.from);
        r.ToText = QString::fromUtf8(c.to);
        r.CopiesText = QString::fromUtf8(c.copies);
        const TPrintRangeResult out = ApplyPrintRange(r);
        EXPECT_EQ(out.Accepted, c.accepted);
        // An error text is present exactly when the range is refused.
        EXPECT_EQ(out.Error.isEmpty(), c.accepted);
        // The pages and copies are only compared when the range is accepted.
        if (c.accepted) {
            EXPECT_EQ(out.FirstPage, c.first);
            EXPECT_EQ(out.LastPage, c.last);
            EXPECT_EQ(out.Copies, c.nCopies);
        }
    }
}

TEST(PrintRange, WindowRefusesAnInvalidRangeWithAMessageAndStaysOpen)
{
    PrompterGuard guard;
    // Opened on page 2 of pages 1 to 5 with one copy and no printer.
    TFDLGPrint dialog(2, 1, 5, 1, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print"));
    // The dialog opens on "All", with the full range and the passed copy count in its fields.
    EXPECT_TRUE(dialog.RBAll->isChecked());
    EXPECT_EQ(dialog.EFrom->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.ETo->text(), QStringLiteral("5"));
    EXPECT_EQ(dialog.ECopies->text(), QStringLiteral("1"));

    // Typing a page selects the range choice.
    dialog.ETo->selectAll();
    // With the To field's text selected, typing "0" replaces it, and the keystroke alone switches
    // the choice to Pages.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
    QApplication::sendEvent(dialog.ETo, &key);
    EXPECT_EQ(dialog.ETo->text(), QStringLiteral("0"));
    EXPECT_TRUE(dialog.RBPages->isChecked());

    // The range 1 to 0 is refused. The dialog is not accepted, shows one message and stays usable
    // for another try.
    dialog.OkClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(guard.prompter.entries.size(), 1u);
    EXPECT_EQ(guard.prompter.entries[0].text,
              QStringLiteral("Le numéro de la dernière page doit être supérieur ou égal à celui de la première page."));

    // After correcting the range to 1..4 with 2 copies, the second Ok accepts without adding a
    // message.
    dialog.ETo->setText(QStringLiteral("4"));
    dialog.ECopies->setText(QStringLiteral("2"));
    dialog.OkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(guard.prompter.entries.size(), 1u);
    EXPECT_EQ(dialog.Result().FirstPage, 1);
    EXPECT_EQ(dialog.Result().LastPage, 4);
    EXPECT_EQ(dialog.Result().Copies, 2);
}

// A print system with or without printers, the service answering or not.
struct StandInPrintSystem : DesktopPrintSystem {
    bool Printers = true;
    bool Running = true;
    // Printers only count while the service runs, so "printers but no service" reads as no
    // printer.
    bool HasPrinters() const override { return Running && Printers; }
    bool ServiceRunning() const override { return Running; }
    DesktopPrinterStatus Status(const QString&) const override { return {}; }
    QString JobRefusal() const override { return {}; }
};

TEST(PrintRange, APdfFileIsTheChoiceWithoutPrinterAndTheOperatorsOtherwise)
{
    QTemporaryDir dir;
    const QString typedName = dir.filePath(QStringLiteral("releve"));
    struct Case {
        const char* name;
        bool running, printers;
        // Each case gives the print system's state, the printer's output file before the dialog
        // opens and whether the PDF choice opens ticked. It also gives what the operator does,
        // where the printer writes after Ok, and any refusal message.
        QString chosenInProperties;  ///< file set on the printer before the window opens
        bool ticked;                 ///< the PDF choice as the window opens
        std::function<void(TFDLGPrint&)> operatorDoes;
        QString writesTo;            ///< the printer's output file after "Ok" (empty: the printer)
        QString refusal;             ///< the window stays open with this message
    };
    const Case cases[] = {
        {"printers installed", true, true, {}, false, [](TFDLGPrint&) {}, {}, {}},
        {"no printer installed", true, false, {}, true,
         [&](TFDLGPrint& d) { d.EPdfFile->setText(typedName); }, typedName + ".pdf", {}},
        {"no print service", false, false, {}, true,
         [&](TFDLGPrint& d) { d.EPdfFile->setText(typedName + ".pdf"); }, typedName + ".pdf", {}},
        {"file chosen in the properties", true, true, dir.filePath("choisi.pdf"), true, [](TFDLGPrint&) {},
         dir.filePath("choisi.pdf"), {}},
        {"PDF ticked by the operator", true, true, {}, false,
         [&](TFDLGPrint& d) { d.CBPdfFile->setChecked(true); d.EPdfFile->setText(typedName); }, typedName + ".pdf", {}},
        {"a folder for the file", true, true, dir.path() + "/", true, [](TFDLGPrint&) {},
         dir.filePath("Fiche de Paie.pdf"), {}},
        {"PDF unticked by the operator", false, false, dir.filePath("choisi.pdf"), true,
         [](TFDLGPrint& d) { d.CBPdfFile->setChecked(false); }, {}, {}},
        {"no file name", false, false, {}, true, [](TFDLGPrint& d) { d.EPdfFile->setText(QStringLiteral("  ")); }, {},
         QStringLiteral("Tapez le nom du fichier PDF à écrire.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own print system, message guard and printer, so no state passes from
        // one case to the next.
        StandInPrintSystem system;
        system.Running = c.running;
        system.Printers = c.printers;
        SetPrintSystem(&system);
        PrompterGuard guard;
        QPrinter printer;
        printer.setDocName(QStringLiteral("Fiche de Paie"));
        // Setting the output file before the dialog opens imitates a file chosen in the printer's
        // properties.
        if (!c.chosenInProperties.isEmpty())
            printer.setOutputFileName(c.chosenInProperties);
        TFDLGPrint dialog(1, 1, 2, 1, &printer);
        EXPECT_EQ(dialog.CBPdfFile->isChecked(), c.ticked);
        // The file field is enabled exactly when the PDF choice is ticked.
        EXPECT_EQ(dialog.EPdfFile->isEnabled(), c.ticked);
        EXPECT_EQ(dialog.EPdfFile->text(),
                  c.chosenInProperties.isEmpty() ? DefaultPdfFileName(QStringLiteral("Fiche de Paie")) : c.chosenInProperties);
        c.operatorDoes(dialog);
        dialog.OkClick();
        // Reset right after Ok, before any ASSERT, so the global print system never outlives the
        // case.
        SetPrintSystem(nullptr);
        if (!c.refusal.isEmpty()) {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            ASSERT_EQ(guard.prompter.entries.size(), 1u);
            EXPECT_EQ(guard.prompter.entries[0].text, c.refusal);
            // A refused case has no output to check.
            continue;
        }
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(printer.outputFileName(), c.writesTo);
        if (!c.writesTo.isEmpty()) {
            // Only a PDF output file switches the printer to PDF format.
            EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
        }
    }
}

TEST(PrintRange, TheDefaultPdfFileIsNamedAfterTheDocumentInTheUsersFolder)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    // HOME points to a fresh temporary folder so the user's folder is known; it is restored at the
    // end.
    qputenv("HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(DefaultPdfFileName(QStringLiteral("Fiche/Paie: 03 * \"mars\"")),
              home.filePath(QStringLiteral("Fiche_Paie_ 03 _ _mars_.pdf")));
    // A blank document name falls back to "document.pdf".
    EXPECT_EQ(DefaultPdfFileName(QStringLiteral("  ")), home.filePath(QStringLiteral("document.pdf")));
    QDir(home.path()).mkdir(QStringLiteral("Documents"));
    // Once a Documents folder exists in HOME, the default file goes into it.
    EXPECT_EQ(DefaultPdfFileName(QStringLiteral("Liste")), home.filePath(QStringLiteral("Documents/Liste.pdf")));
    qputenv("HOME", savedHome);
}

TEST(PrintRange, CopiesChosenInThePrinterPropertiesAreCountedOnce)
{
    PrompterGuard guard;
    QPrinter printer;
    // The window opens asking for 2 copies.
    TFDLGPrint dialog(1, 1, 2, 2, &printer);
    // The properties dialog set 3 copies on the printer: the window now asks for 3, the
    // printer for 1.
    printer.setCopyCount(3);
    // TakePrinterCopies moves the printer's 3 into the window and sets the printer back to 1.
    // Leaving both at 3 would print 3 × 3 = 9 copies.
    dialog.TakePrinterCopies();
    EXPECT_EQ(dialog.ECopies->text(), QStringLiteral("3"));
    EXPECT_EQ(printer.copyCount(), 1);
    dialog.OkClick();
    EXPECT_EQ(dialog.Result().Copies, 3);
    // Left at one copy there, the window keeps its own count.
    dialog.ECopies->setText(QStringLiteral("2"));
    // A printer count of 1 leaves the window's 2 untouched.
    dialog.TakePrinterCopies();
    EXPECT_EQ(dialog.ECopies->text(), QStringLiteral("2"));
}

TEST(ZoomDialog, ChoicesAndTheirEffect)
{
    const struct {
        TZoomChoice choice;
        int custom;
        TZoomResult::Kind kind;
        int percent;
    } cases[] = {
        {TZoomChoice::Zoom200, 0, TZoomResult::SetPercent, 200},
        {TZoomChoice::Zoom100, 0, TZoomResult::SetPercent, 100},
        {TZoomChoice::Zoom75, 0, TZoomResult::SetPercent, 75},
        {TZoomChoice::Zoom50, 0, TZoomResult::SetPercent, 50},
        {TZoomChoice::Custom, 150, TZoomResult::SetPercent, 150},
        {TZoomChoice::Custom, 301, TZoomResult::Keep, 0},
        {TZoomChoice::Custom, 0, TZoomResult::Keep, 0},
        {TZoomChoice::PageWidth, 0, TZoomResult::FitWidth, 0},
        {TZoomChoice::WholePage, 0, TZoomResult::FitPage, 0},
        {TZoomChoice::None, 0, TZoomResult::Keep, 0},
    };
    // Fixed choices give their percent, and Custom gives its value only inside 1..300. 301 and 0
    // keep the zoom. PageWidth and WholePage map to the two fit modes, and None keeps the zoom.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.choice));
        const TZoomResult r = ZoomChoiceResult(c.choice, c.custom);
        EXPECT_EQ(r.Action, c.kind);
        if (c.kind == TZoomResult::SetPercent) {
            EXPECT_EQ(r.Percent, c.percent);
        }
    }
    // Only a zoom equal to a fixed choice preselects it; 110 preselects nothing.
    EXPECT_EQ(ZoomPreselection(75), TZoomChoice::Zoom75);
    EXPECT_EQ(ZoomPreselection(110), TZoomChoice::None);

    TFZoom window(75);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zoom"));
    EXPECT_EQ(window.Choice(), TZoomChoice::Zoom75);
    // The custom value box stays disabled until Custom is chosen.
    EXPECT_FALSE(window.SECustom->isEnabled());
    window.SetChoice(TZoomChoice::WholePage);  // a choice in one box clears the other
    EXPECT_EQ(window.Choice(), TZoomChoice::WholePage);
    window.SetChoice(TZoomChoice::Custom);
    EXPECT_TRUE(window.SECustom->isEnabled());
    window.SECustom->setValue(180);
    EXPECT_EQ(window.Result().Action, TZoomResult::SetPercent);
    EXPECT_EQ(window.Result().Percent, 180);

    // Opened at a zoom with no matching choice, the window selects nothing and its result keeps
    // the zoom.
    TFZoom odd(110);
    EXPECT_EQ(odd.Choice(), TZoomChoice::None);
    EXPECT_EQ(odd.Result().Action, TZoomResult::Keep);
}

}  // namespace
