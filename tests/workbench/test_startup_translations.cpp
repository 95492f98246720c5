// Qt's own French texts loaded at start, with the program's own for what Qt's catalogue
// lacks: the standard buttons, the file dialog with its file types and its overwrite
// question, the printer set-up read in French, while numbers keep their "." and no grouping.
#include "common/BVLibEnv.h"
#include "workbench/StartupTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QDateTime>
#include <QHeaderView>
#include <QItemEditorFactory>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Removes the '&' mnemonic markers so a caption such as "&Oui" compares equal to "Oui". A missing
// button gives an empty string, so the comparison fails instead of dereferencing null.
QString Caption(QAbstractButton* button) { return button ? button->text().remove(QLatin1Char('&')) : QString(); }

TEST(QtFrench, StandardDialogsReadInFrench)
{
    const std::unique_ptr<QTranslator> french = LoadQtFrenchTranslations();
    if (!french)
        GTEST_SKIP() << "Qt's French translations are not installed in " << QtTranslationsFolder().toStdString()
                     << " (Debian package qt6-translations-l10n): the standard dialogs stay in English.";
    ASSERT_TRUE(QApplication::installTranslator(french.get()));
    // The guard removes the translator when the test ends, so later tests in the same process see
    // untranslated texts again.
    const auto removed = qScopeGuard([&] { QApplication::removeTranslator(french.get()); });

    QMessageBox box;
    // Only buttons set here exist, so box.button() below returns non-null for these three.
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const std::pair<QMessageBox::StandardButton, const char*> buttons[] = {
        {QMessageBox::Yes, "Oui"}, {QMessageBox::No, "Non"}, {QMessageBox::Cancel, "Annuler"}};
    for (const auto& [button, caption] : buttons) {
        EXPECT_EQ(Caption(box.button(button)), QString::fromUtf8(caption));
    }

    // The file dialog drawn by Qt: its buttons, its file list and the overwrite question.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFileDialog dialog(nullptr, QStringLiteral("Sauvegarder la Base de Données"), dir.path(),
                       QStringLiteral("MDB (*.mdb);;Tous les fichiers (*.*)"));
    // Qt's own widget dialog is forced because a native dialog has no QDialogButtonBox or
    // QTreeView children for findChild to reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.resize(760, 460);
    dialog.show();
    auto* box2 = dialog.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(box2);
    EXPECT_EQ(Caption(box2->button(QDialogButtonBox::Cancel)), QStringLiteral("Annuler"));
    auto* list = dialog.findChild<QTreeView*>();
    ASSERT_TRUE(list && list->model());
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nom"));
    // The overwrite question only appears when saving over an existing file. It is therefore
    // checked through translate in the QFileDialog context: any result other than the English
    // source means an installed catalogue covers it.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
              QStringLiteral("%1 already exists.\nDo you want to replace it?"));
    // Screenshots are taken only when the variable names a folder, so normal runs write nothing.
    if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty()) {
        EXPECT_TRUE(dialog.grab().save(QDir(folder).filePath(QStringLiteral("file_dialog.png"))));
    }
    dialog.hide();
}

/// The cell of `column` (1 size, 2 type, 3 date) of `name` in the file list of a dialog;
/// empty when not listed.
QString Shown(QFileDialog& dialog, const QString& name, int column)
{
    auto* list = dialog.findChild<QTreeView*>();
    if (!list || !list->model())
        return {};
    QAbstractItemModel* model = list->model();
    // There are up to 100 rounds of at most about 20 ms of event processing plus a 10 ms sleep, so
    // a file the listing never shows gives up after roughly three seconds.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The root is read again on every round, so a root set after show() is still picked up.
        const QModelIndex root = list->rootIndex();
        for (int r = 0; r < model->rowCount(root); ++r)
            if (model->index(r, 0, root).data().toString() == name)
                return model->index(r, column, root).data().toString();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);  // the folder is read in the background
        QThread::msleep(10);
    }
    return {};
}

TEST(QtFrench, DialogsTextsLeftOutOfQtsCatalogueAndFileTypesReadInFrench)
{
    InitLocaleSettings();  // as the program starts
    const std::unique_ptr<QTranslator> qt = LoadQtFrenchTranslations();
    const std::unique_ptr<QTranslator> own = ProgramFrenchCatalogue();
    // The program's catalogue is required, while Qt's own is optional and is installed only when
    // found.
    ASSERT_TRUE(own);
    if (qt)
        QApplication::installTranslator(qt.get());
    // Qt searches translators in reverse order of installation, so the program's catalogue,
    // installed last, is consulted before Qt's.
    QApplication::installTranslator(own.get());
    const std::unique_ptr<QObject> fileTypes = InstallFrenchFileTypes();
    // The guard is declared after the translators, so it runs first on exit and removes them
    // before their unique_ptrs delete them.
    const auto removed = qScopeGuard([&] {
        QApplication::removeTranslator(own.get());
        if (qt)
            QApplication::removeTranslator(qt.get());
    });

    const struct {
        const char* context;
        const char* text;
        const char* french;
    } texts[] = {
        {"QAbstractFileIconProvider", "Folder", "Dossier"},
        {"QPrintPropertiesDialog", "Printer Properties", "Propriétés de l'imprimante"},
        {"QPrintPropertiesWidget", "Advanced", "Avancé"},
        {"QPrintSettingsOutput", "Double Sided Printing", "Impression recto verso"},
    };
    // Streaming t.text names the source text that failed, because the loop otherwise gives no
    // hint.
    for (const auto& t : texts)
        EXPECT_EQ(QCoreApplication::translate(t.context, t.text).toStdString(), t.french) << t.text;
    // What neither catalogue has stays as Qt wrote it.
    EXPECT_EQ(QCoreApplication::translate("QPrintSettingsOutput", "Not a Qt text"), QStringLiteral("Not a Qt text"));

    // A file dialog made anywhere shows the types of its folders and files in French.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sauvegardes")));
    QFile pdf(QDir(dir.path()).filePath(QStringLiteral("bulletin.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    // The content is 9 bytes ("%PDF-1.4" plus the newline), which is why the size column must read
    // "9 octets".
    pdf.write("%PDF-1.4\n");
    pdf.close();
    QFileDialog dialog(nullptr, QStringLiteral("Ouvrir"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(QStringLiteral("bulletin.pdf"));
    dialog.resize(760, 460);
    dialog.show();
    EXPECT_EQ(Shown(dialog, QStringLiteral("sauvegardes"), 2), QStringLiteral("Dossier"));
    // The PDF description comes from the system MIME database, so it is checked only where that
    // entry is installed.
    if (QFile::exists(QStringLiteral("/usr/share/mime/application/pdf.xml"))) {
        EXPECT_EQ(Shown(dialog, QStringLiteral("bulletin.pdf"), 2), QStringLiteral("document PDF"));
    }
    EXPECT_EQ(Shown(dialog, QStringLiteral("bulletin.pdf"), 1), QStringLiteral("9 octets"));
    // The date column must match the file's own modification time written day first, with a
    // 24-hour clock.
    EXPECT_EQ(Shown(dialog, QStringLiteral("bulletin.pdf"), 3),
              QFileInfo(pdf).lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    EXPECT_TRUE(dialog.selectedFiles().value(0).endsWith(QStringLiteral("bulletin.pdf")));
    if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty()) {
        EXPECT_TRUE(dialog.grab().save(QDir(folder).filePath(QStringLiteral("file_dialog_types.png"))));
    }
    dialog.hide();

    // Numbers are still shown and read with a "." and without grouping.
    const std::unique_ptr<QWidget> editor(
        QItemEditorFactory::defaultFactory()->createEditor(QMetaType::Double, nullptr));
    auto* number = qobject_cast<QDoubleSpinBox*>(editor.get());
    ASSERT_TRUE(number);
    // QDoubleSpinBox's default maximum is 99.99, which would clamp 12345.75, so the range is
    // widened first.
    number->setRange(0, 1e9);
    number->setValue(12.5);
    // With the default two decimals, 12.5 shows as "12.50", with a "." and not a French ",".
    EXPECT_EQ(number->text(), QStringLiteral("12.50"));
    auto* typed = number->findChild<QLineEdit*>();
    ASSERT_TRUE(typed);
    typed->setText(QStringLiteral("12345.75"));
    // interpretText parses the typed text at once. "12345.75" is read with "." as the decimal
    // mark, and the text comes back without a thousands separator.
    number->interpretText();
    EXPECT_EQ(number->value(), 12345.75);
    EXPECT_EQ(number->text(), QStringLiteral("12345.75"));
}

} // namespace
