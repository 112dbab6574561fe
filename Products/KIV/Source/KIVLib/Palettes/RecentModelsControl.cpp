/*
 * Shows the application's recent model files as a matrix of items. Create loads the skin, fills
 * the list from the application and then subscribes; each later change notice builds one item and
 * puts it at the front. The items array holds the order, and ShowItems rebuilds the child controls
 * from it, so a change to the array has to be followed by that call.
 */
#include "KIVLib/Palettes/RecentModelsControl.h"

#include "Base/MainUpdater.h"
#include "Base/TraceHook.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "UI/ControlKitServices.h"
#include "UI/RenderControlManager.h"

namespace VARO {

namespace {

void TraceMissing(const char* reason, const String& entry)
{
    String line(reason);
    line += entry;
    Trace(line);
}

} // namespace

RecentModelsControl::RecentModelsControl(ControlManager* owner, BrickConnectSceneControl* view)
    : MatrixLayoutControl(owner), sceneManager(view ? view->GetSceneManager() : nullptr)
{
}

RecentModelsControl::~RecentModelsControl() = default;

void RecentModelsControl::FinalRelease()
{
    // Disconnecting comes first, so no change notice arrives while the base class releases.
    KIVApplicationObserver::Disconnect();
    MatrixLayoutControl::FinalRelease();
}

bool RecentModelsControl::Create()
{
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    skin = KIVControlMaking::LoadTexture(String(ControlKitServices::SkinPicture),
                                            renderManager ? renderManager->GetRender() : nullptr);
    if (!skin)
        return false;
    SetEnable(true);
    SetVisible(true);
    SetActive(true);
    Fill();
    // Connected only after Fill, so a change notice cannot reach this control while the list is
    // being built.
    if (ApplicationServices* application = ApplicationServices::Get())
        KIVApplicationObserver::Connect(application);
    return true;
}

void RecentModelsControl::Fill()
{
    RemoveControls();
    ApplicationServices* application = ApplicationServices::Get();
    if (!application)
        return;
    // A copy: the application's list changes below.
    const BasicArray<String> entries = application->GetRecentModels();
    BasicArray<String> missing;
    u32 looked = 0;
    for (const String& entry : entries)
    {
        if (looked == kMaximumItems)
            break;
        // Entries that fail count towards the limit too: if two of the first kMaximumItems fail,
        // two fewer items show, and later entries are neither checked nor removed.
        ++looked;
        const RefPointer<RecentModelControl> item = MakeItem(entry);
        if (!item)
        {
            missing.Append(entry);
            continue;
        }
        items.Append(item);
        AddControl(item.Get());
    }
    // This also drops entries whose file exists but whose item could not be created.
    application->RemoveRecentModels(missing);
}

RefPointer<RecentModelsControl::RecentModelControl> RecentModelsControl::MakeItem(const String& entry)
{
    Path path;
    if (!path.Append(entry))
    {
        TraceMissing("Could not find folder that should contain the file: ", entry);
        return nullptr;
    }
    if (!path.FileExists())
    {
        TraceMissing("Could not find recent file: ", entry);
        return nullptr;
    }
    RefPointer<RecentModelControl> item = MakeItem(path);
    if (!item)
        TraceMissing("Could not Create StorageSceneControl from file: ", entry);
    return item;
}

RefPointer<RecentModelsControl::RecentModelControl> RecentModelsControl::MakeItem(const Path& path)
{
    const RefPointer<RecentModelControl> item = Make<RecentModelControl>(GetManager());
    if (!item->Create(this, path))
        return nullptr;
    return item;
}

void RecentModelsControl::AddRecentModel(const Path& path)
{
    // Built before the list is touched, so a failure leaves the shown items as they were.
    const RefPointer<RecentModelControl> item = MakeItem(path);
    if (!item)
        return;
    // The same text names the same file, whichever folder object the path holds.
    const String text = path.GetString(true);
    for (u32 index = 0; index < items.GetSize(); ++index)
    {
        // Case is ignored, so a file opened again moves to the front instead of appearing twice.
        if (items[index]->GetPath().GetString(true).EqualsNoCase(text))
        {
            DropItem(index);
            break;
        }
    }
    // Checked after the duplicate is gone: reopening a listed file in a full list costs no other
    // item its place.
    if (items.GetSize() >= kMaximumItems)
        DropItem(items.GetSize() - 1);
    items.Insert(0, item);
    ShowItems();
}

void RecentModelsControl::DropItem(u32 index)
{
    // Has to precede Erase, after which this index names the next item or none.
    ReleaseAfterUpdate(items[index].Get());
    items.Erase(index);
}

void RecentModelsControl::ShowItems()
{
    RemoveControls();
    for (const RefPointer<RecentModelControl>& item : items)
        AddControl(item.Get());
}

void RecentModelsControl::OnRecentModelsChanged(const Path& path)
{
    AddRecentModel(path);
}

} // namespace VARO
