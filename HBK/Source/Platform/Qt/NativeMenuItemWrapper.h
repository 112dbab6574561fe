#pragma once

#include "Base/RefPointer.h"
#include "Platform/Qt/NativeMenuWrapperObserver.h"

#include <QAction>

#include <functional>

namespace VARO {

class Command;

// A native menu item that runs a command. It is enabled while the command is
// and the menu is not blocked (a modal run, a minimised window), and shows
// the command's toggled state as a check mark from the start. The menu model
// keeps the command alive; the item holds no reference to it.
class NativeMenuItemWrapper : public QAction
{
    Q_OBJECT

public:
    using BlockedQuery = std::function<bool()>;

    NativeMenuItemWrapper(const QString& title, const QKeySequence& keyEquivalent, Command* command,
                          BlockedQuery isBlocked, QObject* parent);
    ~NativeMenuItemWrapper() override;

    Command* GetCommand() const { return command; }

    // Takes the enabled state from the command and the blocked query.
    void Validate();
    // Stops following the command; the item stays, disabled.
    void Detach();

    void OnCommandToggled(bool toggled);
    void OnCommandGone();

private:
    void Clicked();

    Command* command;
    BlockedQuery blocked;
    RefPointer<NativeMenuWrapperObserver> observer;
};

} // namespace VARO
