#pragma once

#include "Base/Command.h"
#include "Base/CommandObserver.h"
#include "Base/RefPointer.h"
#include "UI/ButtonControl.h"

namespace VARO {

// A push button bound to a command: connect it to the command (Connect) and
// it follows the command's enabled state and runs the command on a left click.
class CommandButtonControl : public ButtonControl, public CommandObserver
{
public:
    explicit CommandButtonControl(ControlManager* owner);
    ~CommandButtonControl() override;

    void FinalRelease() override;

    // Connecting to another command releases the old one.
    using CommandObserver::Connect;
    using CommandObserver::Disconnect;
    Command* GetCommand() const { return command.Get(); }

    void OnMouseClicked(const Vector2& point, int button) override;

    // CommandObserver; the render control's own observer calls stay visible.
    using TextLayoutObserver::OnConnect;
    using TextLayoutObserver::OnDisconnect;
    using TextureObserver::OnConnect;
    using TextureObserver::OnDisconnect;
    void OnConnect(Command* connected) override;
    void OnDisconnect(Command* disconnected) override;
    void OnCommandEnabled(bool enabled) override;

private:
    RefPointer<Command> command;
};

} // namespace VARO
