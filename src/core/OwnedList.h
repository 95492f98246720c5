#pragma once
// The list shape shared by the pay model's lists: records owned by the list, reached by
// position, each keeping its address for the list's lifetime.
#include <memory>
#include <vector>

template <class T>
class TOwnedList {
public:
    /// The record at `index`; nullptr outside 0..Count()-1.
    T* GetItem(int index) const
    {
        return (index >= 0 && index < Count()) ? mItems[size_t(index)].get() : nullptr;
    }
    int Count() const { return int(mItems.size()); }

protected:
    /// Appends a new default record and returns it.
    T& AddNew()
    {
        mItems.push_back(std::make_unique<T>());
        return *mItems.back();
    }
    /// Appends a record the list now owns; nullptr (and nothing appended) for none.
    T* Adopt(std::unique_ptr<T> item)
    {
        if (!item)
            return nullptr;
        mItems.push_back(std::move(item));
        return mItems.back().get();
    }
    /// The first record, in list order, for which `matches` holds; nullptr when none.
    template <class Pred>
    T* FindFirst(Pred matches) const
    {
        for (const auto& item : mItems)
            if (matches(*item))
                return item.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<T>> mItems;
};
