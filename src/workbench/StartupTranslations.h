#pragma once
// Qt's own French texts: the buttons, file dialogs and questions that Qt draws itself
// (Cancel, the file list's columns, "already exists. Do you want to replace it?"), with the
// program's own French for the few that Qt's catalogue lacks and for the file types.
#include <QString>

#include <memory>

class QFileDialog;
class QFileInfo;
class QObject;
class QTranslator;

/// Folder of Qt's translation files on this system.
QString QtTranslationsFolder();
/// Qt's French translations loaded from QtTranslationsFolder(); nullptr when they are not
/// installed there (the standard dialogs then stay in English). The caller installs the
/// translator and keeps it while windows are shown.
std::unique_ptr<QTranslator> LoadQtFrenchTranslations();
/// The program's French for texts of Qt's dialogs that Qt's French catalogue lacks ("Folder",
/// "Printer Properties", "Advanced", ...). Installed after Qt's, it is asked first; any
/// other text is left to Qt's catalogue.
std::unique_ptr<QTranslator> ProgramFrenchCatalogue();

/// The type a file dialog shows for a file: "Dossier" for a folder, the French description
/// of a file's type (the system's MIME database; its own description when it has no French).
/// Numbers are not involved: the program's locale stays the one numbers need.
QString FrenchFileType(const QFileInfo& info);
/// Shows FrenchFileType in the type column of a file dialog drawn by Qt (no effect on the
/// desktop's own dialog, which speaks the desktop's language).
void FrenchFileTypes(QFileDialog& dialog);
/// While the returned object lives, every file dialog of the application, including those
/// Qt opens itself, shows its file types in French.
std::unique_ptr<QObject> InstallFrenchFileTypes();
