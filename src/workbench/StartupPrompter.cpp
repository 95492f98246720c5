/*
 * Answers the payroll code's questions with a modal QMessageBox. The icon comes from a lookup
 * table, and the buttons are built from MsgButtons with French captions and Qt roles. The button
 * for defaultAnswer becomes the default, and the clicked button is mapped back to its answer.
 * InstallMessageBoxPrompter registers one instance for the rest of the run.
 */
#include "workbench/StartupPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

MsgAnswer TMessageBoxPrompter::Ask(MsgIcon icon, const QString& title, const QString& text,
                                   MsgButtons buttons, MsgAnswer defaultAnswer)
{
    static const std::pair<MsgIcon, QMessageBox::Icon> kIcons[] = {
        {MsgIcon::None, QMessageBox::NoIcon},         {MsgIcon::Information, QMessageBox::Information},
        {MsgIcon::Warning, QMessageBox::Warning},     {MsgIcon::Error, QMessageBox::Critical},
        {MsgIcon::Question, QMessageBox::Question},
    };
    QMessageBox box(QApplication::activeWindow());
    // An icon with no entry leaves the box without an icon.
    for (const auto& [ours, theirs] : kIcons)
        if (ours == icon)
            box.setIcon(theirs);
    box.setWindowTitle(title);
    box.setText(text);

    // The buttons in the order they show, with their French captions and roles.
    struct Button {
        MsgAnswer answer;
        QString caption;
        QMessageBox::ButtonRole role;
    };
    std::vector<Button> wanted;
    switch (buttons) {
    case MsgButtons::Ok:
        wanted = {{MsgAnswer::Ok, QStringLiteral("OK"), QMessageBox::AcceptRole}};
        break;
    case MsgButtons::OkCancel:
        wanted = {{MsgAnswer::Ok, QStringLiteral("OK"), QMessageBox::AcceptRole},
                  {MsgAnswer::Cancel, QStringLiteral("Annuler"), QMessageBox::RejectRole}};
        break;
    case MsgButtons::YesNo:
        wanted = {{MsgAnswer::Yes, QStringLiteral("&Oui"), QMessageBox::YesRole},
                  {MsgAnswer::No, QStringLiteral("&Non"), QMessageBox::NoRole}};
        break;
    case MsgButtons::YesNoCancel:
        wanted = {{MsgAnswer::Yes, QStringLiteral("&Oui"), QMessageBox::YesRole},
                  {MsgAnswer::No, QStringLiteral("&Non"), QMessageBox::NoRole},
                  {MsgAnswer::Cancel, QStringLiteral("Annuler"), QMessageBox::RejectRole}};
        break;
    }
    std::vector<std::pair<QAbstractButton*, MsgAnswer>> made;
    for (const Button& b : wanted) {
        QPushButton* button = box.addButton(b.caption, b.role);
        made.emplace_back(button, b.answer);
        // A default answer that matches none of the buttons leaves Qt's own choice of default
        // button.
        if (b.answer == defaultAnswer)
            box.setDefaultButton(button);
    }
    // Escape (or closing the box) gives the last answer offered: Cancel, No or OK.
    box.setEscapeButton(made.back().first);
    box.exec();
    for (const auto& [button, answer] : made)
        if (box.clickedButton() == button)
            return answer;
    // A close that matches no button gives the last answer, for example Cancel for YesNoCancel.
    return made.back().second;
}

void InstallMessageBoxPrompter()
{
    // Static, so the pointer handed to SetAppPrompter stays valid until the program ends.
    static TMessageBoxPrompter prompter;
    SetAppPrompter(&prompter);
}
