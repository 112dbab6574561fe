/*
 * Turns palette presses into content for the click-and-stick tool. A brick press makes the tool
 * current, plays the sound, loads a copy of the brick and moves focus and cursor to the scene; a
 * model press makes the tool current and leaves the import to the application. The first notifier
 * is heard directly, a further one through the forwarder.
 */
#include "KIVLib/Modes/PickupBricksObserver.h"

#include "Base/Preferences.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Core/KIVResources.h"
#include "KIVLib/Palettes/BricksControlItemPressedNotifier.h"
#include "KIVLib/Palettes/PalettePreferences.h"
#include "KIVLib/Tools/ClickStickTool.h"
#include "Resources/SimpleSound.h"
#include "UI/ControlManager.h"

namespace VARO {

PickupBricksObserver::PickupBricksObserver(BrickConnectSceneManager* manager, BrickConnectSceneControl* view,
                                           ClickStickTool* tool)
    : sceneManager(manager), sceneControl(view), clickStickTool(tool)
{
    LoadPickUpSound();
    // Without preferences the sound loaded above simply stays.
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        PreferencesObserver::Connect(preferences.Get());
}

PickupBricksObserver::~PickupBricksObserver() = default;

void PickupBricksObserver::FinalRelease()
{
    PreferencesObserver::Disconnect();
    BricksControlItemPressedObserver::Disconnect();
    // The forwarder points back here without counting, so it has to forget this object in case
    // something else keeps it alive longer.
    if (forwarder)
    {
        forwarder->Forget();
        forwarder->Disconnect();
    }
    BricksControlItemPressedObserver::FinalRelease();
}

void PickupBricksObserver::ListenTo(BricksControlItemPressedNotifier* notifier)
{
    if (!notifier)
        return;
    // The object's own connection goes to the first notifier; while that is in place, later ones
    // go to the single forwarder, made on first need.
    if (!BricksControlItemPressedObserver::GetSubject())
    {
        BricksControlItemPressedObserver::Connect(notifier);
        return;
    }
    if (!forwarder)
        forwarder = Make<ItemPressedForwarder>(this);
    forwarder->Connect(notifier);
}

void PickupBricksObserver::LoadPickUpSound()
{
    pickUpSound = KIVResources::Get()->LoadSound(String("IA_pick-up.mp3"));
}

void PickupBricksObserver::OnBrickItemPressed(const PrimitiveElementBrick& brick)
{
    if (!sceneManager || !clickStickTool)
        return;
    sceneManager->SetCurrentTool(clickStickTool.Get());
    // A missing sound only makes the pick-up silent; the brick is still carried.
    if (pickUpSound)
        pickUpSound->Play();
    // The palette keeps its own record; the tool may turn the one it carries.
    ClickStickTool::BrickRecords content;
    content.Append(Make<PrimitiveElementBrick>(brick));
    clickStickTool->SetContent(content, true, nullptr, false, true);
    // Without a view the tool still gets its brick; only focus and cursor are skipped.
    if (sceneControl)
    {
        if (ControlManager* manager = sceneControl->GetManager())
            manager->SetFocus(sceneControl);
        sceneControl->SetCursor(ClickStickTool::kCarryCursor, true);
    }
}

void PickupBricksObserver::OnModelItemPressed(StorageScene2* model)
{
    // A null model is turned away before the tool is switched, so the current tool stays as it
    // was.
    if (!sceneManager || !clickStickTool || !model)
        return;
    sceneManager->SetCurrentTool(clickStickTool.Get());
    if (ApplicationServices* application = ApplicationServices::Get())
        application->ImportModel(model, clickStickTool.Get());
}

void PickupBricksObserver::OnPreferenceChanged(const String& key)
{
    if (!IsPreferenceKey(key, "PLAYSOUND"))
        return;
    // The shared sound switch may hear of the change after this observer does.
    KIVResources::Get()->OnPreferenceChanged(key);
    // Has to follow the call above, so that the sound is loaded under the new setting.
    LoadPickUpSound();
}

} // namespace VARO
