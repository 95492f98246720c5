/*
 * Tests the date helpers. The expected day counts tell how each one counts: Days360 and
 * Days360Additive on a 360-day calendar, AddDays360 as the counterpart of Days360, ElapsedYMD
 * against a fixed clock, and DateRangeFilter as SQL text. The filter is checked both as literal
 * text and by running it on a temporary SQLite table, where the rows it selects must match QDate
 * comparisons. The helper D parses dd/MM/yyyy, so malformed text gives an invalid QDate.
 */
#include "common/BVLibDates.h"
#include "common/Clock.h"
#include "platform/db/Database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {
QDate D(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd/MM/yyyy"));
}
} // namespace

TEST(BVLibDates, MonthBounds)
{
    // February's last day follows leap years: 29 in 2024 and 28 in 2023.
    EXPECT_EQ(FirstDayOfMonth(D("17/05/2021")), D("01/05/2021"));
    EXPECT_EQ(LastDayOfMonth(D("17/05/2021")), D("31/05/2021"));
    EXPECT_EQ(LastDayOfMonth(D("01/04/2021")), D("30/04/2021"));
    EXPECT_EQ(LastDayOfMonth(D("10/02/2024")), D("29/02/2024"));
    EXPECT_EQ(LastDayOfMonth(D("10/02/2023")), D("28/02/2023"));
}

TEST(BVLibDates, Days360)
{
    struct Case {
        const char* start;
        const char* end;
        int days;
    };
    // The count is inclusive: the same day counts 1 and an end before the start counts 0. The last
    // day of February counts as day 30, so 01/02/2021 to 28/02/2021 is 30, while in 2024 the 28th
    // is not month end and gives 28. A whole calendar year gives 360, one day more gives 361.
    const Case cases[] = {
        {"01/01/2020", "31/01/2020", 30},  {"01/02/2021", "28/02/2021", 30},
        {"15/01/2020", "14/02/2020", 30},  {"01/01/2020", "31/12/2020", 360},
        {"10/03/2020", "10/03/2020", 1},   {"10/03/2020", "09/03/2020", 0},
        {"31/01/2021", "28/02/2021", 30},  {"01/02/2024", "29/02/2024", 30},
        {"01/02/2024", "28/02/2024", 28},  {"31/01/2020", "01/02/2020", 1},
        {"30/01/2020", "01/02/2020", 2},   {"01/03/2020", "31/05/2020", 90},
        {"01/01/2020", "30/01/2020", 30},  {"01/01/2020", "01/01/2021", 361},
        {"16/07/2019", "15/07/2024", 1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
        EXPECT_EQ(Days360(D(c.start), D(c.end)), c.days);
    }
    // An invalid start date yields 0 rather than a count.
    EXPECT_EQ(Days360(QDate(), D("01/01/2020")), 0);
}

TEST(BVLibDates, Days360AdditiveAddsUpOverConsecutiveSpans)
{
    struct Case {
        const char* start;
        const char* end;
        int days;
    };
    // Unlike Days360, a span can be negative (15/03 to 13/03 gives -1), and a single 31st counts
    // 0. A single month-end day in February counts up to day 30: 3 for 28/02/2022 and 2 for
    // 29/02/2024.
    const Case cases[] = {
        {"31/12/2007", "31/12/2007", 0},   // a 31st lies beyond day 30
        {"28/02/2022", "28/02/2022", 3},   // stands for the 28th to the 30th
        {"29/02/2024", "29/02/2024", 2},
        {"30/04/2020", "30/04/2020", 1},   {"10/03/2020", "10/03/2020", 1},
        {"15/03/2020", "14/03/2020", 0},   {"15/03/2020", "13/03/2020", -1},
        {"31/12/2007", "31/01/2008", 30},  {"01/01/2020", "31/12/2020", 360},
        {"28/02/2022", "27/03/2022", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
        EXPECT_EQ(Days360Additive(D(c.start), D(c.end)), c.days);
    }
    EXPECT_EQ(Days360Additive(QDate(), D("01/01/2020")), 0);

    // Cut anywhere, over month ends and February of a leap and a common year, the two parts
    // add up to the whole.
    for (const auto& [start, end] : {std::pair{"15/11/2023", "14/04/2024"}, {"31/12/2021", "31/03/2022"}}) {
        const QDate s = D(start), e = D(end);
        const int whole = Days360Additive(s, e);
        EXPECT_EQ(whole, Days360(s, e));
        // Every cut point is tried, and [s, cut] plus [cut+1, e] must equal the whole, which in
        // turn must equal Days360 over these spans.
        for (QDate cut = s; cut < e; cut = cut.addDays(1))
            EXPECT_EQ(Days360Additive(s, cut) + Days360Additive(cut.addDays(1), e), whole)
                << cut.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    }
}

TEST(BVLibDates, AddDays360)
{
    struct Case {
        int n;
        const char* start;
        const char* end;
    };
    // 0 and 1 both return the start date, since the start counts as the first day. The result is
    // the first date whose inclusive count reaches n. For example, 30 days from 31/01/2020 land on
    // 29/02/2020, the month-end that counts as day 30.
    const Case cases[] = {
        {0, "17/05/2021", "17/05/2021"},   {1, "17/05/2021", "17/05/2021"},
        {10, "01/03/2020", "10/03/2020"},  {30, "15/01/2020", "14/02/2020"},
        {30, "01/01/2020", "31/01/2020"},  {30, "31/01/2020", "29/02/2020"},
        {90, "01/01/2021", "31/03/2021"},  {60, "01/01/2021", "28/02/2021"},
        {360, "01/01/2020", "31/12/2020"}, {720, "15/01/2020", "14/01/2022"},
        {365, "01/01/2020", "05/01/2021"}, {390, "01/01/2020", "31/01/2021"},
        {1800, "01/01/2020", "31/12/2024"}, {360, "29/02/2020", "28/02/2021"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " from " + c.start);
        const QDate r = AddDays360(c.n, D(c.start));
        EXPECT_EQ(r, D(c.end));
        // Whatever date comes back must cover at least n days by Days360.
        EXPECT_GE(Days360(D(c.start), r), c.n);
    }
}

TEST(BVLibDates, ElapsedYMD)
{
    // The fixed clock makes "today" 15/06/2024, so the elapsed times are stable.
    FixedClock clock(D("15/06/2024"));
    ScopedClock scope(clock);
    struct Case {
        const char* from;
        int years, months, days;
    };
    // Dates on or after today give zero. 31/01/2024 steps month by month through 29/02, which
    // leaves 4 months and 17 days. 29/02/2020 clamps to 28/02 in common years and stays there,
    // giving 4 years, 3 months and 18 days.
    const Case cases[] = {
        {"15/06/2024", 0, 0, 0}, {"16/06/2024", 0, 0, 0}, {"01/01/2030", 0, 0, 0},
        {"14/06/2024", 0, 0, 1}, {"15/05/2024", 0, 1, 0}, {"15/06/2023", 1, 0, 0},
        {"10/03/1990", 34, 3, 5}, {"31/01/2024", 0, 4, 17},  // 31/01 steps through 29/02
        {"29/02/2020", 4, 3, 18},  // year steps clamp to 28/02 and stay there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const TElapsedYMD e = ElapsedYMD(D(c.from));
        EXPECT_EQ(e.years, c.years);
        EXPECT_EQ(e.months, c.months);
        EXPECT_EQ(e.days, c.days);
    }
}

TEST(BVLibDates, DateRangeFilterText)
{
    const QDate d = D("05/03/2010");
    // Each ordering operator expands into year, then month, then day comparisons joined with "or",
    // so no date comparison is done on stored text. "=" is a plain conjunction, and an operator
    // not handled, here "<>", yields an empty string.
    EXPECT_EQ(DateRangeFilter("<=", "date_debut", d),
              "( (year(date_debut)<2010)or  ((year(date_debut)=2010)and(month(date_debut)<3))or"
              "  ((year(date_debut)=2010)and(month(date_debut)=3)and(day(date_debut)<=5))  )");
    EXPECT_EQ(DateRangeFilter(">", "x", d),
              "( (year(x)>2010)or  ((year(x)=2010)and(month(x)>3))or  ((year(x)=2010)and(month(x)=3)and(day(x)>5))  )");
    EXPECT_EQ(DateRangeFilter("=", "x", d), "(year(x)=2010) and (month(x)=3) and (day(x)=5)");
    EXPECT_EQ(DateRangeFilter("<>", "x", d), "");
}

// The condition must select, on a real table, exactly the rows whose date compares with
// the given date as the operator says.
TEST(BVLibDates, DateRangeFilterSelectsOnSQLite)
{
    QTemporaryDir dir;
    Database db;
    // The dates are stored as dd/MM/yyyy text, a format that would not sort correctly as plain
    // strings. The rows must still be selected through the year, month and day terms of the
    // filter.
    ASSERT_TRUE(db.Create(dir.filePath("filter.db")));
    db.Execute("create table t (id integer, date_effet text)");
    const char* stored[] = {"31/12/2009", "01/01/2010", "04/03/2010", "05/03/2010", "06/03/2010",
                            "28/02/2010", "01/04/2010", "05/03/2011", "15/07/1998", "05/03/2009"};
    QList<QDate> dates;
    for (int i = 0; i < int(std::size(stored)); ++i) {
        dates << D(stored[i]);
        db.Execute(QStringLiteral("insert into t values (%1, '%2')").arg(i).arg(QLatin1String(stored[i])));
    }
    const QDate pivot = D("05/03/2010");
    const struct {
        const char* op;
        std::function<bool(const QDate&)> holds;
    } ops[] = {
        {"<", [&](const QDate& d) { return d < pivot; }},   {"<=", [&](const QDate& d) { return d <= pivot; }},
        {">", [&](const QDate& d) { return d > pivot; }},   {">=", [&](const QDate& d) { return d >= pivot; }},
        {"=", [&](const QDate& d) { return d == pivot; }},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.op);
        QList<int> expected;
        // The expected ids come from the same comparison done on QDate, in insertion order to
        // match "order by id".
        for (int i = 0; i < dates.size(); ++i)
            if (op.holds(dates[i]))
                expected << i;
        auto q = db.OpenQuery("select id from t where " + DateRangeFilter(op.op, "date_effet", pivot) +
                              " order by id");
        ASSERT_TRUE(q);
        QList<int> got;
        for (; !q->Eof(); q->Next())
            got << q->Int("id");
        EXPECT_EQ(got, expected);
    }
}
