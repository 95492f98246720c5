/*
 * Dates and times come from the installed clock when one is set, otherwise from a system clock
 * reading local time.
 */
#include "common/Clock.h"

namespace {
class SystemClock : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};
SystemClock gSystemClock;
Clock* gClock = nullptr;
}

Clock& AppClock() { return gClock ? *gClock : gSystemClock; }
void SetAppClock(Clock* clock) { gClock = clock; }
QDate Today() { return AppClock().Today(); }
QDateTime Now() { return AppClock().Now(); }
