#pragma once
// The page layout of the children's age control list: on each page the institution header,
// the title and the chosen list's subtitle, the column headings, then one row per employee
// of the report's query with its running number, matricule, name and number of children.
#include "platform/report/QuickRep.h"

#include <array>

/// The bands and elements of the list on `report` (all owned by the report).
class TChildrenListLayout
{
  public:
    explicit TChildrenListLayout(TQuickRep& report);

    std::array<TQRLabel*, 3> Entete{}; ///< institution header lines
    TQRLabel* SousTitre = nullptr;     ///< the chosen list
    TQRLabel* Age = nullptr;           ///< age heading under "NOMBRE D'ENFANTS"
    TQRBand* Detail = nullptr;         ///< one per row of the query
};
