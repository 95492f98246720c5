#pragma once
// Payroll dates: months counted as 30 days, elapsed time and SQL date conditions.
#include <QDate>
#include <QString>

/// Day 1 of the date's month.
QDate FirstDayOfMonth(const QDate& d);
/// Last day of the date's month (28/29 for February).
QDate LastDayOfMonth(const QDate& d);

/// Days from `start` to `end`, both counted, in months of 30 days: 01/01..31/01 gives 30,
/// 01/02..28/02/2021 gives 30 (the last day of a month counts as day 30), a whole year
/// gives 360, a single day gives 1; 0 when `end` is before `start` (or a date is null).
int Days360(const QDate& start, const QDate& end);

/// The same count by the 30-day formula alone, without the rules for a single day and for an
/// end not after the start. It adds up: the counts of consecutive spans make the count of the
/// whole. A 31st alone counts 0 (it lies beyond day 30), the last day of February alone
/// counts for the days left up to the 30th (3 for 28/02/2022); an end the day before the
/// start gives 0 and an earlier end a negative count. 0 when a date is null.
int Days360Additive(const QDate& start, const QDate& end);

/// End date of a span of `n` days (0 to 65535) in 30-day months starting on `start`: the
/// first date, not before `start`, for which Days360(start, result) >= n
/// (30 from 15/01/2020 gives 14/02/2020; 360 from 01/01/2020 gives 31/12/2020).
QDate AddDays360(int n, const QDate& start);

/// Whole years, then whole months, then days elapsed from a date up to today.
struct TElapsedYMD {
    quint16 years = 0;
    quint16 months = 0;
    quint16 days = 0;
};
/// Time elapsed from `date` up to today (from the application clock); a date in the future
/// (or a null one) gives 0, 0, 0. Steps of a year or a month keep the day, clamped to the
/// length of the target month.
TElapsedYMD ElapsedYMD(const QDate& date);

/// SQL condition comparing the date column `column` (stored as "dd/mm/yyyy" text, read
/// with the year(), month() and day() SQL functions) with `date` by year, then month, then
/// day; `op` is one of "<", "<=", ">", ">=", "="; any other gives empty text.
QString DateRangeFilter(const QString& op, const QString& column, const QDate& date);
