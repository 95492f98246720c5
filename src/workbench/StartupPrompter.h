#pragma once
// The program's prompter: every message and question of the payroll code as a modal
// message box with French buttons.
#include "common/Prompter.h"

/// Shows Prompter questions as QMessageBox windows over the active window.
class TMessageBoxPrompter : public Prompter {
public:
    MsgAnswer Ask(MsgIcon icon, const QString& title, const QString& text, MsgButtons buttons,
                  MsgAnswer defaultAnswer) override;
};

/// Installs the message-box prompter for the rest of the run (after QApplication exists).
void InstallMessageBoxPrompter();
