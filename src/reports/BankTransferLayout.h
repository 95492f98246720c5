#pragma once
// Page layouts of the bank transfer statement (one row per employee with the bank account
// and the net to pay) and of the social-security declaration of resumption or
// non-resumption of work of one employee.
#include "platform/report/QuickRep.h"

/// The transfer statement: header and title on every page, column headings, one detail
/// row per row of the report's query (matricule, name, account in its four parts, net).
class TBankTransferLayout
{
  public:
    explicit TBankTransferLayout(TQuickRep& report);

    TQRLabel *QRLabel207 = nullptr, *QRLabel208 = nullptr, *QRLabel209 = nullptr; ///< header lines
    /// Title; its Tag carries the nature of pay of the statement to the row handler.
    TQRLabel* QRLabel210 = nullptr;
    /// The row band (data-bound fields MATRICULE, nom_fr, RIB_BANQUE, RIB_AGENCE, RIB_COMPTE,
    /// RIB_CLE).
    TQRBand* DetailBand4 = nullptr;
    TQRLabel* QRLabel277 = nullptr; ///< net to pay, right-aligned
};

/// The declaration of resumption or non-resumption of work: one page, fixed texts with the
/// employer's social-security agency and payment centre, the employee's identity, the three
/// dates as typed, the place and date of signature, and the sworn statement.
class TWorkDeclarationLayout
{
  public:
    explicit TWorkDeclarationLayout(TQuickRep& report);

    TQRLabel* QRLabel369 = nullptr; ///< social-security agency
    TQRLabel* QRLabel372 = nullptr; ///< payment centre
    TQRLabel* QRLabel352 = nullptr; ///< name
    TQRLabel* QRLabel353 = nullptr; ///< date of birth
    TQRLabel* QRLabel365 = nullptr; ///< place of birth
    TQRLabel* QRLabel363 = nullptr; ///< social-security number
    TQRLabel* QRLabel355 = nullptr; ///< stopped work on (as typed)
    TQRLabel* QRLabel356 = nullptr; ///< resumed work on (as typed)
    TQRLabel* QRLabel359 = nullptr; ///< not resumed as of (as typed)
    TQRLabel* QRLabel358 = nullptr; ///< place of signature
    TQRLabel* QRLabel360 = nullptr; ///< date of signature

    /// Empties every filled field.
    void Clear();
};
