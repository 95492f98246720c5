/*
 * Holds the library's process-wide state: the executable folder, the settings store, the printer
 * list with the current printer, and the installed desktop services. InitBVLib fills this state
 * once, in this order: ExeDir, the locale, Profile, the printers, then BankRef. FinishBVLib, at
 * the matching last call, writes the printer choice back through the desktop services and frees
 * everything. Printers, the default printer, the stored index, keyboard switching and opening
 * documents all go through gServices, and each of them does nothing without it.
 */
#include "common/BVLibEnv.h"

#include "common/BVLibFormat.h"
#include "common/BVLibProfile.h"
#include "common/BankRef.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

QString ExeDir;
TBVProfile* Profile = nullptr;
QList<TPrinterInfo> PrinterList;
int CurrentPrinterIndex = -1;

const QStringList MonthNamesFR = {
    QStringLiteral("Janvier"), QStringLiteral("Février"),  QStringLiteral("Mars"),
    QStringLiteral("Avril"),   QStringLiteral("Mai"),      QStringLiteral("Juin"),
    QStringLiteral("Juillet"), QStringLiteral("Août"),     QStringLiteral("Septembre"),
    QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre"),
};

const QStringList MonthAbbrevFR = {
    QStringLiteral("JAN"), QStringLiteral("FEV"), QStringLiteral("MAR"), QStringLiteral("AVR"),
    QStringLiteral("MAI"), QStringLiteral("JUI"), QStringLiteral("JUL"), QStringLiteral("AOU"),
    QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC"),
};

const QStringList MonthNamesAR = {
    QStringLiteral("جـانفي"),  QStringLiteral("فبـراير"), QStringLiteral("مـارس"),  QStringLiteral("أفريـل"),
    QStringLiteral("مـاي"),    QStringLiteral("جـوان"),   QStringLiteral("جويليـة"), QStringLiteral("أوت"),
    QStringLiteral("سبتمبر"), QStringLiteral("أكتـوبر"), QStringLiteral("نوفمبر"), QStringLiteral("ديسمبر"),
};

namespace {

TDesktopServices* gServices = nullptr;
int gInitCount = 0;

/// Builds the printer list and chooses the current printer: the desktop's default, then
/// the stored index, then the lowest-numbered PRINTERnn setting.
void BuildPrinterList()
{
    // The list is rebuilt from empty, and each later step below may override the current printer
    // chosen by an earlier one.
    PrinterList.clear();
    CurrentPrinterIndex = -1;
    if (gServices)
        PrinterList = gServices->InstalledPrinters();
    if (gServices && !PrinterList.isEmpty()) {
        // Only the text before the first comma of the default printer name is kept. It is compared
        // trimmed and upper-cased, so "hp1, port" matches an installed " HP1".
        const QString device = Trimmed(gServices->DefaultPrinterName().section(QLatin1Char(','), 0, 0)).toUpper();
        // There is no break, so when two installed printers have the same name the last one wins.
        for (int i = 0; i < PrinterList.size(); ++i)
            if (Trimmed(PrinterList.at(i).Name).toUpper() == device)
                CurrentPrinterIndex = i;
    }
    if (gServices) {
        const std::optional<int> stored = gServices->ReadCurrentPrinterIndex();
        // The stored index is 1-based. Zero or a value past the list keeps the desktop's default:
        // with 3 printers, a stored 2 gives index 1 and a stored 5 changes nothing.
        if (stored && *stored >= 1 && *stored <= PrinterList.size())
            CurrentPrinterIndex = *stored - 1;
    }
    if (!Profile)
        return;
    // The loop walks from PRINTER20 down to PRINTER01 and makes each non-empty entry current as it
    // is appended. The lowest-numbered setting therefore ends as current. For example, with 3
    // installed printers and PRINTER05 and PRINTER02 set, index 4 (PRINTER02) is current.
    for (int n = 20; n >= 1; --n) {
        const QString name = Trimmed(Profile->ReadString(ProfileKey::Printer(n)));
        if (name.isEmpty())
            continue;
        PrinterList.append(TPrinterInfo{name, name, name});
        CurrentPrinterIndex = int(PrinterList.size()) - 1;
    }
}

QString ExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // InitBVLib runs from main before QApplication exists, so the folder then comes from the
    // process's own executable link.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

void SetDesktopServices(TDesktopServices* services)
{
    gServices = services;
}

bool OpenDocumentOnDesktop(const QString& path)
{
    return gServices && gServices->OpenDocument(path);
}

QString AppDir()
{
    return ExecutableFolder();
}

QString GetWindowsDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void SetKeyboardLanguage(const QString& code)
{
    const QString c = code.toUpper();
    const char* layout = c == QLatin1String("FR")   ? "0000040c"
                         : c == QLatin1String("AR") ? "00000401"
                         : c == QLatin1String("EN") ? "00000409"
                                                    : nullptr;
    if (layout && gServices)
        gServices->ActivateKeyboardLayout(QString::fromLatin1(layout));
}

void InitLocaleSettings()
{
    // Numbers read and written by widgets use "." whatever the user's locale; the payroll
    // code formats and parses through its own C-locale helpers.
    QLocale::setDefault(QLocale::c());
    SetKeyboardLanguage(QStringLiteral("FR"));
}

void InitBVLib(const QString& exeDir)
{
    // Later calls only raise the counter, so each extra call needs its own FinishBVLib before the
    // real finish happens.
    if (gInitCount++ > 0)
        return;
    ExeDir = exeDir.isEmpty() ? ExecutableFolder() : exeDir;
    // Trailing slashes are removed, but a lone "/" stays so that the root folder remains a valid
    // path.
    while (ExeDir.size() > 1 && ExeDir.endsWith(QLatin1Char('/')))
        ExeDir.chop(1);
    InitLocaleSettings();
    // Profile must exist before BuildPrinterList, which reads the PRINTERnn settings from it.
    Profile = new TBVProfile();
    BuildPrinterList();
    BankRef = new TBankRef(TBankRef::DefaultUserCopy(), QDir(ExeDir).filePath(QLatin1String(TBankRef::FileName)));
}

void FinishBVLib()
{
    // A call without a matching InitBVLib does nothing, and the counter never goes below zero.
    if (gInitCount == 0 || --gInitCount > 0)
        return;
    if (gServices)
        gServices->WriteCurrentPrinterIndex(CurrentPrinterIndex + 1);
    PrinterList.clear();
    CurrentPrinterIndex = -1;
    delete BankRef;
    BankRef = nullptr;
    delete Profile;  // saves the settings file
    Profile = nullptr;
}
