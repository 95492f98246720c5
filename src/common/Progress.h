#pragma once
// Progress of long operations (connection, upgrade, exports) as seen from the payroll code.
// The program installs the progress window as the sink; without one the calls do nothing,
// so the same code runs in tests and tools.
#include <QString>

/// Receives the progress of a long operation. One operation at a time.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    /// Prepares the progress display (not shown yet).
    virtual void Create() = 0;
    /// Starts a task of `max` steps with its caption and shows the display.
    virtual void Start(int max, const QString& caption) = 0;
    /// Advances the task by `delta` steps.
    virtual void Step(int delta) = 0;
    /// Closes the display.
    virtual void Close() = 0;
    /// Lets pending window messages run so that the screen stays current.
    virtual void ProcessMessages() = 0;
    /// Offers the operator a way to stop the task (a cancel button) until Close.
    virtual void OfferCancel() {}
    /// Whether the operator asked to stop the task since OfferCancel.
    virtual bool CancelRequested() { return false; }
};

/// The sink in force, nullptr when none is installed.
ProgressSink* AppProgressSink();
/// Installs a sink (not owned); nullptr removes it.
void SetProgressSink(ProgressSink* sink);

void ProgressCreate();
void ProgressStart(int max, const QString& caption);
void ProgressStep(int delta = 1);
void ProgressClose();
/// Lets pending window messages run (no-op without a sink).
void ProcessPendingMessages();
/// ProgressSink::OfferCancel and CancelRequested of the sink in force (false without one).
void ProgressOfferCancel();
bool ProgressCancelRequested();

/// The whole percentage shown for a position: position × 100 div max, 0 when max is not above 0.
int ProgressPercent(int position, int max);

/// Installs a sink for the lifetime of the guard.
class ScopedProgressSink {
public:
    explicit ScopedProgressSink(ProgressSink& sink) : mPrevious(AppProgressSink()) { SetProgressSink(&sink); }
    ~ScopedProgressSink() { SetProgressSink(mPrevious); }
    ScopedProgressSink(const ScopedProgressSink&) = delete;
    ScopedProgressSink& operator=(const ScopedProgressSink&) = delete;

private:
    ProgressSink* mPrevious;
};
