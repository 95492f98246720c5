#pragma once
// Print range dialog of the preview: all pages, the current page or a range, and the
// number of copies.
#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QLineEdit;
class QPrinter;
class QRadioButton;

enum class TPrintRangeKind { All, CurrentPage, Pages };

/// What the operator chose in the dialog, with the values it was opened with.
struct TPrintRangeRequest {
    TPrintRangeKind Kind = TPrintRangeKind::All;
    int CurrentPage = 1;
    int FirstPage = 1;  ///< as passed in: 1
    int LastPage = 1;   ///< as passed in: the page count
    int Copies = 1;
    QString FromText;  ///< typed first page
    QString ToText;    ///< typed last page
    QString CopiesText;
};

struct TPrintRangeResult {
    bool Accepted = false;
    int FirstPage = 0;
    int LastPage = 0;
    int Copies = 0;
    QString Error;  ///< why the range was refused (French), empty when accepted
};

/// The dialog's rule. "All" keeps the pages passed in; "Current Page" prints the current
/// page; "Page(s)" prints the typed range (a text that is not a number counts as 0), its
/// last page lowered to the last page passed in. Copies: the typed number, or the copies
/// passed in when it is not a number. A first page below 1, a last page before the first
/// and fewer than 1 copy are refused with the reason.
TPrintRangeResult ApplyPrintRange(const TPrintRangeRequest& request);

/// The PDF file a print is written to when no printer is taken: `docName` (characters a
/// file name cannot hold replaced by "_", "document" when empty) + ".pdf", in the user's
/// Documents folder when there is one, else in the home folder.
QString DefaultPdfFileName(const QString& docName);

/// The print range window (caption "Print"), with the choice to write the print to a PDF
/// file ("Imprimer dans un fichier (PDF)"), taken from the start when no printer is
/// installed or the print service does not answer.
class TFDLGPrint : public QDialog {
    Q_OBJECT
public:
    TFDLGPrint(int currentPage, int firstPage, int lastPage, int copies, QPrinter* printer, QWidget* parent = nullptr);
    /// The choice as it stands.
    TPrintRangeRequest Request() const;
    /// The accepted range (valid after the dialog was accepted).
    const TPrintRangeResult& Result() const { return mResult; }

    QRadioButton* RBAll;
    QRadioButton* RBCurrent;
    QRadioButton* RBPages;
    QLineEdit* EFrom;
    QLineEdit* ETo;
    QLineEdit* ECopies;
    QCheckBox* CBPdfFile;     ///< "Imprimer dans un fichier (PDF)"
    QLineEdit* EPdfFile;      ///< the file's name
    QPushButton* BPdfFile;    ///< chooses the file in a save dialog

public slots:
    /// "Ok": accepts a valid range; an invalid one is explained and the window stays open.
    /// With the PDF choice the printer writes to that file (".pdf" added when the name has
    /// no extension; a folder gets the document's file name), otherwise to the printer.
    void OkClick();
    /// "Properties": the printer set-up dialog.
    void PropertiesClick();
    /// Copies chosen in the printer's properties become the number of copies here, and the
    /// printer's own count goes back to 1: one count of copies reaches the printer.
    void TakePrinterCopies();
    /// A file chosen in the printer's properties becomes the PDF choice here.
    void TakePrinterFile();

private:
    int mCurrentPage, mFirstPage, mLastPage, mCopies;
    QPrinter* mPrinter;
    TPrintRangeResult mResult;
};

/// Shows the print range window modally. On acceptance the range and copies are written
/// back and the result is true; `printer` (may be null) serves "Properties".
bool PrintRangeDialog(int currentPage, int& firstPage, int& lastPage, int& copies, QPrinter* printer = nullptr);
