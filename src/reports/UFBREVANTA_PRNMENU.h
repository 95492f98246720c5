#pragma once
// The generic two-page "Editions" dialog: a numbered list of documents, then the chosen
// document's options panel, then the caller's print routine. It knows nothing about pay:
// the caller registers the documents and supplies the prepare and print routines.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;
class TBrevanta_Print;

/// One document of the menu. Identifier 0 marks a separator line.
struct TBrevanta_Document {
    int Identifier = 0;
    QString CaptionFR;
    QString CaptionAR;
    QPointer<QWidget> Panel;       ///< options panel, borrowed from the caller's window; may be null
    QPointer<QWidget> PanelParent; ///< the panel's parent at registration
    int Language = 0;              ///< language of the last print: 0 French, 1 Arabic
    bool Enabled = true;           ///< false: shown greyed out, never chosen nor printed
};

/// The lines of the document list: a separator is 100 "-"; a document is its running number
/// (documents only, two digits: "01", "02" ...), " - " and its caption in `language`
/// (0 French, 1 Arabic; an empty caption takes the other language's).
QStringList DocumentListLines(const std::vector<TBrevanta_Document>& documents, int language);

/// The "Editions" window: a list page and an options page in one window.
class TFBREVANTA_PRNMENU : public QDialog
{
    Q_OBJECT
  public:
    explicit TFBREVANTA_PRNMENU(TBrevanta_Print* owner, QWidget* parent = nullptr);

    QLabel* LHeading = nullptr;
    QStackedWidget* Pages = nullptr;
    QWidget* PageList = nullptr;
    QWidget* PageOptions = nullptr;
    QLabel* LListHeader = nullptr;
    QListWidget* LBDocuments = nullptr;
    QGroupBox* RGLangue = nullptr;
    QRadioButton* RBFrancais = nullptr;
    QRadioButton* RBArabe = nullptr;
    QPushButton* BAnnuler1 = nullptr;
    QPushButton* BSuivant = nullptr;
    QLabel* LTitle = nullptr;
    QWidget* OptionsArea = nullptr;
    QPushButton* BAnnuler2 = nullptr;
    QPushButton* BPrecedent = nullptr;
    QPushButton* BPrint = nullptr;

    /// Chosen language of the language box: 0 French, 1 Arabic.
    int LanguageChoice() const;
    /// Sets the language box without rebuilding the list.
    void SetLanguageChoice(int language);
    /// Rebuilds the list in the chosen language, keeping the selected line.
    void LanguageChanged();
    /// "Suivant >>": the options page of the selected document, or its print when it has none.
    void BSuivantClick();
    /// "<< Précédent": back to the list, panels put away.
    void BPrecedentClick();
    /// "Imprimer >>": prints the selected document; the dialog stays open.
    void BPrintClick();
    /// The selected document, or null (no line, a separator, or a greyed-out document).
    TBrevanta_Document* SelectedDocument() const;
    /// Selects the line of the document at `index` of the owner's list.
    void SelectDocument(int index);

    /// 1 when the dialog was opened on a given document.
    int Tag = 0;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void SetButtonsEnabled(bool enabled);
    TBrevanta_Print* mOwner;
    QButtonGroup* mLanguageGroup = nullptr;
};

/// The document menu: its documents, its language and its window.
class TBrevanta_Print
{
  public:
    using TCallback = std::function<void(TBrevanta_Document&)>;

    TBrevanta_Print(TCallback onPrepare, TCallback onPrint);
    ~TBrevanta_Print();
    TBrevanta_Print(const TBrevanta_Print&) = delete;
    TBrevanta_Print& operator=(const TBrevanta_Print&) = delete;

    /// Appends a document. An empty caption takes the other language's. A panel is hidden,
    /// loses its frame and takes the window colour; its current parent is remembered and it
    /// returns there, hidden, whenever it is put away. `enabled` false shows it greyed out.
    void AddDocument(int identifier, const QString& captionFR, QWidget* panel = nullptr,
                     const QString& captionAR = QString(), bool enabled = true);
    /// Shows the menu. `identifier` (0 for none) preselects a document: one without panel is
    /// printed at once without showing the window, one with a panel opens on its options
    /// page. `language` 0 French, 1 Arabic; below 0 hides the language box (French).
    void Execute(int identifier = 0, int language = -1);
    /// Hides every panel and gives it back to its own parent.
    void HidePanels();

    std::vector<TBrevanta_Document>& Documents() { return mDocuments; }
    TFBREVANTA_PRNMENU* Window() const { return mWindow.get(); }
    int Language = 0;
    TCallback OnPrepare;
    TCallback OnPrint;

    /// Shows the window modally; tests replace it to drive the window without blocking.
    /// Null: QDialog::exec.
    static std::function<void(TFBREVANTA_PRNMENU&)> ShowModal;

  private:
    std::vector<TBrevanta_Document> mDocuments;
    std::unique_ptr<TFBREVANTA_PRNMENU> mWindow;
};
