/*
 * Lists the desktop's printers through Qt and judges whether a printer can take a job by calling
 * the CUPS library, which is loaded at run time. PrintToPrinter asks a DesktopPrintSystem for the
 * queue's Status before the job, runs the job, then asks JobRefusal and Status again, and turns
 * each outcome into a French message. The DesktopPrintSystem is the static DesktopCups from
 * PrintSystem(), or one installed with SetPrintSystem. DesktopCups falls back to Qt's printer info
 * when the library or one of its listing functions cannot be resolved. JobRefusal reads the
 * library's last-error state, so it must be asked before any other request replaces that state.
 */
#include "platform/desktop/DesktopPrinters.h"

#include <QLibrary>
#include <QPrinterInfo>

QList<DesktopPrinter> InstalledPrinters()
{
    QList<DesktopPrinter> out;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo& p : printers)
        out.append(DesktopPrinter{p.printerName(), p.location(), p.makeAndModel()});
    return out;
}

QString DefaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

namespace {

// The few calls of the CUPS library (libcups.so.2, which Qt's own printing loads) that tell
// a queue's state and the outcome of the last request; Qt tells neither whether a queue
// accepts jobs nor whether the service took the job it handed over.
struct CupsOption {
    char* name;
    char* value;
};
struct CupsDest {
    char* name;
    char* instance;
    int isDefault;
    int numOptions;
    CupsOption* options;
};

class CupsLibrary {
public:
    // Looks for the library with major version 2; when loading fails, every pointer stays null and
    // Loaded() is false, so each caller falls back to Qt.
    CupsLibrary() : mLib(QStringLiteral("cups"), 2)
    {
        if (!mLib.load())
            return;
        // Each symbol is resolved on its own, so a missing one leaves only that pointer null.
        GetDests = reinterpret_cast<decltype(GetDests)>(mLib.resolve("cupsGetDests"));
        GetNamedDest = reinterpret_cast<decltype(GetNamedDest)>(mLib.resolve("cupsGetNamedDest"));
        GetOption = reinterpret_cast<decltype(GetOption)>(mLib.resolve("cupsGetOption"));
        FreeDests = reinterpret_cast<decltype(FreeDests)>(mLib.resolve("cupsFreeDests"));
        LastError = reinterpret_cast<decltype(LastError)>(mLib.resolve("cupsLastError"));
        LastErrorString = reinterpret_cast<decltype(LastErrorString)>(mLib.resolve("cupsLastErrorString"));
        NewRequest = reinterpret_cast<decltype(NewRequest)>(mLib.resolve("ippNewRequest"));
        AddString = reinterpret_cast<decltype(AddString)>(mLib.resolve("ippAddString"));
        DoRequest = reinterpret_cast<decltype(DoRequest)>(mLib.resolve("cupsDoRequest"));
        FindAttribute = reinterpret_cast<decltype(FindAttribute)>(mLib.resolve("ippFindAttribute"));
        GetString = reinterpret_cast<decltype(GetString)>(mLib.resolve("ippGetString"));
        Delete = reinterpret_cast<decltype(Delete)>(mLib.resolve("ippDelete"));
    }
    // Only the listing and error functions are required here; the attribute request functions are
    // checked apart by CanAskAttributes, so Status still works without them.
    bool Loaded() const
    {
        return GetDests && GetNamedDest && GetOption && FreeDests && LastError && LastErrorString;
    }

    int (*GetDests)(CupsDest** dests) = nullptr;
    CupsDest* (*GetNamedDest)(void* http, const char* name, const char* instance) = nullptr;
    const char* (*GetOption)(const char* name, int numOptions, CupsOption* options) = nullptr;
    void (*FreeDests)(int count, CupsDest* dests) = nullptr;
    int (*LastError)() = nullptr;
    const char* (*LastErrorString)() = nullptr;
    // A request for one attribute of a printer (Get-Printer-Attributes).
    void* (*NewRequest)(int operation) = nullptr;
    void* (*AddString)(void* ipp, int group, int valueTag, const char* name, const char* language,
                       const char* value) = nullptr;
    void* (*DoRequest)(void* http, void* request, const char* resource) = nullptr;
    void* (*FindAttribute)(void* ipp, const char* name, int valueTag) = nullptr;
    const char* (*GetString)(void* attribute, int element, const char** language) = nullptr;
    void (*Delete)(void* ipp) = nullptr;
    bool CanAskAttributes() const { return NewRequest && AddString && DoRequest && FindAttribute && GetString && Delete; }

private:
    QLibrary mLib;
};

// IPP status codes: from 0x0400 the request failed; 0x0406 nothing was found; 0x0503 the
// service is unavailable.
constexpr int kIppErrorFirst = 0x0400;
constexpr int kIppNotFound = 0x0406;
constexpr int kIppServiceUnavailable = 0x0503;
// IPP request and attribute codes.
constexpr int kIppGetPrinterAttributes = 0x000B;
// These tags go to AddString and FindAttribute; kIppTagZero lets FindAttribute match the attribute
// whatever its value tag.
constexpr int kIppTagOperation = 0x01;
constexpr int kIppTagZero = 0x00;
constexpr int kIppTagKeyword = 0x44;
constexpr int kIppTagUri = 0x45;

class DesktopCups : public DesktopPrintSystem {
public:
    bool HasPrinters() const override
    {
        // Without the library, any printer name Qt lists counts.
        if (!mCups.Loaded())
            return !QPrinterInfo::availablePrinterNames().isEmpty();
        CupsDest* dests = nullptr;
        // The list is only counted and freed at once; a count of 0 also covers a service that did
        // not answer.
        const int count = mCups.GetDests(&dests);
        mCups.FreeDests(count, dests);
        return count > 0;
    }

    bool ServiceRunning() const override
    {
        if (!mCups.Loaded())
            return true;  // cannot tell: the printers listed say the rest
        CupsDest* dests = nullptr;
        const int count = mCups.GetDests(&dests);
        // The status is read right after GetDests, while it still describes the listing request.
        const int status = mCups.LastError();
        mCups.FreeDests(count, dests);
        // With no printers, the listing gives 0 and status 0x0406, which is a running service; 0
        // with 0x0503 is a service that did not answer.
        return PrintServiceAnswered(count, status);
    }

    DesktopPrinterStatus Status(const QString& printer) const override
    {
        if (!mCups.Loaded())
            return StatusFromQt(printer);
        // A printer instance ("queue/instance") is a set of options of its queue.
        const QByteArray queue = printer.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
        CupsDest* dest = mCups.GetNamedDest(nullptr, queue.constData(), nullptr);
        // A null destination is either an unreachable service or an unknown queue; when the last
        // error is not 0x0503, a fresh listing through ServiceRunning tells the two apart.
        if (!dest) {
            // The library's words for a service that does not answer are a socket error.
            if (mCups.LastError() == kIppServiceUnavailable || !ServiceRunning())
                return {DesktopPrinterState::NoPrintService, {}};
            return {DesktopPrinterState::Missing, {}};
        }
        // An absent option gives a null pointer, which becomes an empty string, so it matches
        // neither "false" nor "5".
        auto option = [&](const char* name) {
            return QString::fromUtf8(mCups.GetOption(name, dest->numOptions, dest->options));
        };
        DesktopPrinterStatus s;
        s.Message = option("printer-state-message");
        // A rejecting queue wins over a stopped one; a queue that is neither keeps the default
        // Ready state.
        if (option("printer-is-accepting-jobs") == QLatin1String("false"))
            s.State = DesktopPrinterState::Rejecting;
        else if (option("printer-state") == QLatin1String("5"))
            s.State = DesktopPrinterState::Stopped;
        // The listing does not carry the printer's own words ("Plus de papier dans le bac 2"):
        // they are asked of the printer when it does not print.
        if (s.Message.isEmpty() && s.State != DesktopPrinterState::Ready)
            s.Message = StateMessage(option("printer-uri-supported"));
        // Freed only after the last option lookup, because the options point into the
        // destination's arrays.
        mCups.FreeDests(1, dest);
        return s;
    }

    QString JobRefusal() const override
    {
        // Qt hands the job over with the CUPS library's last request before returning.
        if (!mCups.Loaded() || mCups.LastError() < kIppErrorFirst)
            return {};
        QString why = QString::fromLocal8Bit(mCups.LastErrorString()).trimmed();
        // Trailing full stops are dropped because PrintToPrinter puts its own after the reason.
        while (why.endsWith(QLatin1Char('.')))
            why.chop(1);
        return why.isEmpty() ? QStringLiteral("refus du service d'impression") : why;
    }

private:
    /// The printer-state-message of the printer at `uri`; empty when it has none or cannot
    /// be asked.
    QString StateMessage(const QString& uri) const
    {
        // An empty URI (the option was absent) or missing request functions give no message.
        if (uri.isEmpty() || !mCups.CanAskAttributes())
            return {};
        void* request = mCups.NewRequest(kIppGetPrinterAttributes);
        if (!request)
            return {};
        const QByteArray u = uri.toUtf8();
        mCups.AddString(request, kIppTagOperation, kIppTagUri, "printer-uri", nullptr, u.constData());
        mCups.AddString(request, kIppTagOperation, kIppTagKeyword, "requested-attributes", nullptr,
                        "printer-state-message");
        void* response = mCups.DoRequest(nullptr, request, "/");  // frees the request
        if (!response)
            return {};
        QString message;
        // The first value of the attribute is taken; when the attribute is absent, the message
        // stays empty.
        if (void* attribute = mCups.FindAttribute(response, "printer-state-message", kIppTagZero))
            message = QString::fromUtf8(mCups.GetString(attribute, 0, nullptr)).trimmed();
        // The response is deleted whether or not the attribute was found.
        mCups.Delete(response);
        return message;
    }

    static DesktopPrinterStatus StatusFromQt(const QString& printer)
    {
        // With Qt alone, an unknown name is Missing, an error state counts as Stopped, and
        // anything else is Ready with no message.
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        if (info.isNull())
            return {DesktopPrinterState::Missing, {}};
        if (info.state() == QPrinter::Error)
            return {DesktopPrinterState::Stopped, {}};
        return {};
    }

    CupsLibrary mCups;
};

// Set by SetPrintSystem and not owned here; while it is null, PrintSystem returns the built-in
// DesktopCups.
DesktopPrintSystem* gInstalled = nullptr;

// For example, Bureau becomes « Bureau », with French guillemets and spaces.
QString Quoted(const QString& text) { return QStringLiteral("« %1 »").arg(text); }

// The service's own words, after the French sentence.
QString WithMessage(const QString& sentence, const QString& message)
{
    // For example, "X." with message " Bac vide " gives "X. (Bac vide)"; a blank message leaves
    // the sentence as it is.
    return message.trimmed().isEmpty() ? sentence
                                        : sentence + QStringLiteral(" (") + message.trimmed() + QLatin1Char(')');
}
}  // namespace

bool PrintServiceAnswered(int destinations, int ippStatus)
{
    // For example, (0, 0x0406) is true: the service runs with no printer. (0, 0x0503) is false,
    // and any count above 0 is true whatever the status.
    return destinations > 0 || ippStatus < kIppErrorFirst || ippStatus == kIppNotFound;
}

DesktopPrintSystem& PrintSystem()
{
    // Built on the first call and kept for the program's life, so the library is loaded once.
    static DesktopCups desktop;
    return gInstalled ? *gInstalled : desktop;
}

void SetPrintSystem(DesktopPrintSystem* system) { gInstalled = system; }

DesktopPrintResult PrintToPrinter(DesktopPrintSystem& system, const QString& printer,
                                  const std::function<bool(QString* error)>& job)
{
    DesktopPrintResult r;
    const QString notPrinted = QStringLiteral("Le document n'a pas été imprimé.");
    // The checks run in this order because HasPrinters is also false when the service is down: an
    // unreachable service first, then no installed printer, then no printer chosen.
    if (printer.isEmpty()) {
        r.Error = !system.ServiceRunning()
                      ? QStringLiteral("Le service d'impression ne répond pas : aucune imprimante n'est disponible. ")
                      : !system.HasPrinters()
                            ? QStringLiteral("Aucune imprimante n'est installée. ")
                            : QStringLiteral("Aucune imprimante n'est choisie : choisissez-en une dans les propriétés. ");
        r.Error += notPrinted;
        return r;
    }
    // A stopped queue is not a refusal, since it keeps the job; after printing it is reported as a
    // notice.
    const auto refused = [&](const DesktopPrinterStatus& s) -> QString {
        switch (s.State) {
        case DesktopPrinterState::Ready:
        case DesktopPrinterState::Stopped:
            return {};
        case DesktopPrinterState::Rejecting:
            return WithMessage(QStringLiteral("L'imprimante %1 refuse les travaux d'impression.").arg(Quoted(printer)),
                               s.Message);
        case DesktopPrinterState::Missing:
            return QStringLiteral("L'imprimante %1 n'existe pas ou n'est plus installée.").arg(Quoted(printer));
        case DesktopPrinterState::NoPrintService:
            return WithMessage(
                QStringLiteral("Le service d'impression ne répond pas : l'imprimante %1 n'est pas disponible.")
                    .arg(Quoted(printer)),
                s.Message);
        }
        // Reached only for a state value outside the listed cases.
        return {};
    };
    // Checked before the job, so a missing, rejecting or unreachable queue never receives it.
    if (const QString why = refused(system.Status(printer)); !why.isEmpty()) {
        r.Error = why + QLatin1Char(' ') + notPrinted;
        return r;
    }
    QString error;
    // The job's own error is passed on as it is, without the "not printed" sentence.
    if (!job(&error)) {
        r.Error = error;
        return r;
    }
    // The job is handed over: the service may still have refused it (asked first: asking
    // for the state is a request of its own).
    QString why = system.JobRefusal();
    // Asked after JobRefusal, because Status makes library requests of its own that replace the
    // last-error state JobRefusal reads.
    const DesktopPrinterStatus after = system.Status(printer);
    // A refusal of the job outranks the queue's state afterwards; otherwise a queue that has since
    // become missing, rejecting or unreachable still fails the print.
    if (!why.isEmpty())
        why = QStringLiteral("L'imprimante %1 n'a pas pris le document : %2.").arg(Quoted(printer), why);
    else
        why = refused(after);
    if (!why.isEmpty()) {
        r.Error = why + QLatin1Char(' ') + notPrinted;
        return r;
    }
    r.Printed = true;
    // The job counts as printed even on a stopped queue, because it waits in the queue; the Notice
    // tells the operator so.
    if (after.State == DesktopPrinterState::Stopped)
        r.Notice = WithMessage(QStringLiteral("L'imprimante %1 est arrêtée : le document attend dans sa file et "
                                              "sera imprimé quand elle reprendra.")
                                   .arg(Quoted(printer)),
                               after.Message);
    return r;
}
