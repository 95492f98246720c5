// Printing to a printer: its queue is asked before and after the job, and every way the
// document can fail to reach paper is told in French instead of being reported as printed.
#include "platform/desktop/DesktopPrinters.h"

#include <gtest/gtest.h>

namespace {

// A print system that answers as told and counts the jobs handed to it.
class FakePrintSystem : public DesktopPrintSystem {
public:
    // Running false makes both HasPrinters and ServiceRunning false, while Installed false alone
    // clears only HasPrinters; the cases use this to tell a stopped service from a running one
    // with no printer.
    bool Running = true;
    bool Installed = true;
    // Status answers Before until a job has been counted and After from then on, so Before is what
    // the queue says before the job and After what it says once the job was handed over; both
    // start default-constructed.
    DesktopPrinterStatus Before;
    DesktopPrinterStatus After;
    QString Refusal;
    bool JobOk = true;
    // Counts calls of the job callback, so a case can show whether a failure stopped the print
    // before any job was handed over (0) or after one was (1).
    int Jobs = 0;

    bool HasPrinters() const override { return Running && Installed; }
    bool ServiceRunning() const override { return Running; }
    DesktopPrinterStatus Status(const QString&) const override { return Jobs == 0 ? Before : After; }
    QString JobRefusal() const override { return Refusal; }

    // Hands this print system to PrintToPrinter with a job that counts itself and, when JobOk is
    // false, writes its message through error and returns false.
    DesktopPrintResult Print(const QString& printer)
    {
        return PrintToPrinter(*this, printer, [this](QString* error) {
            ++Jobs;
            if (!JobOk)
                *error = QStringLiteral("L'impression a été interrompue à la page 2.");
            return JobOk;
        });
    }
};

using S = DesktopPrinterState;

TEST(DesktopPrinting, TheQueueIsAskedBeforeAndAfterTheJob)
{
    const QString notPrinted = QStringLiteral("Le document n'a pas été imprimé.");
    // Each case names the printer, sets up the print system, and gives the expected Printed flag,
    // job count and a fragment of the expected message.
    const struct Case {
        const char* name;
        QString printer;
        std::function<void(FakePrintSystem&)> setUp;
        bool printed;
        int jobs;
        QString says;  // part of the error, or of the notice when printed
    } cases[] = {
        {"ready", QStringLiteral("Bureau"), [](FakePrintSystem&) {}, true, 1, QString()},
        {"no printer, the print service stopped", QString(), [](FakePrintSystem& s) { s.Running = false; }, false, 0,
         QStringLiteral("Le service d'impression ne répond pas : aucune imprimante n'est disponible.")},
        {"no printer installed", QString(), [](FakePrintSystem& s) { s.Installed = false; }, false, 0,
         QStringLiteral("Aucune imprimante n'est installée.")},
        {"printers installed, none chosen", QString(), [](FakePrintSystem&) {}, false, 0,
         QStringLiteral("Aucune imprimante n'est choisie")},
        {"queue refusing jobs", QStringLiteral("Bureau"),
         [](FakePrintSystem& s) { s.Before = {S::Rejecting, QStringLiteral("Rejecting Jobs")}; }, false, 0,
         QStringLiteral("L'imprimante « Bureau » refuse les travaux d'impression. (Rejecting Jobs)")},
        {"printer removed", QStringLiteral("Bureau"), [](FakePrintSystem& s) { s.Before = {S::Missing, {}}; }, false,
         0, QStringLiteral("L'imprimante « Bureau » n'existe pas ou n'est plus installée.")},
        {"print service stopped", QStringLiteral("Bureau"),
         [](FakePrintSystem& s) { s.Before = {S::NoPrintService, {}}; }, false, 0,
         QStringLiteral("Le service d'impression ne répond pas : l'imprimante « Bureau » n'est pas disponible.")},
        {"job refused by the service", QStringLiteral("Bureau"),
         [](FakePrintSystem& s) { s.Refusal = QStringLiteral("The printer is not accepting jobs"); }, false, 1,
         QStringLiteral("L'imprimante « Bureau » n'a pas pris le document : The printer is not accepting jobs.")},
        {"queue refusing once the job was handed over", QStringLiteral("Bureau"),
         [](FakePrintSystem& s) { s.After = {S::Rejecting, {}}; }, false, 1,
         QStringLiteral("refuse les travaux d'impression")},
        {"stopped printer holds the job", QStringLiteral("Bureau"),
         [](FakePrintSystem& s) { s.Before = s.After = {S::Stopped, QStringLiteral("Paused")}; }, true, 1,
         QStringLiteral("L'imprimante « Bureau » est arrêtée : le document attend dans sa file")},
        {"job failed while painting", QStringLiteral("Bureau"), [](FakePrintSystem& s) { s.JobOk = false; }, false, 1,
         QStringLiteral("L'impression a été interrompue à la page 2.")},
    };
    // A fresh print system per case keeps Jobs, Before and After from carrying over into the next
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrintSystem system;
        c.setUp(system);
        const DesktopPrintResult r = system.Print(c.printer);
        EXPECT_EQ(r.Printed, c.printed);
        EXPECT_EQ(system.Jobs, c.jobs);
        // A printed result is read through its notice and a failed one through its error; the
        // check after the next one requires the other text to be empty.
        const QString& text = c.printed ? r.Notice : r.Error;
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_EQ(c.printed ? r.Error.isEmpty() : r.Notice.isEmpty(), true);
        // A printer is never named empty; a refused document says it was not printed.
        EXPECT_FALSE(text.contains(QStringLiteral("«  »")));
        // Every failure other than the painting one, where JobOk is false, must end with the
        // not-printed sentence.
        if (!c.printed && system.JobOk) {
            EXPECT_TRUE(r.Error.endsWith(notPrinted)) << r.Error.toStdString();
        }
    }
}

// PrintServiceAnswered takes a destination count and a status; the table expects an answer
// whenever there is a destination, whatever the status, or when the status is 0 or 0x0406, and
// none for the other statuses with no destination.
TEST(DesktopPrinting, AServiceWithNoPrinterIsRunningAndSaysNoPrinterIsInstalled)
{
    struct Case {
        int destinations;
        int status;
        bool answered;
    };
    const Case cases[] = {
        {0, 0x0406, true},   // "No destinations added": running, no queue
        {0, 0x0000, true},   {3, 0x0000, true}, {2, 0x0503, true},
        {0, 0x0503, false},  // service unavailable
        {0, 0x0500, false},  {0, 0x0401, false},
    };
    for (const Case& c : cases) {
        // Traced by status alone: 0 and 0x0503 each appear twice, so the destination count is what
        // tells those rows apart.
        SCOPED_TRACE(c.status);
        EXPECT_EQ(PrintServiceAnswered(c.destinations, c.status), c.answered);
    }
    // Answered without a printer: what the operator reads.
    FakePrintSystem system;
    system.Installed = false;
    // The exact error joins the no-printer message and the not-printed sentence with one space.
    EXPECT_EQ(system.Print(QString()).Error,
              QStringLiteral("Aucune imprimante n'est installée. Le document n'a pas été imprimé."));
}

}  // namespace
