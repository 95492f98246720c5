#pragma once
// Back pay and bonus runs cut their interval at the pay-scale periods; a period without a
// grid of its own is priced on another period's grid. The screen tells it the first time
// one of its runs touches such a period.
#include <QSet>

class TTraitement;

/// Remembers, for one screen, the periods already told.
class TAvisPeriodesSansGrille {
public:
    /// Tells the operator which periods touched by `t` have no grid of their own and which
    /// grid is applied, each period once in the life of this object.
    void Signale(const TTraitement& t);

private:
    QSet<int> mDites;
};
