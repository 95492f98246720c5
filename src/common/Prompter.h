#pragma once
#include <QString>

/// Kinds, button sets and answers of the modal message boxes.
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

/// Where the payroll logic sends its messages and questions. The program shows modal
/// boxes; tests record the messages and answer from a script, so no test blocks on a box.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual MsgAnswer Ask(MsgIcon icon, const QString& title, const QString& text,
                          MsgButtons buttons, MsgAnswer defaultAnswer) = 0;
};

/// The prompter in force. Without one installed, messages go to standard error and
/// questions take their default answer.
Prompter& AppPrompter();
/// Installs a prompter (not owned); nullptr restores the default.
void SetAppPrompter(Prompter* prompter);

/// A plain message box with an OK button (title: the program's name).
void ShowMessage(const QString& text);
/// A message box with a title and an icon.
void ShowMessageBox(const QString& title, const QString& text, MsgIcon icon = MsgIcon::Information);
/// A Yes/No question; true for Yes.
bool AskYesNo(const QString& title, const QString& text, MsgAnswer defaultAnswer = MsgAnswer::Yes);
/// An OK/Cancel question; true for OK.
bool AskOkCancel(const QString& title, const QString& text, MsgAnswer defaultAnswer = MsgAnswer::Ok);

/// While it lives, every message box and question goes to the prompter in force with
/// `title` as its title: the boxes of one window all carry that window's name.
class ScopedPromptTitle : public Prompter {
public:
    explicit ScopedPromptTitle(QString title);
    ~ScopedPromptTitle() override;
    ScopedPromptTitle(const ScopedPromptTitle&) = delete;
    ScopedPromptTitle& operator=(const ScopedPromptTitle&) = delete;
    MsgAnswer Ask(MsgIcon icon, const QString& title, const QString& text, MsgButtons buttons,
                  MsgAnswer defaultAnswer) override;

private:
    Prompter* mPrevious;
    QString mTitle;
};

/// Installs a prompter for the lifetime of the guard.
class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter& p) { SetAppPrompter(&p); }
    ~ScopedPrompter() { SetAppPrompter(nullptr); }
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;
};
