#pragma once
// "Configuration": the pay configuration presets of the program's config folder, loaded
// into the open payroll database, and the database's own configuration saved as the
// user's preset.
#include "core/UConfigPreset.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class Tfdb;

/// The value of the header line `name`=... of a script (name compared ignoring case, first
/// match); empty when there is none.
QString ScriptHeaderValue(const QStringList& lines, const QString& name);

/// The presets of one config folder and what the window does with them, without widgets.
class TConfigPresets {
public:
    struct Entry {
        QString Description;  ///< the preset's "MESSAGE=" line
        QString FileName;     ///< as listed: trimmed, in capitals
        QString Path;         ///< the file itself
    };

    /// `folder`: the config folder of the program; `db`: the data module whose database
    /// the presets are loaded into and exported from.
    TConfigPresets(Tfdb& db, const QString& folder);

    /// The config folder beside the program.
    static QString ProgramFolder();
    /// Name of the user's preset in the folder.
    static const QString UserPresetName;

    /// Lists every "*.conf" file of the folder, by name (none when the folder is missing).
    void Reload();
    const std::vector<Entry>& Entries() const { return mEntries; }

    /// Asks for confirmation, then loads the preset all or nothing; tells the operator how
    /// it went. True when it was loaded.
    bool Load(int index);
    /// Saves the database's configuration as the user's preset, asking before replacing an
    /// existing one; its description carries today's date. True when written (the list is
    /// read again).
    bool SaveCurrent();

private:
    Tfdb& mDb;
    QString mFolder;
    std::vector<Entry> mEntries;
};

/// The configuration window. Closes with Loaded() true once a preset was loaded.
class TFConfigDefault : public QDialog {
    Q_OBJECT
public:
    TFConfigDefault(Tfdb& db, const QString& folder, QWidget* parent = nullptr);

    /// Fills the list from the folder.
    void Reload();
    /// "Charger la configuration sélectionnée".
    void LoadSelected();
    /// "Sauvegarder la configuration en cours".
    void SaveCurrent();
    bool Loaded() const { return mLoaded; }
    TConfigPresets& Presets() { return mPresets; }

    QTreeWidget* ListView1 = nullptr;  ///< description and file name of each preset
    QLabel* LDescription = nullptr;    ///< the selected description, hidden while none
    QPushButton* BtnCharger = nullptr;
    QPushButton* BtnSauvegarder = nullptr;
    QPushButton* BtnQuitter = nullptr;

private:
    void SelectionChanged();
    int SelectedIndex() const;

    TConfigPresets mPresets;
    bool mLoaded = false;
};

/// Shows the configuration window over the program's data module and config folder; true
/// when a preset was loaded.
bool ShowConfigDefault();
