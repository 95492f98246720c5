#pragma once
// Print parameters of the numbered documents and the routines that print them. The
// document menu fills the one parameter record of the run and runs the routine registered
// for the chosen number; every document unit registers its own routines here.
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

/// The print parameters of the last document printed from the document menu. One record
/// for the whole run (the global DocumentInfo); it keeps its values between prints.
struct TDOCUMENT_INFO {
    int Numero = 0;    ///< number of the document being printed
    int Matricule = 0; ///< typed matricule; 0 when the text is not an integer
    int Annee = 0;     ///< year; 2008 when the text is not an integer
    int Mois = 0;      ///< month, 1 to 12
    int Trimestre = 0; ///< quarter as typed (not limited to 1..4)
    QDate FaitLe;      ///< date of signature ("Fait le"); null until a date was read
    QString FaitA;     ///< place of signature ("Fait a")
    int AvecPrime = 0; ///< 1 when the performance bonus is added, else 0
};

/// The parameter record of the run.
extern TDOCUMENT_INFO DocumentInfo;

/// What the parameter panel offers besides the record, for the documents that need it.
struct TDocumentExtras {
    int ListIndex = -1; ///< chosen line of the age-control list (6) or of the staff lists (8)
    QString FilePath;   ///< full path of the chosen instruction file (17); empty when none
    QString Date1;      ///< "ayant cessé le travail le" as typed (24)
    QString Date2;      ///< "a repris le travail le" as typed (24)
    QString Date3;      ///< "n'a pas repris son travail à ce jour le" as typed (24)
};

/// A routine that prints or exports one numbered document from the print parameters.
using TDocumentRoutine = std::function<void(const TDOCUMENT_INFO& info, const TDocumentExtras& extras)>;

/// Registers the routine of a document number, replacing any earlier one; an empty routine
/// removes it. Document units call this once at start-up (the program wires them); the menu
/// shows a document without routine greyed out. Number 17 comes with OpenPdfFile.
void RegisterDocumentRoutine(int numero, TDocumentRoutine routine);
/// True when a routine is registered for the number.
bool HasDocumentRoutine(int numero);
/// Runs the routine of the number with the global DocumentInfo; false (nothing run) when
/// none is registered. A database error that stops the routine (a read that failed: the
/// document is then neither shown nor printed) is told to the operator: "Le document « »
/// n'a pas pu être préparé :" and the error's text. Other errors reach the caller.
bool RunDocumentRoutine(int numero, const TDocumentExtras& extras);
/// The registered routines by number (tests save and restore it).
std::map<int, TDocumentRoutine>& DocumentRoutines();

/// Opens a pay instruction document with the desktop's viewer; does nothing when `path` is
/// not an existing file.
void OpenPdfFile(const QString& path);

/// The matricules of a selection as the data module keeps them: each entry read as an
/// integer and written back in decimal ("0012 " gives "12"); entries that are not integers
/// are left out. Order is kept.
QStringList NormaliseMatricules(const QStringList& entries);

/// SQL condition choosing the employees of a multi-employee document: the selected
/// matricules as "matricule in (12,15)" (any number of them: SQLite refuses long chains of
/// "or"), or "matricule=" + `matricule` when the selection is empty. Entries that are not
/// integers are left out.
QString MatriculeCondition(const QStringList& selected, int matricule);
/// The same condition over the data module's SelectedMatricules (the typed matricule alone
/// when there is no data module).
QString SelectedMatriculesCondition(int matricule);
