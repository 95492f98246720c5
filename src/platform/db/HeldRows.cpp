/*
 * Keeps rows in blocks and the start position of each block in mStarts, so a position is found by
 * binary search and Insert or Erase move only the rows of the blocks they touch. Each change to
 * block contents ends with Renumber from the first touched block, which rebuilds mStarts and
 * mSize; Locate relies on both.
 */
#include "platform/db/HeldRows.h"

#include <algorithm>
#include <iterator>

HeldRows::Place HeldRows::Locate(std::size_t i) const
{
    if (mBlocks.empty())
        return {0, 0};
    if (i >= mSize)
        return {mBlocks.size() - 1, mBlocks.back().size()};
    // mStarts[0] is 0, so upper_bound never returns the first start and the block before it
    // exists: starts {0, 512, 1024} and i = 600 give block 1, offset 88.
    const auto after = std::upper_bound(mStarts.begin(), mStarts.end(), i);
    const std::size_t block = std::size_t(after - mStarts.begin()) - 1;
    return {block, i - mStarts[block]};
}

HeldRows::Row& HeldRows::operator[](std::size_t i)
{
    const Place p = Locate(i);
    return mBlocks[p.block][p.offset];
}

const HeldRows::Row& HeldRows::operator[](std::size_t i) const
{
    const Place p = Locate(i);
    return mBlocks[p.block][p.offset];
}

void HeldRows::Renumber(std::size_t block)
{
    // Sized first because a split or an erase may have changed the block count; if every block
    // from `block` on was erased, the loop is skipped and mSize ends after the preceding block.
    mStarts.resize(mBlocks.size());
    std::size_t start = block == 0 ? 0 : mStarts[block - 1] + mBlocks[block - 1].size();
    for (std::size_t b = block; b < mBlocks.size(); ++b) {
        mStarts[b] = start;
        start += mBlocks[b].size();
    }
    mSize = start;
}

void HeldRows::Assign(std::vector<Row>&& rows)
{
    Clear();
    Insert(0, std::move(rows));
}

void HeldRows::Clear()
{
    mBlocks.clear();
    mStarts.clear();
    mSize = 0;
}

void HeldRows::SplitIfLarge(std::size_t block)
{
    if (mBlocks[block].size() < 2 * kBlockRows)
        return;
    // Blocks of kBlockRows rows, the last one taking what is left.
    std::vector<Row> rows = std::move(mBlocks[block]);
    std::vector<std::vector<Row>> pieces;
    std::size_t from = 0;
    while (from < rows.size()) {
        // Pieces of kBlockRows are cut while twice that remains, then the rest goes as one piece:
        // 1500 rows give 512 and 988. mStarts is fixed afterwards by the caller's Renumber.
        const std::size_t to = rows.size() - from < 2 * kBlockRows ? rows.size() : from + kBlockRows;
        pieces.emplace_back(std::make_move_iterator(rows.begin() + std::ptrdiff_t(from)),
                            std::make_move_iterator(rows.begin() + std::ptrdiff_t(to)));
        from = to;
    }
    mBlocks.erase(mBlocks.begin() + std::ptrdiff_t(block));
    mBlocks.insert(mBlocks.begin() + std::ptrdiff_t(block), std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
}

void HeldRows::Insert(std::size_t pos, std::vector<Row>&& rows)
{
    // Returning here keeps every block non-empty.
    if (rows.empty())
        return;
    pos = std::min(pos, mSize);
    if (mBlocks.empty()) {
        mBlocks.emplace_back();
        mStarts.assign(1, 0);
    }
    const Place p = Locate(pos);
    std::vector<Row>& block = mBlocks[p.block];
    block.insert(block.begin() + std::ptrdiff_t(p.offset), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    SplitIfLarge(p.block);
    Renumber(p.block);
}

void HeldRows::Insert(std::size_t pos, Row&& row)
{
    std::vector<Row> one;
    one.push_back(std::move(row));
    Insert(pos, std::move(one));
}

void HeldRows::Erase(std::size_t lo, std::size_t hi)
{
    hi = std::min(hi, mSize);
    if (lo >= hi)
        return;
    const Place start = Locate(lo);
    std::size_t remaining = hi - lo;
    std::size_t block = start.block;
    std::size_t offset = start.offset;
    // Rows of the range block by block; a block left empty goes.
    while (remaining > 0) {
        std::vector<Row>& rows = mBlocks[block];
        // An emptied block is removed and the next one takes its index, so `block` is not advanced
        // then; the reference is taken afresh each pass for that reason.
        const std::size_t n = std::min(remaining, rows.size() - offset);
        rows.erase(rows.begin() + std::ptrdiff_t(offset), rows.begin() + std::ptrdiff_t(offset + n));
        remaining -= n;
        if (rows.empty())
            mBlocks.erase(mBlocks.begin() + std::ptrdiff_t(block));
        else
            ++block;
        offset = 0;
    }
    Renumber(start.block);
}
