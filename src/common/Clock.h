#pragma once
#include <QDate>
#include <QDateTime>

/// Source of today's date and the current time. The program uses the system clock;
/// tests install a fixed one so that nothing depends on the day they run.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
    QDate Today() const { return Now().date(); }
};

/// The clock in force (the system clock unless one was installed).
Clock& AppClock();
/// Installs a clock (not owned); nullptr restores the system clock.
void SetAppClock(Clock* clock);
/// Shorthand for AppClock().Today().
QDate Today();
/// Shorthand for AppClock().Now().
QDateTime Now();

/// A clock stopped at one moment, for tests and reproducible runs.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : mAt(std::move(at)) {}
    explicit FixedClock(QDate day) : mAt(day, QTime(12, 0)) {}
    QDateTime Now() const override { return mAt; }
    void Set(QDateTime at) { mAt = std::move(at); }
private:
    QDateTime mAt;
};

/// Installs a clock for the lifetime of the guard.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { SetAppClock(&clock); }
    ~ScopedClock() { SetAppClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};
