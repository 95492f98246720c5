#pragma once
// Qt's own French texts: the buttons, file dialogs and questions that Qt draws itself
// (Cancel, the file list's columns, "already exists. Do you want to replace it?").
#include <QString>

#include <memory>

class QTranslator;

/// Folder of Qt's translation files on this system.
QString QtTranslationsFolder();
/// Qt's French translations loaded from QtTranslationsFolder(); nullptr when they are not
/// installed there (the standard dialogs then stay in English). The caller installs the
/// translator and keeps it while windows are shown.
std::unique_ptr<QTranslator> LoadQtFrenchTranslations();
