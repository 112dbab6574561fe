#pragma once

#include "Base/Command.h"

namespace VARO {

class NativeMenuItemWrapper;

// Reports a command's changes to the one native item that runs it.
class NativeMenuWrapperObserver : public CommandObserver
{
public:
    explicit NativeMenuWrapperObserver(NativeMenuItemWrapper* menuItem) : item(menuItem) {}

    // The item is going away; nothing more is reported to it.
    void ForgetItem() { item = nullptr; }

    void OnCommandEnabled(bool enabled) override;
    void OnCommandToggled(bool toggled) override;
    void OnDisconnect(Command* command) override;

private:
    NativeMenuItemWrapper* item;
};

} // namespace VARO
