#include "common/BVLibDates.h"

#include "common/Clock.h"

QDate FirstDayOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

QDate LastDayOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

int Days360(const QDate& start, const QDate& end)
{
    if (!start.isValid() || !end.isValid())
        return 0;
    if (start == end)
        return 1;
    if (end.year() * 10000 + end.month() * 100 + end.day() <=
        start.year() * 10000 + start.month() * 100 + start.day())
        return 0;
    return Days360Additive(start, end);
}

int Days360Additive(const QDate& start, const QDate& end)
{
    if (!start.isValid() || !end.isValid())
        return 0;
    int ys, ms, ds, ye, me, de;
    start.getDate(&ys, &ms, &ds);
    end.getDate(&ye, &me, &de);
    // The last day of a month counts as its 30th (so 28 or 29 February too); the start day
    // is taken as it is, so a start on the 31st counts one day less than on the 30th.
    const int endDay = (de == end.daysInMonth()) ? 30 : qMin(de, 30);
    return ((ye - ys) * 12 + me - ms) * 30 - ds + 1 + endDay;
}

QDate AddDays360(int n, const QDate& start)
{
    if (!start.isValid())
        return {};
    // First estimate by whole years and months (day kept, clamped to the month's length),
    // which may fall short by a few days, then single-day steps.
    QDate r = start.addMonths(12 * (n / 360));
    const int months = (n % 360) / 30;
    if (months > 0)
        r = r.addMonths(months).addDays(-1);
    else if (n >= 360)
        r = r.addDays(-1);  // start + k years is already day 360k + 1 of the span
    while (Days360(start, r) < n)
        r = r.addDays(1);
    return r;
}

TElapsedYMD ElapsedYMD(const QDate& date)
{
    TElapsedYMD e;
    const QDate today = Today();
    if (!date.isValid() || !today.isValid())
        return e;
    QDate d = date;
    while (d.addMonths(12) <= today) {
        d = d.addMonths(12);
        ++e.years;
    }
    while (d.addMonths(1) <= today) {
        d = d.addMonths(1);
        ++e.months;
    }
    while (d.addDays(1) <= today) {
        d = d.addDays(1);
        ++e.days;
    }
    return e;
}

QString DateRangeFilter(const QString& op, const QString& column, const QDate& date)
{
    const QString& c = column;
    // The year is written as a number: year() yields an integer, and an integer compared
    // with a quoted text in SQLite is always smaller, whatever its value.
    const QString y = QString::number(date.year());
    const QString m = QString::number(date.month());
    const QString d = QString::number(date.day());
    if (op == QLatin1String("<=") || op == QLatin1String("<") || op == QLatin1String(">=")
        || op == QLatin1String(">")) {
        const QString cmp = op.startsWith(QLatin1Char('<')) ? QStringLiteral(")<") : QStringLiteral(")>");
        return QStringLiteral("( (year(") + c + cmp + y + QStringLiteral(")or")
               + QStringLiteral("  ((year(") + c + QStringLiteral(")=") + y + QStringLiteral(")and(month(") + c
               + cmp + m + QStringLiteral("))or") + QStringLiteral("  ((year(") + c + QStringLiteral(")=") + y
               + QStringLiteral(")and(month(") + c + QStringLiteral(")=") + m + QStringLiteral(")and(day(") + c
               + QStringLiteral(")") + op + d + QStringLiteral("))  )");
    }
    if (op == QLatin1String("="))
        return QStringLiteral("(year(") + c + QStringLiteral(")=") + y + QStringLiteral(") and (month(") + c
               + QStringLiteral(")=") + m + QStringLiteral(") and (day(") + c + QStringLiteral(")=") + d
               + QStringLiteral(")");
    return {};
}
