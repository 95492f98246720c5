/*
 * Helpers that the payroll windows call after building their widgets, for keyboard moves,
 * scrolling, tab order, grid widths, themed titles and text typed for code-page 1256 files. Moves
 * on Enter, Up and Down follow a list the window gives. The tab order is computed from layout
 * cells, walking through scroll areas, tab pages and nested layouts. FocusScrollArea watches every
 * focus change in the application and scrolls so that the whole focused control shows. The
 * code-page guards hook the edit's change signal, fold or strip what the file cannot hold, put the
 * cursor back and report removed characters through the prompter in force.
 */
#include "common/ui/BVLibUi.h"

#include "common/BVLib.h"
#include "common/CodePage1256.h"
#include "common/Prompter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>

#include <algorithm>
#include <memory>
#include <tuple>

bool CanFocus(const QWidget* control)
{
    // isVisible() and isEnabled() both look up the parent chain.
    return control && control->isVisible() && control->isEnabled();
}

// Enter, Return and Down move the focus to the next focusable entry after `sender`, wrapping past
// the end; Up moves it to the previous one and stops at the first. The result is true only when
// the focus moved. It is false when `sender` is not in the list, no other entry can take the
// focus, or the key is another one.
bool EditNavKeyDown(QObject* sender, int key, const QList<QWidget*>& controls)
{
    const int count = int(controls.size());
    int from = -1;
    // A null entry is never taken as the sender, even when `sender` itself is null.
    for (int i = 0; i < count; ++i)
        if (controls[i] && controls[i] == sender) {
            from = i;
            break;
        }
    if (from < 0)
        return false;

    auto focus = [](QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        return true;
    };
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
        // Wraps round: from the last of 4 controls (from 3) the loop tries 0, 1 and 2 and stops
        // before coming back to 3. `count` is above 0 here, because `from` was found.
        for (int i = (from + 1) % count; i != from; i = (i + 1) % count)
            if (CanFocus(controls[i]))
                return focus(controls[i]);
        return false;
    }
    if (key == Qt::Key_Up) {
        // No wrap upward: from the first control Up does nothing and returns false.
        for (int i = from - 1; i >= 0; --i)
            if (CanFocus(controls[i]))
                return focus(controls[i]);
        return false;
    }
    return false;
}

FocusScrollArea::FocusScrollArea(QWidget* parent) : QScrollArea(parent)
{
    // The area itself is never a tab stop, so Tab goes straight to its contents.
    setFocusPolicy(Qt::NoFocus);
    // Tab scrolls by itself; Enter, Up and Down and the program's own moves set the focus
    // directly, and only the change of focus tells of them all.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { ShowWhole(now); });
}

// The focus moves while the contents are destroyed: the area no longer follows it.
FocusScrollArea::~FocusScrollArea() { disconnect(qApp, nullptr, this, nullptr); }

// Scrolls each axis just enough to bring `control` fully into view, with a margin of up to 4
// pixels. A control outside the area's contents, or a null one, is ignored.
void FocusScrollArea::ShowWhole(QWidget* control)
{
    if (!control || !widget() || !widget()->isAncestorOf(control))
        return;
    // The whole control, not only its text cursor as ensureWidgetVisible does; one larger
    // than the view shows its start.
    const QRect r(control->mapTo(widget(), QPoint(0, 0)), control->size());
    const int margin = 4;
    auto follow = [margin](QScrollBar* bar, int start, int size, int view) {
        const int seen = bar->value();
        // The margin shrinks when the control nearly fills the view: view 100 and size 96 give m =
        // (100 - 96) / 2 = 2.
        const int m = std::clamp((view - size) / 2, 0, margin);
        // A control larger than the view, or one beginning before what is seen, is aligned to its
        // start. One running past the far edge is aligned to its end: start 300, size 20, view 200
        // and seen 0 give m = 4 and a value of 300 + 20 + 4 - 200 = 124.
        if (size >= view || start < seen)
            bar->setValue(start - m);
        else if (start + size > seen + view)
            bar->setValue(start + size + m - view);
    };
    follow(horizontalScrollBar(), r.x(), r.width(), viewport()->width());
    follow(verticalScrollBar(), r.y(), r.height(), viewport()->height());
}

bool FocusScrollArea::focusNextPrevChild(bool next)
{
    // Tab: the whole field comes into view (QScrollArea would show only its text cursor).
    if (!QWidget::focusNextPrevChild(next))
        return false;
    ShowWhole(focusWidget());
    return true;
}

void FocusScrollArea::resizeEvent(QResizeEvent* event)
{
    // The base class runs first, so the viewport has its new size before ShowWhole measures it.
    QScrollArea::resizeEvent(event);
    // A window made smaller keeps the field being typed in view.
    ShowWhole(QApplication::focusWidget());
}

// Places the non-null controls one under another from `top`, each `gap` pixels below the bottom of
// the one before, keeping their x. Hidden controls still take up their height: top 10, gap 5 and
// heights 20 and 30 put them at 10 and 35. When `visible` is set, only the first entry is offered
// the focus, and only if it can take it.
void StackControls(int top, int gap, const QList<QWidget*>& controls, bool visible)
{
    int y = top;
    for (QWidget* w : controls) {
        if (!w)
            continue;
        w->move(w->x(), y);
        w->setVisible(visible);
        y += w->height() + gap;
    }
    if (visible && !controls.isEmpty() && controls.first() && CanFocus(controls.first()))
        controls.first()->setFocus(Qt::OtherFocusReason);
}

// Resizes the window to `wanted`, shrunk on each axis to the available screen area less 4 pixels
// of frame on each side and the style's title-bar height. Example: available 1366×728 with a
// 20-pixel title gives room for 1358×700, so 1400×600 becomes 1358×600. With no screen the size is
// used as it is.
void FitToScreen(QWidget* window, const QSize& wanted)
{
    QSize size = wanted;
    if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        // The window manager adds its frame and title bar around the window.
        const int border = 4;
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        const QSize room = screen->availableGeometry().size() - QSize(2 * border, title + 2 * border);
        size = size.boundedTo(room);
    }
    window->resize(size);
}

namespace {

// Declared ahead because it and CollectControl call each other.
void CollectInReadingOrder(QLayout* layout, QList<QWidget*>& controls);

// A scroll area adds its contents and a tab widget adds each page in tab order, hidden pages
// included. A widget taking Tab focus is added whole; any other widget with a layout is walked.
// Separate windows, and widgets with neither Tab focus nor a layout, add nothing.
void CollectControl(QWidget* w, QList<QWidget*>& controls)
{
    if (!w || w->isWindow())
        return;
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
        CollectControl(scroll->widget(), controls);
        return;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            CollectControl(tabs->widget(i), controls);
        return;
    }
    if (w->focusPolicy() & Qt::TabFocus)
        controls << w;  // a control keeps its own parts (a list's editor, a grid's cells)
    else if (w->layout())
        CollectInReadingOrder(w->layout(), controls);
}

void CollectInReadingOrder(QLayout* layout, QList<QWidget*>& controls)
{
    // Grid items are sorted by their cell. Other layouts put each item in row 0 with its index as
    // column, so they keep their own order.
    std::vector<std::tuple<int, int, QLayoutItem*>> items;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0;
        int column = i;
        if (grid) {
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        }
        items.emplace_back(row, column, layout->itemAt(i));
    }
    // The stable sort keeps items sharing a cell in layout order.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    // Spacers have neither a widget nor a layout and are skipped.
    for (const auto& [row, column, item] : items) {
        if (item->widget())
            CollectControl(item->widget(), controls);
        else if (item->layout())
            CollectInReadingOrder(item->layout(), controls);
    }
}

/// Gives a text field the Tab key only while it can be typed in.
class ReadOnlyOutOfTab : public QObject {
public:
    using QObject::QObject;
    static void Apply(QLineEdit* edit)
    {
        // A read-only field can still be clicked, to select and copy, but Tab passes it by.
        edit->setFocusPolicy(edit->isReadOnly() ? Qt::ClickFocus : Qt::StrongFocus);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returns false in every case, so the field still gets the event; only its focus policy
        // follows the change.
        if (event->type() == QEvent::ReadOnlyChange)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                Apply(edit);
        return false;
    }
};

} // namespace

void SetReadingTabOrder(QWidget* window)
{
    // Each collected control's Tab goes to the next one in reading order. A window without a
    // layout keeps its tab order as it is.
    if (!window->layout())
        return;
    QList<QWidget*> controls;
    CollectInReadingOrder(window->layout(), controls);
    for (int i = 0; i + 1 < controls.size(); ++i)
        QWidget::setTabOrder(controls[i], controls[i + 1]);
}

void KeepReadOnlyFieldsOutOfTab(QWidget* window)
{
    // Safe to call again after fields are added: a single filter object, found by name among the
    // window's direct children, serves every field.
    static const QString kName = QStringLiteral("ReadOnlyOutOfTab");
    QObject* keeper = window->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
    if (!keeper) {
        keeper = new ReadOnlyOutOfTab(window);
        keeper->setObjectName(kName);
    }
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        // The fields of lists and spin boxes belong to them.
        const QWidget* owner = edit->parentWidget();
        if (qobject_cast<const QComboBox*>(owner) || qobject_cast<const QAbstractSpinBox*>(owner))
            continue;
        // Removing before installing keeps a field that already has the filter from getting it
        // twice.
        edit->removeEventFilter(keeper);
        edit->installEventFilter(keeper);
        // Applied now, because the filter acts only on later read-only changes.
        ReadOnlyOutOfTab::Apply(edit);
    }
}

// Spreads the room left at the right of the grid over the visible columns not in `excluded`, so
// that the columns fill the view. Hidden columns are neither counted nor widened. Nothing changes
// when no room is left or no column may widen.
void FitGridColumns(QTableView* grid, const QList<int>& excluded)
{
    QHeaderView* header = grid->horizontalHeader();
    const int count = header->count();
    if (count == 0)
        return;
    QList<int> widened;
    int total = 0;
    for (int c = 0; c < count; ++c) {
        if (header->isSectionHidden(c))
            continue;
        total += header->sectionSize(c);
        if (!excluded.contains(c))
            widened.append(c);
    }
    if (widened.isEmpty())
        return;
    // The client area holds the row indicator (the vertical header) besides the cells.
    const bool indicator = grid->verticalHeader()->isVisible();
    const int client = grid->viewport()->width() + (indicator ? grid->verticalHeader()->width() : 0);
    // Keeps a fixed reserve free: 34 pixels with the row indicator shown, 12 without.
    const int missing = client - (indicator ? 34 : 12) - total;
    if (missing <= 0)
        return;
    // One pixel at a time, first column to last and round again: every widened column gets
    // the same share and the first ones one pixel more.
    const int n = int(widened.size());
    for (int i = 0; i < n; ++i) {
        const int c = widened[i];
        // For example, 10 missing pixels over 3 columns give widths +4, +3 and +3 (10 / 3 = 3, and
        // the remainder 1 goes to the first).
        header->resizeSection(c, header->sectionSize(c) + missing / n + (i < missing % n ? 1 : 0));
    }
}

bool ConfirmSave()
{
    // True only for Yes; with no prompter installed the default answer Yes is taken.
    return AskYesNo(QStringLiteral("Enregistrer"),
                    QStringLiteral(" Voulez-vous confirmer l'enregistrement des modifications    ?     "));
}

QStringList ReportHeaderLines(const QString& language)
{
    // The Arabic lines are used only for exactly "AR", the French ones for any other value. There
    // are three empty lines when no settings are loaded.
    const bool arabic = language == QLatin1String("AR");
    const char* const keys[3][2] = {{ProfileKey::ENTETE_FR_1, ProfileKey::ENTETE_AR_1},
                                    {ProfileKey::ENTETE_FR_2, ProfileKey::ENTETE_AR_2},
                                    {ProfileKey::ENTETE_FR_3, ProfileKey::ENTETE_AR_3}};
    QStringList lines;
    for (const auto& key : keys)
        lines << (Profile ? Profile->ReadString(QLatin1String(key[arabic ? 1 : 0])) : QString());
    return lines;
}

bool ShowCalculator()
{
    static const char* const kPrograms[] = {"gnome-calculator", "galculator", "kcalc", "xcalc"};
    // Tried in this order, by searching the PATH. A program that is found but fails to start ends
    // the search with a message; the next one is not tried. True only when a calculator was
    // started.
    for (const char* name : kPrograms) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (path.isEmpty())
            continue;
        if (QProcess::startDetached(path, {}))
            return true;
        ShowMessage(QStringLiteral("La calculatrice %1 n'a pas pu être lancée.").arg(path));
        return false;
    }
    ShowMessage(QStringLiteral("Aucune calculatrice n'est installée "
                               "(gnome-calculator, galculator, kcalc ou xcalc)."));
    return false;
}

void DrawThemedTitleBack(QPainter& painter, QWidget* frame, const QRect& rect)
{
    QStyleOptionHeader option;
    option.initFrom(frame);
    option.rect = rect;
    option.position = QStyleOptionHeader::OnlyOneSection;
    // Paints `rect` as a lone header section of the frame's style, so that a drawn title matches
    // the theme's table headers.
    frame->style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, frame);
}

void DrawThemedTitleText(QPainter& painter, QLabel* label, bool enabled)
{
    // The text goes at the label's own place, shifted 10 pixels right and widened 3 pixels above
    // and below. The painter's state is saved and restored, so the font change does not leak out.
    const QRect r = label->geometry().adjusted(0, -3, 0, 3).translated(10, 0);
    painter.save();
    painter.setFont(label->font());
    label->style()->drawItemText(&painter, r, Qt::AlignLeft | Qt::AlignVCenter, label->palette(), enabled,
                                 label->text() + QStringLiteral("  "), QPalette::WindowText);
    painter.restore();
}

namespace {

/// `text` as a code-page 1256 file holds it, without the characters it cannot hold.
QString WritableText(const QString& text, const QString& refused)
{
    // `refused` is meant to be UnwritableInCodePage1256's result, which names the characters still
    // unwritable after folding; each occurrence of each one is removed.
    QString out = FoldToCodePage1256(text);
    // Going through UCS-4 removes a character beyond U+FFFF as its whole surrogate pair.
    for (const char32_t u : refused.toUcs4())
        out.remove(QString::fromUcs4(&u, 1));
    return out;
}

/// A typed text mended for the file: the text, where the cursor goes in it, and the
/// characters taken out.
struct TMended {
    QString Text;
    int Cursor = 0;
    QString Refused;
};

TMended MendTyped(const QString& text, int cursor)
{
    TMended m;
    m.Refused = UnwritableInCodePage1256(text);
    m.Text = WritableText(text, m.Refused);
    // The cursor is found again by mending the text before it, since folding and removal change
    // lengths. Example: in "ab中c" with the cursor at 3, 中 is refused and the text becomes "abc";
    // mending "ab中" gives "ab", so the cursor goes to 2.
    m.Cursor = m.Text == text ? cursor : int(WritableText(text.left(cursor), m.Refused).size());
    return m;
}

/// Tells the operator which characters were taken out, once the text is mended.
void TellRefused(QWidget* edit, const TMended& m, const QString& file)
{
    // A text changed only by folding (É to E) raises no box; only removed characters are reported.
    if (m.Refused.isEmpty())
        return;
    const QString title = edit->window()->windowTitle();
    ShowMessageBox(title.isEmpty() ? QStringLiteral("Saisie") : title, UnwritableCharactersMessage(m.Refused, file),
                   MsgIcon::Warning);
}

}  // namespace

void KeepCodePage1256(QLineEdit* edit, const QString& file)
{
    // textEdited is emitted for typing but not for setText, so the mending never triggers itself
    // and text set by the program is left as it is.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, file] {
        const TMended m = MendTyped(edit->text(), edit->cursorPosition());
        if (m.Text == edit->text())
            return;
        edit->setText(m.Text);
        edit->setCursorPosition(m.Cursor);
        TellRefused(edit, m, file);
    });
}

void KeepCodePage1256(QPlainTextEdit* edit, const QString& file)
{
    auto busy = std::make_shared<bool>(false);
    // textChanged is also emitted for setPlainText, so text the program sets is mended too. The
    // shared flag lets the handler ignore its own change; it lives in a shared_ptr because the
    // connection holds a copy of the lambda.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, file, busy] {
        if (*busy)
            return;
        const TMended m = MendTyped(edit->toPlainText(), edit->textCursor().position());
        if (m.Text == edit->toPlainText())
            return;
        *busy = true;
        // setPlainText clears the undo history and replaces the cursor, so the cursor is placed
        // again right after it.
        edit->setPlainText(m.Text);
        QTextCursor at = edit->textCursor();
        // Clamped to the text's length so that setPosition never gets a position past the end.
        at.setPosition(std::min(m.Cursor, int(m.Text.size())));
        edit->setTextCursor(at);
        *busy = false;
        TellRefused(edit, m, file);
    });
}
