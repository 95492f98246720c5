#pragma once
// The pay slips: the monthly slip of one or several employees (document 1) and the monthly
// and annual slip of one employee (document 2), both from the stored monthly salary, with
// the bonus folded in when asked for.
#include <QDate>
#include <QString>

class KeyedTable;
class TFPrn1;
class TQRLabel;
class TQRMemo;
class TTraitementCumuler;
struct TSituationData;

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

/// Family situation as the documents print it, "M/2/1": the letter of `sf` (C single,
/// M married, D divorced, V widowed; "?" for another code), the dependent children and
/// those counted for the school-age allowance.
QString FamilyText(const TSituationData& d);
/// Bank account of the employee table's current row: bank, agency, account and key one
/// after the other, a part without value shown as question marks of its width ("???",
/// "?????", "??????????", "??"), then two spaces and the agency's name from the bank
/// reference.
QString BankAccountText(const KeyedTable& employe);

/// Makes a print form the current one (FPrn1) for the print's duration.
class TPrintFormScope
{
  public:
    explicit TPrintFormScope(TFPrn1& form);
    ~TPrintFormScope();
    TPrintFormScope(const TPrintFormScope&) = delete;
    TPrintFormScope& operator=(const TPrintFormScope&) = delete;

  private:
    TFPrn1* mPrevious;
};

/// Registers documents 1 and 2 with the document menu.
void RegisterPaySlipDocuments();
