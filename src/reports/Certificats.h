#pragma once
// Work and salary certificates made as spreadsheet workbooks from the templates beside the
// program: the work and salary certificate (one two-page certificate per chosen employee),
// the work certificate for the pension fund and the certificate of non-receipt of family
// allowances (one employee each). The workbook is saved as a new file in exports/ and
// opened on the desktop; nothing is written to the database.
#include <QDate>
#include <QString>

/// Work and salary certificate ("ATS_2025.XLT") of the employees selected in the positions
/// list, or of `matricule` when none is selected: on PAGE1 the employer and the employee,
/// on PAGE2 the month before `mois` (January for month 1) of `annee`, the worked days, the
/// social-security base (item 3) and deduction (item 701) of the employee's current monthly
/// computation with the bonus items made applicable, and the place and date of signature.
void ExportAttestationTravailSalaire(int matricule, int annee, int mois, const QString& faitA, const QDate& faitLe);

/// Work certificate for the pension fund ("ATS_CNR.XLT") of the selected employee with the
/// lowest matricule, or of `matricule` when none is selected. The year, month, place and
/// date are not used.
void ExportAttestationTravailCNR(int matricule, int annee, int mois, const QString& faitA, const QDate& faitLe);

/// Certificate of non-receipt of family allowances ("ATS_NP_AF.XLT") of `matricule` (the
/// selection is not used), signed at `faitA` on `faitLe`.
void ExportAttestationNonPerceptionAF(int matricule, const QString& faitA, const QDate& faitLe);

/// The month of the certificate's pay line: the French name of the month before `mois`
/// (January for month 1), its letters a to z in capitals, a blank and `annee` ("FéVRIER
/// 2024" for month 3 of 2024).
QString MoisAttestation(int mois, int annee);

/// Registers the certificates (documents 18, 19 and 20) and the quarterly pay statement
/// (document 25) with the document menu.
void RegisterCertificatDocuments();
