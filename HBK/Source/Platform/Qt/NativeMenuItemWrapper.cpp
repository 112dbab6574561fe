#include "Platform/Qt/NativeMenuItemWrapper.h"

#include "Base/Command.h"

#include <QPointer>

namespace VARO {

NativeMenuItemWrapper::NativeMenuItemWrapper(const QString& title, const QKeySequence& keyEquivalent,
                                             Command* itemCommand, BlockedQuery isBlocked, QObject* parent)
    : QAction(title, parent), command(itemCommand), blocked(std::move(isBlocked))
{
    setShortcut(keyEquivalent);
    // Only the command sets the check mark: a click must not flip it by itself.
    setCheckable(command->GetToggleable() || command->GetToggled());
    setChecked(command->GetToggled());
    observer = new NativeMenuWrapperObserver(this);
    observer->Connect(command);
    connect(this, &QAction::triggered, this, &NativeMenuItemWrapper::Clicked);
    Validate();
}

NativeMenuItemWrapper::~NativeMenuItemWrapper()
{
    Detach();
}

void NativeMenuItemWrapper::Validate()
{
    setEnabled(command != nullptr && !(blocked && blocked()) && command->GetEnable());
}

void NativeMenuItemWrapper::Detach()
{
    if (observer)
    {
        observer->ForgetItem();
        observer = nullptr;
    }
    command = nullptr;
    setEnabled(false);
}

void NativeMenuItemWrapper::OnCommandToggled(bool toggled)
{
    if (toggled && !isCheckable())
        setCheckable(true);
    setChecked(toggled);
}

void NativeMenuItemWrapper::OnCommandGone()
{
    command = nullptr;
    setEnabled(false);
}

void NativeMenuItemWrapper::Clicked()
{
    // Qt flips a checkable item on a click; the command's state decides.
    if (isCheckable() && command)
        setChecked(command->GetToggled());
    if (!command || (blocked && blocked()) || !command->GetEnable())
        return;
    // Do may rebuild the menu bar, which retires this item.
    const QPointer<NativeMenuItemWrapper> self(this);
    const RefPointer<Command> running(command);
    running->Do();
    if (self && self->command && self->isCheckable())
        self->setChecked(self->command->GetToggled());
}

} // namespace VARO
