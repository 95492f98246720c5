#pragma once
// The bar of record-navigation tool buttons that goes with a grid.
#include <initializer_list>

class QBoxLayout;
class QStyle;
class QToolButton;

/// The buttons a navigator bar can hold; each has its own icon and French hint.
enum class NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

/// One button to add and the member that receives it.
struct NavButtonSlot {
    NavButton Button;
    QToolButton** Target;
};

/// Adds to `bar` one tool button per entry of `buttons`, in that order, then a stretch. The
/// buttons take no focus, so that the grid or the field being typed in keeps it.
void AddNavigatorButtons(QBoxLayout* bar, QStyle* style, std::initializer_list<NavButtonSlot> buttons);
