/*
 * Draws the guide as it stands at the moment. A frame starts in OnRender, which gathers the bricks
 * at rest in the application's collision scene and the parts in flight, then queues the meshes of
 * the gathered bricks under their current matrices. Meshes are built when a brick is first drawn
 * and stay in geometryCache, so later frames change matrices but not geometry.
 * CreateBrickPictureControl takes another path: it records whole scene bricks for a separate
 * control and leaves the cache alone.
 */
#include "KIVLib/Modes/BGMode.h"

#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/BuildingInstructions/BGApplication.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/BrickMeshSet.h"
#include "KIVLib/BuildingView/SceneManagerBrickMeshSource.h"
#include "KIVLib/Core/SceneBrickRecord.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "Render/OpenGLRender/RenderQueue.h"

#include <algorithm>

namespace VARO {

namespace {

constexpr u32 kGuideMeshKind = 2;
constexpr float kPictureSide = 100.0f;

} // namespace

// A null value marks a brick at rest, any other value the flight that moves it. The values point
// into activeParts, so the map must be used up before that deque changes. The caller has already
// checked that the application and its collision scene exist.
void BGMode::CollectShownBricks(ShownBricks& shown)
{
    for (BIBrickPrimitive* primitive : GetApplication()->GetCollisionScene()->GetPrimitives())
        shown[primitive] = nullptr;
    // Flights are entered after the standing bricks, so a primitive found in both ends up with its
    // flight and is drawn once, at its moving place.
    for (ActivePart& part : activeParts)
    {
        BIBrick* brick = part.event->GetBrick();
        if (!brick)
            continue;
        // A moving substep is drawn as one unit.
        if (brick->IsSubstep())
        {
            // If a substep of three primitives stands in the scene and also flies, its three
            // entries leave and one for the substep enters. Left in, the primitives would be drawn
            // a second time at their resting places.
            for (BIBrickPrimitive* primitive : brick->GetPrimitives())
                shown.Erase(primitive);
        }
        shown[brick] = &part;
    }
}

void BGMode::OnRender(const Matrix3D& base, Render*, RenderQueue*, RenderQueue* queue)
{
    BGApplication* application = GetApplication();
    if (!queue || !application || !application->GetCollisionScene())
        return;
    ShownBricks shown;
    CollectShownBricks(shown);
    for (const auto& [brick, part] : shown)
        QueueBrick(brick, part, base, *queue);
}

void BGMode::QueueBrick(BIBrick* brick, const ActivePart* part, const Matrix3D& base, RenderQueue& queue)
{
    // A brick without meshes still gets an empty entry in the cache, so it is not built again on
    // the next frame.
    if (!geometryCache.Contains(brick))
        BuildBrickGeometry(BasicArray<BIBrick*>{brick});
    const BrickGeometry* geometry = geometryCache.Lookup(brick);
    if (!geometry)
        return;
    for (const PrimitiveGeometry& record : *geometry)
    {
        if (!record.element)
            continue;
        Matrix3D placement;
        // An element for which the flight holds no matrix falls back to its own place in the
        // scene.
        const Matrix3D* animated = part ? part->transforms.Lookup(record.element) : nullptr;
        if (animated)
            placement = *animated;
        else
            record.element->GetTransformation(placement);
        // The element's placement applies first and the base second; swapping the factors would
        // turn the base about the wrong origin.
        const Matrix3D m = base * placement;
        for (const RefPointer<Mesh>& mesh : record.meshes)
            queue.Add(mesh.Get(), m, 0.0f, 0, 1.0f);
    }
}

void BGMode::BuildBrickGeometry(const BasicArray<BIBrick*>& bricks)
{
    for (BIBrick* brick : bricks)
    {
        if (!brick)
            continue;
        // Clearing first makes a second call for a cached brick replace its records instead of
        // doubling them.
        BrickGeometry& geometry = geometryCache[brick];
        geometry.Clear();
        BuildOneBrickGeometry(brick, geometry);
    }
}

// Rigid parts give one record for their element. Parts of two or more elements are set aside and
// give one record for the whole part, because their mesh bends across all the elements. A brick
// with one rigid element and a flexible part of five elements ends up with two records.
void BGMode::BuildOneBrickGeometry(BIBrick* brick, BrickGeometry& geometry)
{
    SceneManagerBrickMeshSource source(GetSceneManager());
    BasicArray<Part*> flexibleParts;
    for (PrimitiveElement* element : brick->GetElements())
    {
        Part* part = element ? element->GetPart() : nullptr;
        if (!part)
            continue;
        if (part->GetElements().GetSize() >= 2)
        {
            // The same flexible part comes up once for every element the brick lists from it, but
            // must be built once.
            if (std::find(flexibleParts.begin(), flexibleParts.end(), part) == flexibleParts.end())
                flexibleParts.Append(part);
            continue;
        }
        PrimitiveGeometry record;
        record.element = element;
        BoundingBox box;
        BrickMeshSet::CollectDesignMeshes(source, element->GetPrimitive()->GetDesignID(), part->GetMaterials(),
                                          part->GetDecorations(), kGuideMeshKind, record.meshes, box);
        geometry.Append(record);
    }
    for (Part* part : flexibleParts)
    {
        const BasicArray<RefPointer<PrimitiveElement>>& elements = part->GetElements();
        // Without a first element there is no frame to express the bones in, nor an element to
        // place the record by.
        if (!elements[0])
            continue;
        Matrix3D first;
        elements[0]->GetTransformation(first);
        Matrix3D toFirst;
        toFirst.Invert(first);
        BasicArray<Matrix3D> bones;
        // Bones are relative to the first element, which makes its own bone the default matrix.
        // With pure shifts, a first element at x = 10 and another at x = 14 give a bone of 4, and
        // drawing under the first element's matrix brings it back to 14. The bend is therefore
        // fixed here; a flight moves the part as a whole.
        bones.Append(Matrix3D());
        for (u32 i = 1; i < elements.GetSize(); ++i)
        {
            Matrix3D bone;
            if (elements[i])
                elements[i]->GetTransformation(bone);
            // A missing element still adds an entry, so bone numbers keep matching element
            // numbers.
            bones.Append(toFirst * bone);
        }
        PrimitiveGeometry record;
        record.element = elements[0].Get();
        BoundingBox box;
        BrickMeshSet::CollectFlexDesignMeshes(source, part->GetDesignID(), bones, part->GetMaterials(),
                                              part->GetDecorations(), kGuideMeshKind, record.meshes, box);
        geometry.Append(record);
    }
}

RefPointer<BricksControl> BGMode::CreateBrickPictureControl(BIBrick* brick)
{
    BrickConnectSceneManager* sceneManager = GetSceneManager();
    if (!brick || !sceneManager)
        return RefPointer<BricksControl>();
    BIBrick::PrimitiveSet primitives;
    brick->CollectPrimitives(primitives);
    BasicArray<RefPointer<PrimitiveElementBrick>> records;
    // A brick of several parts has a primitive for each; drawn once per part, its copies
    // fight over the same depths and stripe the picture.
    BasicArray<Brick*> recorded;
    for (BIBrickPrimitive* primitive : primitives)
    {
        const BasicArray<PrimitiveElement*>& elements = primitive->GetElements();
        Part* part = elements.IsEmpty() || !elements[0] ? nullptr : elements[0]->GetPart();
        Brick* sceneBrick = part ? part->GetBrick() : nullptr;
        if (!sceneBrick || !recorded.AppendUnique(sceneBrick))
            continue;
        records.Append(RecordAnySceneBrick(*sceneBrick, sceneManager->GetBrickDatabase()));
    }
    // Both lists grow together, so firstBrick is null exactly when records is empty, and the
    // return below protects its later use.
    Brick* firstBrick = recorded.IsEmpty() ? nullptr : recorded[0];
    if (records.IsEmpty())
        return RefPointer<BricksControl>();
    Vector2 view;
    if (BrickDatabase* database = sceneManager->GetBrickDatabase())
    {
        if (const BrickDatabase::Brick* entry = database->GetBrick(firstBrick->GetDesignID()))
            view = entry->defaultCamera;
    }
    const RefPointer<BricksControl> picture = Make<BricksControl>(GetManager(), sceneManager);
    picture->SetBricks(records, view.x, view.y);
    picture->SetSize(Vector2(kPictureSide, kPictureSide));
    return picture;
}

// The queue is added to, not emptied, so clearing it is the caller's task. It also serves as the
// overlay queue, which brings anything an override of OnRender puts there into the same picture.
void RenderSceneSnapshot(BGMode* mode, RenderQueue* queue)
{
    if (!mode || !queue)
        return;
    BrickConnectSceneManager* sceneManager = mode->GetSceneManager();
    mode->OnRender(Matrix3D(), sceneManager ? sceneManager->GetRender() : nullptr, queue, queue);
}

} // namespace VARO
