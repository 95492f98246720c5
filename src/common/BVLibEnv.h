#pragma once
// State shared by every window and report: the executable's folder, the settings store,
// the month names, the printer list with the current printer, and the library's start-up
// and finish.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TBVProfile;

/// Folder of the running executable, without a trailing separator (set by InitBVLib).
extern QString ExeDir;
/// The settings store of Profile.txt (created by InitBVLib, saved and freed by FinishBVLib).
extern TBVProfile* Profile;

/// Month names, January first (index month - 1): "Janvier" .. "Décembre".
extern const QStringList MonthNamesFR;
/// Month abbreviations without accents, January first: "JAN" .. "DEC".
extern const QStringList MonthAbbrevFR;
/// Arabic month names as printed on documents (tatweel included), January first.
extern const QStringList MonthNamesAR;

/// One printer of the printer list.
struct TPrinterInfo {
    QString Name;
    QString Port;
    QString PrinterDriver;
    bool operator==(const TPrinterInfo&) const = default;
};

/// The printer list built at start-up: the installed printers, then one record per
/// non-empty PRINTERnn setting (PRINTER20 first, PRINTER01 last).
extern QList<TPrinterInfo> PrinterList;
/// Position of the current printer in PrinterList, -1 when there is none.
extern int CurrentPrinterIndex;

/// What the library needs from the desktop: installed printers, the default printer, the
/// stored index of the current printer, keyboard layouts. The program installs the
/// desktop's (common/BVLibDesktop.h); without one there are no printers, no stored index
/// and no keyboard switching.
class TDesktopServices {
public:
    virtual ~TDesktopServices() = default;
    virtual QList<TPrinterInfo> InstalledPrinters() const = 0;
    virtual QString DefaultPrinterName() const = 0;
    /// The stored 1-based index of the current printer (0 = none); nothing when unset.
    virtual std::optional<int> ReadCurrentPrinterIndex() const = 0;
    virtual void WriteCurrentPrinterIndex(int index) = 0;
    /// Activates a keyboard layout by its identifier ("0000040c" French, "00000401"
    /// Arabic, "00000409" English).
    virtual void ActivateKeyboardLayout(const QString& layoutId) = 0;
    /// Opens a file in the desktop's program for its kind (a saved workbook in the
    /// spreadsheet program); false when the desktop has no such program.
    virtual bool OpenDocument(const QString& path)
    {
        (void)path;
        return false;
    }
};
/// Installs the desktop services (not owned); nullptr removes them.
void SetDesktopServices(TDesktopServices* services);

/// Opens a file with the desktop's program for its kind; false without desktop services or
/// when the desktop has no program for it.
bool OpenDocumentOnDesktop(const QString& path);

/// The executable's folder, computed afresh (same value as ExeDir).
QString AppDir();
/// The per-user folder of the program's shared data (where the system folder's copy of
/// shared files such as the bank reference lives).
QString GetWindowsDir();
/// Keyboard layout for a language code, compared upper-cased: "FR", "AR" or "EN"; other
/// codes do nothing. Windows switch to "AR" on entering an Arabic field and back to "FR".
void SetKeyboardLanguage(const QString& code);
/// Process-wide formats: numbers in the C locale (decimal "."), the French keyboard.
void InitLocaleSettings();

/// Start-up of the library, once per process however often called (a counter guards it):
/// ExeDir (the executable's folder unless `exeDir` is given), the locale settings, Profile,
/// the printer list, BankRef (common/BankRef.h). Call before any window exists.
void InitBVLib(const QString& exeDir = QString());
/// Finish, at the last call matching InitBVLib: stores the current printer's index, frees
/// the printer list and BankRef, then saves and frees Profile.
void FinishBVLib();

/// Runs InitBVLib for its lifetime.
class TBVLibScope {
public:
    explicit TBVLibScope(const QString& exeDir = QString()) { InitBVLib(exeDir); }
    ~TBVLibScope() { FinishBVLib(); }
    TBVLibScope(const TBVLibScope&) = delete;
    TBVLibScope& operator=(const TBVLibScope&) = delete;
};
