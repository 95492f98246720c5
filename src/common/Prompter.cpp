/*
 * Routes message boxes and questions to the installed prompter, or else to a fallback that prints
 * the title and text to standard error and returns the default answer. ScopedPromptTitle installs
 * itself when built and hands each call, with its own title, to the prompter it replaced; when
 * destroyed it puts that one back. Nested guards must therefore end in the reverse order of their
 * creation, or a guard already gone would be restored.
 */
#include "common/Prompter.h"

#include <cstdio>
#include <utility>

namespace {
class StderrPrompter : public Prompter {
public:
    MsgAnswer Ask(MsgIcon, const QString& title, const QString& text, MsgButtons,
                  MsgAnswer defaultAnswer) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
        return defaultAnswer;
    }
};
StderrPrompter gDefault;
Prompter* gPrompter = nullptr;
const QString kAppTitle = QStringLiteral("Velmora");
}

Prompter& AppPrompter() { return gPrompter ? *gPrompter : gDefault; }
void SetAppPrompter(Prompter* prompter) { gPrompter = prompter; }

ScopedPromptTitle::ScopedPromptTitle(QString title) : mPrevious(&AppPrompter()), mTitle(std::move(title))
{
    SetAppPrompter(this);
}

// Restores nullptr rather than the fallback's address, so that SetAppPrompter's rule that nullptr
// means the default still holds.
ScopedPromptTitle::~ScopedPromptTitle() { SetAppPrompter(mPrevious == &gDefault ? nullptr : mPrevious); }

MsgAnswer ScopedPromptTitle::Ask(MsgIcon icon, const QString&, const QString& text, MsgButtons buttons,
                                 MsgAnswer defaultAnswer)
{
    return mPrevious->Ask(icon, mTitle, text, buttons, defaultAnswer);
}

void ShowMessage(const QString& text)
{
    AppPrompter().Ask(MsgIcon::None, kAppTitle, text, MsgButtons::Ok, MsgAnswer::Ok);
}

void ShowMessageBox(const QString& title, const QString& text, MsgIcon icon)
{
    AppPrompter().Ask(icon, title, text, MsgButtons::Ok, MsgAnswer::Ok);
}

bool AskYesNo(const QString& title, const QString& text, MsgAnswer defaultAnswer)
{
    return AppPrompter().Ask(MsgIcon::Question, title, text, MsgButtons::YesNo, defaultAnswer)
           == MsgAnswer::Yes;
}

bool AskOkCancel(const QString& title, const QString& text, MsgAnswer defaultAnswer)
{
    return AppPrompter().Ask(MsgIcon::Question, title, text, MsgButtons::OkCancel, defaultAnswer)
           == MsgAnswer::Ok;
}
