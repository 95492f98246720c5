/*
 * Implements a fixed-size, always-on-top, application-modal progress dialog and the progress sink
 * that creates, updates and deletes it through the global FProgression pointer. The sink's Create
 * installs an InputBlocker before it builds the dialog. Every top-level window that exists at that
 * moment then ignores mouse, key, wheel, shortcut and window-system close events while
 * processEvents keeps the screen painted. Start creates the window on demand; Step and Close do
 * nothing once it is gone. The dialog itself ignores close requests and Escape until Finish sets
 * its flag.
 */
#include "common/ui/UFProgression.h"

#include "common/Progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

TFProgression* FProgression = nullptr;

TFProgression::TFProgression(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint
                          | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(QStringLiteral("Patientez"));
    setWindowModality(Qt::ApplicationModal);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);

    Img13 = new QLabel(this);
    Img13->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    L2 = new QLabel(QStringLiteral("Chargement des bénéficiaires en cours"), this);
    L2->setWordWrap(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    L3 = new QLabel(QStringLiteral("0"), this);
    L3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The minimum width fits "100" plus 4 pixels, so the label does not resize as the percentage
    // grows from one digit to three.
    L3->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QStringLiteral("100")) + 4);
    L1 = new QLabel(QStringLiteral("%"), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(ProgressBar1, 1);
    bar->addWidget(L3);
    bar->addWidget(L1);
    auto* text = new QVBoxLayout;
    text->addWidget(L2);
    text->addLayout(bar);
    auto* top = new QHBoxLayout(this);
    top->addWidget(Img13, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    setFixedSize(440, 110);

    // Centres the dialog on the primary screen's available area; with no screen it stays where Qt
    // puts it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void TFProgression::Start(int max, const QString& caption)
{
    mMaximum = max;
    mPosition = 0;
    L2->setText(caption);
    L3->setText(QStringLiteral("0"));
    // A bar with an empty range would turn into a busy indicator.
    ProgressBar1->setRange(0, qMax(max, 1));
    ProgressBar1->setValue(0);
}

void TFProgression::Step(int delta)
{
    mPosition += delta;
    // The bar value is clamped because the position can run past the maximum, or below zero with
    // negative deltas. The percentage is still taken from the unclamped position and maximum; with
    // a maximum of 0 the bar's range is 0..1.
    ProgressBar1->setValue(qBound(0, mPosition, ProgressBar1->maximum()));
    L3->setText(QString::number(ProgressPercent(mPosition, mMaximum)));
}

void TFProgression::Finish()
{
    // The flag must be set before close(), or closeEvent would ignore the request like any other.
    mFinishing = true;
    close();
}

void TFProgression::closeEvent(QCloseEvent* event)
{
    if (mFinishing)
        event->accept();
    else
        event->ignore();
}

void TFProgression::reject()
{
    // Escape does not stop a running operation.
}

namespace {

/// While a long operation runs, the windows that were there when it began take no input,
/// so that letting window messages through cannot start a second operation. Windows that
/// open meanwhile (the progress window, a message box) work as usual.
class InputBlocker : public QObject {
public:
    InputBlocker()
    {
        // The list is a snapshot: windows created later, such as the progress dialog built just
        // after, are not in it. QPointer entries become null when their window is deleted, and
        // null matches no window.
        for (QWidget* w : QApplication::topLevelWidgets())
            mBlocked.append(w);
        qApp->installEventFilter(this);
    }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            // Returning true swallows the event when its widget belongs to a blocked window.
            return IsBlocked(target);
        case QEvent::ShortcutOverride:
            // Claimed by the blocked widget, so that no shortcut fires; the key is then eaten.
            if (IsBlocked(target)) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::Shortcut:
            // Shortcuts of actions (not widgets) belong to the blocked windows' menus.
            return !target->isWidgetType() || IsBlocked(target);
        case QEvent::Close:
            // Only window-system closes are refused, so a blocked window can still be closed by
            // the program itself.
            if (event->spontaneous() && IsBlocked(target)) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    bool IsBlocked(QObject* target) const
    {
        if (!target->isWidgetType())
            return false;
        // window() maps any child control to its top-level window, so one list entry covers all of
        // that window's controls.
        QWidget* window = static_cast<QWidget*>(target)->window();
        for (const auto& w : mBlocked)
            if (w == window)
                return true;
        return false;
    }
    QList<QPointer<QWidget>> mBlocked;
};

class ProgressWindowSink : public ProgressSink {
public:
    void Create() override
    {
        // Destroying first means a repeated Create leaves no earlier dialog or blocker behind.
        Destroy();
        // The blocker is built before the dialog, so the dialog is not in its snapshot and stays
        // usable.
        mBlocker = std::make_unique<InputBlocker>();
        FProgression = new TFProgression;
        ProcessMessages();
    }
    void Start(int max, const QString& caption) override
    {
        if (!FProgression)
            Create();
        FProgression->Start(max, caption);
        // Events are processed after the new task is set and again after showing, so the caption
        // and the window appear before the caller resumes its work.
        ProcessMessages();
        FProgression->show();
        FProgression->raise();
        ProcessMessages();
    }
    void Step(int delta) override
    {
        if (!FProgression)
            return;
        FProgression->Step(delta);
        ProcessMessages();
    }
    void Close() override
    {
        if (!FProgression)
            return;
        // Finish lets the dialog accept its own close. Destroy then deletes it and removes the
        // blocker, which gives the earlier windows their input back.
        FProgression->Finish();
        ProcessMessages();
        Destroy();
        ProcessMessages();
    }
    void ProcessMessages() override
    {
        // During a run the long-lived blocker already covers the windows.
        if (mBlocker) {
            QCoreApplication::processEvents();
            return;
        }
        // Outside a progress run the program's windows still take no input meanwhile.
        InputBlocker blocker;
        QCoreApplication::processEvents();
    }

private:
    void Destroy()
    {
        // Deleting a null pointer does nothing, so Destroy works when no dialog exists.
        delete FProgression;
        FProgression = nullptr;
        mBlocker.reset();
    }
    std::unique_ptr<InputBlocker> mBlocker;
};

// The file-scope sink lives for the whole program; InstallProgressWindow hands its address to
// SetProgressSink.
ProgressWindowSink gWindowSink;

} // namespace

void InstallProgressWindow() { SetProgressSink(&gWindowSink); }
