#include "common/BVLibDesktop.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(BVLibDesktop, StoredPrinterIndexLivesInTheRegistry)
{
    QTemporaryDir dir;
    DesktopRegistry registry(dir.filePath("registry.ini"));
    EXPECT_FALSE(registry.Read("cuprinter").isValid());
    EXPECT_TRUE(registry.Write("cuprinter", 3));
    EXPECT_EQ(DesktopRegistry(dir.filePath("registry.ini")).Read("cuprinter").toInt(), 3);

    // The program's services: the index written at finish is read back at the next start.
    QStandardPaths::setTestModeEnabled(true);
    TBVLibDesktop desktop;
    desktop.WriteCurrentPrinterIndex(2);
    EXPECT_EQ(desktop.ReadCurrentPrinterIndex(), 2);
    desktop.WriteCurrentPrinterIndex(0);
    EXPECT_EQ(desktop.ReadCurrentPrinterIndex(), 0);
    desktop.ActivateKeyboardLayout("00000401");  // nothing to switch on this desktop
    QFile::remove(QSettings().fileName());
    QStandardPaths::setTestModeEnabled(false);
}
