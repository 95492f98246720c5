/*
 * Holds the Editions menu's table and the rules behind its parameter panel, with no window code.
 * DocumentControls maps a document number to the controls shown, and DocumentFocus and
 * PrintRefusal both read that list. ReadPrintParameters goes instead by the number range of
 * DocumentReadsParameters. The Parse functions turn typed text into numbers with fixed defaults,
 * and PresetTexts gives the texts a panel starts with from a date and the current employee.
 */
#include "reports/DocCatalogue.h"

#include "common/BVLibEnv.h"
#include "common/BVLibFormat.h"

#include <QDir>

const QList<TCatalogueEntry>& EditionsCatalogue()
{
    // Built once on first call and shared. Empty entries are separators with number 0 and
    // HasOptions false. The order is menu order, not number order, and number 3 has no entry.
    static const QList<TCatalogueEntry> catalogue{
        {1, QStringLiteral("Fiche de Paie"), true},
        {2, QStringLiteral("Fiche de Paie Mensuelle-Annuelle"), true},
        {5, QStringLiteral("Relevé des Emoluments (Banque)"), true},
        {4, QStringLiteral("Relevé Annuel des Emoluments"), true},
        {18, QStringLiteral("Attestation du Travail et de Salaire (Excel)"), true},
        {19, QStringLiteral("Attestation du Travail (CNR) (Excel)"), true},
        {20, QStringLiteral("Attestation de Non Perception des Allocations Familiales (Excel)"), true},
        {24, QStringLiteral("Déclaration de Reprise ou de non reprise de travail"), true},
        {22, QStringLiteral("Etat de virement du Traitement Mensuel"), true},
        {23, QStringLiteral("Etat de virement des Primes de Rendements"), true},
        {25, QStringLiteral("Relevé de Paye Trimestriel (Arabe)(Excel)"), true},
        {},
        {21, QStringLiteral("Etat de calcul de la retraite (Excel)"), true},
        {},
        {7, QStringLiteral("Fiche de Décompte (IAPP-IAPG-PRIME DE RENDEMENT)"), true},
        {},
        {6, QStringLiteral("Contrôle des Ages (Enfants)"), true},
        {},
        {8, QStringLiteral("Divers Listes"), true},
        {9, QStringLiteral("Barème IRG (2022)"), false},
        {10, QStringLiteral("Barème IRG (2020)"), false},
        {12, QStringLiteral("Grille Indiciaire (01/03/2022)"), false},
        {13, QStringLiteral("Grille Indiciaire (01/01/2023)"), false},
        {14, QStringLiteral("Grille Indiciaire (01/01/2024)"), false},
        {11, QStringLiteral("Grille des Grades (01/01/2008)"), false},
        {16, QStringLiteral("BAREME ICR (01/07/2006)"), false},
        {15, QStringLiteral("BAREME IFC (01/01/2008)"), false},
        {17, QStringLiteral("INSTRUCTION PAYE 2008 (PDF)"), true},
    };
    return catalogue;
}

QList<TPrnControl> DocumentControls(int numero)
{
    using C = TPrnControl;
    switch (numero) {
    case 1:
        return {C::EMatricule, C::EAnnee, C::EMois, C::EFaitle, C::EFaita, C::CDPrime, C::PComptable};
    case 2:
        return {C::EMatricule, C::EAnnee, C::EFaitle, C::EFaita, C::CDPrime, C::PComptable};
    // Number 3 shares the controls of 4 and 5 though it has no menu line.
    case 3:
    case 4:
    case 5:
        return {C::EMatricule, C::EFaitle, C::EFaita, C::CDPrime, C::PComptable};
    case 6:
        return {C::PControle_age, C::PComptable};
    case 7:
        return {C::EMatricule, C::EFaitle, C::EFaita, C::PComptable};
    case 8:
        return {C::PListe_Poste};
    case 17:
        return {C::PListe_pdf};
    case 18:
    case 19:
        return {C::EMatricule, C::EAnnee, C::EMois, C::EFaitle, C::EFaita};
    case 20:
        return {C::EMatricule, C::EFaitle, C::EFaita};
    case 21:
        return {C::EMatricule, C::CDPrime, C::EFaitle, C::EFaita};
    case 22:
    case 23:
        return {C::EFaitle, C::EFaita};
    case 24:
        return {C::EMatricule, C::EDate_1, C::EDate_2, C::EDate_3,
                C::EJournee,   C::EFaitle, C::EFaita,  C::PComptable};
    case 25:
        return {C::EMatricule, C::EAnnee, C::ETrimestre, C::EFaitle, C::EFaita};
    default:
        return {}; // the scales and grids (9 to 16), separators and unknown numbers
    }
}

std::optional<TPrnControl> DocumentFocus(int numero)
{
    const QList<TPrnControl> controls = DocumentControls(numero);
    // Documents with no controls (the scales and grids, separators and unknown numbers) get no
    // focus.
    if (controls.isEmpty())
        return std::nullopt;
    if (controls.contains(TPrnControl::EMatricule))
        return TPrnControl::EMatricule;
    if (numero == 22 || numero == 23)
        return TPrnControl::EFaitle;
    return controls.first();
}

// Number 6 is the only number in 1..25 left out, so ReadPrintParameters records only its number;
// 0, 26 and negatives are excluded too.
bool DocumentReadsParameters(int numero)
{
    // The age-control list (6) reads only its own list.
    return numero >= 1 && numero <= 25 && numero != 6;
}

namespace
{
int ParseInt(const QString& text, int def)
{
    bool ok = false;
    const int value = Trimmed(text).toInt(&ok);
    // Text that toInt cannot read, including empty text and values outside the int range, yields
    // `def`.
    return ok ? value : def;
}
} // namespace

int ParseMatricule(const QString& text)
{
    return ParseInt(text, 0);
}

QString PrintRefusal(int numero, const QString& typedMatricule, const TPrintSituation& situation)
{
    // Document 17 is checked first and on its own terms, since it takes no matricule: first a
    // folder with no files, then no file chosen.
    if (numero == 17 && situation.InstructionFiles == 0)
        return QStringLiteral("Aucun document d'instruction n'est disponible : le dossier %1 n'en contient aucun.")
            .arg(QDir::toNativeSeparators(InstructionPdfFolder()));
    if (numero == 17 && !situation.InstructionChosen)
        return QStringLiteral("Choisissez un document dans la liste.");
    // From here on, any document without the matricule control can run, such as 6 or 22.
    if (!DocumentControls(numero).contains(TPrnControl::EMatricule))
        return {};
    if (situation.EmployeesEmpty)
        return QStringLiteral("La liste des employés est vide : il n'y a aucun employé à imprimer.");
    // With rows selected, 1, 18 and 19 print the selection and ignore the typed text; with no
    // selection they need a matricule like the others.
    const bool printsSelection = numero == 1 || numero == 18 || numero == 19;
    if (printsSelection && !situation.SelectionEmpty)
        return {};
    bool ok = false;
    Trimmed(typedMatricule).toInt(&ok);
    // Only whether the text reads as an integer matters; its value, even 0 or negative, is not
    // checked here.
    if (ok)
        return {};
    // Empty and non-numeric text get separate messages, so the operator sees which case applies.
    return Trimmed(typedMatricule).isEmpty()
               ? QStringLiteral("Aucun matricule n'est tapé : tapez le matricule de l'employé.")
               : QStringLiteral("Le matricule « %1 » n'est pas un nombre : tapez le matricule de l'employé.")
                     .arg(Trimmed(typedMatricule));
}

int ParseAnnee(const QString& text)
{
    return ParseInt(text, 2008);
}

int ParseMois(const QString& text)
{
    // Unreadable text gives 1; qBound then turns 0 into 1 and 15 into 12.
    return qBound(1, ParseInt(text, 1), 12);
}

int ParseTrimestre(const QString& text)
{
    return ParseInt(text, 1);
}

int QuarterOfMonth(int month)
{
    // The month is clamped first, then (m - 1) / 3 + 1 is applied: May gives (5 - 1) / 3 + 1 = 2,
    // and 13 is taken as December, quarter 4.
    return (qBound(1, month, 12) - 1) / 3 + 1;
}

QDate ParseShortDate(const QString& text)
{
    // Format "d/M/yyyy" reads both one-digit and two-digit day and month; any other shape gives an
    // invalid date.
    return QDate::fromString(Trimmed(text), QStringLiteral("d/M/yyyy"));
}

QString ShortDateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

void ReadPrintParameters(TDOCUMENT_INFO& info, int numero, const TPrintInputs& inputs)
{
    info.Numero = numero;
    // For 6 and out-of-range numbers only Numero changes; the other fields keep what the previous
    // print left.
    if (!DocumentReadsParameters(numero))
        return;
    info.Matricule = ParseMatricule(inputs.Matricule);
    info.Annee = ParseAnnee(inputs.Annee);
    info.Mois = ParseMois(inputs.Mois);
    info.Trimestre = ParseTrimestre(inputs.Trimestre);
    // Stored as 1 or 0, not as a bool.
    info.AvecPrime = inputs.AvecPrime ? 1 : 0;
    const QDate faitLe = ParseShortDate(inputs.FaitLe);
    if (faitLe.isValid())
        info.FaitLe = faitLe;
    info.FaitA = inputs.FaitA;
}

TPresetTexts PresetTexts(std::optional<int> currentMatricule, const QDate& today)
{
    TPresetTexts texts;
    // With no current employee the matricule text stays empty, and PrintRefusal then gives its
    // untyped-matricule message for documents that need one.
    if (currentMatricule)
        texts.Matricule = QString::number(*currentMatricule);
    texts.Annee = QString::number(today.year());
    texts.Mois = QString::number(today.month());
    // Month 8 presets quarter 3, and the same date text fills both FaitLe and Journee.
    texts.Trimestre = QString::number(QuarterOfMonth(today.month()));
    texts.FaitLe = ShortDateText(today);
    texts.Journee = texts.FaitLe;
    return texts;
}

QStringList InstructionPdfFiles(const QString& folder)
{
    // An empty name would make QDir use the current directory, so it is refused up front.
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    // Files only (hidden and system ones too), "*.pdf" whatever the case of the extension.
    return dir.entryList({QStringLiteral("*.pdf")}, QDir::Files | QDir::Hidden | QDir::System,
                         QDir::Name | QDir::IgnoreCase);
}

QString InstructionPdfFolder()
{
    return QDir(ExeDir).filePath(QStringLiteral("INSTRUCTION-2008"));
}
