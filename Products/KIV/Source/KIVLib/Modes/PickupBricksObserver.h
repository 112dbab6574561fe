#pragma once

#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "KIVLib/Modes/ItemPressedForwarder.h"
#include "KIVLib/Palettes/BricksControlItemPressedObserver.h"

namespace VARO {

class BrickConnectSceneControl;
class BrickConnectSceneManager;
class ClickStickTool;
class SimpleSound;

// Turns a press on a brick of the brick palette, or on a template of the template
// selector, into bricks carried by the click-and-stick tool, with the pick-up sound.
class PickupBricksObserver : public BricksControlItemPressedObserver, public PreferencesObserver
{
public:
    PickupBricksObserver(BrickConnectSceneManager* sceneManager, BrickConnectSceneControl* sceneControl,
                         ClickStickTool* clickStickTool);
    ~PickupBricksObserver() override;

    void FinalRelease() override;

    // Hears the presses of one more notifier (the template selector beside the palette).
    void ListenTo(BricksControlItemPressedNotifier* notifier);

    void OnBrickItemPressed(const PrimitiveElementBrick& brick) override;
    void OnModelItemPressed(StorageScene2* model) override;
    void OnPreferenceChanged(const String& key) override;

    SimpleSound* GetPickUpSound() const { return pickUpSound.Get(); }

private:
    void LoadPickUpSound();

    RefPointer<BrickConnectSceneManager> sceneManager;
    BrickConnectSceneControl* sceneControl;
    RefPointer<ClickStickTool> clickStickTool;
    RefPointer<SimpleSound> pickUpSound;
    RefPointer<ItemPressedForwarder> forwarder;
};

} // namespace VARO
