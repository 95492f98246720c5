#pragma once
// Keyboard layout switching. The desktop keeps the layout the user chose; entering an
// Arabic field changes nothing here (such fields are laid out right to left instead).
#include <QString>

/// Activates a keyboard layout by identifier ("0000040c", "00000401", "00000409"): no-op.
void ActivateKeyboardLayout(const QString& layoutId);
