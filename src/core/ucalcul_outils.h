#pragma once
// Helpers shared by the files of the pay calculation (not part of its public interface).
#include "core/UPayeTypeRubriques.h"

#include <QDate>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace ucalcul {

/// Detaches a change event for the lifetime of the guard and puts it back afterwards,
/// also when an exception unwinds.
template <class Sender>
class EventDetache {
public:
    explicit EventDetache(std::function<void(Sender&)>& event)
        : mEvent(event), mSaved(std::move(event))
    {
        mEvent = nullptr;
    }
    ~EventDetache() { mEvent = std::move(mSaved); }
    EventDetache(const EventDetache&) = delete;
    EventDetache& operator=(const EventDetache&) = delete;

private:
    std::function<void(Sender&)>& mEvent;
    std::function<void(Sender&)> mSaved;
};

/// Keeps the status of shared pay-item definitions and restores it when the guard ends,
/// unless Release() was called. Null definitions are skipped.
class StatusGuard {
public:
    void Keep(TRubrique_Def* def)
    {
        if (def)
            mKept.emplace_back(def, def->status);
    }
    void Release() { mKept.clear(); }
    ~StatusGuard()
    {
        for (auto it = mKept.rbegin(); it != mKept.rend(); ++it)
            it->first->status = it->second;
    }

private:
    std::vector<std::pair<TRubrique_Def*, int>> mKept;
};

/// The highest echelon counted by the IEP increase (items 404 and 420): the setting
/// MAJORATION_IEP_MAX_ECHELON read as an integer, 12 when absent or not a number.
int MajorationIEPMaxEchelon();

/// "1 jour", "12 jours": a count of days in the operator's messages.
inline QString Jours(int n)
{
    return QStringLiteral("%1 jour%2").arg(n).arg(n > 1 ? QStringLiteral("s") : QString());
}

/// A date in the operator's messages, "dd/mm/yyyy".
inline QString DateTexte(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace ucalcul
