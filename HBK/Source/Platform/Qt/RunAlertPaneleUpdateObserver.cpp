/*
 * Asks the user a question in a message box, or gets the answer from an installed responder
 * instead, and reduces it to 0, 1 or 2. Run checks for a desktop application, notes whether the
 * main loop is running, then goes to the responder or to ShowPanel and keeps the answer in result.
 * The title and button texts are held as pointers, so the caller's strings must live until Run
 * returns.
 */
#include "Platform/Qt/RunAlertPaneleUpdateObserver.h"

#include "Platform/Qt/AlertPanelResponder.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/KeyboardReturn.h"
#include "Platform/Qt/QtStrings.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>

namespace VARO {

namespace {

// The release store and acquire load pair up: a thread that sees the responder in Run also sees
// what was written to it before SetResponder.
std::atomic<AlertPanelResponder*> installedResponder{nullptr};

// A null text means the panel has no such button, and the null result tells ShowPanel so.
QPushButton* AddButton(QMessageBox& box, const String* text, QMessageBox::ButtonRole role)
{
    return text != nullptr ? box.addButton(ToQString(*text), role) : nullptr;
}

} // namespace

RunAlertPaneleUpdateObserver::RunAlertPaneleUpdateObserver(const String& messageText, const String* titleText,
                                                           const String* defaultTitle,
                                                           const String* alternateTitle,
                                                           const String* otherTitle)
    : message(messageText), title(titleText), defaultButton(defaultTitle), alternateButton(alternateTitle),
      otherButton(otherTitle)
{
}

void RunAlertPaneleUpdateObserver::SetResponder(AlertPanelResponder* responder)
{
    installedResponder.store(responder, std::memory_order_release);
}

int RunAlertPaneleUpdateObserver::MapAnswer(int answer)
{
    // A responder's 0 and 1 pass unchanged; everything else, such as -1 or 7, becomes 2.
    return answer == 0 || answer == 1 ? answer : 2;
}

int RunAlertPaneleUpdateObserver::Run()
{
    // Stays -1 if Run leaves early, so GetResult then differs from the 1 that Run returns.
    result = -1;
    // Widgets need the desktop application.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return 1;
    const Application* application = Application::Get();
    // Set before the answer is sought, so a responder can already read it from the panel it is
    // given.
    appWasRunning = application != nullptr && application->IsRunning();
    // The panel runs its own event loop, so it needs no running main loop.
    if (AlertPanelResponder* responder = installedResponder.load(std::memory_order_acquire))
        result = MapAnswer(responder->Answer(*this));
    else
        ShowPanel();
    return result;
}

void RunAlertPaneleUpdateObserver::ShowPanel()
{
    // Declared before the box, so it is destroyed after it.
    const KeyboardReturn keyboard;
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    // The message is shown as it is: never read as markup or a format.
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(message));
    if (title != nullptr)
        box.setWindowTitle(ToQString(*title));

    // A named string, because AddButton takes a pointer to it.
    const String standardDefault("OK");
    QPushButton* defaultChoice =
        AddButton(box, defaultButton != nullptr ? defaultButton : &standardDefault, QMessageBox::AcceptRole);
    QPushButton* alternateChoice = AddButton(box, alternateButton, QMessageBox::RejectRole);
    AddButton(box, otherButton, QMessageBox::ActionRole);
    box.setDefaultButton(defaultChoice);
    // Escape or closing the window then counts as the alternate answer. If OK is the sole button,
    // Qt makes it the escape button itself, and closing gives 0.
    if (alternateChoice != nullptr)
        box.setEscapeButton(alternateChoice);
    box.exec();

    const QAbstractButton* clicked = box.clickedButton();
    // The null tests matter: with no alternate button and nothing clicked, both pointers would be
    // null and compare equal, giving 1 instead of 2.
    if (clicked != nullptr && clicked == defaultChoice)
        result = 0;
    else if (clicked != nullptr && clicked == alternateChoice)
        result = 1;
    else
        result = 2;
}

} // namespace VARO
