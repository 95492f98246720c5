// The workbench program: starts the common library and the application, creates the main
// window and the two data modules, and runs until the main window closes.
#include "common/BVLib.h"
#include "common/BVLibDesktop.h"
#include "common/ui/UFProgression.h"
#include "workbench/UFUsersInstall.h"
#include "core/UDB.h"
#include "core/Udb2.h"
#include "reports/Amendment.h"
#include "reports/Certificats.h"
#include "reports/Emoluments.h"
#include "reports/PaySlip.h"
#include "reports/ScaleReports.h"
#include "reports/UFPRNMENU.h"
#include "workbench/PosteHooks.h"
#include "workbench/StartupPrompter.h"
#include "workbench/StartupTranslations.h"
#include "workbench/UFConfigGrades.h"
#include "workbench/UFConvertDatabase.h"
#include "workbench/UFPoste_Liste.h"
#include "workbench/UFPoste_Rappel.h"
#include "workbench/UFPoste_Traitement.h"
#include "workbench/UFPoste_compare_trait.h"
#include "workbench/UFPoste_prime.h"
#include "workbench/UFRetraite.h"
#include "workbench/UFind.h"
#include "workbench/UFVelmora.h"

#include <QApplication>
#include <QScreen>
#include <QTranslator>

#include <memory>

namespace {

/// The windows of other units that the main window opens; each unit's window is added here
/// once it exists (an action without its window stays disabled).
void RegisterWindows(TVelmoraWindows& windows)
{
    RegisterPaySlipDocuments();
    RegisterReleveDocuments();
    RegisterScaleAndStatementDocuments();
    RegisterCertificatDocuments();
    RegisterRappelScreens();
    CompareTraitHooks::PrintFicheModificative = PrintFicheModificative;
    RegisterConvertDatabase();
    windows.DocumentMenu = [] { ShowEditionsMenu(); };
    windows.Positions = [] { ShowPosteListe(); };
    RegisterConfigurationWindows(windows);
    PosteHooks.ShowPosteTraitement = [](int matricule) { ShowPosteTraitement(matricule); };
    RegisterPostePrime();
    RegisterFindWindows();
    RegisterRetraite();
    PosteHooks.Print = [] {
        ShowEditionsMenu(FPoste_Liste ? FPoste_Liste->SelectedMatricules() : QStringList{});
    };
}

} // namespace

int main(int argc, char** argv)
{
    // The names choose the per-user data folder (the user's bank reference) and the
    // registry store (current printer), which the library reads when it starts.
    QCoreApplication::setOrganizationName(QStringLiteral("Brevanta"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    UseDesktopServices();
    TBVLibScope library;

    QApplication app(argc, argv);
    // Qt's standard dialogs and buttons speak French like the rest of the program; the
    // program's own catalogue, asked first, has what Qt's lacks, and file types read in French.
    const std::unique_ptr<QTranslator> qtFrench = LoadQtFrenchTranslations();
    if (qtFrench)
        QApplication::installTranslator(qtFrench.get());
    const std::unique_ptr<QTranslator> ownFrench = ProgramFrenchCatalogue();
    QApplication::installTranslator(ownFrench.get());
    const std::unique_ptr<QObject> frenchFileTypes = InstallFrenchFileTypes();
    InstallMessageBoxPrompter();
    InstallProgressWindow();
    InstallUserDialogs();
    RegisterWindows(VelmoraWindows);

    // The data modules outlive the main window, which disconnects when it closes.
    std::unique_ptr<Tfdb> mainModule;
    std::unique_ptr<Tfdb2> templateModule;
    TFVelmora window(app.arguments().mid(1));
    mainModule = std::make_unique<Tfdb>();
    fdb = mainModule.get();
    templateModule = std::make_unique<Tfdb2>();
    fdb2 = templateModule.get();

    // Without a window manager "maximised" means nothing: the window takes the screen itself.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    QApplication::processEvents();
    window.StartConnectTimer();
    return app.exec();
}
