#include "KIVLib/Palettes/StorageSceneControl.h"

#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/SystemUpdater.h"
#include "KIVLib/Core/KIVModelFiles.h"

namespace VARO {

namespace {

constexpr u32 kPictureMaterialKind = 1;

} // namespace

// The background load of one picture. It keeps itself alive from the moment it asks for
// the main thread until the main thread has seen it; a cancelled load hands nothing over,
// so a control that went away is never touched.
class StorageSceneControl::LoadOperation : public LoadStorageSceneOperation, public UpdateObserver
{
public:
    LoadOperation(const Path& file, BrickDatabase* brickDatabase, StorageSceneControl* control)
        : LoadStorageSceneOperation(file, brickDatabase), owner(control)
    {
    }

    bool Run() override
    {
        const bool result = LoadStorageSceneOperation::Run();
        if (!IsCancelled())
        {
            self = this;
            SystemUpdater::QueueConnect(this);
        }
        return result;
    }

    void Update() override
    {
        // Once only, whatever happened meanwhile.
        UpdateObserver::Disconnect();
        const RefPointer<LoadOperation> keep = self;
        self = nullptr;
        if (!IsCancelled() && owner && owner->loadOperation.Get() == this)
            owner->TakeResult(*this);
    }

    // Cancels on the main thread and forgets the control.
    void Abandon()
    {
        Cancel();
        owner = nullptr;
    }

private:
    StorageSceneControl* owner;
    RefPointer<LoadOperation> self;
};

StorageSceneControl::StorageSceneControl(ControlManager* controlManager,
                                         BrickConnectSceneManager* pictureSceneManager)
    : ModelControl(controlManager, pictureSceneManager)
{
    if (pictureSceneManager)
        database = pictureSceneManager->GetBrickDatabase();
}

StorageSceneControl::~StorageSceneControl()
{
    // The worker may still finish; its result is then never handed over, and the queue
    // is let go without waiting for it.
    DropLoad();
    queue = nullptr;
}

bool StorageSceneControl::SetFilePath(const Path& path)
{
    Show();
    DropLoad();
    filePath = path;
    // Another file's model must not stand for this one.
    scene = nullptr;
    Clear();
    return true;
}

bool StorageSceneControl::SetStorageScene(StorageScene2* model)
{
    Show();
    DropLoad();
    scene = model;
    Clear();
    return true;
}

StorageScene2* StorageSceneControl::GetStorageScene()
{
    if (scene)
        return scene.Get();
    // Read here rather than waiting for the worker: its pending result is then dropped.
    DropLoad();
    const RefPointer<StorageScene2> loaded = Make<StorageScene2>();
    if (KIVModelFiles::LoadModel(filePath, loaded.Get(), database.Get(), false))
    {
        scene = loaded;
        Clear();
    }
    return scene.Get();
}

void StorageSceneControl::RequestGeometry()
{
    if (!scene)
    {
        StartLoad();
        return;
    }
    BrickConnectSceneManager::LazyLoadData data;
    data.materialKind = kPictureMaterialKind;
    for (const RefPointer<StorageScene2::Brick>& brick : scene->bricks)
    {
        if (!brick)
            continue;
        data.AddDesignID(brick->designID);
        for (const RefPointer<StorageScene2::Part>& part : brick->parts)
        {
            if (!part)
                continue;
            data.AddMaterialIDs(part->materials);
            data.AddDecorationIDs(part->decorations);
        }
    }
    RequestLazyLoad(data);
}

void StorageSceneControl::StartLoad()
{
    if (loadOperation)
        return;
    ShowLoadingPlaceholder(kLoadingMarker);
    loadOperation = Make<LoadOperation>(filePath, database.Get(), this);
    if (!queue)
        queue = Make<OperationQueue>();
    queue->AddOperation(loadOperation.Get());
}

void StorageSceneControl::DropLoad()
{
    if (!loadOperation)
        return;
    loadOperation->Abandon();
    loadOperation = nullptr;
    if (GetLazyLoadId() == kLoadingMarker)
        ForgetRequest();
}

void StorageSceneControl::TakeResult(LoadStorageSceneOperation& operation)
{
    const RefPointer<LoadOperation> finished = loadOperation;
    loadOperation = nullptr;
    if (!operation.succeeded)
    {
        OnGeometryLoadFailed();
        return;
    }
    scene = operation.scene;
    ForgetRequest();
    Clear();
}

bool StorageSceneControl::OnGeometryLoaded()
{
    ModelControl::OnGeometryLoaded();
    ForgetRequest();
    Meshes().Clear();
    if (!scene)
        return true;
    for (const RefPointer<StorageScene2::Brick>& brick : scene->bricks)
    {
        if (!brick)
            continue;
        for (const RefPointer<StorageScene2::Part>& part : brick->parts)
        {
            if (part && !Meshes().AddStoredPart(*part, kPictureMaterialKind))
                return false;
        }
    }
    TakeCameraAngles();
    return true;
}

void StorageSceneControl::TakeCameraAngles()
{
    if (!scene->camera)
        return;
    const Matrix3D& rotation = scene->camera->transformation;
    const Vector3 direction = Vector3(0.0f, 0.0f, 1.0f) * rotation - Vector3(0.0f, 0.0f, 0.0f) * rotation;
    SetViewAngles(Vector2(direction.GetPitch(), direction.GetYaw()));
}

} // namespace VARO
