#pragma once
// Installed printers of the desktop (stands in for the printer keys of the registry), and
// what the print system says of a printer before and after a job is handed to it.
#include <QList>
#include <QString>

#include <functional>

struct DesktopPrinter {
    QString name;
    QString port;    // where the printer is (its location or device URI when known)
    QString driver;  // make and model
};

/// The printers installed on this desktop, in the order the print system lists them.
QList<DesktopPrinter> InstalledPrinters();
/// Name of the desktop's default printer; empty when there is none.
QString DefaultPrinterName();

/// State of a printer's queue.
enum class DesktopPrinterState {
    Ready,           ///< takes jobs
    Stopped,         ///< takes jobs but holds them until it is started again
    Rejecting,       ///< refuses new jobs
    Missing,         ///< no printer of that name
    NoPrintService   ///< the print service does not answer
};

struct DesktopPrinterStatus {
    DesktopPrinterState State = DesktopPrinterState::Ready;
    /// What the print system says about it (may be empty).
    QString Message;
};

/// Whether the CUPS print service answered a listing of its printers: `destinations` found,
/// `ippStatus` the status of that request. A service with no printer answers with "not
/// found" (0x0406, "No destinations added"): it runs, it has no printer. Other failures
/// (from 0x0400) mean it did not answer.
bool PrintServiceAnswered(int destinations, int ippStatus);

/// The print system, as printing sees it: the desktop's print service, or a stand-in.
class DesktopPrintSystem {
public:
    virtual ~DesktopPrintSystem() = default;
    /// Whether any printer is installed (false also when the service does not answer).
    virtual bool HasPrinters() const = 0;
    /// Whether the print service answers.
    virtual bool ServiceRunning() const = 0;
    virtual DesktopPrinterStatus Status(const QString& printer) const = 0;
    /// Right after a job was handed to the print service: why the service refused it;
    /// empty when it took it (or cannot tell).
    virtual QString JobRefusal() const = 0;
};

/// The print system in use: the desktop's, unless another is installed.
DesktopPrintSystem& PrintSystem();
/// Installs `system` (not owned) in place of the desktop's; nullptr puts the desktop's back.
void SetPrintSystem(DesktopPrintSystem* system);

/// Outcome of a print to a printer.
struct DesktopPrintResult {
    bool Printed = false;
    /// Why nothing was printed (French), when not printed.
    QString Error;
    /// Printed, but something the operator should know (a stopped printer holds the job).
    QString Notice;
};

/// Hands a job to `printer` through `job` (which prints and returns false with the reason
/// when it fails), checking the printer's queue before and after: a missing printer, no
/// printer at all, a stopped print service and a queue that refuses the job are told in
/// French, and a job the service did not take is never reported as printed. An empty
/// `printer` name means none was chosen.
DesktopPrintResult PrintToPrinter(DesktopPrintSystem& system, const QString& printer,
                                  const std::function<bool(QString* error)>& job);
