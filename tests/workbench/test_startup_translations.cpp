// Qt's own French texts loaded at start: the standard buttons, the file dialog and its
// overwrite question read in French.
#include "workbench/StartupTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

QString Caption(QAbstractButton* button) { return button ? button->text().remove(QLatin1Char('&')) : QString(); }

TEST(QtFrench, StandardDialogsReadInFrench)
{
    const std::unique_ptr<QTranslator> french = LoadQtFrenchTranslations();
    if (!french)
        GTEST_SKIP() << "Qt's French translations are not installed in " << QtTranslationsFolder().toStdString()
                     << " (Debian package qt6-translations-l10n): the standard dialogs stay in English.";
    ASSERT_TRUE(QApplication::installTranslator(french.get()));
    const auto removed = qScopeGuard([&] { QApplication::removeTranslator(french.get()); });

    QMessageBox box;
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
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
              QStringLiteral("%1 already exists.\nDo you want to replace it?"));
    if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty()) {
        EXPECT_TRUE(dialog.grab().save(QDir(folder).filePath(QStringLiteral("file_dialog.png"))));
    }
    dialog.hide();
}

} // namespace
