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
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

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

int gStopPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = ::write(gStopPipe[1], &stop, 1);
}

/// A stop asked by the system (logout, shutdown, a terminal closed) ends the program as
/// "Quitter" does: the database is disconnected and its mark removed, so that it is not left
/// marked as held.
std::unique_ptr<QSocketNotifier> StopOnSignals(QWidget& window)
{
    if (::pipe2(gStopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(gStopPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &window, [&window] {
        char stop = 0;
        while (::read(gStopPipe[0], &stop, 1) > 0) {
        }
        // Each turn closes the window open over the others (a message, a screen) until the
        // main window disconnects and closes; the session, going at the end, removes the mark.
        auto* turns = new QTimer(&window);
        QObject::connect(turns, &QTimer::timeout, &window, [&window] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            else if (window.isVisible())
                window.close();
            QApplication::quit();
        });
        turns->start(100);
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
    return notifier;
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
    const std::unique_ptr<QSocketNotifier> stopNotifier = StopOnSignals(window);
    window.StartConnectTimer();
    return app.exec();
}
