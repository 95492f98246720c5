#pragma once
// A desktop for tests that records the documents it is asked to open instead of opening
// them (saved workbooks).
#include "common/BVLibEnv.h"

#include <QStringList>

class OpeningDesktop : public TDesktopServices {
public:
    QList<TPrinterInfo> InstalledPrinters() const override { return {}; }
    QString DefaultPrinterName() const override { return {}; }
    std::optional<int> ReadCurrentPrinterIndex() const override { return std::nullopt; }
    void WriteCurrentPrinterIndex(int) override {}
    void ActivateKeyboardLayout(const QString&) override {}
    bool OpenDocument(const QString& path) override
    {
        opened << path;
        return hasSpreadsheetProgram;
    }
    /// What OpenDocument answers: whether the desktop has a spreadsheet program.
    bool hasSpreadsheetProgram = true;
    QStringList opened;
};
