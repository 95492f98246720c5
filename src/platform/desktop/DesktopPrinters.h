#pragma once
// Installed printers of the desktop (stands in for the printer keys of the registry).
#include <QList>
#include <QString>

struct DesktopPrinter {
    QString name;
    QString port;    // where the printer is (its location or device URI when known)
    QString driver;  // make and model
};

/// The printers installed on this desktop, in the order the print system lists them.
QList<DesktopPrinter> InstalledPrinters();
/// Name of the desktop's default printer; empty when there is none.
QString DefaultPrinterName();
