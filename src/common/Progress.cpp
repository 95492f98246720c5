/*
 * Forwards each progress call to the sink held in a file-level pointer; with none installed every
 * call does nothing and a cancel request reads as false.
 */
#include "common/Progress.h"

namespace {
ProgressSink* gSink = nullptr;
}

ProgressSink* AppProgressSink() { return gSink; }
void SetProgressSink(ProgressSink* sink) { gSink = sink; }

void ProgressCreate()
{
    if (gSink)
        gSink->Create();
}

void ProgressStart(int max, const QString& caption)
{
    if (gSink)
        gSink->Start(max, caption);
}

void ProgressStep(int delta)
{
    if (gSink)
        gSink->Step(delta);
}

void ProgressClose()
{
    if (gSink)
        gSink->Close();
}

void ProcessPendingMessages()
{
    if (gSink)
        gSink->ProcessMessages();
}

void ProgressOfferCancel()
{
    if (gSink)
        gSink->OfferCancel();
}

bool ProgressCancelRequested() { return gSink && gSink->CancelRequested(); }

int ProgressPercent(int position, int max)
{
    if (max <= 0)
        return 0;
    // Computed in 64 bits so position × 100 cannot overflow an int: position 3 of max 7 gives 300
    // / 7 = 42.
    return int(qint64(position) * 100 / max);
}
