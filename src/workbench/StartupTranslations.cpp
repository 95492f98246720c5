/*
 * Gives the widgets that Qt draws itself their French text in three layers: Qt's installed qtbase
 * French catalogue, a small translator answering a fixed table of dialog texts that the catalogue
 * lacks, and a proxy model that rewrites the size, type and date columns of Qt-drawn file dialogs.
 * The type column comes from FrenchFileType, which prefers the French description in the system's
 * shared MIME XML files and caches each answer. An application-wide event filter attaches the
 * proxy to each QFileDialog when it is polished, so InstallFrenchFileTypes needs the
 * QCoreApplication to exist and its result must be kept alive.
 */
#include "workbench/StartupTranslations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>
#include <QStandardPaths>
#include <QTranslator>
#include <QXmlStreamReader>

#include <iterator>

// Asked of QLibraryInfo on each call; nothing is cached here.
QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

std::unique_ptr<QTranslator> LoadQtFrenchTranslations()
{
    auto translator = std::make_unique<QTranslator>();
    // QTranslator tries file names built from "qtbase", the "_" prefix and the French locale's
    // names, such as qtbase_fr_FR.qm and then qtbase_fr.qm, in that folder; when none loads, the
    // translator is dropped and nullptr tells the caller.
    if (!translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QtTranslationsFolder()))
        return nullptr;
    return translator;
}

namespace {

/// Texts of Qt's dialogs (context, English text) that Qt's French catalogue leaves in English.
const struct {
    const char* context;
    const char* english;
    const char* french;
} kOwnFrench[] = {
    {"QAbstractFileIconProvider", "Folder", "Dossier"},
    {"QAbstractFileIconProvider", "Drive", "Disque"},
    {"QPrintPropertiesDialog", "Printer Properties", "Propriétés de l'imprimante"},
    {"QPrintPropertiesDialog", "Page Setup Conflicts", "Conflits de mise en page"},
    {"QPrintPropertiesDialog", "There are conflicts in page setup options. Do you want to fix them?",
     "Des options de mise en page sont en conflit. Voulez-vous les corriger ?"},
    {"QPrintPropertiesDialog", "Advanced Option Conflicts", "Conflits d'options avancées"},
    {"QPrintPropertiesDialog", "There are conflicts in some advanced options. Do you want to fix them?",
     "Des options avancées sont en conflit. Voulez-vous les corriger ?"},
    {"QPrintPropertiesWidget", "Advanced", "Avancé"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "Des options sont en conflit. Corrigez-les, s'il vous plaît."},
    {"QPrintSettingsOutput", "Double Sided Printing", "Impression recto verso"},
    {"QPrintSettingsOutput", "Long side binding", "Reliure sur le grand côté"},
    {"QPrintSettingsOutput", "Short side binding", "Reliure sur le petit côté"},
    {"QPrintSettingsOutput", "Off", "Non"},
    {"QPrintSettingsOutput", "Pages", "Pages"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
     "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Indiquez des pages ou des plages séparées par des virgules ; une plage s'écrit avec deux numéros séparés par "
     "un tiret. Par exemple, 3,5-7,9 imprime les pages 3, 5, 6, 7 et 9."},
    {"QPrintDialog", "Invalid Pages Definition", "Pages mal indiquées"},
    {"QPrintDialog",
     "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define ranges "
     "and make sure ranges do not intersect with each other.",
     "%1 n'est pas écrit comme il faut : séparez les pages et les plages par « , », écrivez une plage avec « - » "
     "et veillez à ce que les plages ne se chevauchent pas."},
    {"QPrintDialog", "Duplex Settings Conflicts", "Conflits du recto verso"},
    {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?",
     "Les réglages du recto verso sont en conflit. Voulez-vous les corriger ?"},
};

// A translator with no file behind it. An empty QString from translate means untranslated, so the
// application asks the next installed translator, which is how texts outside the table reach Qt's
// catalogue.
class OwnFrenchCatalogue : public QTranslator {
public:
    // Disambiguation and plural count are ignored: there is one French text per context and
    // English pair.
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        if (!context || !sourceText)
            return {};
        for (const auto& t : kOwnFrench)
            if (qstrcmp(t.context, context) == 0 && qstrcmp(t.english, sourceText) == 0)
                return QString::fromUtf8(t.french);
        return {};
    }
    // The base class reports a translator with no loaded file as empty; this one always has its
    // table.
    bool isEmpty() const override { return false; }
};

/// The French description of a MIME type from the system's database (the file
/// mime/<type>.xml that update-mime-database writes with every language); empty when none.
QString FrenchComment(const QString& mimeType)
{
    // Cache shared by every call. The lock is held across the file read too, so each type is read
    // from disk at most once, and an empty answer is cached like a found one.
    static QMutex mutex;
    static QHash<QString, QString> known;
    const QMutexLocker lock(&mutex);
    if (const auto found = known.constFind(mimeType); found != known.cend())
        return *found;
    QString comment;
    // Type names hold a slash, so "text/plain" becomes mime/text/plain.xml, searched in each
    // generic data folder in turn; an empty path means that no folder has it.
    const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                QStringLiteral("mime/") + mimeType + QStringLiteral(".xml"));
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        QXmlStreamReader xml(&file);
        // The root mime-type element is entered rather than skipped, so its comment children are
        // reached; any other element, including comments in other languages, is skipped whole. The
        // loop ends at the first French comment, or at the end of the XML or an error in it.
        while (comment.isEmpty() && xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("mime-type"))
                continue;  // its children are read next
            if (xml.name() == QLatin1String("comment")
                && xml.attributes().value(QStringLiteral("xml:lang")) == QLatin1String("fr"))
                comment = xml.readElementText();
            else
                xml.skipCurrentElement();
        }
    }
    known.insert(mimeType, comment);
    return comment;
}

/// A file's size in French units, the number written with a point as everywhere in the
/// program.
QString FrenchFileSize(qint64 bytes)
{
    // Below 1024 bytes the count is given as is, plural only above one: 0 and 1 give "octet", and
    // 512 gives "512 octets".
    if (bytes < 1024)
        return QStringLiteral("%1 octet%2").arg(bytes).arg(bytes > 1 ? QStringLiteral("s") : QString());
    static const char* const units[] = {"Ko", "Mo", "Go", "To"};
    double size = double(bytes) / 1024.0;
    int unit = 0;
    // Divides by 1024 while the value stays at least 1024 and a larger unit exists: 1536 bytes
    // gives 1.5 Ko, 3145728 gives 3.0 Mo, and anything past To stays in To with a larger number.
    while (size >= 1024.0 && unit + 1 < int(std::size(units))) {
        size /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(size, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

/// The file dialog's list with its size, type and date columns in French.
class FrenchTypesProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Column numbers of QFileSystemModel: 0 name, 1 size, 2 type, 3 date modified.
        enum { kSize = 1, kType = 2, kDate = 3 };
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Only the displayed text of those three columns is rewritten, and only over a
        // QFileSystemModel; the name column and every other role pass through unchanged.
        if (role != Qt::DisplayRole || !files || index.column() < kSize || index.column() > kDate)
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case kSize:
            // Folders get an empty size cell.
            return info.isDir() ? QString() : FrenchFileSize(info.size());
        case kType:
            return FrenchFileType(info);
        default:
            return info.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        }
    }
};

/// Gives each file dialog its French types before it is first shown.
class FrenchFileTypesFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Polish arrives before a widget is first shown, so the proxy is in place for the first
        // paint; returning false lets every event go on unchanged.
        if (event->type() == QEvent::Polish)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                FrenchFileTypes(*dialog);
        return false;
    }
};

} // namespace

// Each call makes a new translator over the same static table; the caller owns it and installs it
// after Qt's.
std::unique_ptr<QTranslator> ProgramFrenchCatalogue() { return std::make_unique<OwnFrenchCatalogue>(); }

QString FrenchFileType(const QFileInfo& info)
{
    if (info.isDir())
        return QStringLiteral("Dossier");
    // One database serves all calls and is built on first use.
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(info);
    const QString french = FrenchComment(type.name());
    // The database's own description is the fallback when the system files give no French one.
    return !french.isEmpty() ? french : type.comment();
}

void FrenchFileTypes(QFileDialog& dialog)
{
    // A dialog that already has a proxy keeps it, so repeated Polish events do not stack proxies;
    // the dialog owns the new one.
    if (!dialog.proxyModel())
        dialog.setProxyModel(new FrenchTypesProxy(&dialog));
}

std::unique_ptr<QObject> InstallFrenchFileTypes()
{
    auto filter = std::make_unique<FrenchFileTypesFilter>();
    // Without an application nothing is installed and the returned object does nothing; destroying
    // the filter takes it off the application's list.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(filter.get());
    return filter;
}
