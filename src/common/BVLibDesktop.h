#pragma once
// Desktop services of the common library on this desktop: printers from the print system,
// the current printer's index in the program's registry, keyboard layouts, documents opened
// in the desktop's programs. For the program (and window tests) only: it needs the platform
// desktop library.
#include "common/BVLibEnv.h"
#include "platform/desktop/DesktopPrinters.h"
#include "platform/desktop/DesktopRegistry.h"
#include "platform/desktop/KeyboardLayout.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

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
    bool OpenDocument(const QString& path) override
    {
        // The desktop opener hands any file to some program; ask first whether a program
        // is set for this kind of file (no spreadsheet program, no opening).
        const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
        QProcess query;
        query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
        if (query.waitForFinished(5000) && query.exitStatus() == QProcess::NormalExit
            && query.readAllStandardOutput().trimmed().isEmpty())
            return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

private:
    DesktopRegistry mRegistry;
};

/// Installs the desktop services for the rest of the run; call before InitBVLib.
inline void UseDesktopServices()
{
    static TBVLibDesktop services;
    SetDesktopServices(&services);
}
