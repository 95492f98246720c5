#include "platform/desktop/DesktopPrinters.h"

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
