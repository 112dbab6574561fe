#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Assertions.h"
#include "Base/Geometry/Vector3.h"
#include "Connectivity/Brick.h"
#include "ModelIO/LazyLoadData.h"
#include "ModelIO/ModelLoaderProgressBarThread.h"
#include "Connectivity/Part.h"
#include "Connectivity/SceneToStorageMaps.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/Core/KIVModelFiles.h"
#include "KIVLib/Core/BrickPalette.h"
#include "Render/OpenGLRender/Camera.h"

namespace VARO {

namespace {

// What matching a stored brick against the palette looks at: its design and items, and each
// part's design, bone count, materials and decorations (not where the brick stands).
std::string PaletteMatchKey(const StorageScene2::Brick& stored)
{
    std::string key = std::to_string(stored.designID) + '/' + stored.itemNos.ToUTF8().GetData();
    for (const RefPointer<StorageScene2::Part>& part : stored.parts)
    {
        if (!part)
        {
            key += "|-";
            continue;
        }
        key += '|' + std::to_string(part->designID) + ':' + std::to_string(part->bones.GetSize());
        for (const RefPointer<StorageScene2::Bone>& bone : part->bones)
            key += bone ? "" : "!";
        for (u32 material : part->materials)
            key += ',' + std::to_string(material);
        key += ';';
        for (u32 decoration : part->decorations)
            key += ',' + std::to_string(decoration);
    }
    return key;
}

RefPointer<BrickPalette::Brick> MatchInPalette(BrickPalette& palette, const StorageScene2::Brick& stored,
                                               BrickDatabase& database)
{
    const RefPointer<BrickPalette::Brick> description = KIVModelFiles::CreatePaletteBrick(stored, &database);
    if (!description)
        return RefPointer<BrickPalette::Brick>();
    const BrickPalette::Brick* match = palette.FindBrick(*description, database);
    if (!match)
        match = palette.FindBrickForBucket(*description, database, 1);
    return RefPointer<BrickPalette::Brick>(const_cast<BrickPalette::Brick*>(match));
}

// The scene manager's request for the geometry, materials and decorations a load listed.
BrickConnectSceneManager::LazyLoadData ToSceneManagerRequest(const LazyLoadData& listed)
{
    BrickConnectSceneManager::LazyLoadData request;
    for (u32 design : listed.designs)
        request.AddDesignID(design);
    request.AddMaterialIDs(listed.materials);
    request.AddDecorationIDs(listed.decorations);
    return request;
}

} // namespace

// Saving.

void BrickConnectSceneControl::SaveToStorageScene2(StorageScene2& model)
{
    VARO_ASSERT(!modelLoad.IsRunning(), "the scene is read while the loading thread fills it");
    model.Clear();
    SceneToStorageMaps maps;
    RefPointer<StorageScene2::Camera> record = Make<StorageScene2::Camera>();
    model.camera = record;
    model.cameras.Append(record);
    if (camera)
    {
        // The record is where the camera stands; it keeps the identity when the view
        // matrix has no inverse.
        Matrix3D placement;
        if (placement.Invert(camera->GetViewMatrix()))
            record->transformation = placement;
        record->distance = Distance(camera->GetPosition(), camera->GetTarget());
        // Read back as the focal length, so a saved model opens with the same view.
        record->fieldOfView = camera->GetFocalLength();
    }
    if (scene)
        scene->SaveToStorageScene(model, maps);
    // A model without an instruction gets no empty record.
    if (bi && bi->HasInstruction())
        bi->SaveInstruction(model, maps);
}

// Loading.

bool BrickConnectSceneControl::StartModelLoad(StorageScene2* model)
{
    // A second load would reopen the scene update of the first and race its thread; a load
    // would free the bricks a running generation walks.
    if (!model || !scene || modelLoad.IsRunning() || IsLoading() || (bi && bi->IsGenerating()))
        return false;
    VARO_ASSERT(!loadingModel, "a model is kept for a load that no longer runs");
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnModelLoadStarted, model);
    // Joins and deletes the previous thread before the scene is touched.
    ModelLoaderProgressBarThread& thread = CreateLoadThread();
    Clear();
    modelLoad.Begin(scene.Get());
    loadingModel = model;
    loadPaletteMatches.clear();
    if (thread.StartLoad(scene.Get(), model, this, &loadedParts))
        return true;
    // Nobody will poll a thread that never ran: finish as a failed load at once.
    OnLoadFinished();
    return false;
}

void BrickConnectSceneControl::OnLoadStarted(StorageScene2* model)
{
    StartModelLoad(model);
}

void BrickConnectSceneControl::OnLoadFinished()
{
    if (!modelLoad.IsRunning())
        return;
    // Called once the thread has ended; should it still run, wait rather than share the scene.
    ModelLoadLifecycle::WaitForThread(GetLoadThread());
    const bool success = HasLoadedModel();
    if (success)
    {
        for (const RefPointer<Part>& part : loadedParts)
            AddFlexPart(part.Get());
        loadedParts.Clear();
        for (const RefPointer<Brick>& brick : scene->GetBricks())
            AddWireData(brick.Get());
        ApplyStoredCamera(loadingModel.Get());
        if (sceneManager && GetLoadThread())
            sceneManager->LoadLazyLoadData(ToSceneManagerRequest(GetLoadThread()->GetLazyLoadData()));
    }
    else
    {
        Clear();
    }
    const RefPointer<StorageScene2> model = loadingModel;
    loadingModel = nullptr;
    loadPaletteMatches.clear();
    // The thread has ended: the scene is the view's again before its news goes out, so
    // that what hears it (the commands asking whether the view is empty) sees the model.
    modelLoad.End(GetLoadThread());
    pendingAfterLoad = success && HasPendingMeshes();
    // After the scene's news of the loaded bricks, which would discard an edited model's
    // instruction.
    if (success && bi && loadingBI)
    {
        bi->TakeInstruction(*loadingBI);
        // The next load fills an instruction of its own, not the one now shown.
        loadingBI = BuildingInstructionHolder::Create();
    }
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnModelLoaded, model.Get(), success);
}

void BrickConnectSceneControl::AbortRunningLoad()
{
    if (ModelLoaderProgressBarThread* thread = GetLoadThread())
    {
        thread->Abort();
        thread->WaitUntilFinished();
    }
}

void BrickConnectSceneControl::CloseInterruptedLoad()
{
    if (!modelLoad.IsRunning())
        return;
    loadedParts.Clear();
    loadingModel = nullptr;
    modelLoad.End(GetLoadThread());
}

// What the loading thread asks of the view.

bool BrickConnectSceneControl::AssignPaletteBrick(const StorageScene2::Brick& stored, Brick& created,
                                                  BrickDatabase* database)
{
    BrickPalette* palette = GetBrickPalette();
    // A view without a palette (a viewer, a test) keeps every brick the database makes.
    if (!palette)
        return true;
    auto* brick = dynamic_cast<KIVBrick*>(&created);
    if (!brick || !database)
        return false;
    // A model repeats a few kinds of brick many times: each kind is matched once a load.
    const std::string key = PaletteMatchKey(stored);
    auto found = loadPaletteMatches.find(key);
    if (found == loadPaletteMatches.end())
        found = loadPaletteMatches.emplace(key, MatchInPalette(*palette, stored, *database)).first;
    if (!found->second)
        return false;
    // The palette's bricks are shared, never changed, by the bricks made from them.
    brick->SetPaletteBrick(found->second.Get());
    return true;
}

bool BrickConnectSceneControl::HasBuildingInstruction()
{
    return loadingBI != nullptr;
}

void BrickConnectSceneControl::LoadBuildingInstruction(const StorageScene2::BI& stored,
                                                       const StorageToSceneMaps& maps, Scene* loaded)
{
    if (loadingBI)
        loadingBI->LoadInstruction(stored, maps, loaded);
}

void BrickConnectSceneControl::ClearBuildingInstruction()
{
    if (loadingBI)
        loadingBI->ClearInstruction();
}

String BrickConnectSceneControl::GetModelBrickDescription(BrickDatabase* database,
                                                          const StorageScene2::Brick& stored)
{
    return KIVModelFiles::GetModelBrickDescription(database, stored);
}

} // namespace VARO
