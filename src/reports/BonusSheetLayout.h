#pragma once
// The page layout of the bonus calculation sheet: institution header and title, the
// employee's identity, a framed table with one block of three lines per pay-scale period
// of the bonus (number, dates, mark, the formula in figures, gross, deductions, net), the
// totals, the net total in words, the place and date of signature and the paying officer.
#include "platform/report/QuickRep.h"
#include "reports/PaySlipLayout.h"

#include <array>
#include <vector>

/// The bands and elements of the sheet, built on an unbound report (it prints once).
class TBonusSheetLayout
{
  public:
    /// Builds the bands of `report` (A4 portrait).
    explicit TBonusSheetLayout(TQuickRep& report);

    TQRBand* PageHeader = nullptr;
    TQRLabel *QRLabel246 = nullptr, *QRLabel247 = nullptr, *QRLabel248 = nullptr; ///< header lines

    // Identity (child band of the page header).
    TQRLabel* QRLabel212 = nullptr; ///< matricule
    TQRLabel* QRLabel213 = nullptr; ///< name
    TQRLabel* QRLabel214 = nullptr; ///< function (grade designation)
    TQRLabel* QRLabel215 = nullptr; ///< first day of the bonus
    TQRLabel* QRLabel216 = nullptr; ///< last day of the bonus

    /// The detail band and its nine column memos QRMPrime1 to QRMPrime9 (index 0 is
    /// QRMPrime1): number, dates, mark, formula, gross, social security, tax, deductions, net.
    TQRBand* Detail = nullptr;
    std::array<TQRMemo*, 9> QRMPrime{};
    /// Totals QRMPrime5t to QRMPrime9t (index 0 is QRMPrime5t): gross, social security, tax,
    /// deductions, net.
    std::array<TQRLabel*, 5> QRMPrimeT{};

    // Closing block (child band of the summary).
    TQRMemo* QRMemo1 = nullptr;     ///< the net total in words
    TQRLabel* QRLabel205 = nullptr; ///< place of signature
    TQRLabel* QRLabel204 = nullptr; ///< date of signature
    TQRMemo* QRMemo5 = nullptr;     ///< paying officer

    /// Sizes the table to its lines (the formula column's font shrinks until its longest
    /// line fits), wraps the amount in words to the page's width and places the signature
    /// block under it.
    void Arrange();

  private:
    TQuickRep& mReport;
    std::vector<int> mEdges;
    TQRShape* mDetailFrame = nullptr;
    std::vector<TQRShape*> mDetailRules;
    TQRChildBand* mClosing = nullptr;
    TFaitLeFields mFait;
};
