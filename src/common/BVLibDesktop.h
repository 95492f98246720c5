#pragma once
// Desktop services of the common library on this desktop: printers from the print system,
// the current printer's index in the program's registry, keyboard layouts. For the program
// (and window tests) only: it needs the platform desktop library.
#include "common/BVLibEnv.h"
#include "platform/desktop/DesktopPrinters.h"
#include "platform/desktop/DesktopRegistry.h"
#include "platform/desktop/KeyboardLayout.h"

class TBVLibDesktop : public TDesktopServices {
public:
    QList<TPrinterInfo> InstalledPrinters() const override
    {
        QList<TPrinterInfo> out;
        for (const DesktopPrinter& p : ::InstalledPrinters())
            out.append(TPrinterInfo{p.name, p.port, p.driver});
        return out;
    }
    QString DefaultPrinterName() const override { return ::DefaultPrinterName(); }
    std::optional<int> ReadCurrentPrinterIndex() const override
    {
        bool ok = false;
        const int n = mRegistry.Read(QStringLiteral("cuprinter")).toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    }
    void WriteCurrentPrinterIndex(int index) override { mRegistry.Write(QStringLiteral("cuprinter"), index); }
    void ActivateKeyboardLayout(const QString& layoutId) override { ::ActivateKeyboardLayout(layoutId); }

private:
    DesktopRegistry mRegistry;
};

/// Installs the desktop services for the rest of the run; call before InitBVLib.
inline void UseDesktopServices()
{
    static TBVLibDesktop services;
    SetDesktopServices(&services);
}
