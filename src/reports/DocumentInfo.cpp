/*
 * Keeps a map from document number to print routine, which starts with number 17 bound to
 * OpenPdfFile. Units add or remove entries through RegisterDocumentRoutine, and the menu checks
 * HasDocumentRoutine, then calls RunDocumentRoutine, which passes the single global DocumentInfo
 * record to the routine. The file also builds the SQL condition on matricules that multi-employee
 * documents use, from the data module's selection or from one typed matricule.
 */
#include "reports/DocumentInfo.h"

#include "common/BVLibFormat.h"
#include "common/Prompter.h"
#include "core/UDB.h"
#include "reports/DocCatalogue.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

TDOCUMENT_INFO DocumentInfo;

// The function-local static is built on the first call, so a unit that registers during its own
// static initialisation never meets an unconstructed map.
std::map<int, TDocumentRoutine>& DocumentRoutines()
{
    // The instruction documents need nothing but the desktop's viewer: they are always there.
    static std::map<int, TDocumentRoutine> routines{
        {17, [](const TDOCUMENT_INFO&, const TDocumentExtras& extras) { OpenPdfFile(extras.FilePath); }},
    };
    return routines;
}

void RegisterDocumentRoutine(int numero, TDocumentRoutine routine)
{
    // An empty std::function tests false, so passing one erases the number instead of storing a
    // routine that cannot be called.
    if (routine)
        DocumentRoutines()[numero] = std::move(routine);
    else
        DocumentRoutines().erase(numero);
}

bool HasDocumentRoutine(int numero)
{
    return DocumentRoutines().count(numero) > 0;
}

bool RunDocumentRoutine(int numero, const TDocumentExtras& extras)
{
    const auto it = DocumentRoutines().find(numero);
    if (it == DocumentRoutines().end())
        return false;
    // A copy: the routine may register routines itself.
    const TDocumentRoutine routine = it->second;
    try {
        routine(DocumentInfo, extras);
    } catch (const DbError& e) {
        // The title falls back to the number when no catalogue entry matches; if several entries
        // share the number, the last one wins.
        QString titre = QString::number(numero);
        for (const TCatalogueEntry& entry : EditionsCatalogue())
            if (entry.Numero == numero)
                titre = Trimmed(entry.Caption);
        ShowMessage(QStringLiteral("Le document « %1 » n'a pas pu être préparé :\n%2").arg(titre, e.message()));
    }
    // The result is still true after a caught DbError: false only means that no routine was
    // registered.
    return true;
}

void OpenPdfFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

QStringList NormaliseMatricules(const QStringList& entries)
{
    QStringList out;
    out.reserve(entries.size());
    for (const QString& entry : entries) {
        bool ok = false;
        const int m = Trimmed(entry).toInt(&ok);
        if (ok)
            out.append(QString::number(m));
    }
    return out;
}

QString MatriculeCondition(const QStringList& selected, int matricule)
{
    const QStringList terms = NormaliseMatricules(selected);
    // When the selection is empty, or none of its entries is an integer, the single typed
    // matricule is used: {"x"} with matricule 7 gives "matricule=7".
    if (terms.isEmpty())
        return QStringLiteral("matricule=") + QString::number(matricule);
    return QStringLiteral("matricule in (") + terms.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString SelectedMatriculesCondition(int matricule)
{
    // With no data module there is no selection, so the condition falls back to the typed
    // matricule.
    return MatriculeCondition(fdb ? fdb->SelectedMatricules : QStringList(), matricule);
}
