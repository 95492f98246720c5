#pragma once
// The main window: connection to the payroll database shortly after start, and the menu and
// tool bar of actions that open the other windows.
#include "workbench/StartupSession.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QTimer;
class QToolBar;
class QWidget;

/// The windows of other units that the main window opens. The program sets them at start-up
/// (app/main.cpp), before the main window is created; an action whose window is not set
/// stays disabled. Each routine opens its window modally and returns when it closes.
struct TVelmoraWindows {
    /// "Manipulation du Traitement Mensuel": the positions list.
    std::function<void()> Positions;
    /// "Configuration des Postes" (priority A); the pay model's grades and definitions are
    /// reloaded when it closes.
    std::function<void()> GradeConfiguration;
    /// "Configue Défault" (priority A): the configuration presets; true when a preset was
    /// loaded (the pay model is then rebuilt and the employee tables refreshed).
    std::function<bool()> Presets;
    /// "Options".
    std::function<void()> Options;
    /// "Im&primer" (Ctrl+P): the document menu.
    std::function<void()> DocumentMenu;
};
/// The windows registered by the program.
extern TVelmoraWindows VelmoraWindows;

/// "Velmora version 1.20": header strip, tool bar, blue panel while connected, institution's
/// name at the bottom. Uses the process-wide ExeDir, Profile and fdb.
class TFVelmora : public QMainWindow {
    Q_OBJECT
public:
    /// `arguments`: the command-line arguments without the program name.
    explicit TFVelmora(const QStringList& arguments, QWidget* parent = nullptr);
    ~TFVelmora() override;

    TVelmoraSession& Session() { return mSession; }
    /// Starts the one-shot timer that connects 400 ms later.
    void StartConnectTimer();
    /// Caption, blue panel and enabled states after the connected state.
    void Refresh();

    QAction* Action_connect = nullptr;
    QAction* Action_disconnect = nullptr;
    QAction* Action_save_database = nullptr;
    QAction* Action_restore_database = nullptr;
    QAction* Action_quitter = nullptr;
    QAction* Action_personnel = nullptr;
    QAction* Action_Config_grades = nullptr;
    QAction* Action_default = nullptr;
    QAction* Action_update_password = nullptr;
    QAction* Action_change_password = nullptr;
    QAction* Action_calc = nullptr;
    QAction* Action_options = nullptr;
    QAction* Action_aide = nullptr;
    QAction* Action_imprimer = nullptr;

    QLabel* LabelTitle = nullptr;        ///< "TRAITEMENT DE LA PAYE"
    QToolBar* ToolBar1 = nullptr;
    QWidget* PanelBlue = nullptr;        ///< visible while connected
    QLabel* LabelInstitution = nullptr;  ///< ENTETE_FR_3, right-aligned at the bottom
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* MakeAction(MainAction id, const QString& caption, const QString& shortcut, int icon,
                        void (TFVelmora::*handler)());
    void BuildMenus();
    void BuildClientArea();
    bool WindowAvailable(MainAction id) const;
    QString ChooseDatabaseFile(const QString& folder);
    QString ChooseBackupFile(const QString& folder, const QString& current);

    void Action_connectExecute();
    void Action_disconnectExecute();
    void Action_save_databaseExecute();
    void Action_restore_databaseExecute();
    void Action_quitterExecute();
    void Action_personnelExecute();
    void Action_Config_gradesExecute();
    void Action_defaultExecute();
    void Action_update_passwordExecute();
    void Action_change_passwordExecute();
    void Action_calcExecute();
    void Action_optionsExecute();
    void Action_aideExecute();
    void Action_imprimerExecute();
    void Timer1Timer();

    TVelmoraSession mSession;
    QList<std::pair<QAction*, MainAction>> mActions;
};
