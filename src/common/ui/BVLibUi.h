#pragma once
// Small pieces of window behaviour that many windows share: keyboard navigation between
// edit fields, stacking of option controls, fitting grid columns, the save confirmation,
// the calculator shortcut and the themed title frame.
#include <QList>
#include <QScrollArea>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QObject;
class QPainter;
class QRect;
class QSize;
class QTableView;
class QWidget;

/// Keyboard navigation over an ordered list of controls (key-down handlers of the edit
/// windows). Enter and Down move to the next control that can take the focus, wrapping from
/// the last to the first; Up moves back and stops at the first. Returns true when the key
/// was handled (a control got the focus); false when the sender is not in the list, for
/// other keys, or when no other control can take the focus.
bool EditNavKeyDown(QObject* sender, int key, const QList<QWidget*>& controls);

/// True when the control and every parent up the chain are enabled and visible.
bool CanFocus(const QWidget* control);

/// A scroll area that follows the keyboard: whatever gives a control inside it the focus
/// (Enter, Up, Down, Tab, a click, the window's first focus), the control is scrolled into
/// view. The area itself is no Tab stop.
class FocusScrollArea : public QScrollArea {
public:
    explicit FocusScrollArea(QWidget* parent = nullptr);
    ~FocusScrollArea() override;
    FocusScrollArea(const FocusScrollArea&) = delete;
    FocusScrollArea& operator=(const FocusScrollArea&) = delete;
    /// Scrolls `control`, when it lies in the area, wholly into view.
    void ShowWhole(QWidget* control);

protected:
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
};

/// Lays out the controls one under the other from `top`, `gap` pixels apart, shown or
/// hidden; when shown, the first one gets the focus.
void StackControls(int top, int gap, const QList<QWidget*>& controls, bool visible);

/// Sizes a window to `wanted`, but never larger than the room its screen leaves for it (the
/// available area less a window frame). What does not fit is the window's layout's to scroll.
void FitToScreen(QWidget* window, const QSize& wanted);

/// The Tab key goes through the window's controls as the eye reads them: along the layouts,
/// rows before columns, into group boxes, scroll areas and tab pages.
void SetReadingTabOrder(QWidget* window);

/// The window's read-only text fields are passed over by Tab (a click still reaches them, to
/// select and copy), also when one becomes read-only or editable later.
void KeepReadOnlyFieldsOutOfTab(QWidget* window);

/// Widens the grid's columns (never narrows them), one pixel at a time from the first
/// column round to the last, skipping the `excluded` column indices, until they fill the
/// grid's client width less 12 pixels (34 with the row indicator).
void FitGridColumns(QTableView* grid, const QList<int>& excluded = {});

/// Keeps what the operator types into `edit` writable in a code-page 1256 file (`file` names
/// it in the message, e.g. "le fichier des réglages Profile.txt"): a letter the code page
/// lacks becomes its plain letter as it is typed (É -> E, Ø -> O), and a character with no
/// form at all is taken out again and named in a warning. Texts set by the program are left
/// as they are.
void KeepCodePage1256(QLineEdit* edit, const QString& file);
void KeepCodePage1256(QPlainTextEdit* edit, const QString& file);

/// "Enregistrer" Yes/No question; true on Yes.
bool ConfirmSave();

/// The three institution header lines of printed documents: ENTETE_AR_1..3 for language
/// "AR", else ENTETE_FR_1..3.
QStringList ReportHeaderLines(const QString& language);

/// Sets up to three header labels of a printed document (each may be null) to the
/// institution header lines of `language` (see ReportHeaderLines). Works with any label
/// type that has setText or SetText.
template <class Label1, class Label2, class Label3>
void SetReportHeaderCaptions(Label1* label1, Label2* label2, Label3* label3, const QString& language)
{
    const QStringList lines = ReportHeaderLines(language);
    auto set = [](auto* label, const QString& text) {
        if (!label)
            return;
        if constexpr (requires { label->setText(text); })
            label->setText(text);
        else
            label->SetText(text);
    };
    set(label1, lines.value(0));
    set(label2, lines.value(1));
    set(label3, lines.value(2));
}

/// Starts the first desktop calculator found (gnome-calculator, galculator, kcalc, xcalc),
/// detached. False, with a message, when none is installed or it cannot start.
bool ShowCalculator();

/// Paints the background of a title frame as a themed element.
void DrawThemedTitleBack(QPainter& painter, QWidget* frame, const QRect& rect);
/// Paints a title label's caption (followed by two blanks) as themed text, 10 pixels to the
/// right of the label and 3 pixels taller on each side.
void DrawThemedTitleText(QPainter& painter, QLabel* label, bool enabled);
