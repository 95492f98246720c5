#pragma once
// The pay slips: the monthly slip of one or several employees (document 1) and the monthly
// and annual slip of one employee (document 2), both from the stored monthly salary, with
// the bonus folded in when asked for.
#include <QDate>
#include <QString>

class TQRMemo;
class TTraitementCumuler;

/// Monthly pay slip, one page per employee: the employees selected in the positions list
/// (the data module's SelectedMatricules), else `matricule`, in matricule order. Month and
/// year only title the slip. `avecPrime` 1 adds the bonus. Nothing is printed when no
/// employee matches.
void PrintFichePaye(int matricule, int annee, int mois, const QDate& faitLe, const QString& faitA,
                    int avecPrime);

/// Monthly and annual pay slip of one employee: each amount for the month and times twelve.
/// Nothing is printed for a matricule that is not in the employee table.
void PrintFichePayeMensuelleAnnuelle(int matricule, const QString& faitA, const QDate& faitLe, int avecPrime);

/// Fills one section of the monthly slip: the non-zero lines of codes S01..S99 of the merged
/// computation (captions and amounts), a dashed rule, then "TOTAL " + title and the section
/// total (line S).
void ListRubriquesSectionMensuel(const TTraitementCumuler& cumul, int section, const QString& title,
                                 TQRMemo* captions, TQRMemo* amounts);
/// The same with a third memo holding each amount times twelve.
void ListRubriquesSection(const TTraitementCumuler& cumul, int section, const QString& title,
                          TQRMemo* captions, TQRMemo* months, TQRMemo* years);

/// The memo's lines := the paying officer's text (setting COMPTABLE_ASSIGNATAIRE).
void LoadComptableMemo(TQRMemo* memo);

/// Registers documents 1 and 2 with the document menu.
void RegisterPaySlipDocuments();
