/*
 * Saves the selected bricks as a model file of their own in the user's data directory and adds it
 * to the brick palette. Do copies the bricks into a scratch scene, turns that into a storage
 * model, marks it with the current brand, writes it under a fresh GUID and only then hands it to
 * the palette. The scratch scene lives as long as the command and has to be empty between runs.
 */
#include "KIVLib/Commands/GroupToLibraryCommand.h"

#include "Base/Assertions.h"
#include "Base/Guid.h"
#include "Base/KIVBrands.h"
#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneCopyMaps.h"
#include "Connectivity/SceneToStorageMaps.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/Commands/CommandAlerts.h"
#include "KIVLib/Core/BrickPalette.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "Resources/LocalizedString.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

// Groups, bricks, parts and elements keep their behaviours; the scene's own stay behind.
constexpr u32 kCopiedBehaviours = Scene::CopyGroupsAndTheirBehaviors | Scene::CopyBrickBehaviors |
                                  Scene::CopyPartBehaviors | Scene::CopyElementBehaviors;

} // namespace

// The scratch scene needs the view, its manager and the manager's BrickConnect; if one is missing
// it stays null, and Do reports a failure instead of copying.
GroupToLibraryCommand::GroupToLibraryCommand(BrickConnectSceneControl* view) : SelectionCommand(view)
{
    BrickConnectSceneManager* manager = view ? view->GetSceneManager() : nullptr;
    BrickConnect* connect = manager ? manager->GetBrickConnect() : nullptr;
    if (connect)
        scratchScene = connect->CreateSceneWithPhysics(nullptr);
}

GroupToLibraryCommand::~GroupToLibraryCommand()
{
    if (scratchScene)
        scratchScene->FinalRelease();
}

// Brand text "A" and GUID text "B" give "LibraryGroups/A/B.qbzml". Write splits the result at its
// last slash into folder and file name.
String GroupToLibraryCommand::MakeRelativeName(const String& brandText, const String& guidText)
{
    String name("LibraryGroups/");
    name += brandText;
    name += "/";
    name += guidText;
    name += ".qbzml";
    return name;
}

void GroupToLibraryCommand::MarkBrand(StorageScene2& model, const String& brandText)
{
    model.metas.Append(StorageScene2::Meta(String("Brand"), String("name"), brandText));
}

void GroupToLibraryCommand::Do()
{
    BrickConnectSceneControl* view = GetSceneControl();
    ApplicationServices* application = ApplicationServices::Get();
    if (!view || view->GetSelection().IsEmpty() || !application)
        return;
    String brandText;
    ToString(application->GetBrand(), brandText);
    // Without a scene of its own the selection cannot be copied out of the model.
    if (!scratchScene)
    {
        // No GUID exists yet at this point, so the reported name has an empty file stem.
        ReportFailure(MakeRelativeName(brandText, String()));
        return;
    }
    const RefPointer<StorageScene2> model = StoreSelection(*view);
    if (!model)
        return;
    // Done before Write, so the file and the model given to the palette both carry the brand.
    MarkBrand(*model, brandText);
    Guid guid;
    guid.Generate();
    String guidText;
    guid.ToString(guidText);
    Path path;
    // Write has already told the user of a failure, and leaving here keeps a model without a file
    // out of the palette.
    if (!Write(*model, MakeRelativeName(brandText, guidText), path))
        return;
    if (BrickPalette* palette = application->GetBrickPalette())
        palette->AddModel(model.Get(), path);
}

// Returns null if the selection yields no bricks or the view has no scene, and Do then ends
// without an alert. The copy works on bricks, not parts, so selecting one part of a brick takes
// the whole brick along.
RefPointer<StorageScene2> GroupToLibraryCommand::StoreSelection(BrickConnectSceneControl& view)
{
    BasicArray<Part*> selected;
    for (const RefPointer<Part>& part : view.GetSelection())
        selected.Append(part.Get());
    BasicArray<RefPointer<Brick>> bricks;
    Scene::CollectBricksOfParts(selected, bricks);
    if (bricks.IsEmpty() || !view.GetScene())
        return nullptr;
    // Emptied after every run, so a run saves its own selection and nothing else.
    VARO_ASSERT(scratchScene->IsEmpty(), "the scratch scene holds bricks of an earlier run");
    Scene::CopyMaps copyMaps;
    view.GetScene()->CopyBricks(bricks, scratchScene.Get(), copyMaps, true, kCopiedBehaviours);
    const RefPointer<StorageScene2> model = Make<StorageScene2>();
    SceneToStorageMaps storageMaps;
    scratchScene->SaveToStorageScene(*model, storageMaps);
    // Only after the save, which reads the scratch scene. Clearing it here is what makes the
    // assertion above hold for the next run.
    scratchScene->Clear();
    return model;
}

bool GroupToLibraryCommand::Write(const StorageScene2& model, const String& relativeName, Path& written)
{
    ApplicationServices* application = ApplicationServices::Get();
    const RefPointer<Directory> userData = application ? application->GetUserDataDirectory() : nullptr;
    // For "LibraryGroups/A/B.qbzml" the folder is "LibraryGroups/A" and the file "B.qbzml". The
    // name must contain a slash.
    const u32 lastSlash = relativeName.ReverseFind(UniChar('/'));
    const String folderName = relativeName.SubString(0, lastSlash);
    const RefPointer<Directory> folder = userData ? userData->OpenDirectory(folderName, true) : nullptr;
    if (!folder)
    {
        ReportFailure(relativeName);
        return false;
    }
    written.SetFromElement(folder.Get());
    const RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
    // Save is tried only once the file name has been appended, so a rejected name cannot lead to
    // writing at the folder's own path. Either failure ends in the same report, and the path in
    // written counts only when true is returned.
    if (!written.Append(relativeName.SubString(lastSlash + 1)) || !saver->Save(written, model))
    {
        Trace(saver->GetErrorText(), true);
        ReportFailure(Platform::PathToNativePath(written.GetString(true)));
        return false;
    }
    return true;
}

void GroupToLibraryCommand::ReportFailure(const String& where)
{
    ShowCommandWarning(LocalizedString(String("UNABLETOSAVELIBRARYGROUP")), where);
}

} // namespace VARO
