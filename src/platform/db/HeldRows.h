#pragma once
// The rows a keyed table holds, by position. They lie in blocks of a few hundred rows, so that
// inserting or removing a row moves the rows of its block only, whatever the table's size;
// reaching a row by its position looks up its block by halving.
#include <QVariant>

#include <cstddef>
#include <vector>

class HeldRows {
public:
    using Row = std::vector<QVariant>;

    /// Rows per block once read; a block that grows to twice as many is split in two.
    static constexpr std::size_t kBlockRows = 512;

    std::size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }

    Row& operator[](std::size_t i);
    const Row& operator[](std::size_t i) const;

    /// Replaces every row by `rows`, in their order.
    void Assign(std::vector<Row>&& rows);
    void Clear();
    /// Inserts `rows` before position `pos` (pos = size() appends), in their order.
    void Insert(std::size_t pos, std::vector<Row>&& rows);
    void Insert(std::size_t pos, Row&& row);
    /// Removes the rows of positions [lo, hi).
    void Erase(std::size_t lo, std::size_t hi);
    void Erase(std::size_t pos) { Erase(pos, pos + 1); }

    /// First position in [lo, hi) whose row does not satisfy `pred`, the rows of [lo, hi)
    /// being those that satisfy it followed by those that do not (found by halving).
    template <class Pred>
    std::size_t PartitionPoint(std::size_t lo, std::size_t hi, Pred pred) const
    {
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (pred((*this)[mid]))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

private:
    struct Place {
        std::size_t block;
        std::size_t offset;
    };
    /// The block and offset of position `i` (i = size() gives the end of the last block).
    Place Locate(std::size_t i) const;
    /// Start positions of the blocks from `block` on, after a change in an earlier block.
    void Renumber(std::size_t block);
    void SplitIfLarge(std::size_t block);

    std::vector<std::vector<Row>> mBlocks;  // never an empty block
    std::vector<std::size_t> mStarts;       // position of the first row of each block
    std::size_t mSize = 0;
};
