#pragma once
// The catalogue of numbered documents of the "Editions" menu and the rules of their
// parameter panel: which controls each document shows, the presets, and how the typed
// texts become the print parameters. No window code here.
#include "reports/DocumentInfo.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// The optional controls of the parameter panel.
enum class TPrnControl {
    EMatricule,
    EAnnee,
    EMois,
    ETrimestre,
    PControle_age,
    PListe_Poste,
    PListe_pdf,
    PComptable,
    EFaitle,
    EFaita,
    CDPrime,
    EDate_1,
    EDate_2,
    EDate_3,
    EJournee,
};

/// One line of the menu: a document, or a separator (number 0, no caption).
struct TCatalogueEntry {
    int Numero = 0;
    QString Caption;
    bool HasOptions = false; ///< shows the parameter panel before printing
};

/// The menu's lines in menu order (28 lines, separators included). Number 3 is not listed:
/// it is reached through the dispatcher only.
const QList<TCatalogueEntry>& EditionsCatalogue();

/// Controls shown for a document, top to bottom; empty for documents without options.
QList<TPrnControl> DocumentControls(int numero);
/// Control that takes the focus once the panel is shown: the matricule when shown, else the
/// date for the transfer statements (22, 23), else the first control; nothing when none.
std::optional<TPrnControl> DocumentFocus(int numero);
/// True for the documents whose print reads the panel into DocumentInfo (1 to 5, 7 to 25).
bool DocumentReadsParameters(int numero);

/// Typed texts read as parameters: defaults when the text is not an integer.
int ParseMatricule(const QString& text); ///< default 0
int ParseAnnee(const QString& text);     ///< default 2008
int ParseMois(const QString& text);      ///< default 1, then limited to 1..12
int ParseTrimestre(const QString& text); ///< default 1, not limited
/// Quarter of a month: 1 for January to March ... 4 for October to December.
int QuarterOfMonth(int month);

/// Date typed as "dd/mm/yyyy" (one-digit day and month accepted); null when unreadable.
QDate ParseShortDate(const QString& text);
/// "dd/mm/yyyy"; empty for a null date.
QString ShortDateText(const QDate& date);

/// Texts of the panel that the print reads.
struct TPrintInputs {
    QString Matricule;
    QString Annee;
    QString Mois;
    QString Trimestre;
    QString FaitLe;
    QString FaitA;
    bool AvecPrime = false;
};

/// Fills the record for a print of `numero`: the number always; the other fields only for
/// the documents that read parameters. An unreadable date keeps the previous FaitLe.
void ReadPrintParameters(TDOCUMENT_INFO& info, int numero, const TPrintInputs& inputs);

/// What the print of a document would have to go on, to tell before it runs why it would
/// print nothing.
struct TPrintSituation {
    bool EmployeesEmpty = false;    ///< the employee table has no row
    bool SelectionEmpty = true;     ///< no row is selected in the positions list
    int InstructionFiles = 0;       ///< documents in the instruction list (17)
    bool InstructionChosen = false; ///< one of them is chosen (17)
};
/// Why "Imprimer >>" on `numero` would print nothing, in French; empty when it can run. A
/// document that takes the matricule needs an employee in the table and a typed matricule
/// that is a number (the documents that print the positions list's selection, 1, 18 and 19,
/// do not need it while rows are selected); the instruction documents (17) need one chosen.
QString PrintRefusal(int numero, const QString& typedMatricule, const TPrintSituation& situation);

/// Preset texts of the panel when a document is chosen.
struct TPresetTexts {
    QString Matricule; ///< the current employee's matricule; empty when there is none
    QString Annee;
    QString Mois;
    QString Trimestre;
    QString FaitLe;
    QString Journee;
};
TPresetTexts PresetTexts(std::optional<int> currentMatricule, const QDate& today);

/// Names (name and extension) of the instruction documents "*.pdf" of a folder, in
/// alphabetical order without regard to case; empty when the folder is missing.
QStringList InstructionPdfFiles(const QString& folder);
/// The folder of the instruction documents beside the executable.
QString InstructionPdfFolder();
