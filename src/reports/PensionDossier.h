#pragma once
// The pension dossier workbook: the template ATS_EMPL.XLT filled with the employer's and
// the employee's identity (PAGE1, PAGE4), the place and date of signature (PAGE3) and the
// pay of up to 60 months of the pension periods (PAGE2: five yearly blocks of twelve month
// columns, one row per pay item), then shown to the operator as a new file.
#include "core/URetraite.h"

#include <QDate>
#include <QString>

/// Rows of a PAGE2 yearly block between its month-name row and its signature line.
constexpr int DossierLignesParBloc = 15;

/// The caption of a pay item on PAGE2: its French abbreviation, or the Arabic caption of
/// the allowances that the pension fund names in Arabic.
QString CaptionRubriqueDossier(const QString& abrevFr);

/// Fills and shows the dossier of `matricule` from `periodes` (in list order, at most 60
/// months); `nature`: 0 monthly pay, 1 performance bonus, 2 monthly pay with the monthly
/// bonus items. Nothing when the employee table is empty; a template that cannot be opened
/// or a workbook that cannot be written is told to the operator. Stores nothing.
void ExportEtatRetraiteExcel(qint32 matricule, const TRetraitePeriodes& periodes, const QString& fait_a, int nature,
                             const QDate& fait_le);
