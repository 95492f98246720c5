/*
 * Warns the operator once per pay-scale period. It gathers the periods touched by the run's
 * details that were not yet told, and asks PeriodesSansGrille which of them lack a grid. It
 * records those in mDites and lists them in one warning.
 */
#include "workbench/AvisPeriodesSansGrille.h"

#include "common/Prompter.h"
#include "core/UPayeType.h"
#include "core/ucalcul.h"

void TAvisPeriodesSansGrille::Signale(const TTraitement& t)
{
    if (!PayeInf || !PayeInf->Periodes || !PayeInf->Bareme)
        return;
    std::vector<int> touchees;
    for (int i = 0; i < t.DetailCount(); ++i)
        if (const TTraitement_detail* d = t.GetDetail(i); d && !mDites.contains(d->periode_bareme))
            touchees.push_back(d->periode_bareme);
    if (touchees.empty())
        return;
    const auto sansGrille = PeriodesSansGrille(*PayeInf->Periodes, *PayeInf->Bareme, touchees);
    if (sansGrille.empty())
        return;
    // Only periods without a grid are recorded; a touched period that has its own grid is checked
    // again on each later run.
    for (const TPeriodeSansGrille& p : sansGrille)
        mDites.insert(p.periode);
    ShowMessageBox(QStringLiteral("Barème"), TextePeriodesSansGrille(sansGrille), MsgIcon::Warning);
}
