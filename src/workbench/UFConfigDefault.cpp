/*
 * Lists the configuration preset files (*.conf) of one folder, loads a chosen preset into the
 * payroll database after the operator confirms, and exports the database's current configuration
 * as the user's preset file. TConfigPresets does the file and database work without widgets.
 * TFConfigDefault shows its entries as list rows added in the same order, so a row number is used
 * directly as an entry index, and its Reload rebuilds both together. ShowConfigDefault runs the
 * window over the global data module and the folder beside the program.
 */
#include "workbench/UFConfigDefault.h"

#include "common/BVLib.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "core/UDB.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// The file that SaveCurrent writes into the folder, replacing any earlier one of that name.
const QString TConfigPresets::UserPresetName = QStringLiteral("config.user.conf");

namespace {

const QString kLoadTitle = QStringLiteral("Chargement de la configuration");

} // namespace

// Each line is split at its first '='. The text before it must equal the name as a whole apart
// from case, so "MESSAGE=Paie 2008" answers "message" with "Paie 2008", while " MESSAGE =x" does
// not match. The value is not trimmed, and an empty value looks the same as no line at all.
QString ScriptHeaderValue(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

TConfigPresets::TConfigPresets(Tfdb& db, const QString& folder) : mDb(db), mFolder(folder) {}

QString TConfigPresets::ProgramFolder() { return ExeDir + QStringLiteral("/config"); }

void TConfigPresets::Reload()
{
    // Cleared first, so a missing or empty folder leaves no entries. Hidden and system files are
    // included, and the order is by name ignoring case, which is also the row order in the window.
    mEntries.clear();
    const QDir dir(mFolder);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.conf")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        // The name is listed in capitals; the file keeps its own name on disk.
        mEntries.push_back({ScriptHeaderValue(ReadScriptFileLines(file.filePath()), QStringLiteral("MESSAGE")),
                            Trimmed(file.fileName()).toUpper(), file.filePath()});
    }
}

bool TConfigPresets::Load(int index)
{
    // An index of -1, as SelectedIndex gives without a selection, returns false without asking
    // anything.
    if (index < 0 || index >= int(mEntries.size()))
        return false;
    const Entry& entry = mEntries[size_t(index)];
    // When the operator cancels, this returns false with no further message.
    if (!AskOkCancel(kLoadTitle, QStringLiteral(" Voulez-vous confirmer le chargement de la configuration sélectionnée  ?   \r\n [ ")
                                     + entry.Description + QStringLiteral(" ]")))
        return false;
    QString error;
    // The error text filled in by LoadConfigPreset is shown under the fixed sentence.
    if (!LoadConfigPreset(mDb.Database1(), entry.Path, &error)) {
        ShowMessageBox(kLoadTitle,
                       QStringLiteral("La configuration sélectionnée n'a pas été chargée ; la base de données est "
                                      "restée inchangée.\n")
                           + error,
                       MsgIcon::Error);
        return false;
    }
    ShowMessageBox(kLoadTitle, QStringLiteral(" La configuration sélectionnée a été chargée avec succès.   "),
                   MsgIcon::Information);
    return true;
}

bool TConfigPresets::SaveCurrent()
{
    const QString title = QStringLiteral("Sauvegarder");
    const QString path = QDir(mFolder).filePath(UserPresetName);
    // The operator is asked only when the file already exists; a refusal returns false before
    // anything is written.
    if (QFile::exists(path)
        && !AskOkCancel(title, QStringLiteral(" Le fichier \"config.user.conf\" existe déjà. Voulez-vous l'écraser ?   ")))
        return false;
    // Creates the folder and its parents when they are missing; an existing folder is left as it
    // is.
    QDir().mkpath(mFolder);
    const QString description = QStringLiteral("Configuration utilisateur sauvegarder le ")
                                + Today().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('.');
    QString error;
    if (!mDb.ExportConfig(path, description, &error)) {
        ShowMessageBox(title, QStringLiteral("La configuration n'a pas été sauvegardée.\n") + error, MsgIcon::Error);
        return false;
    }
    // Read again, so that the new or replaced file appears with its new description.
    Reload();
    return true;
}

// Builds the list, the description label and the buttons, connects them, then fills the list;
// loading stays disabled until a row is selected.
TFConfigDefault::TFConfigDefault(Tfdb& db, const QString& folder, QWidget* parent)
    : QDialog(parent), mPresets(db, folder)
{
    setWindowTitle(QStringLiteral("Configuration"));

    ListView1 = new QTreeWidget;
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("Description de la configuration"), QStringLiteral("Nom du Fichier")});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListView1->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    LDescription = new QLabel;
    LDescription->setWordWrap(true);
    QFont bold = LDescription->font();
    bold.setBold(true);
    LDescription->setFont(bold);
    LDescription->setVisible(false);

    BtnCharger = new QPushButton(QStringLiteral("Charger la configuration sélectionnée"));
    BtnSauvegarder = new QPushButton(QStringLiteral("Sauvegarder la configuration en cours"));
    BtnQuitter = new QPushButton(QStringLiteral("Quitter"));
    // No button becomes the default, so Enter does not press one.
    for (QPushButton* b : {BtnCharger, BtnSauvegarder, BtnQuitter})
        b->setAutoDefault(false);
    BtnCharger->setEnabled(false);

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(new QLabel(QStringLiteral("Liste des configurations disponibles :")));
    pageLayout->addWidget(ListView1, 1);
    pageLayout->addWidget(LDescription);
    auto* tabs = new QTabWidget;
    tabs->addTab(page, QStringLiteral("Configuration"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnCharger);
    buttons->addWidget(BtnSauvegarder);
    buttons->addStretch(1);
    buttons->addWidget(BtnQuitter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    resize(700, 420);

    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TFConfigDefault::SelectionChanged);
    connect(BtnCharger, &QPushButton::clicked, this, &TFConfigDefault::LoadSelected);
    connect(BtnSauvegarder, &QPushButton::clicked, this, &TFConfigDefault::SaveCurrent);
    connect(BtnQuitter, &QPushButton::clicked, this, &QDialog::reject);
    Reload();
}

void TFConfigDefault::Reload()
{
    ListView1->clear();
    mPresets.Reload();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (const TConfigPresets::Entry& e : mPresets.Entries()) {
        auto* item = new QTreeWidgetItem(ListView1, {e.Description, e.FileName});
        item->setIcon(0, icon);
    }
    // Clearing the list drops the selection, so the button and the label are reset to match it.
    SelectionChanged();
    QApplication::processEvents();
}

int TFConfigDefault::SelectedIndex() const
{
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    // Rows are top-level items added in entry order and never sorted, so a row number is the entry
    // index.
    return selected.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(selected.first());
}

void TFConfigDefault::SelectionChanged()
{
    const int index = SelectedIndex();
    BtnCharger->setEnabled(index >= 0);
    LDescription->setVisible(index >= 0);
    // The label is hidden and emptied when no row is selected.
    LDescription->setText(index >= 0 ? mPresets.Entries()[size_t(index)].Description : QString());
}

void TFConfigDefault::LoadSelected()
{
    if (!mPresets.Load(SelectedIndex()))
        return;
    // Set only after a successful load; Quitter rejects and leaves it false.
    mLoaded = true;
    accept();
}

void TFConfigDefault::SaveCurrent()
{
    // Reload reads the folder again and rebuilds the rows to match the entries.
    if (mPresets.SaveCurrent())
        Reload();
}

bool ShowConfigDefault()
{
    // With no data module there is nothing to load into, so no window is shown.
    if (!fdb)
        return false;
    TFConfigDefault form(*fdb, TConfigPresets::ProgramFolder());
    form.exec();
    return form.Loaded();
}
