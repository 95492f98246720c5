#pragma once
// The "Editions" document menu of the program: the catalogue of numbered documents in the
// generic menu dialog, the parameter panel they share, and the print that fills
// DocumentInfo and runs the document's routine.
#include "reports/DocCatalogue.h"
#include "reports/DocumentInfo.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
struct TBrevanta_Document;

/// An edit with its caption on its left, moved and shown as one control.
class TPrnLabeledEdit : public QWidget
{
    Q_OBJECT
  public:
    TPrnLabeledEdit(const QString& caption, int labelWidth, int editWidth, int maxLength, QWidget* parent);
    QString text() const;
    void setText(const QString& text);
    QLabel* EditLabel = nullptr;
    QLineEdit* Edit = nullptr;
};

/// The parameter form: owns the panel P1 that the menu borrows for every document with
/// options, and prepares and prints for the menu.
class TFPRNMENU : public QWidget
{
    Q_OBJECT
  public:
    explicit TFPRNMENU(QWidget* parent = nullptr);

    QFrame* P1 = nullptr;
    TPrnLabeledEdit* EMatricule = nullptr;
    TPrnLabeledEdit* EAnnee = nullptr;
    TPrnLabeledEdit* EMois = nullptr;
    TPrnLabeledEdit* ETrimestre = nullptr;
    QFrame* PControle_age = nullptr;
    QComboBox* CBControle_age = nullptr;
    QFrame* PListe_Poste = nullptr;
    QListWidget* LBListe_Poste = nullptr;
    QFrame* PListe_pdf = nullptr;
    QListWidget* LBListe_pdf = nullptr;
    QFrame* PComptable = nullptr;
    QPlainTextEdit* MComptable = nullptr;
    TPrnLabeledEdit* EDate_1 = nullptr;
    TPrnLabeledEdit* EDate_2 = nullptr;
    TPrnLabeledEdit* EDate_3 = nullptr;
    TPrnLabeledEdit* EJournee = nullptr;
    TPrnLabeledEdit* EFaitle = nullptr;
    TPrnLabeledEdit* EFaita = nullptr;
    QCheckBox* CDPrime = nullptr;

    /// The panel control standing for an optional control of the catalogue.
    QWidget* Control(TPrnControl control) const;

    /// Shows the controls of the chosen document with their presets (the current employee,
    /// today, the stored comptable and place of signature).
    void EditionsMenuPrepare(const TBrevanta_Document& document);
    void Prepare(int numero);
    /// Reads the panel into DocumentInfo (the documents that take parameters), stores the
    /// comptable and place of signature, and runs the document's routine.
    void EditionsMenuPrint(const TBrevanta_Document& document);
    void Print(int numero);
    /// Lists the instruction documents of the folder beside the executable.
    void LoadInstructionPdfList();

    /// Run on a double click in the staff lists or the instruction documents: the menu's
    /// print button.
    std::function<void()> OnListDoubleClick;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    /// The fifteen optional controls in catalogue order.
    QList<QWidget*> AllControls() const;
    QList<QWidget*> mNavEdits;
};

/// The form while the menu is shown, else null.
extern TFPRNMENU* FPRNMENU;

/// Opens the document menu. `selectedMatricules`: the matricules of the rows selected in the
/// positions list (in selection order), copied into the data module's SelectedMatricules
/// for the documents that print several employees; empty when the menu is opened from
/// elsewhere, so that a selection of an earlier visit is never printed again.
void ShowEditionsMenu(const QStringList& selectedMatricules = {});
