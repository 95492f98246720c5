/*
 * Builds record-navigation bars. LookOf maps each NavButton to a standard style icon and a French
 * tooltip. AddNavigatorButtons creates one tool button per requested slot and hands it to the
 * caller through the slot's Target pointer. It then ends the bar with a stretch, which keeps the
 * buttons packed at its start.
 */
#include "workbench/GridNavigator.h"

#include <QBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace
{

struct NavLook {
    QStyle::StandardPixmap Icon;
    const char16_t* Hint;
};

NavLook LookOf(NavButton button)
{
    switch (button) {
    case NavButton::First:
        return {QStyle::SP_MediaSkipBackward, u"Premier"};
    case NavButton::Prior:
        return {QStyle::SP_MediaSeekBackward, u"Précédent"};
    case NavButton::Next:
        return {QStyle::SP_MediaSeekForward, u"Suivant"};
    case NavButton::Last:
        return {QStyle::SP_MediaSkipForward, u"Dernier"};
    case NavButton::Insert:
        return {QStyle::SP_FileDialogNewFolder, u"Insérer"};
    case NavButton::Delete:
        return {QStyle::SP_TrashIcon, u"Supprimer"};
    case NavButton::Edit:
        return {QStyle::SP_FileDialogDetailedView, u"Modifier"};
    case NavButton::Post:
        return {QStyle::SP_DialogApplyButton, u"Valider"};
    case NavButton::Cancel:
        return {QStyle::SP_DialogCancelButton, u"Annuler la saisie"};
    case NavButton::Refresh:
        return {QStyle::SP_BrowserReload, u"Rafraîchir"};
    }
    // This is reached only for a value outside the listed enumerators, and it gives an empty hint.
    return {QStyle::SP_CustomBase, u""};
}

} // namespace

void AddNavigatorButtons(QBoxLayout* bar, QStyle* style, std::initializer_list<NavButtonSlot> buttons)
{
    for (const NavButtonSlot& slot : buttons) {
        // Each entry is looked up independently, so the same NavButton listed twice gives two
        // buttons with the same look.
        const NavLook look = LookOf(slot.Button);
        auto* b = new QToolButton;
        b->setIcon(style->standardIcon(look.Icon));
        b->setToolTip(QString::fromUtf16(look.Hint));
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        *slot.Target = b;
    }
    bar->addStretch(1);
}
