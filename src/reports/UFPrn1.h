#pragma once
// The print form of the single-employee documents: the page layouts of the monthly pay slip,
// of the monthly and annual pay slip, of the amendment sheet, of the two statements of
// emoluments, of the children's age control list, of the bonus calculation sheet, of the
// bank transfer statement and of the work-resumption declaration, created for one print
// and freed after it. Its documents go to the preview, or to a PDF file while a TDocumentPdfOutput is alive.
#include "platform/report/QuickRep.h"

#include <QString>

#include <memory>

class Query;
class TAmendmentLayout;
class TAttestationLayout;
class TBoursesLayout;
class TChildrenListLayout;
class TBankTransferLayout;
class TBonusSheetLayout;
class TPaySlipLayout;
class TWorkDeclarationLayout;

/// The print form. Builds every layout when created (FormCreate then adapts the header).
class TFPrn1
{
  public:
    TFPrn1();
    ~TFPrn1();
    TFPrn1(const TFPrn1&) = delete;
    TFPrn1& operator=(const TFPrn1&) = delete;

    /// A second French header line of 50 characters or more prints in 10 points on the
    /// slips and the amendment sheet, so that it stays on one line.
    void FormCreate();

    // Monthly pay slip: one page per row of QPrint.
    TQuickRep QRep_Fiche_paye_fr;
    TQRBand* TitleBand1 = nullptr;
    TQRLabel *QRLabel3 = nullptr, *QRLabel4 = nullptr, *QRLabel5 = nullptr; ///< header lines
    TQRLabel* QRLAvecPrime = nullptr; ///< "AVEC PRIME"; Tag 1 when the bonus is included
    TQRLabel* QRLabel55 = nullptr;    ///< "Mois : " month " / " year
    TQRLabel* QRLabel28 = nullptr;    ///< matricule
    TQRLabel* QRLabel29 = nullptr;    ///< name
    TQRLabel* QRLabel30 = nullptr;    ///< address
    TQRLabel* QRLabel31 = nullptr;    ///< bank account
    TQRLabel* QRLabel26 = nullptr;    ///< function (grade designation)
    TQRLabel* QRLabel24 = nullptr;    ///< category
    TQRLabel* QRLabel25 = nullptr;    ///< echelon
    TQRLabel* QRLabel27 = nullptr;    ///< family situation
    TQRLabel* QRLabel54 = nullptr;    ///< pay-centre code
    TQRMemo *QRM400_1 = nullptr, *QRM400_2 = nullptr;
    TQRMemo *QRM500_1 = nullptr, *QRM500_2 = nullptr;
    TQRMemo *QRM600_1 = nullptr, *QRM600_2 = nullptr;
    TQRMemo *QRM700_1 = nullptr, *QRM700_2 = nullptr;
    TQRLabel* QRM2 = nullptr;       ///< gross
    TQRLabel* QRM1 = nullptr;       ///< net
    TQRLabel* QRLabel33 = nullptr;  ///< place of signature
    TQRLabel* QRLabel101 = nullptr; ///< date of signature
    TQRMemo* QRMemo2 = nullptr;     ///< paying officer
    /// The report query of the monthly slip (the employees to print) or of the age control
    /// list, and its rows as the report's data set.
    std::unique_ptr<Query> QPrint;
    std::unique_ptr<TQRDataSource> QPrintDataSet;
    /// Makes `query` the report query and its rows the data set of `report`.
    void SetPrintQuery(std::unique_ptr<Query> query, TQuickRep& report);

    /// Fills the monthly slip of the current QPrint row; an employee no longer in the
    /// employee table (or whose pay cannot be built) is not printed.
    void TitleBand1BeforePrint(TQRBand& band, bool& printBand);

    // Monthly and annual pay slip of one employee (unbound: prints once).
    TQuickRep QRep_Fiche_paye_ma;
    TQRLabel *QRLabel201 = nullptr, *QRLabel202 = nullptr, *QRLabel203 = nullptr;
    TQRLabel* QRLabel235 = nullptr; ///< "MENSUELLE & ANNUELLE"
    TQRLabel* QRLabel236 = nullptr; ///< "AVEC PRIME" or empty
    TQRLabel* QRLabel229 = nullptr; ///< matricule
    TQRLabel* QRLabel230 = nullptr; ///< name
    TQRLabel* QRLabel231 = nullptr; ///< address
    TQRLabel* QRLabel232 = nullptr; ///< bank account
    TQRLabel* QRLabel225 = nullptr; ///< category
    TQRLabel* QRLabel226 = nullptr; ///< echelon
    TQRLabel* QRLabel227 = nullptr; ///< function (grade designation)
    TQRLabel* QRLabel228 = nullptr; ///< family situation
    TQRLabel* QRLabel234 = nullptr; ///< pay-centre code
    TQRMemo *QRMA400_1 = nullptr, *QRMA400_2 = nullptr, *QRMA400_3 = nullptr;
    TQRMemo *QRMA500_1 = nullptr, *QRMA500_2 = nullptr, *QRMA500_3 = nullptr;
    TQRMemo *QRMA600_1 = nullptr, *QRMA600_2 = nullptr, *QRMA600_3 = nullptr;
    TQRMemo *QRMA700_1 = nullptr, *QRMA700_2 = nullptr, *QRMA700_3 = nullptr;
    TQRLabel *QRMA2_1 = nullptr, *QRMA2_2 = nullptr; ///< gross: month, year
    TQRLabel *QRMA1_1 = nullptr, *QRMA1_2 = nullptr; ///< net: month, year
    TQRLabel* QRLabel259 = nullptr;                  ///< place of signature
    TQRLabel* QRLabel263 = nullptr;                  ///< date of signature
    TQRMemo* QRMemo3 = nullptr;                      ///< paying officer

    // Amendment sheet of one employee (unbound: prints once).
    TQuickRep QRep_Fiche_modificative;
    TQRLabel *QRLabel267 = nullptr, *QRLabel268 = nullptr, *QRLabel269 = nullptr;
    TQRLabel* QRLabel293 = nullptr; ///< month name " / " year
    TQRLabel* QRLabel286 = nullptr; ///< matricule
    TQRLabel* QRLabel288 = nullptr; ///< name
    TQRLabel* QRLabel289 = nullptr; ///< address
    TQRLabel* QRLabel290 = nullptr; ///< bank account
    TQRLabel* QRLabel292 = nullptr; ///< pay-centre code
    // Situation table, row "NOUVELLE" then row "ANCIENNE" of each column.
    TQRLabel *QRLabel315 = nullptr, *QRLabel316 = nullptr; ///< present grade designation
    TQRLabel *QRLabel340 = nullptr, *QRLabel341 = nullptr; ///< category of the grade of origin
    TQRLabel *QRLabel337 = nullptr, *QRLabel338 = nullptr; ///< echelon
    TQRLabel *QRLabel334 = nullptr, *QRLabel335 = nullptr; ///< category of the present grade
    TQRLabel *QRLabel331 = nullptr, *QRLabel332 = nullptr; ///< category of the function grade
    TQRLabel *QRLabel329 = nullptr, *QRLabel330 = nullptr; ///< base index points
    TQRLabel *QRLabel327 = nullptr, *QRLabel328 = nullptr; ///< echelon index points
    TQRLabel *QRLabel324 = nullptr, *QRLabel325 = nullptr; ///< family situation
    TQRLabel *QRLabel322 = nullptr, *QRLabel323 = nullptr; ///< spouse works
    // Sections: captions, new, former, difference.
    TQRMemo *QRMFMT400_1 = nullptr, *QRMFMT400_2 = nullptr, *QRMFMT400_3 = nullptr, *QRMFMT400_4 = nullptr;
    TQRMemo *QRMFMT500_1 = nullptr, *QRMFMT500_2 = nullptr, *QRMFMT500_3 = nullptr, *QRMFMT500_4 = nullptr;
    TQRMemo *QRMFMT600_1 = nullptr, *QRMFMT600_2 = nullptr, *QRMFMT600_3 = nullptr, *QRMFMT600_4 = nullptr;
    TQRMemo *QRMFMT700_1 = nullptr, *QRMFMT700_2 = nullptr, *QRMFMT700_3 = nullptr, *QRMFMT700_4 = nullptr;
    TQRLabel *QRMFMT2_1 = nullptr, *QRMFMT2_2 = nullptr, *QRMFMT2_3 = nullptr; ///< gross
    TQRLabel *QRMFMT1_1 = nullptr, *QRMFMT1_2 = nullptr, *QRMFMT1_3 = nullptr; ///< net
    TQRLabel* QRLabel306 = nullptr; ///< place of signature
    TQRLabel* QRLabel307 = nullptr; ///< date of signature
    TQRMemo* QRMemo4 = nullptr;     ///< paying officer

    // Annual statement of emoluments (unbound: prints once).
    TQuickRep QRep_BOURSES_NATIONALES;
    TQRLabel *QRLabel35 = nullptr, *QRLabel36 = nullptr, *QRLabel37 = nullptr;
    TQRLabel* QRLabel38 = nullptr; ///< title
    TQRLabel* QRLabel44 = nullptr; ///< end of the net's caption
    TQRLabel* QRLabel50 = nullptr; ///< name
    TQRLabel* QRLabel51 = nullptr; ///< profession (grade designation)
    TQRLabel* QRLabel48 = nullptr; ///< dependent children
    TQRLabel *QRMt1 = nullptr, *QRMt2 = nullptr, *QRMt3 = nullptr; ///< net less allowances, allowances, net
    TQRLabel* QRLabel53 = nullptr;  ///< place of signature
    TQRLabel* QRLabel102 = nullptr; ///< date of signature

    // Statement of emoluments with employment certificate (unbound: prints once).
    TQuickRep QRep_releve_emoluments_attestation_emploi;
    TQRLabel *QRLabel56 = nullptr, *QRLabel57 = nullptr, *QRLabel58 = nullptr;
    TQRLabel* QRLabel64 = nullptr;  ///< end of the monthly net's caption
    TQRLabel* QRLabel69 = nullptr;  ///< name
    TQRLabel* QRLabel71 = nullptr;  ///< birth date and place
    TQRLabel* QRLabel70 = nullptr;  ///< grade designation
    TQRLabel* QRLabel32 = nullptr;  ///< recruitment date
    TQRLabel* QRLabel105 = nullptr; ///< permanent or temporary
    TQRLabel *QRLabel76 = nullptr, *QRLabel88 = nullptr; ///< dependent children (month, year)
    TQRLabel *QRMt_M_1 = nullptr, *QRMt_M_2 = nullptr, *QRMt_M_3 = nullptr;
    TQRLabel *QRMt_A_1 = nullptr, *QRMt_A_2 = nullptr, *QRMt_A_3 = nullptr;
    TQRLabel* QRLabel75 = nullptr;  ///< place of signature
    TQRLabel* QRLabel103 = nullptr; ///< date of signature

    // Children's age control list: one row per row of QPrint.
    TQuickRep QRep_Controle_Age;
    TQRLabel *QRLabel96 = nullptr, *QRLabel97 = nullptr, *QRLabel98 = nullptr;
    TQRLabel* QRLabel100 = nullptr; ///< the chosen list
    TQRLabel* QRLabel92 = nullptr;  ///< age limit heading

    /// The layouts behind the fields above (for placing the sections once filled).
    TPaySlipLayout& FichePayeFr() { return *mFr; }
    TPaySlipLayout& FichePayeMa() { return *mMa; }
    TAmendmentLayout& FicheModificative() { return *mModificative; }
    TBoursesLayout& BoursesNationales() { return *mBourses; }
    TAttestationLayout& ReleveEmoluments() { return *mAttestation; }
    TChildrenListLayout& ControleAge() { return *mControleAge; }

    /// Bonus calculation sheet of one employee (unbound: prints once).
    TQuickRep QRep_decompte_prime;
    TBonusSheetLayout& DecomptePrime() { return *mDecompte; }

    /// Bank transfer statement: one row per QPrint row.
    TQuickRep Qrep_Etat_virement;
    TQRBand* DetailBand4 = nullptr;
    TBankTransferLayout& EtatVirement() { return *mVirement; }
    /// Fills the net of the current QPrint row for the kind carried by the title's Tag; an
    /// employee no longer in the employee table, or whose pay cannot be built, is skipped.
    void DetailBand4BeforePrint(TQRBand& band, bool& printBand);

    /// Declaration of resumption or non-resumption of work (unbound: prints once).
    TQuickRep QRep_declaration_travail;
    TWorkDeclarationLayout& DeclarationTravail() { return *mDeclaration; }

  private:
    void CreateFicheModificative();
    void CreateReleves();
    void CreateControleAge();

    std::unique_ptr<TPaySlipLayout> mFr;
    std::unique_ptr<TPaySlipLayout> mMa;
    std::unique_ptr<TAmendmentLayout> mModificative;
    std::unique_ptr<TBoursesLayout> mBourses;
    std::unique_ptr<TAttestationLayout> mAttestation;
    std::unique_ptr<TChildrenListLayout> mControleAge;
    std::unique_ptr<TBonusSheetLayout> mDecompte;
    std::unique_ptr<TBankTransferLayout> mVirement;
    std::unique_ptr<TWorkDeclarationLayout> mDeclaration;
};

/// The print form of the print under way; nullptr between prints.
extern TFPrn1* FPrn1;

/// Shows a document of the print forms: in the preview, or, while a TDocumentPdfOutput is
/// alive, written to its PDF file without any window. A document that cannot be prepared
/// or written is reported to the operator with the reason (false).
bool ShowDocument(TQuickRep& report);

/// While alive, ShowDocument writes each document to `fileName` as PDF (a later document
/// replaces an earlier one) instead of previewing it: printing to a file, and tests.
class TDocumentPdfOutput
{
  public:
    explicit TDocumentPdfOutput(const QString& fileName);
    ~TDocumentPdfOutput();
    TDocumentPdfOutput(const TDocumentPdfOutput&) = delete;
    TDocumentPdfOutput& operator=(const TDocumentPdfOutput&) = delete;

    QString FileName() const { return mFileName; }
    /// Documents written so far.
    int Count() const { return mCount; }
    /// Pages of the last document written.
    int PageCount() const { return mPageCount; }
    /// Reason of the last failure; empty when none.
    QString Error() const { return mError; }

  private:
    friend bool ShowDocument(TQuickRep& report);
    QString mFileName;
    int mCount = 0;
    int mPageCount = 0;
    QString mError;
    TDocumentPdfOutput* mPrevious = nullptr;
};
