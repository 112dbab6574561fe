#pragma once

#include "Base/Command.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerObserver.h"
#include "KIVLib/Core/BrickPaletteObserver.h"

namespace VARO {

class BrickConnectSceneManager;

// Starts an empty model through the application and then shows the start help. Disabled
// until the palette of the scene manager's building view first speaks (the palette is
// ready), enabled from then on.
class NewCommand : public Command, private BrickPaletteObserver, private BrickConnectSceneManagerObserver
{
public:
    // startHelp may be null: nothing then runs after a new model.
    NewCommand(BrickConnectSceneManager* manager, Command* startHelp);

    void FinalRelease() override;
    // Not guarded by the enabled flag: scripts may run it while it is disabled.
    void Do() override;
    void UpdateCommandEnable() override;

    BrickPalette* GetObservedPalette() const { return BrickPaletteObserver::GetSubject(); }

private:
    // BrickConnectSceneManagerObserver.
    void OnConnect(BrickConnectSceneManager* manager) override;
    void OnDisconnect(BrickConnectSceneManager* manager) override;
    void OnSceneControlChanged(BrickConnectSceneControl* previous,
                               BrickConnectSceneControl* current) override;

    // BrickPaletteObserver.
    void OnConnect(BrickPalette* palette) override;
    void OnDisconnect(BrickPalette* palette) override;
    void OnBagAdded(const BrickPalette::Bag* bag) override;
    void OnPaletteChanged() override;

    void FollowPaletteOf(BrickConnectSceneControl* view);

    RefPointer<Command> startHelp;
};

} // namespace VARO
