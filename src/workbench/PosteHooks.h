#pragma once
// Windows of other units that the positions list and the position editor open. The program
// (app/main.cpp) or the units that own those windows set them; an action whose window is
// not set stays disabled.
#include <QString>

#include <functional>

struct TPosteHooks {
    /// Pay screens, each opened on the employee table's current row (its matricule given):
    /// monthly salary, back pay, bonus, comparative salary sheet.
    std::function<void(int matricule)> ShowPosteTraitement;
    std::function<void(int matricule)> ShowPosteRappel;
    std::function<void(int matricule)> ShowPostePrime;
    std::function<void(int matricule)> ShowPosteCompareTrait;
    /// Employee search: moves db_bv_personne to the employee found and gives its
    /// matricule (empty when none was chosen).
    std::function<QString()> FindPersonne;
    /// The main window's print action (the document menu); it reads the list's selected
    /// rows through FPoste_Liste->SelectedMatricules().
    std::function<void()> Print;
    /// Bank-account entry on a 20-character account (bank 3, agency 5, account 10, key 2);
    /// true when accepted, with the new account in `rib`.
    std::function<bool(QString& rib)> EditRIB;
};

/// The hooks in force (all empty until set).
extern TPosteHooks PosteHooks;
