/*
 * Tests the library's start-up and finish through TBVLibScope, with a scripted desktop installed
 * by SetDesktopServices. Start-up sets the shared globals ExeDir, Profile, PrinterList,
 * CurrentPrinterIndex and BankRef and selects the French keyboard. Finish saves the profile,
 * writes the current printer back 1-based and clears the globals. Only the outermost scope runs
 * start-up and finish. The fake stands in for the registry slot and records each layout switch in
 * order.
 */
#include "common/BVLibEnv.h"
#include "common/BVLibProfile.h"
#include "common/BankRef.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// Desktop with scripted printers and a remembered printer index.
class FakeDesktop : public TDesktopServices {
public:
    QList<TPrinterInfo> InstalledPrinters() const override { return installed; }
    QString DefaultPrinterName() const override { return defaultName; }
    std::optional<int> ReadCurrentPrinterIndex() const override { return stored; }
    void WriteCurrentPrinterIndex(int index) override { stored = index; }
    void ActivateKeyboardLayout(const QString& layoutId) override { layouts << layoutId; }

    QList<TPrinterInfo> installed;
    QString defaultName;
    std::optional<int> stored;
    QStringList layouts;
};

/// Installs a fake desktop and runs the library's start-up in a folder of its own.
struct LibraryFixture : ::testing::Test {
    // The fake is installed before any scope starts and removed afterwards, so no later test
    // reaches a destroyed fake.
    void SetUp() override { SetDesktopServices(&desktop); }
    void TearDown() override { SetDesktopServices(nullptr); }
    void WriteProfile(const QByteArray& bytes)
    {
        QFile f(dir.filePath("Profile.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
    FakeDesktop desktop;
};

const TPrinterInfo LaserA{"Laser A", "usb://a", "HP LaserJet"};
const TPrinterInfo Matrix{"Matricielle", "lpt1", "Epson LQ"};

} // namespace

TEST_F(LibraryFixture, StartUpLoadsTheSettingsAndFinishSavesThem)
{
    WriteProfile("LAST_USERNAME=admin\r\n");
    {
        // The trailing "/" is dropped from ExeDir.
        TBVLibScope lib(dir.path() + "/");
        EXPECT_EQ(ExeDir, dir.path());
        ASSERT_NE(Profile, nullptr);
        EXPECT_EQ(Profile->FilePath(), QDir(dir.path()).filePath("Profile.txt"));
        EXPECT_EQ(Profile->ReadString("LAST_USERNAME"), "admin");
        {
            TBVLibScope nested(QStringLiteral("/elsewhere"));  // start-up runs once per process
            EXPECT_EQ(ExeDir, dir.path());
        }
        ASSERT_NE(Profile, nullptr);  // still alive until the outermost finish
        Profile->WriteString("SS_AGENCE", "Oran");
        EXPECT_EQ(desktop.layouts, QStringList{"0000040c"});  // French keyboard at start-up
    }
    EXPECT_EQ(Profile, nullptr);
    QFile f(dir.filePath("Profile.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The profile is written at finish with CRLF line ends, and the new key is appended after the
    // loaded one.
    EXPECT_EQ(f.readAll(), "LAST_USERNAME=admin\r\nSS_AGENCE=Oran\r\n");
}

TEST_F(LibraryFixture, PrinterSettingsAreAppendedAndTheLowestNumberIsCurrent)
{
    // The printer settings are added in file order: A from PRINTER05, then B from PRINTER02,
    // trimmed. Each value serves as name, port and driver, and the empty PRINTER07 is skipped. The
    // lowest number, 02, makes B current at index 3, ahead of the stored index 1.
    WriteProfile("PRINTER05=A\r\nPRINTER02= B \r\nPRINTER07=\r\n");
    desktop.installed = {LaserA, Matrix};
    desktop.defaultName = "matricielle";
    desktop.stored = 1;
    {
        TBVLibScope lib(dir.path());
        EXPECT_EQ(PrinterList, (QList<TPrinterInfo>{LaserA, Matrix, {"A", "A", "A"}, {"B", "B", "B"}}));
        EXPECT_EQ(CurrentPrinterIndex, 3);
    }
    EXPECT_EQ(desktop.stored, 4);  // 1-based position of the current printer
    EXPECT_TRUE(PrinterList.isEmpty());
}

TEST_F(LibraryFixture, CurrentPrinterFromDefaultThenStoredIndex)
{
    struct Case {
        const char* defaultName;
        std::optional<int> stored;
        int current;
    };
    // The default name matches case-insensitively after trimming, using only the part before the
    // first ','. A stored index is 1-based and takes priority when in range: 1 means index 0,
    // while 3 and 0 are ignored with two printers. An unknown default gives -1, written back as 0.
    const Case cases[] = {
        {" LASER a ,winspool,Ne00:", std::nullopt, 0},  // the device name before the first ","
        {"Matricielle", std::nullopt, 1},
        {"Matricielle", 1, 0},    // the stored index wins over the default
        {"Matricielle", 3, 1},    // out of range: ignored
        {"Matricielle", 0, 1},
        {"Inconnue", std::nullopt, -1},
    };
    desktop.installed = {LaserA, Matrix};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultName);
        desktop.defaultName = c.defaultName;
        desktop.stored = c.stored;
        {
            TBVLibScope lib(dir.path());
            EXPECT_EQ(CurrentPrinterIndex, c.current);
        }
        EXPECT_EQ(desktop.stored, c.current + 1);  // 0 when there is none
    }
}

TEST_F(LibraryFixture, KeyboardLanguages)
{
    // The language code is matched case-insensitively: fr, ar and en each switch the layout. "DE"
    // has no layout, so no switch is made.
    SetKeyboardLanguage("fr");
    SetKeyboardLanguage("AR");
    SetKeyboardLanguage("En");
    SetKeyboardLanguage("DE");
    EXPECT_EQ(desktop.layouts, (QStringList{"0000040c", "00000401", "00000409"}));
}

TEST(BVLibEnv, MonthTables)
{
    // The tables are indexed from 0, so index 1 is February. Index 5 "JUI" and index 6 "JUL" keep
    // June and July apart.
    ASSERT_EQ(MonthNamesFR.size(), 12);
    ASSERT_EQ(MonthAbbrevFR.size(), 12);
    ASSERT_EQ(MonthNamesAR.size(), 12);
    EXPECT_EQ(MonthNamesFR[1], QStringLiteral("Février"));
    EXPECT_EQ(MonthNamesFR[7], QStringLiteral("Août"));
    EXPECT_EQ(MonthAbbrevFR[1], "FEV");
    EXPECT_EQ(MonthAbbrevFR[5], "JUI");
    EXPECT_EQ(MonthAbbrevFR[6], "JUL");
    EXPECT_EQ(MonthNamesAR[0], QStringLiteral("جـانفي"));
    EXPECT_EQ(MonthNamesAR[11], QStringLiteral("ديسمبر"));
}

TEST_F(LibraryFixture, BankReferenceLivesWithTheLibrary)
{
    {
        // BankRef exists only while a library scope is alive.
        TBVLibScope lib(dir.path());
        EXPECT_NE(BankRef, nullptr);
    }
    EXPECT_EQ(BankRef, nullptr);
}
