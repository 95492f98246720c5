/*
 * Takes a layout identifier and does nothing with it.
 */
#include "platform/desktop/KeyboardLayout.h"

void ActivateKeyboardLayout(const QString&) {}
