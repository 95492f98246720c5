// The rows a keyed table holds, in blocks: every insertion and removal, at any place and of
// any length, leaves the same rows in the same order as one plain list would.
#include "platform/db/HeldRows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Builds a one-column row holding v, which Values reads back as column 0.
HeldRows::Row RowOf(int v) { return {QVariant(v)}; }

// Gives count rows holding from, from+1 and so on; a count of zero gives no rows.
std::vector<HeldRows::Row> RowsOf(int from, int count)
{
    std::vector<HeldRows::Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(RowOf(from + i));
    return rows;
}

// Reads column 0 of every row by index, in the held order.
std::vector<int> Values(const HeldRows& rows)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        out.push_back(rows[i].at(0).toInt());
    return out;
}

/// The same change made to the held rows and to a plain list.
struct Pair {
    HeldRows held;
    std::vector<int> plain;
    // Next value to insert; since values are never reused, a row landing in the wrong place
    // changes the compared lists.
    int next = 0;

    void Insert(std::size_t pos, int count)
    {
        // Clamping lets a position past the end, such as size_t(-1), append, and the held rows and
        // the list get the same clamped place.
        pos = std::min(pos, plain.size());
        held.Insert(pos, RowsOf(next, count));
        for (int i = 0; i < count; ++i)
            plain.insert(plain.begin() + std::ptrdiff_t(pos) + i, next + i);
        next += count;
    }
    void Erase(std::size_t lo, std::size_t hi)
    {
        // No clamping here: callers keep lo <= hi <= size.
        held.Erase(lo, hi);
        plain.erase(plain.begin() + std::ptrdiff_t(lo), plain.begin() + std::ptrdiff_t(hi));
    }
};

constexpr std::size_t B = HeldRows::kBlockRows;

} // namespace

TEST(HeldRows, InsertionsAndRemovalsAtBlockEdgesKeepTheOrder)
{
    // From 3 blocks and a half read at once, each step against the plain list.
    struct Step {
        const char* what;
        bool insert;
        std::size_t pos;      // insertion place, or first row removed
        std::size_t count;    // rows inserted or removed
    };
    // Traced from 3.5B rows, assuming blocks filled from row 0: after row 0 goes the first block
    // ends at B-2, and once that row goes, B-2 holds the second block's first row.
    const Step steps[] = {
        {"first row removed", false, 0, 1},
        {"last row of the first block removed", false, B - 2, 1},
        {"first row of the second block removed", false, B - 2, 1},
        {"rows across two blocks removed", false, B - 10, 20},
        {"a whole block and more removed", false, 100, B + 50},
        {"row inserted first", true, 0, 1},
        {"row inserted at a block's start", true, B, 1},
        {"rows inserted past twice a block (split)", true, B / 2, 2 * B + 7},
        {"row appended", true, std::size_t(-1), 1},
        {"last row removed", false, std::size_t(-1), 1},
        {"every row but ten removed", false, 5, std::size_t(-1)},
        {"rows inserted into the emptied middle", true, 5, 3 * B},
    };
    Pair p;
    // The start values 0 to 3.5B-1 are checked first, so later mismatches come from the changes
    // alone.
    p.held.Assign(RowsOf(0, int(3 * B + B / 2)));
    p.plain = Values(p.held);
    p.next = int(p.plain.size());
    for (int v = 0; v < p.next; ++v)
        ASSERT_EQ(p.plain[std::size_t(v)], v);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const std::size_t size = p.plain.size();
        if (s.insert) {
            p.Insert(std::min(s.pos, size), int(s.count));
        } else {
            // size_t(-1) as the place means the last row, and as the count means up to size-5;
            // from lo 5 that keeps rows 0 to 4 and the last five, ten in all.
            const std::size_t lo = s.pos == std::size_t(-1) ? size - 1 : s.pos;
            const std::size_t hi = s.count == std::size_t(-1) ? size - 5 : lo + s.count;
            p.Erase(lo, hi);
        }
        ASSERT_EQ(p.held.size(), p.plain.size());
        ASSERT_EQ(Values(p.held), p.plain);
    }
    p.Erase(0, p.plain.size());
    EXPECT_TRUE(p.held.empty());
    p.Insert(0, 3);  // an emptied list takes rows again
    EXPECT_EQ(Values(p.held), p.plain);
}

TEST(HeldRows, ManyRandomChangesKeepTheOrder)
{
    // A fixed seed makes a failing step repeat with the same number.
    std::mt19937 rng(2024);
    auto pick = [&rng](std::size_t lo, std::size_t hi) { return std::uniform_int_distribution<std::size_t>(lo, hi)(rng); };
    Pair p;
    p.Insert(0, 2000);
    for (int step = 0; step < 3000; ++step) {
        const std::size_t size = p.plain.size();
        // An empty list always inserts, since erasing needs a row; a quarter of inserts and erases
        // span up to 3B or 2B rows, the rest a single row.
        if (pick(0, 1) == 0 || size == 0) {
            p.Insert(pick(0, size), int(pick(0, 3) == 0 ? pick(1, 3 * B) : 1));
        } else {
            const std::size_t lo = pick(0, size - 1);
            // The end is clamped to size, so a long erase near the end stays in range.
            p.Erase(lo, std::min(size, lo + (pick(0, 3) == 0 ? pick(1, 2 * B) : 1)));
        }
        ASSERT_EQ(p.held.size(), p.plain.size()) << "step " << step;
        if (p.plain.empty())
            continue;
        // Each step checks only the size and one random row; the whole order is compared once at
        // the end.
        const std::size_t probe = pick(0, p.plain.size() - 1);
        ASSERT_EQ(p.held[probe].at(0).toInt(), p.plain[probe]) << "step " << step;
    }
    EXPECT_EQ(Values(p.held), p.plain);
}

TEST(HeldRows, PartitionPointFindsTheFirstRowNotBelow)
{
    HeldRows rows;
    // Even values 0 to 5B-2 give 5B/2 rows, value 2k sitting at row k.
    std::vector<HeldRows::Row> even;
    for (int v = 0; v < int(5 * B); v += 2)
        even.push_back(RowOf(v));
    rows.Assign(std::move(even));
    // PartitionPoint returns the first row whose value is not below the target: 1 finds row 1
    // (value 2), 2B+1 finds row B+1 (value 2B+2), and 5B is above all, giving the row count.
    const struct { int value; std::size_t pos; } cases[] = {
        {-1, 0}, {0, 0}, {1, 1}, {2, 1}, {int(B), B / 2}, {int(2 * B) + 1, B + 1}, {int(5 * B), 5 * B / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(rows.PartitionPoint(0, rows.size(), [&c](const HeldRows::Row& r) { return r[0].toInt() < c.value; }),
                  c.pos);
    }
}
