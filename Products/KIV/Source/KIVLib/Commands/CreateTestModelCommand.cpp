/*
 * Builds palette bricks in a temporary scene and hands its content to the building view in one
 * insertion. Do checks what it needs, opens a new document, has FillTestScene fill the scene,
 * requests the resources and then inserts. For each accepted palette brick,
 * FindMissingTestBrickPiece and GetPaddedBounds settle whether it can be built, FindFreeCell
 * searches the grid, and PlaceBrick makes and inserts it. One GridCell is carried through the
 * whole run, so the search does not return to earlier cells. A brick that cannot be made is traced
 * and skipped without stopping the run.
 */
#include "KIVLib/Commands/CreateTestModelCommand.h"

#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Sphere.h"
#include "Base/TraceHook.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneSpherePicker.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/Core/KIVModelFiles.h"
#include "KIVLib/Palettes/BrickPaletteControl.h"
#include "ModelIO/LazyLoadData.h"
#include "Platform/Qt/Application.h"

namespace VARO {

// Only asks whether anything in the scene is near enough to touch the sphere.
class CreateTestModelCommand::CollidePicker : public Scene::SpherePicker
{
public:
    explicit CollidePicker(const Sphere& volume) : SpherePicker(volume) {}

    // One reported element is enough to rule a cell out; which element it is and where it lies do
    // not matter.
    void AddElement(PrimitiveElement*, const Matrix3D&, const Sphere&) override { hit = true; }

    bool hit = false;
};

namespace {

// Added on both sides of each axis: a box 1 unit wide is tested as 1.4 wide.
constexpr float kTestModelPadding = 0.2f;

void TraceSkippedTestBrick(const BrickPalette::Brick& brick, const char* reason)
{
    String line("Test model: palette brick ");
    line.Append(brick.designID);
    line += " left out: ";
    line += reason;
    Trace(line);
}

Matrix3D TestModelTranslation(const Vector3& position)
{
    Matrix3D placement;
    placement.SetTranslation(position);
    return placement;
}

// Releases the temporary scene together with whatever it still holds.
void DiscardTestScene(RefPointer<Scene>& scene)
{
    if (!scene)
        return;
    // The contents go before the scene itself. The pointer comes in by reference, so the caller's
    // own copy ends up null.
    scene->Clear();
    scene->FinalRelease();
    scene = nullptr;
}

// Why the palette brick cannot be built, or null when it can.
const char* FindMissingTestBrickPiece(const BrickDatabase& database, const BrickPalette::Brick& brick)
{
    // A negative design is refused before the cast, which would turn -1 into 4294967295.
    if (brick.designID < 0 || !database.GetBrick(static_cast<u32>(brick.designID)))
        return "its design is not in the brick database";
    for (const RefPointer<BrickPalette::Part>& part : brick.parts)
    {
        // A null part entry is reported in the same way as a missing primitive.
        const Primitive* primitive = part ? database.GetPrimitive(part->designID) : nullptr;
        if (!primitive)
            return "a part has no primitive in the brick database";
        // Each bone needs its transformation.
        if (part->boneTransformations.GetSize() < primitive->GetBoneCount())
            return "a part lacks bone transformations";
    }
    return nullptr;
}

} // namespace

// Counts like an odometer, with x fastest, then z, then y, so one layer holds 400 cells. Written
// as x, z, y, the cell 19, 0, 0 is followed by 0, 1, 0, and 19, 19, 0 by 0, 0, 1.
void CreateTestModelCommand::GridCell::Advance()
{
    if (++x < kCellsPerSide)
        return;
    x = 0;
    if (++z < kCellsPerSide)
        return;
    z = 0;
    ++y;
}

// With a pitch of 7.5, the cell x 2, y 1, z 3 lies at 15, 7.5, 22.5.
Vector3 CreateTestModelCommand::GridCell::GetPosition(float pitch) const
{
    return Vector3(static_cast<float>(x) * pitch, static_cast<float>(y) * pitch, static_cast<float>(z) * pitch);
}

CreateTestModelCommand::CreateTestModelCommand(BrickConnectSceneControl* buildingView,
                                               BrickPaletteControl* control, bool filteredOnly, float pitch)
    : Command(true, false), view(buildingView), spacing(pitch), filtered(filteredOnly), paletteControl(control)
{
}

CreateTestModelCommand::~CreateTestModelCommand()
{
    paletteControl = nullptr;
}

void CreateTestModelCommand::UpdateCommandEnable()
{
    SetEnable(true);
}

// Starts from an empty box and unites it with each bone's box, carried into brick space by the
// bone's transformation. After a false result the box may be untouched or only partly built, so
// callers must not use it.
bool CreateTestModelCommand::GetPaddedBounds(const BrickDatabase& database, u32 designID, BoundingBox& bounds)
{
    const BrickDatabase::Brick* record = database.GetBrick(designID);
    if (!record)
        return false;
    bounds.SetEmpty();
    for (const BrickDatabase::Part& part : record->parts)
    {
        const Primitive* primitive = database.GetPrimitive(part.designID);
        if (!primitive)
            return false;
        for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
            bounds.Union(primitive->GetBone(bone).boundingBox * primitive->GetBone(bone).transformation);
    }
    // A design without bones still takes a cell of its own.
    if (bounds.min.x > bounds.max.x)
        bounds = BoundingBox();
    const Vector3 padding(kTestModelPadding, kTestModelPadding, kTestModelPadding);
    bounds.min -= padding;
    bounds.max += padding;
    return true;
}

// When filtering is asked for but there is no palette control or no filter, every brick passes.
bool CreateTestModelCommand::Accepts(const BrickPalette::Brick& brick) const
{
    if (!filtered)
        return true;
    const CompositeBrickFilter* filter = paletteControl ? paletteControl->GetFilter() : nullptr;
    return !filter || filter->Accepts(&brick);
}

// Tests the sphere around the padded box, not the box itself, so it may pass over a cell where the
// box alone would fit. On return the cell is the one to build in, and the next search continues
// from it.
void CreateTestModelCommand::FindFreeCell(Scene& scene, const BoundingBox& bounds, GridCell& cell) const
{
    for (;;)
    {
        // Advancing comes before the test, so the cell given to the previous brick is not tried
        // again.
        cell.Advance();
        BoundingBox placed = bounds;
        placed.Translate(cell.GetPosition(spacing));
        // The radius is half the box's diagonal, which makes the sphere enclose the whole box: a
        // padded cube with sides of 2 gets a radius of about 1.73.
        CollidePicker picker(Sphere(placed.GetCenter(), Distance(placed.min, placed.GetCenter())));
        scene.Pick(picker);
        if (!picker.hit)
            return;
    }
}

// Assembles the brick, its parts and their bone elements outside the scene and touches the scene
// only at the end, so an early false leaves it unchanged. True means that the brick was made, not
// that the scene accepted it. Relies on FindMissingTestBrickPiece having ruled out null parts and
// short transformation lists.
bool CreateTestModelCommand::PlaceBrick(KIVBrickConnect& connect, BrickDatabase& database, Scene& scene,
                                        BrickPalette::Brick& paletteBrick, const Vector3& position) const
{
    const RefPointer<Brick> brick(connect.CreateBrick(static_cast<u32>(paletteBrick.designID)));
    if (!brick)
        return false;
    // Only a KIVBrick can be told its palette entry; a brick of another type is built without that
    // link.
    if (auto* kivBrick = dynamic_cast<KIVBrick*>(brick.Get()))
        kivBrick->SetPaletteBrick(&paletteBrick);
    for (const RefPointer<BrickPalette::Part>& paletteElement : paletteBrick.parts)
    {
        Primitive* primitive = database.GetPrimitive(paletteElement->designID);
        if (!primitive)
            return false;
        const RefPointer<Part> part(connect.CreatePart(primitive));
        part->SetBrick(brick.Get());
        for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
        {
            // The transformation comes from the palette part, whereas GetPaddedBounds uses the
            // primitive's own bone transformations.
            const RefPointer<PrimitiveElement> element(
                connect.CreatePrimitiveElement(primitive, bone, paletteElement->boneTransformations[bone]));
            part->SetElement(bone, element.Get());
        }
        part->SetMaterials(paletteElement->materials);
        part->SetDecorations(paletteElement->decorations);
        part->EndDecorationUpdate();
    }
    Scene::ConnectionResult placement;
    // A brick the scene refuses is left out; its cell stays taken.
    if (scene.TestInsertWithConnections(brick.Get(), TestModelTranslation(position), placement))
        scene.Insert(brick.Get(), placement);
    return true;
}

// Uses the view, its manager and the brick connector unchecked, so Do has to confirm them before
// calling. Without a database or palette the scene simply stays empty.
void CreateTestModelCommand::FillTestScene(Scene& scene) const
{
    BrickConnectSceneManager* manager = view->GetSceneManager();
    KIVBrickConnect* connect = manager->GetBrickConnect();
    BrickDatabase* database = manager->GetBrickDatabase();
    BrickPalette* palette = view->GetBrickPalette();
    if (!database || !palette)
        return;
    GridCell cell;
    for (auto it = palette->GetBricksBegin(); it != palette->GetBricksEnd(); ++it)
    {
        BrickPalette::Brick* paletteBrick = it->Get();
        if (!paletteBrick || !Accepts(*paletteBrick))
            continue;
        BoundingBox bounds;
        const char* missing = FindMissingTestBrickPiece(*database, *paletteBrick);
        // The palette entry and the database record each have their own part list. The first check
        // covers the palette's parts, this one the record's, and it also yields the bounds for the
        // cell search.
        if (!missing && !GetPaddedBounds(*database, static_cast<u32>(paletteBrick->designID), bounds))
            missing = "a part of its design has no primitive in the brick database";
        if (missing)
        {
            TraceSkippedTestBrick(*paletteBrick, missing);
            // Skipping happens before the cell moves on, so a brick left out here leaves no gap in
            // the grid.
            continue;
        }
        FindFreeCell(scene, bounds, cell);
        if (!PlaceBrick(*connect, *database, scene, *paletteBrick, cell.GetPosition(spacing)))
            TraceSkippedTestBrick(*paletteBrick, "the brick could not be made");
    }
}

// Reads the ids from the filled scene, not from the palette, so bricks that were skipped or
// refused add nothing to the request.
void CreateTestModelCommand::LoadResourcesOf(Scene& scene) const
{
    LazyLoadData listed;
    KIVModelFiles::CollectDesignsAndMaterials(&scene, listed);
    // The collected lists and the manager's request are different types, so the ids are carried
    // over from one to the other.
    BrickConnectSceneManager::LazyLoadData request;
    for (u32 design : listed.designs)
        request.AddDesignID(design);
    request.AddMaterialIDs(listed.materials);
    request.AddDecorationIDs(listed.decorations);
    view->GetSceneManager()->LoadLazyLoadData(request);
}

// The view, its manager, the brick connector and the application are all confirmed before anything
// changes.
void CreateTestModelCommand::Do()
{
    BrickConnectSceneManager* manager = view ? view->GetSceneManager() : nullptr;
    KIVBrickConnect* connect = manager ? manager->GetBrickConnect() : nullptr;
    Application* application = Application::Get();
    if (!connect || !application)
        return;
    // Made before the new model is asked for, so that without it the user's model stays.
    RefPointer<Scene> testScene(connect->CreateSceneWithPhysics(nullptr));
    if (!testScene)
    {
        Trace(String("Test model: no scene to build it in."));
        return;
    }
    // When no new document comes about, the still empty test scene is released and nothing is
    // inserted.
    if (!application->NewDocument())
    {
        DiscardTestScene(testScene);
        return;
    }
    FillTestScene(*testScene);
    // Needs the filled scene, and sends the request before the bricks are handed to the view.
    LoadResourcesOf(*testScene);
    view->InsertSceneContent(testScene.Get(), Scene::ConnectionResult(), false);
    // Comes last because the insertion reads from this scene, and discarding clears it.
    DiscardTestScene(testScene);
}

} // namespace VARO
