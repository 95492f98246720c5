/*
 * Builds the program's main window: actions with shortcuts and standard icons, the menu bar, a
 * tool bar under a title header, a blue panel and an institution label. Each action is recorded
 * with its MainAction id, and Refresh enables every one from the session's connected state and
 * from whether its window exists; the session calls Refresh back through StateChanged. The session
 * also asks this window for database and backup file names through two file dialogs. Most window
 * actions run through the session's RunExclusive, and StartConnectTimer triggers Connect once, 400
 * ms later.
 */
#include "workbench/UFVelmora.h"

#include "common/BVLib.h"
#include "common/ui/BVLibUi.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Table of optional windows: an empty entry is reported unavailable to Refresh and makes its
// handler return without doing anything.
TVelmoraWindows VelmoraWindows;

namespace {

const QString kCaption = QStringLiteral("Velmora version 1.20");
/// Pixels a tool-bar button keeps beyond its longest label line.
constexpr int kToolLabelRoom = 14;

/// A long caption on two lines of about the same length under its tool-bar icon.
QString ToolBarText(QString caption)
{
    // Ampersands go first so mnemonics are not counted. Captions of 14 characters or fewer stay on
    // one line.
    caption.remove(QLatin1Char('&'));
    if (caption.size() <= 14)
        return caption;
    int best = -1;
    for (int i = 0; i < caption.size(); ++i)
        if (caption[i] == QLatin1Char(' ') && (best < 0 || qAbs(i - caption.size() / 2) < qAbs(best - caption.size() / 2)))
            best = i;
    // A long caption without spaces stays on one line.
    if (best < 0)
        return caption;
    return caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1);
}

QWidget* ColouredStrip(QWidget* parent, const QColor& colour)
{
    auto* w = new QWidget(parent);
    // Without auto-fill the palette's window colour would not be painted behind the strip.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    pal.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(pal);
    return w;
}

/// French captions of the file dialog's own controls.
void FrenchLabels(QFileDialog& dialog, const QString& accept)
{
    // The labels below apply to Qt's own file dialog, so the platform dialog is not used.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Regarder dans :"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nom du fichier :"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Type :"));
    dialog.setLabelText(QFileDialog::Accept, accept);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Annuler"));
}

} // namespace

// The session is built from the program folder, the profile and the command-line arguments.
TFVelmora::TFVelmora(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), mSession(ExeDir, *Profile, arguments)
{
    InitLocaleSettings();
    setWindowTitle(kCaption);
    setMinimumSize(800, 500);

    using S = QStyle;
    // Each MakeAction call registers its id for Refresh; an icon of -1 leaves the action without
    // icon.
    Action_connect = MakeAction(MainAction::Connect, QStringLiteral("&Connect"), QStringLiteral("Ctrl+C"),
                                S::SP_DialogOpenButton, &TFVelmora::Action_connectExecute);
    Action_disconnect = MakeAction(MainAction::Disconnect, QStringLiteral("&Disconnect"),
                                   QStringLiteral("Ctrl+D"), S::SP_DialogCloseButton,
                                   &TFVelmora::Action_disconnectExecute);
    Action_save_database = MakeAction(MainAction::SaveDatabase, QStringLiteral("Sauvegarder la Base de Données"),
                                      {}, S::SP_DialogSaveButton, &TFVelmora::Action_save_databaseExecute);
    Action_restore_database = MakeAction(MainAction::RestoreDatabase, QStringLiteral("Restaurer la base de données"),
                                         {}, S::SP_BrowserReload, &TFVelmora::Action_restore_databaseExecute);
    Action_quitter = MakeAction(MainAction::Quit, QStringLiteral("&Quitter"), QStringLiteral("Ctrl+Q"),
                                S::SP_DialogCancelButton, &TFVelmora::Action_quitterExecute);
    Action_quitter->setToolTip(QStringLiteral("Quitter Velmora"));
    Action_personnel = MakeAction(MainAction::Positions, QStringLiteral("Manipulation du Traitement Mensuel"), {},
                                  S::SP_FileDialogDetailedView, &TFVelmora::Action_personnelExecute);
    Action_Config_grades = MakeAction(MainAction::GradeConfiguration, QStringLiteral("Configuration des Postes"),
                                      {}, S::SP_FileDialogContentsView, &TFVelmora::Action_Config_gradesExecute);
    Action_default = MakeAction(MainAction::Presets, QStringLiteral("Configue Défault"), {},
                                S::SP_DialogResetButton, &TFVelmora::Action_defaultExecute);
    Action_default->setToolTip(QStringLiteral("Restauration des paramètres par défaut"));
    Action_update_password = MakeAction(MainAction::Users, QStringLiteral("Utilisateurs"), {}, S::SP_DirHomeIcon,
                                        &TFVelmora::Action_update_passwordExecute);
    Action_change_password = MakeAction(MainAction::ChangePassword, QStringLiteral("Mot de Passe"), {}, -1,
                                        &TFVelmora::Action_change_passwordExecute);
    Action_calc = MakeAction(MainAction::Calculator, QStringLiteral("Calculatrice"), {}, S::SP_FileDialogListView,
                             &TFVelmora::Action_calcExecute);
    Action_options = MakeAction(MainAction::Options, QStringLiteral("Options"), {},
                                S::SP_FileDialogInfoView, &TFVelmora::Action_optionsExecute);
    Action_aide = MakeAction(MainAction::Help, QStringLiteral("Aide"), {}, S::SP_DialogHelpButton,
                             &TFVelmora::Action_aideExecute);
    Action_imprimer = MakeAction(MainAction::Print, QStringLiteral("Im&primer"), QStringLiteral("Ctrl+P"), -1,
                                 &TFVelmora::Action_imprimerExecute);
    Action_imprimer->setToolTip(QStringLiteral("Imprimer les documents"));
    // An action's shortcut works only while the action belongs to a shown widget, so it is added
    // to the window itself.
    addAction(Action_imprimer);  // reached by its shortcut only

    BuildMenus();
    BuildClientArea();

    Timer1 = new QTimer(this);
    // Single-shot: one start gives one Connect, 400 ms later.
    Timer1->setInterval(400);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFVelmora::Timer1Timer);

    // The callbacks are set once the widgets they touch exist, before the first Refresh.
    mSession.ChooseDatabaseFile = [this](const QString& folder) { return ChooseDatabaseFile(folder); };
    mSession.ChooseBackupFile = [this](const QString& folder, const QString& current) {
        return ChooseBackupFile(folder, current);
    };
    mSession.StateChanged = [this] { Refresh(); };
    Refresh();
}

TFVelmora::~TFVelmora()
{
    // Cleared first, so nothing the session does while it is destroyed after this body calls
    // Refresh on a window already being torn down.
    mSession.StateChanged = nullptr;
}

QAction* TFVelmora::MakeAction(MainAction id, const QString& caption, const QString& shortcut, int icon,
                               void (TFVelmora::*handler)())
{
    auto* action = new QAction(caption, this);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    if (icon >= 0)
        action->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    // The tool bar shows the caption split in two lines; menus keep the full caption.
    action->setIconText(ToolBarText(caption));
    // Tooltips drop the ampersands, since no mnemonic underline is drawn there.
    action->setToolTip(QString(caption).remove(QLatin1Char('&')));
    connect(action, &QAction::triggered, this, handler);
    // The id recorded here is what Refresh uses to enable or disable the action.
    mActions.append({action, id});
    return action;
}

void TFVelmora::BuildMenus()
{
    QMenu* bases = menuBar()->addMenu(QStringLiteral("&Bases de Données"));
    bases->addAction(Action_connect);
    bases->addAction(Action_disconnect);
    bases->addSeparator();
    bases->addAction(Action_save_database);
    bases->addAction(Action_restore_database);
    bases->addSeparator();
    bases->addAction(Action_quitter);

    QMenu* updates = menuBar()->addMenu(QStringLiteral("&Mises à Jours"));
    updates->addAction(Action_personnel);
    updates->addSeparator();
    updates->addAction(Action_Config_grades);

    QMenu* misc = menuBar()->addMenu(QStringLiteral("&Divers"));
    misc->addAction(Action_update_password);
    misc->addAction(Action_change_password);

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->addAction(Action_options);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    help->addAction(Action_aide);
}

void TFVelmora::BuildClientArea()
{
    QWidget* client = ColouredStrip(this, Qt::black);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QWidget* header = ColouredStrip(client, QColor(0x1f, 0x2a, 0x44));
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(12, 6, 12, 6);
    LabelTitle = new QLabel(QStringLiteral("TRAITEMENT DE LA PAYE"), header);
    QFont titleFont = LabelTitle->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    LabelTitle->setFont(titleFont);
    LabelTitle->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(LabelTitle);
    layout->addWidget(header);

    ToolBar1 = new QToolBar(QStringLiteral("Barre d'outils"), client);
    ToolBar1->setAutoFillBackground(true);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(28, 28));
    // Twelve buttons side by side still fit a screen 1024 pixels wide. A whole point size: with
    // a fractional one a label measured to fit its button can be a pixel too wide when drawn.
    QFont toolFont = ToolBar1->font();
    // The size is scaled by 0.9 and rounded, never below 1: a 9-point font gives 8, a 10-point
    // font 9.
    toolFont.setPointSize(std::max(1, int(std::lround(toolFont.pointSizeF() * 0.9))));
    ToolBar1->setFont(toolFont);
    ToolBar1->layout()->setSpacing(0);
    for (QAction* a : {Action_connect, Action_disconnect, Action_save_database, Action_restore_database,
                       Action_personnel, Action_Config_grades, Action_default, Action_update_password,
                       Action_calc, Action_options, Action_aide, Action_quitter}) {
        ToolBar1->addAction(a);
        // The style cuts a label that does not fit its button (the rest goes to a line that is
        // not shown): each button keeps room around its longest line, whatever squeezes the bar.
        if (QWidget* button = ToolBar1->widgetForAction(a)) {
            int longest = 0;
            for (const QString& line : a->iconText().split(QLatin1Char('\n')))
                longest = std::max(longest, button->fontMetrics().horizontalAdvance(line));
            // A label whose longest line measures 60 pixels gets at least 74, or the button's size
            // hint when that is wider.
            button->setMinimumWidth(std::max(button->sizeHint().width(), longest + kToolLabelRoom));
        }
    }
    layout->addWidget(ToolBar1);

    // The blue panel fills the client area while a database is connected; black shows otherwise.
    QWidget* area = ColouredStrip(client, Qt::black);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    PanelBlue = ColouredStrip(area, QColor(0x10, 0x3a, 0x8c));
    areaLayout->addWidget(PanelBlue);
    layout->addWidget(area, 1);

    QWidget* bottom = ColouredStrip(client, QColor(0x30, 0x30, 0x30));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(12, 4, 12, 4);
    LabelInstitution = new QLabel(bottom);
    LabelInstitution->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bottomFont = LabelInstitution->font();
    bottomFont.setBold(true);
    LabelInstitution->setFont(bottomFont);
    // Room for one bold line plus 4 pixels.
    LabelInstitution->setMinimumHeight(QFontMetrics(bottomFont).height() + 4);
    // Hidden until Connect sets the institution's name.
    LabelInstitution->setVisible(false);
    bottomLayout->addWidget(LabelInstitution, 1);
    layout->addWidget(bottom);

    setCentralWidget(client);
}

bool TFVelmora::WindowAvailable(MainAction id) const
{
    switch (id) {
    case MainAction::Positions:
        // Window actions are available only while their entry in VelmoraWindows is set.
        return bool(VelmoraWindows.Positions);
    case MainAction::GradeConfiguration:
        return bool(VelmoraWindows.GradeConfiguration);
    case MainAction::Presets:
        return bool(VelmoraWindows.Presets);
    case MainAction::Options:
        return bool(VelmoraWindows.Options);
    case MainAction::Print:
        return bool(VelmoraWindows.DocumentMenu);
    case MainAction::Help:
        // Help is available only when the help file exists as a file.
        return QFileInfo(mSession.HelpFile()).isFile();
    default:
        return true;
    }
}

void TFVelmora::Refresh()
{
    const bool connected = mSession.IsConnected();
    // Connected, the title reads the caption, then " /Database=" and the database file.
    setWindowTitle(connected ? kCaption + QStringLiteral(" /Database=") + mSession.DatabaseFile() : kCaption);
    PanelBlue->setVisible(connected);
    for (const auto& [action, id] : mActions)
        action->setEnabled(TVelmoraSession::IsEnabled(id, connected, WindowAvailable(id)));
}

void TFVelmora::StartConnectTimer() { Timer1->start(); }

void TFVelmora::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Refreshed again on showing, since VelmoraWindows entries or the help file may have appeared
    // after construction.
    Refresh();
}

void TFVelmora::closeEvent(QCloseEvent* event)
{
    // A window closed during a running action would pull the database from under it.
    if (mSession.IsBusy()) {
        event->ignore();
        return;
    }
    // A connected database is closed before the window is allowed to close.
    if (mSession.IsConnected())
        mSession.Disconnect();
    event->accept();
}

void TFVelmora::Timer1Timer()
{
    Timer1->stop();
    // Goes through the Connect action, so the timer uses the same path as the menu and the
    // shortcut.
    Action_connect->trigger();
}

QString TFVelmora::ChooseDatabaseFile(const QString& folder)
{
    // The dialog opens in the folder given by the session.
    QFileDialog dialog(this, QStringLiteral("Ouvrir une base de données"), folder);
    FrenchLabels(dialog, QStringLiteral("Ouvrir"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Our own payroll databases and the Access files of an office, both known by their content;
    // the patterns would not fit the list's width.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters({QStringLiteral("Bases de paye et fichiers Microsoft Access (*.mdb *.MDB *.accdb *.ACCDB)"),
                           QStringLiteral("Tous les Fichiers (*)")});
    // The file last connected or restored is the one to take again.
    if (const QString last = mSession.PreselectedDatabaseFile(folder); !last.isEmpty())
        dialog.selectFile(last);
    // Cancelling, or accepting with no file, returns an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString TFVelmora::ChooseBackupFile(const QString& folder, const QString& current)
{
    QFileDialog dialog(this, QStringLiteral("Sauvegarder la base de données"), folder);
    FrenchLabels(dialog, QStringLiteral("Enregistrer"));
    // AnyFile lets a new backup name be typed.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("MDB (*.mdb *.MDB)"), QStringLiteral("Tous les fichiers (*)")});
    dialog.setDefaultSuffix(QStringLiteral("mdb"));  // a name typed without extension is a database's
    // Only the current file's name is proposed; the folder comes from the argument.
    dialog.selectFile(QFileInfo(current).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void TFVelmora::Action_connectExecute()
{
    // Ignored while an action runs or a database is already connected.
    if (mSession.IsBusy() || mSession.IsConnected())
        return;
    // The institution's name is shown before connecting and stays visible afterwards.
    LabelInstitution->setText(mSession.InstitutionName());
    LabelInstitution->setVisible(true);
    mSession.Connect();
    Refresh();
}

void TFVelmora::Action_disconnectExecute()
{
    mSession.Disconnect();
    Refresh();
}

// No Refresh here: saving is not expected to change the connection.
void TFVelmora::Action_save_databaseExecute() { mSession.SaveDatabase(); }

void TFVelmora::Action_restore_databaseExecute()
{
    mSession.RestoreDatabase();
    Refresh();
}

void TFVelmora::Action_quitterExecute()
{
    // Quitting is refused while an action runs, as in closeEvent.
    if (mSession.IsBusy())
        return;
    // The disconnect action's enabled state stands for being connected here; closeEvent
    // disconnects again if still connected.
    if (Action_disconnect->isEnabled())
        mSession.Disconnect();
    close();
}

void TFVelmora::Action_personnelExecute()
{
    if (VelmoraWindows.Positions)
        mSession.RunExclusive(VelmoraWindows.Positions);
}

void TFVelmora::Action_Config_gradesExecute()
{
    if (!VelmoraWindows.GradeConfiguration)
        return;
    // Whether grade configuration may run is asked inside the exclusive run, and the session's
    // follow-up runs only after the window returns.
    mSession.RunExclusive([this] {
        if (!TVelmoraSession::MayRun(MainAction::GradeConfiguration))
            return;
        VelmoraWindows.GradeConfiguration();
        mSession.AfterGradeConfiguration();
    });
}

void TFVelmora::Action_defaultExecute()
{
    if (!VelmoraWindows.Presets)
        return;
    mSession.RunExclusive([this] {
        // The session's follow-up runs only when the presets window returns true.
        if (TVelmoraSession::MayRun(MainAction::Presets) && VelmoraWindows.Presets())
            mSession.AfterPresetLoaded();
    });
    // Refreshed since loaded presets may change what is enabled.
    Refresh();
}

void TFVelmora::Action_update_passwordExecute() { mSession.ManageUsersOrPassword(); }

void TFVelmora::Action_change_passwordExecute() { mSession.ChangePassword(); }

void TFVelmora::Action_calcExecute() { ShowCalculator(); }

void TFVelmora::Action_optionsExecute()
{
    if (VelmoraWindows.Options)
        mSession.RunExclusive(VelmoraWindows.Options);
}

void TFVelmora::Action_aideExecute()
{
    const QString file = mSession.HelpFile();
    // Nothing opens when the help file is not there; otherwise the desktop's handler for the file
    // shows it.
    if (QFileInfo(file).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TFVelmora::Action_imprimerExecute()
{
    if (VelmoraWindows.DocumentMenu)
        mSession.RunExclusive(VelmoraWindows.DocumentMenu);
}
