/*
 * Builds the French text of a database step the engine refused and shows it as an error box
 * through the prompter in force.
 */
#include "common/EngineFailure.h"

QString EngineFailureText(const QString& what, const QString& engineText, bool nothingChanged)
{
    QString text = what.trimmed();
    // A sentence already ending in a period gets no second one, and an empty `what` gets none, so
    // the text may then begin with a space.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    if (nothingChanged)
        text += QStringLiteral(" Rien n'a été modifié dans la base de données.");
    const QString detail = engineText.trimmed();
    if (!detail.isEmpty())
        text += QStringLiteral("\n\nMessage du moteur de base de données : ") + detail;
    return text;
}

void ShowEngineFailure(const QString& what, const QString& engineText, const QString& title, bool nothingChanged)
{
    ShowMessageBox(title.isEmpty() ? QStringLiteral("Velmora") : title,
                   EngineFailureText(what, engineText, nothingChanged), MsgIcon::Error);
}
