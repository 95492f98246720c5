#pragma once
// The quarterly pay statement (Arabic layout) made as a spreadsheet workbook from
// "releve_paye_trimestriel.xlt": one 39-row block per employee, each on its own page, with
// the identity and situation, then one row per pay item with the three months, the
// performance bonus, a spare column and their sum. Saved as a new file in exports/ and
// opened on the desktop; nothing is written to the database.
#include <QDate>
#include <QString>

/// The statement of every employee, in matricule order. The year and quarter go into the
/// titles only; the matricule, place and date of signature are not used.
void ExportRelevePayeTrimestriel(int matricule, int annee, int trimestre, const QString& faitA, const QDate& faitLe);

/// Title E1: "كشف راتب الثلاثـــي " + the Arabic ordinal of the quarter (nothing outside 1..4)
/// + " \ " + the year.
QString TitreTrimestreAR(int trimestre, int annee);
/// Title E2: "Relevé de Paie du " + "1er", "2em", "3em" or "4em" (nothing outside 1..4) +
/// " Trimestre".
QString TitreTrimestreFR(int trimestre);

/// Caption of a pay item's row: the statement's own caption when the code has one, else the
/// Arabic label of the monthly pay-item definition, else its French label; empty for a
/// code without definition.
QString LibelleRubriqueTrimestre(int code);
