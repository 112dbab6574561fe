/*
 * Shows one scene in a 3D view and keeps merged meshes in step with it. Scene events report rigid
 * elements; each gets a record in meshRecords, whose meshes are built at once or left pending for
 * Draw to build in time slices. Parts of several elements are skinned instead and kept in
 * flexParts. Draw queues records, flexible parts, wire markers and the selection, and RenderImage
 * uses the same queueing for still pictures. A load writes the scene from its own thread, so it
 * has to be stopped before the scene is released.
 */
#include "KIVLib/Application/BrickConnectSceneControl.h"

#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Sphere.h"
#include "Base/MainUpdater.h"
#include "Base/Preferences.h"
#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/ConnectivityWorldLookupTables.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/Application/BrickConnectSceneManager.h"
#include "KIVLib/Application/KIVBrick.h"
#include "KIVLib/Application/KIVBrickConnect.h"
#include "KIVLib/Application/KIVPart.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/Application/SilhouetteMaterial.h"
#include "KIVLib/Commands/UndoManager.h"
#include "KIVLib/Palettes/BrickPalette.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/ColoredLineMeshes.h"
#include "Render/OpenGLRender/DynamicGrid.h"
#include "Render/OpenGLRender/FilledMaterial.h"
#include "Render/OpenGLRender/GeometryAccumPrimitiveElement.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/NoneGrid.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/SkinnedVertexBuffer.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlManager.h"
#include "UI/ControlRenderContext.h"
#include "UI/RenderControlManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace VARO {

namespace {

constexpr float kCameraNear = 0.9f;
constexpr float kCameraFar = 1500.0f;
constexpr float kCameraFocalLength = 80.0f;
constexpr float kCameraMaxDistance = 1400.0f;
constexpr u32 kCameraMode = 1;
// Tested in an image's format to decide whether RenderToTarget reads alpha back.
constexpr u32 kAlphaFormatBit = 0x40000000u;
// Bit 2 of patchMask, value 4; Draw queues flexible parts only while it is set.
constexpr u32 kFlexPatchBit = 1u << 2;
constexpr float kFlushValue = 0.02f;
// Changes of up to this many rigid elements (a placement, a paste) show in the same frame;
// larger ones (a load) are built across frames.
constexpr u32 kImmediateMeshLimit = 64;
// The share of a frame that building pending records may take.
constexpr double kMeshBuildSlice = 0.03;

RefPointer<Camera> MakeViewCamera()
{
    return RefPointer<Camera>(new Camera(kCameraNear, kCameraFar, kCameraFocalLength, kCameraMaxDistance, kCameraMode));
}

// Wire data keeps its colour but no index into wireColours, so RemoveWireData finds the entry by
// value, within 0.001 for each channel.
bool SameColour(const Color& a, const Color& b)
{
    return std::fabs(a.r - b.r) <= 0.001f && std::fabs(a.g - b.g) <= 0.001f && std::fabs(a.b - b.b) <= 0.001f &&
           std::fabs(a.a - b.a) <= 0.001f;
}

// Callers pass the outer placement as a and the local one as b, for example an element's world
// placement and then the mesh's own transformation.
Matrix3D Product(const Matrix3D& a, const Matrix3D& b)
{
    Matrix3D out;
    Matrix3D::Multiply(out, a, b);
    return out;
}

// Left squared, since it serves only as a depth to compare and squaring keeps the order of
// distances.
float SquaredDistance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

// Asks the view for a frame on every tick while records are pending; the frame builds them.
class BrickConnectSceneControl::PendingMeshTicker : public UpdateObserver
{
public:
    explicit PendingMeshTicker(BrickConnectSceneControl& owner) : view(owner) {}

    void Update() override { view.InvalidateView(); }

private:
    // A plain reference: the view holds the ticker in meshTicker, and StopMeshTicks disconnects it
    // during teardown, before the view is gone.
    BrickConnectSceneControl& view;
};

// Records.

void BrickConnectSceneControl::BIBrick::ClearMeshes()
{
    for (BasicArray<PlacedMesh>* list : {&meshes, &secondaryMeshes, &highlightMeshes, &physicsMeshes, &pathMeshes})
    {
        for (PlacedMesh& placed : *list)
            placed.mesh = nullptr;
        list->Clear();
    }
}

// RebuildSceneMeshes uses this to keep no record for an element without anything to draw. A
// pending record is empty too, so emptiness does not mean that a record is finished.
bool BrickConnectSceneControl::BIBrick::IsEmpty() const
{
    return meshes.IsEmpty() && secondaryMeshes.IsEmpty() && highlightMeshes.IsEmpty() && physicsMeshes.IsEmpty() &&
           pathMeshes.IsEmpty();
}

// Construction and teardown.

BrickConnectSceneControl::BrickConnectSceneControl(ControlManager* controls, BrickConnectSceneManager* owner,
                                                   UndoManager* history, BrickPalette* palette)
    : BufferedAbleRenderControl(controls), sceneManager(owner), undoManager(history)
{
    // Initialize makes both grids anew for the render and points currentGrid at the new one; these
    // serve until then.
    dynamicGrid = Make<DynamicGrid>();
    currentGrid = dynamicGrid.Get();
    emptyGrid = Make<NoneGrid>();
    if (RefPointer<Preferences> preferences = Preferences::Get())
    {
        PreferencesObserver::Connect(preferences.Get());
        ReadBoolPreference("DEVELOPERMODE", developerMode);
        ReadBoolPreference("ZOOMTOSELECTION", zoomToSelection);
    }
    if (undoManager)
        UndoManagerObserver::Connect(undoManager.Get());
    if (palette)
        BrickPaletteObserver::Connect(palette);
    // Each colour carries a flag that tells whether a wire uses it. AddWireData takes the first
    // free one, so the first wire is green and the second red; after these fourteen, colours are
    // random.
    for (const Color& colour : {Color::Green(), Color::Red(), Color::Yellow(), Color::Blue(), Color::Black(),
                                Color::White(), Color::Cyan(), Color::DarkGray(), Color::Gray(), Color::LightGray(),
                                Color::Magenta(), Color::Orange(), Color::Purple(), Color::Brown()})
        wireColours.Append(Pair<Color, bool>{colour, false});
    // No guard is needed here: ReadBoolPreference looks up the preferences itself and leaves the
    // member's default when there are none.
    ReadBoolPreference("INVERTEDCAMERAX", invertedCameraX);
    ReadBoolPreference("INVERTEDCAMERAY", invertedCameraY);
}

BrickConnectSceneControl::~BrickConnectSceneControl()
{
    // The loading thread writes the scene and loadedParts, which go before the handler base.
    AbortRunningLoad();
    PreferencesObserver::Disconnect();
    // After FinalRelease there are no records left, and this only resets the counters again.
    DestroyMeshRecords();
}

// The order matters. The loading thread stops first, then the view disconnects from everything
// that could still call it, and only then are the load closed and the view's own observers
// detached. Lists that refer to scene objects are emptied before the scene reference goes, and the
// base class comes last.
void BrickConnectSceneControl::FinalRelease()
{
    // The loading thread writes the scene the view is about to let go of.
    AbortRunningLoad();
    BrickPaletteObserver::Disconnect();
    PreferencesObserver::Disconnect();
    UndoManagerObserver::Disconnect();
    SceneObserver::Disconnect();
    // Unheard now: the scene must not stay inside the load's update.
    CloseInterruptedLoad();
    ViewNotifier::DetachAllObservers();
    // The scene's creator holds the brick database; the view lets go of both here.
    DestroyMeshRecords();
    flexParts.Clear();
    scene = nullptr;
    BufferedAbleRenderControl::FinalRelease();
}

// Writes value only when the preference exists and parses as a bool. On false the caller's
// variable keeps what it held, which is how the defaults survive.
bool BrickConnectSceneControl::ReadBoolPreference(const char* key, bool& value) const
{
    RefPointer<Preferences> preferences = Preferences::Get();
    String text;
    if (!preferences || !preferences->GetPreference(String(key), text))
        return false;
    bool parsed = false;
    if (!FromString(parsed, text))
        return false;
    value = parsed;
    return true;
}

// Prefers the render of the control manager that holds this view and falls back on the scene
// manager's. The result is null when neither offers one.
Render* BrickConnectSceneControl::GetRender() const
{
    auto* controls = dynamic_cast<RenderControlManager*>(GetManager());
    if (controls && controls->GetRender())
        return controls->GetRender();
    return sceneManager ? sceneManager->GetRender() : nullptr;
}

// A request made while the manager is drawing is dropped, not postponed. Whatever still needs a
// frame afterwards has to ask again, as the mesh ticker does on each tick.
void BrickConnectSceneControl::InvalidateView()
{
    if (!GetManager()->IsDrawing())
        Invalidate(false);
}

// Set-up.

bool BrickConnectSceneControl::Initialize(Scene* shown)
{
    SetScene(shown);
    // Terrain scenery is built by the scenery code when it exists.
    MakeLights();
    Render* render = GetRender();
    dynamicGrid = Make<DynamicGrid>();
    if (!dynamicGrid->Initialize(render))
        return false;
    emptyGrid = Make<NoneGrid>();
    if (!emptyGrid->Initialize(render))
        return false;
    currentGrid = dynamicGrid.Get();
    if (sceneManager)
        selectionOutlineMaterial = sceneManager->GetSilhouetteMaterial();
    SetBufferClearColor(Color(0.8f, 0.8f, 0.8f, 1.0f));
    SetInteractionFlags(GetInteractionFlags() | InteractionMouse | InteractionKeyboardFocus);
    SetVisible(true);
    SetEnable(true);
    SetActive(true);
    camera = MakeViewCamera();
    ResetCamera();
    // A resize before this point found no camera to adjust, so the present size is applied to the
    // projection here.
    camera->UpdateProjection(GetSize().x, GetSize().y);
    // The post-processing effect and its developer chooser are installed by the
    // post-processing code when it exists.
    return true;
}

// Sets up three directional lights, each with a camera of its own. Only the first light's camera
// gets a projection, and it is also the one that follows resizes and is refitted to the scene in
// RefitFirstLightCamera.
void BrickConnectSceneControl::MakeLights()
{
    const Color diffuse[3] = {Color(0.7f, 0.7f, 0.7f, 1.0f), Color(0.65f, 0.65f, 0.65f, 1.0f),
                              Color(0.3f, 0.3f, 0.3f, 1.0f)};
    const Vector3 direction[3] = {Vector3(1.01f, 1.01f, 1.01f), Vector3(-1.01f, 1.01f, -1.01f),
                                  Vector3(0.501f, -1.01f, -1.01f)};
    for (u32 i = 0; i < 3; ++i)
    {
        Render::Light& light = lights[i].light;
        light.type = Render::kDirectional;
        light.diffuse = diffuse[i];
        light.specular = diffuse[i];
        light.ambient = Color(1.0f, 1.0f, 1.0f, 1.0f);
        light.position = Vector3();
        light.direction = direction[i];
        light.constantAttenuation = 0.0f;
        light.linearAttenuation = 0.0f;
        light.quadraticAttenuation = 0.0f;
        light.spotCutoff = 0.0f;
        light.spotExponent = 0.0f;
        lights[i].lightCamera = MakeViewCamera();
        lights[i].lightCamera->SetView(direction[i], Vector3(), Vector3(0.0f, 1.0f, 0.0f));
        lights[i].lightCamera->UpdateView();
    }
    lights[0].lightCamera->UpdateProjection(GetSize().x, GetSize().y);
}

// A null argument asks for a new scene with physics from the scene manager's BrickConnect. Without
// a manager or BrickConnect the view is left with no scene, which is why other methods test for
// null.
void BrickConnectSceneControl::SetScene(Scene* shown)
{
    RefPointer<Scene> next(shown);
    if (!next && sceneManager && sceneManager->GetBrickConnect())
        next = RefPointer<Scene>(sceneManager->GetBrickConnect()->CreateSceneWithPhysics(nullptr));
    // Leaves the old scene before the member changes. The new one is connected only after its
    // tracking flags are set, so no change is reported under the old settings.
    SceneObserver::Disconnect();
    scene = next;
    if (scene)
    {
        // Material, decoration and hide changes then mark rigid elements changed, so the
        // merged meshes follow them.
        scene->trackConnectedNeighbours = true;
        scene->trackMaterialChanges = true;
        scene->trackDecorationChanges = true;
        scene->trackGroupMaterialChanges = true;
        scene->trackHiddenChanges = true;
        SceneObserver::Connect(scene.Get());
    }
    UpdateUsedBrickCounts();
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSceneChanged);
}

// Model and state.

void BrickConnectSceneControl::Clear()
{
    // Unhiding needs the scene's contents, so it comes first. Tool, selection, isolation, flexible
    // parts and mesh records all refer to scene objects and are dropped before the scene itself is
    // cleared.
    UnhideAll();
    if (sceneManager)
        sceneManager->SetCurrentTool(nullptr);
    ClearSelection();
    ReleaseIsolation();
    flexParts.Clear();
    DestroyMeshRecords();
    loadedParts.Clear();
    loadingModel = nullptr;
    focusCandidate = nullptr;
    if (scene)
        scene->Clear();
    // With all wire data gone no colour is in use, so the flags below are reset together instead
    // of through RemoveWireData.
    wireData.Clear();
    for (Pair<Color, bool>& entry : wireColours)
        entry.second = false;
    UpdateSelectionOutline();
    if (camera)
        ResetCamera();
    if (undoManager)
        undoManager->Clear();
    modified = false;
    if (undoManager)
        undoManager->Clear();
    NotifyModifiedChanged();
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnCleared);
}

bool BrickConnectSceneControl::Empty() const
{
    return !scene || scene->GetBricks().IsEmpty();
}

// An undoable step counts as a change by itself, so an edit makes the model modified without
// anyone setting the flag, and undoing it makes the model unmodified again.
bool BrickConnectSceneControl::IsModified() const
{
    return modified || (undoManager && undoManager->CanUndo());
}

void BrickConnectSceneControl::NotifyModifiedChanged()
{
    const bool now = IsModified();
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnModifiedChanged, now);
}

void BrickConnectSceneControl::SetModified(bool on)
{
    modified = on;
    // Clearing the flag is not enough: as long as a step can be undone, IsModified would still
    // answer true.
    if (!on && undoManager)
        undoManager->Clear();
    NotifyModifiedChanged();
}

// Takes over the state of the history just connected. If it holds undoable steps, the flag itself
// is set, so undoing those steps later does not make the model unmodified.
void BrickConnectSceneControl::OnConnect(UndoManager* history)
{
    modified = history->CanUndo();
    if (!modified)
        history->Clear();
    NotifyModifiedChanged();
}

void BrickConnectSceneControl::OnCanUndoChanged(bool)
{
    NotifyModifiedChanged();
}

// Redo steps play no part in IsModified, so there is nothing to announce.
void BrickConnectSceneControl::OnCanRedoChanged(bool) {}

void BrickConnectSceneControl::ReleaseIsolation()
{
    isolateParts.Clear();
    isolateElements.Clear();
}

// Entering the mode drops selection and isolation. Leaving it rebuilds all the scene's meshes and
// does not bring the earlier isolation back.
void BrickConnectSceneControl::SetPresentationMode(bool on)
{
    presentationMode = on;
    if (on)
    {
        ClearSelection();
        ReleaseIsolation();
        isolateMode = false;
    }
    else
    {
        RebuildSceneMeshes();
    }
}

// Used bricks.

void BrickConnectSceneControl::UpdateUsedBrickCounts()
{
    // Counts from nothing each time instead of adjusting, so any event may call this in any order.
    // When counting is off, the brand is extended or there is no scene, the table stays empty and
    // observers are not told.
    usedBrickCounts.Clear();
    if (!countUsedBricks || IsExtendedBrand() || !scene)
        return;
    for (const RefPointer<Brick>& brick : scene->GetBricks())
    {
        auto* kivBrick = dynamic_cast<KIVBrick*>(brick.Get());
        // Bricks that are no KIVBrick are counted under the null key, together with those that
        // have no palette brick. A new key starts at zero, so three bricks of one palette entry
        // leave 3.
        ++usedBrickCounts[kivBrick ? kivBrick->GetPaletteBrick() : nullptr];
    }
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnUsedBricksChanged);
}

void BrickConnectSceneControl::SetTrackUsedDesigns(bool on)
{
    if (on == countUsedBricks)
        return;
    countUsedBricks = on;
    UpdateUsedBrickCounts();
}

bool BrickConnectSceneControl::IsCountingUsedBricks() const
{
    return countUsedBricks && !IsExtendedBrand();
}

u32 BrickConnectSceneControl::GetUsedBrickCount(PaletteBrick* paletteBrick) const
{
    const auto found = usedBrickCounts.Find(paletteBrick);
    return found == usedBrickCounts.end() ? 0 : found->second;
}

void BrickConnectSceneControl::OnConnect(BrickPalette*)
{
    UpdateUsedBrickCounts();
}

void BrickConnectSceneControl::OnBagAdded(const BrickPalette::Bag*)
{
    UpdateUsedBrickCounts();
}

void BrickConnectSceneControl::OnBrickAdded(const BrickPalette::Brick*)
{
    UpdateUsedBrickCounts();
}

void BrickConnectSceneControl::OnPaletteChanged()
{
    UpdateUsedBrickCounts();
}

// Flexible parts and wires.

void BrickConnectSceneControl::AddFlexPart(Part* part)
{
    auto* kivPart = dynamic_cast<KIVPart*>(part);
    // A part with a single element is rigid and is drawn through the mesh records; two or more
    // elements make it flexible. The Contains test keeps a part from being skinned and queued
    // twice. Nothing is built here: UpdateFlexibleParts does that when it finds the part's
    // transformations empty.
    if (!kivPart || kivPart->GetElements().GetSize() < 2 || flexParts.Contains(kivPart))
        return;
    flexParts.Append(kivPart);
}

void BrickConnectSceneControl::AddWireData(Brick* brick)
{
    // A brick already listed is turned away, since a second pass would take another colour and
    // leave the first one marked as used.
    if (!brick || !scene || !scene->IsWireDesign(brick->GetDesignID()) || wireData.Contains(brick))
        return;
    Color colour;
    bool found = false;
    for (Pair<Color, bool>& entry : wireColours)
    {
        if (!entry.second)
        {
            entry.second = true;
            colour = entry.first;
            found = true;
            break;
        }
    }
    if (!found)
    {
        // The divisor is 2 to the power 31. Where RAND_MAX is 2147483647, each channel falls
        // between 0 and 1; a draw of 1073741824 gives 0.5. These colours have no entry in
        // wireColours and so no flag to set.
        const float toUnit = 1.0f / 2147483648.0f;
        const float r = static_cast<float>(std::rand()) * toUnit;
        const float g = static_cast<float>(std::rand()) * toUnit;
        const float b = static_cast<float>(std::rand()) * toUnit;
        colour = Color(r, g, b, 1.0f);
    }
    MaterialColor colours;
    colours.diffuse = colour;
    // Ambient, specular and emissive are black, so the marker's colour comes from the diffuse part
    // alone.
    colours.ambient = Color(0.0f, 0.0f, 0.0f, 1.0f);
    colours.specular = Color(0.0f, 0.0f, 0.0f, 1.0f);
    colours.emissive = Color(0.0f, 0.0f, 0.0f, 1.0f);
    colours.shininess = 0.0f;
    RefPointer<Material> material(new FilledMaterial(colours));
    RefPointer<WireData> data(new WireData());
    data->colour = colour;
    data->shown = true;
    // Without a render the wire is still listed and keeps its colour, but has no mesh, and
    // AddWireMarkers passes over it.
    if (Render* render = GetRender())
        data->mesh = RefPointer<SingleMesh>(CreateTriangleMesh(render, colour, material.Get()));
    wireData[brick] = data;
}

void BrickConnectSceneControl::RemoveWireData(Brick* brick)
{
    if (!brick || !scene || !scene->IsWireDesign(brick->GetDesignID()))
        return;
    const auto found = wireData.Find(brick);
    if (found == wireData.end())
        return;
    // Gives the colour back for the next wire. A random colour normally matches no entry, and then
    // no flag changes.
    for (Pair<Color, bool>& entry : wireColours)
    {
        if (SameColour(entry.first, found->second->colour))
        {
            entry.second = false;
            break;
        }
    }
    // Erased last, because the loop above still reads the colour through found.
    wireData.Erase(found);
}

void BrickConnectSceneControl::SetWireDataFlag(bool shown)
{
    // Reaches only the wires listed now; AddWireData starts a later one as shown whatever was set
    // here.
    for (auto& entry : wireData)
        entry.second->shown = shown;
}

// Appearance.

void BrickConnectSceneControl::SetShowGrid(bool show)
{
    // Hiding swaps in the empty grid instead of a null pointer, so UpdateGrid and Draw work the
    // same way in both cases. GetGridLevel then reports the empty grid's height.
    currentGrid = show ? static_cast<Grid*>(dynamicGrid.Get()) : emptyGrid.Get();
}

float BrickConnectSceneControl::GetGridLevel() const
{
    return currentGrid ? currentGrid->GetHeight() : 0.0f;
}

void BrickConnectSceneControl::RequestRedraw(bool on)
{
    // A count, not a switch: two callers that pass true need two calls with false before it is
    // back to where it was, so the calls have to be paired.
    redrawRequests += on ? 1 : -1;
    InvalidateView();
}

void BrickConnectSceneControl::SetCursor(u32 cursor, bool flag)
{
    // The flag goes to the observers only; the cursor shape is set with true in either case.
    SetCursorShape(cursor, true);
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnCursorChanged, cursor, flag);
}

void BrickConnectSceneControl::UpdateGrid(bool flag)
{
    if (!currentGrid || !camera)
        return;
    BoundingBox box;
    if (scene)
        scene->GetBoundingBox(box, true);
    // The second argument points from the camera's target back to its position. Without a scene
    // the box is passed as constructed.
    currentGrid->Update(camera->GetPosition(), camera->GetPosition() - camera->GetTarget(), box, nullptr, flag);
}

void BrickConnectSceneControl::RefitFirstLightCamera()
{
    // An empty scene has nothing to frame, so the light's camera keeps the view it had.
    if (!scene || scene->IsEmpty() || !lights[0].lightCamera)
        return;
    FrameScene(lights[0].lightCamera.Get(), GetSize().x, GetSize().y);
    lights[0].lightCamera->UpdateView();
}

// Control.

bool BrickConnectSceneControl::HitTest(const Vector2&)
{
    // Every point counts as a hit, on the empty background as well as on a brick.
    return true;
}

void BrickConnectSceneControl::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    if (camera)
        camera->UpdateProjection(GetSize().x, GetSize().y);
    if (lights[0].lightCamera)
        lights[0].lightCamera->UpdateProjection(GetSize().x, GetSize().y);
    BufferedAbleRenderControl::OnRectangleChanged(oldPosition, oldSize);
}

void BrickConnectSceneControl::OnKeyboardFocusGained(bool byMouse, Control* previousFocus, u32 modifiers)
{
    // The view that gains the focus becomes the scene manager's current one, before the base class
    // handles the focus change.
    if (sceneManager)
        sceneManager->SetSceneControl(this);
    BufferedAbleRenderControl::OnKeyboardFocusGained(byMouse, previousFocus, modifiers);
}

// Scene and preference events.

void BrickConnectSceneControl::OnElementsMoved()
{
    // Merged meshes need no work after a move, because QueueRecords reads each rigid element's
    // world placement anew in every frame. Flexible parts are skinned from world transformations,
    // so their vertices have to be written again.
    UpdateGrid(false);
    UpdateFlexibleParts();
    InvalidateView();
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnElementsMoved);
}

void BrickConnectSceneControl::OnElementsChanged()
{
    UpdateUsedBrickCounts();
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnElementsChanged);
    UpdateGrid(false);
}

void BrickConnectSceneControl::OnRigidElementsChanged(const BasicArray<RigidElement*>& added,
                                                      const BasicArray<RigidElement*>& changed,
                                                      const BasicArray<RigidElement*>& removed)
{
    UpdateGrid(false);
    // Debug colours depend on the order in which elements are built, so updating single records
    // would not reproduce them; the whole scene is rebuilt instead.
    if (debugColourMode != 0)
        RebuildSceneMeshes();
    else
        UpdateRigidElementMeshes(added, changed, removed);
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnBricksChanged);
}

void BrickConnectSceneControl::OnPreferenceChanged(const String& key)
{
    // Keys are compared without regard to case. Of the four, only developer mode changes what an
    // idle view shows, namely the axes, so only it asks for a frame.
    const auto is = [&key](const char* name) { return key.CompareNoCase(String(name)) == 0; };
    if (is("DEVELOPERMODE"))
    {
        if (ReadBoolPreference("DEVELOPERMODE", developerMode))
            InvalidateView();
    }
    else if (is("ZoomToSelection"))
        ReadBoolPreference("ZoomToSelection", zoomToSelection);
    else if (is("INVERTEDCAMERAX"))
        ReadBoolPreference("INVERTEDCAMERAX", invertedCameraX);
    else if (is("INVERTEDCAMERAY"))
        ReadBoolPreference("INVERTEDCAMERAY", invertedCameraY);
}

// Placed meshes.

void BrickConnectSceneControl::DestroyMeshRecords()
{
    for (BIBrick& record : meshRecords)
        record.ClearMeshes();
    meshRecords.Clear();
    // These belong to the records just removed: pendingScan is an index into meshRecords, and a
    // count above zero would keep the ticker asking for frames with nothing to build.
    pendingMeshCount = 0;
    pendingScan = 0;
    StopMeshTicks();
}

// The record must already be an entry of meshRecords, where NextPendingRecord looks for it, not a
// local copy. The first pending record starts the ticker. Without an updater there are no ticks,
// and the record waits until a frame is drawn for another reason.
void BrickConnectSceneControl::MarkMeshesPending(BIBrick& record)
{
    record.meshesPending = true;
    ++pendingMeshCount;
    if (meshTicker)
        return;
    const RefPointer<Updater> updater = MainUpdater::Get();
    if (!updater)
        return;
    meshTicker = Make<PendingMeshTicker>(*this);
    meshTicker->Connect(updater.Get());
}

// Relies on no pending record lying before pendingScan. Appending keeps that true by itself;
// erasing has to move the index back, as UpdateRigidElementMeshes does. Returns null once no
// record is pending.
BrickConnectSceneControl::BIBrick* BrickConnectSceneControl::NextPendingRecord()
{
    // Pending records are appended, so the search goes on where it stopped.
    for (; pendingScan < meshRecords.GetSize(); ++pendingScan)
    {
        if (meshRecords[pendingScan].meshesPending)
            return &meshRecords[pendingScan];
    }
    return nullptr;
}

void BrickConnectSceneControl::BuildPendingRecord(BIBrick& record)
{
    // The record counts as done whether or not its element yields a mesh; otherwise an element
    // with everything hidden would keep the ticker running for ever.
    record.meshesPending = false;
    --pendingMeshCount;
    BuildRigidElementMeshes(record, nullptr);
    if (pendingMeshCount == 0)
        StopMeshTicks();
}

void BrickConnectSceneControl::BuildPendingMeshes(double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds));
    while (BIBrick* record = NextPendingRecord())
    {
        BuildPendingRecord(*record);
        // Tested after a record is built, so each call makes progress even when a single record
        // takes longer than the slice. The slice is therefore a target that one large record can
        // overrun.
        if (Clock::now() >= deadline)
            break;
    }
}

// Has no deadline: on return no record is pending and the ticker is stopped, however long the
// building takes.
void BrickConnectSceneControl::FinishPendingMeshes()
{
    while (BIBrick* record = NextPendingRecord())
        BuildPendingRecord(*record);
}

void BrickConnectSceneControl::StopMeshTicks()
{
    // Disconnected before the reference is dropped, so the updater has no more reason to call into
    // this view. A call without a ticker does nothing.
    if (meshTicker)
        meshTicker->Disconnect();
    meshTicker = nullptr;
}

// The result points into meshRecords, so it must not be kept across an append or erase, which may
// move the entries. The search is linear; null means that the element has no record.
BrickConnectSceneControl::BIBrick* BrickConnectSceneControl::FindRecord(RigidElement* element)
{
    for (BIBrick& record : meshRecords)
    {
        if (record.element == element)
            return &record;
    }
    return nullptr;
}

void BrickConnectSceneControl::RebuildSceneMeshes()
{
    // Throws the pending records away as well: the loop below builds every element at once,
    // without the time slices.
    DestroyMeshRecords();
    // Debug colourings draw from the C generator; a rebuild repeats them.
    std::srand(1);
    if (scene)
    {
        for (const RefPointer<HingedElement>& hinged : scene->GetHingedElements())
        {
            for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
            {
                BIBrick record;
                record.element = rigid.Get();
                BuildRigidElementMeshes(record, nullptr);
                if (!record.IsEmpty())
                    meshRecords.Append(record);
            }
        }
    }
    // Flexible parts are not among the records destroyed above, so they are only built if new and
    // refreshed otherwise.
    UpdateFlexibleParts();
    InvalidateView();
}

void BrickConnectSceneControl::UpdateRigidElementMeshes(const BasicArray<RigidElement*>& added,
                                                        const BasicArray<RigidElement*>& changed,
                                                        const BasicArray<RigidElement*>& removed)
{
    for (RigidElement* element : removed)
    {
        for (u32 i = 0; i < meshRecords.GetSize(); ++i)
        {
            if (meshRecords[i].element == element)
            {
                // A pending record that disappears will never reach BuildPendingRecord, so it is
                // taken off the count here.
                if (meshRecords[i].meshesPending)
                    --pendingMeshCount;
                meshRecords[i].ClearMeshes();
                meshRecords.Erase(i);
                // Erasing moves the later records down by one. With pendingScan 10 and i 4, the
                // record at 10 is now at 9, so the search restarts at 4; with i 12 the index stays
                // at 10.
                pendingScan = std::min(pendingScan, i);
                break;
            }
        }
    }
    // Decided once for the whole call: 64 added elements are all built now, 65 all become pending.
    // Changed elements do not count towards the limit.
    const bool buildNow = added.GetSize() <= kImmediateMeshLimit;
    for (RigidElement* element : added)
    {
        BIBrick record;
        record.element = element;
        // Appended first and then built through GetLast, so that the meshes or the pending mark
        // end up in the stored record and not in the local copy.
        meshRecords.Append(record);
        if (buildNow)
            BuildRigidElementMeshes(meshRecords.GetLast(), nullptr);
        else
            MarkMeshesPending(meshRecords.GetLast());
    }
    for (RigidElement* element : changed)
    {
        // A pending record is built from the element as it will be then.
        BIBrick* record = FindRecord(element);
        if (record && !record->meshesPending)
        {
            record->ClearMeshes();
            BuildRigidElementMeshes(*record, nullptr);
        }
    }
    // The removals above may have taken the last pending record, which leaves the ticker without
    // work.
    if (pendingMeshCount == 0)
        StopMeshTicks();
    UpdateFlexibleParts();
    RefitFirstLightCamera();
    InvalidateView();
}

// Collects the patches of all visible primitive elements, batched by material and decoration, and
// turns each batch into a mesh. Positions are in the rigid element's own space, since the world
// placement is applied only when the record is queued; that is why moving an element needs no
// rebuild. The record's lists should be empty on entry, as new meshes are appended.
void BrickConnectSceneControl::BuildRigidElementMeshes(BIBrick& record, Material* material)
{
    RigidElement* rigid = record.element;
    if (!rigid || !sceneManager)
        return;
    GeometryAccum& accum = sceneManager->GetRoundEdgeAccum();
    // The patches point at these adapters until the buffers are written.
    std::vector<std::unique_ptr<GeometryAccumPrimitiveElement>> adapters;
    GeometryAccum::Target target;
    for (const RefPointer<PrimitiveRigidElement>& primitiveRigid : rigid->GetPrimitiveRigidElements())
    {
        const Matrix3D& toRigid = primitiveRigid->GetTransformation();
        for (const RefPointer<PrimitiveElement>& element : primitiveRigid->GetPrimitiveElements())
        {
            if (element->IsHidden())
                continue;
            sceneManager->PrepareRoundEdgeImport(element->GetPrimitive());
            adapters.push_back(std::make_unique<GeometryAccumPrimitiveElement>(element.Get()));
            // Carries the element's stored transformation through that of its primitive rigid
            // element, which gives its place within the whole rigid element.
            accum.Add(*adapters.back(), patchMask, Product(toRigid, element->GetStoredTransformation()), target);
        }
    }
    FilterIsolatedPatches(target);
    if (target.materials.empty())
        return;
    BoundingBox box;
    rigid->GetBoundingBox(box, false);
    // The centre of the box becomes the point from which QueueRecords measures each mesh's
    // distance to the eye.
    BuildAccumulatedMeshes(target, material, record, false, box.GetCenter());
}

// Empties the patches of parts outside the isolation instead of removing them, and lowers the
// batch totals by the same amounts. A batch of 300 vertices with a foreign patch of 120 goes on
// with 180, which is the size BuildBatch then asks for. A batch that drops to 0 gets no buffer.
void BrickConnectSceneControl::FilterIsolatedPatches(GeometryAccum::Target& target)
{
    if (!isolateMode)
        return;
    for (auto& [materialID, batch] : target.materials)
    {
        for (GeometryAccum::Patch& patch : batch.patches)
        {
            const auto* adapter = dynamic_cast<const GeometryAccumPrimitiveElement*>(patch.element);
            // A patch that cannot be traced to a part gives null here and is treated as not
            // isolated.
            Part* part = adapter && adapter->GetPrimitiveElement() ? adapter->GetPrimitiveElement()->GetPart() : nullptr;
            bool isolated = false;
            for (const RefPointer<Part>& kept : isolateParts)
                isolated = isolated || kept.Get() == part;
            if (isolated)
                continue;
            batch.vertexCount -= patch.vertexCount;
            batch.indexCount -= patch.indexCount;
            patch.vertexCount = 0;
            patch.indexCount = 0;
        }
    }
}

RefPointer<VertexBuffer> BrickConnectSceneControl::CreateMergedVertexBuffer(const VertexBuffer::CreateArgs& args)
{
    Render* render = GetRender();
    if (!render)
        return nullptr;
    // The address is passed on, not a copy, because a CreateArgsRoundEdge may stand behind the
    // base reference and a copy would lose its extra fields. The cast only removes const for the
    // factory.
    VertexBuffer::CreateArgs* createArgs = const_cast<VertexBuffer::CreateArgs*>(&args);
    Object* made = render->GetObjectFactory()->Create(typeid(VertexBuffer), createArgs);
    // The owner takes the first reference, so a made object of another type is released.
    RefPointer<Object> owner(made);
    return RefPointer<VertexBuffer>(dynamic_cast<VertexBuffer*>(made));
}

// Makes one vertex buffer out of all patches of a batch: counts the data, creates the buffer,
// writes the patches into the shared arrays and hands these to the buffer. False means there is
// nothing to draw, either because no vertices remain or because the buffer could not be made;
// callers then go on to the next batch.
bool BrickConnectSceneControl::BuildBatch(GeometryAccum::AccumulatedPatch& batch, bool textured,
                                          RefPointer<VertexBuffer>& buffer)
{
    GeometryAccum& accum = sceneManager->GetRoundEdgeAccum();
    const bool roundEdges = sceneManager->GetUseRoundEdges();
    u32 roundEdgeVectors = 0;
    u32 roundEdgeData = 0;
    if (roundEdges)
        accum.CountRoundEdgeData(batch, roundEdgeVectors, roundEdgeData);
    const u32 vertexCount = batch.vertexCount;
    const u32 indexCount = batch.indexCount;
    if (vertexCount == 0)
        return false;

    VertexBuffer::CreateArgsRoundEdge roundEdgeArgs;
    roundEdgeArgs.vertexCount = vertexCount;
    roundEdgeArgs.indexCount = indexCount;
    roundEdgeArgs.normals = true;
    if (textured)
        roundEdgeArgs.textureCoordinateComponents.Append(2);
    roundEdgeArgs.roundEdgeDataCount = roundEdgeData;
    roundEdgeArgs.roundEdgeVectorCount = roundEdgeVectors;
    // Copying into the base type cuts off the round-edge fields, which leaves the arguments for an
    // ordinary buffer with the same counts, normals and texture coordinates.
    VertexBuffer::CreateArgs plainArgs = roundEdgeArgs;
    buffer = CreateMergedVertexBuffer(roundEdges ? static_cast<const VertexBuffer::CreateArgs&>(roundEdgeArgs)
                                                 : plainArgs);
    if (!buffer)
    {
        String line("BrickConnectSceneControl::BuildAccumulatedMeshes: no vertex buffer for ");
        line.Append(vertexCount);
        line += " vertices; the batch is skipped.";
        Trace(line);
        return false;
    }

    // The arrays are a member used by batch after batch, so their contents last only until the
    // next Prepare. The cursor carries the write positions from one patch to the next.
    batchArrays.Prepare(vertexCount, indexCount, textured, roundEdges, roundEdgeVectors, roundEdgeData);
    GeometryAccum::WriteCursor cursor;
    cursor.position = batchArrays.GetPositions();
    cursor.normal = batchArrays.GetNormals();
    cursor.textureCoordinate = textured ? batchArrays.GetTextureCoordinates() : nullptr;
    cursor.index = batchArrays.GetIndices();
    if (roundEdges)
    {
        cursor.roundEdgeData = batchArrays.GetRoundEdgeData();
        cursor.roundEdgeVector = batchArrays.GetRoundEdgeVectors();
        cursor.dataIndex = batchArrays.GetDataIndices();
        cursor.vectorIndex = batchArrays.GetVectorIndices();
    }
    const u32 stamp = accum.NextId();
    for (const GeometryAccum::Patch& patch : batch.patches)
    {
        // Patches emptied by FilterIsolatedPatches are no longer in the counts, so the arrays have
        // no room for them.
        if (patch.vertexCount != 0)
            accum.Write(patch, cursor, stamp);
    }

    buffer->SetPrimitiveType(VertexBuffer::kTriangles);
    buffer->SetPositions(&batchArrays.GetPositions()[0].x, 0, vertexCount, 0);
    buffer->SetNormals(&batchArrays.GetNormals()[0].x, 0, vertexCount);
    if (roundEdges)
    {
        // The round-edge words travel as the bits of floats into the data texture.
        if (roundEdgeData != 0)
            buffer->SetRoundEdgeData(reinterpret_cast<const float*>(batchArrays.GetRoundEdgeData()),
                                     roundEdgeData);
        if (roundEdgeVectors != 0)
            buffer->SetRoundEdgeVectors(&batchArrays.GetRoundEdgeVectors()[0].x, roundEdgeVectors);
        // Index arrays may be empty; the vertex arrays above cannot be, since a count of zero has
        // already returned.
        if (indexCount != 0)
        {
            buffer->SetRoundEdgeDataIndices(batchArrays.GetDataIndices(), indexCount);
            buffer->SetRoundEdgeVectorIndices(batchArrays.GetVectorIndices(), indexCount);
        }
    }
    if (textured)
        buffer->SetTextureCoordinates(&batchArrays.GetTextureCoordinates()[0].x, 0);
    if (indexCount != 0)
        buffer->SetIndices(batchArrays.GetIndices(), 0, indexCount, 0);
    return true;
}

// Appends a mesh for each material batch and then for each decoration batch, to the record's main
// or secondary list. Batches without a buffer are skipped, so the number of meshes can be smaller
// than the number of batches.
void BrickConnectSceneControl::BuildAccumulatedMeshes(GeometryAccum::Target& target, Material* material,
                                                      BIBrick& record, bool secondary, const Vector3& center)
{
    BasicArray<PlacedMesh>& placedList = secondary ? record.secondaryMeshes : record.meshes;
    for (auto& [materialID, batch] : target.materials)
    {
        RefPointer<VertexBuffer> buffer;
        if (!BuildBatch(batch, false, buffer))
            continue;
        // Wireframe wins over a material given by the caller, and that wins over the one found by
        // the batch's ID. Decorations below follow none of this and use their own decal material.
        RefPointer<Material> chosen;
        if (wireframe)
            chosen = sceneManager->CreateWireframeMaterial();
        else if (material)
            chosen = material;
        else
            chosen = sceneManager->GetMaterial(static_cast<u32>(materialID), BrickConnectSceneManager::kBuildingViewKind);
        PlacedMesh placed;
        placed.center = center;
        placed.mesh = RefPointer<Mesh>(new SingleMesh(chosen.Get(), buffer.Get()));
        placedList.Append(placed);
    }
    for (auto& [decorationID, batch] : target.decorations)
    {
        RefPointer<VertexBuffer> buffer;
        if (!BuildBatch(batch, true, buffer))
            continue;
        Material* decal = sceneManager->GetDecalMaterial(static_cast<u32>(decorationID));
        if (!decal)
            continue;
        PlacedMesh placed;
        placed.center = center;
        placed.mesh = RefPointer<Mesh>(new SingleMesh(decal, buffer.Get()));
        placedList.Append(placed);
    }
}

// Empty transformations are the sign of a part not yet built, so after this UpdateFlexibleParts
// tries the part again at its next call.
void BrickConnectSceneControl::ForgetFlexPart(KIVPart& part)
{
    part.transformations.Clear();
    while (!part.flexSurfaces.IsEmpty())
        part.flexSurfaces.RemoveLast();
}

bool BrickConnectSceneControl::CreateSkinnedVertexBuffer(Primitive* primitive, const BrickGeometry* geometry,
                                                         const BasicArray<Matrix3D>& boneTransforms,
                                                         RefPointer<VertexBuffer>& buffer)
{
    return CreateRoundEdgeVertexBuffer(primitive, geometry, boneTransforms, GetRender(), true, buffer);
}

// Makes one skinned surface for each material group, with the elements' world transformations as
// bones. When a group fails, the transformations and the surfaces of earlier groups are still in
// the part, so a caller that gets false has to call ForgetFlexPart.
bool BrickConnectSceneControl::BuildFlexPart(KIVPart& part)
{
    const u32 elementCount = part.GetElements().GetSize();
    part.transformations.Clear();
    // One bone for each element, in element order. RefreshFlexPart writes to the same positions
    // later, so the order has to stay the same.
    for (u32 i = 0; i < elementCount; ++i)
    {
        Matrix3D world;
        part.GetElements()[i]->GetTransformation(world);
        part.transformations.Append(world);
    }
    Primitive* primitive = part.GetPrimitive();
    const u32 groups = part.GetNumberOfMaterials();
    for (u32 group = 0; group < groups; ++group)
    {
        Material* material = sceneManager->GetMaterial(part.GetMaterial(group), BrickConnectSceneManager::kBuildingViewKind);
        const BrickGeometry* geometry = sceneManager->GetFlexPartGeometry(primitive, group);
        if (!material || !geometry)
            return false;
        RefPointer<VertexBuffer> buffer;
        if (!CreateSkinnedVertexBuffer(primitive, geometry, part.transformations, buffer))
            return false;
        KIVPart::FlexSurface surface;
        surface.geometry = const_cast<Object*>(static_cast<const Object*>(geometry));
        surface.mesh = buffer.Get();
        surface.drawable = sceneManager->CreateSingleMesh(material, buffer.Get());
        // Group 0 takes no decoration, as in CollectPartMeshes.
        if (group > 0)
        {
            if (const u32 decoration = part.GetDecoration(group))
            {
                Material* decal = sceneManager->GetDecalMaterial(decoration);
                if (!decal)
                    return false;
                // The decal is drawn from the same buffer as the surface, so a refresh of that
                // buffer moves both together.
                surface.decal = sceneManager->CreateSingleMesh(decal, buffer.Get());
            }
        }
        part.flexSurfaces.Append(surface);
    }
    return true;
}

void BrickConnectSceneControl::RefreshFlexPart(KIVPart& part)
{
    // The smaller count applies if the part's elements have changed in number since the build:
    // with 5 elements and 4 stored transformations, 4 are refreshed.
    const u32 elementCount = std::min(part.GetElements().GetSize(), part.transformations.GetSize());
    for (u32 i = 0; i < elementCount; ++i)
        part.GetElements()[i]->GetTransformation(part.transformations[i]);
    // The buffers are rewritten in place, so the drawables and decals made from them stay in use.
    for (KIVPart::FlexSurface& surface : part.flexSurfaces)
    {
        auto* geometry = dynamic_cast<const BrickGeometry*>(surface.geometry.Get());
        auto* buffer = dynamic_cast<VertexBuffer*>(surface.mesh.Get());
        if (geometry && buffer)
            UpdateSkinnedVertexBuffer(part.GetPrimitive(), geometry, part.transformations, buffer);
    }
}

void BrickConnectSceneControl::UpdateFlexibleParts()
{
    if (!sceneManager)
        return;
    for (KIVPart* part : flexParts)
    {
        // A part is in one of three states: empty transformations mean it must be built, surfaces
        // mean it must be refreshed, and transformations without surfaces mean it had no material
        // group, so there is nothing to do.
        if (part->transformations.IsEmpty())
        {
            if (!BuildFlexPart(*part))
                ForgetFlexPart(*part);
        }
        else if (!part->flexSurfaces.IsEmpty())
        {
            RefreshFlexPart(*part);
        }
    }
}

void BrickConnectSceneControl::CollectPartMeshes(Part& part, BasicArray<PlacedMesh>& into)
{
    Primitive* primitive = part.GetPrimitive();
    PrimitiveElement* element = part.GetElements().IsEmpty() ? nullptr : part.GetElements()[0].Get();
    if (!primitive || !element || !sceneManager)
        return;
    Matrix3D placement;
    element->GetTransformation(placement);
    const u32 bone = element->GetBone();
    // A bone index the primitive does not have falls back on the origin as the centre, which
    // affects only the depth used for drawing.
    const Vector3 center = bone < primitive->GetBoneCount() ? primitive->GetBone(bone).boundingBox.GetCenter() : Vector3();
    const auto append = [&](RefPointer<SingleMesh> mesh) {
        if (!mesh)
            return;
        PlacedMesh placed;
        // The world placement goes into the mesh itself here, because SetPlacedMeshesFromParts
        // gives its records no rigid element from which QueueRecords could take one.
        placed.transform = placement;
        placed.center = center;
        placed.mesh = mesh.Get();
        into.Append(placed);
    };
    // One mesh per material group, then one per decorated group above 0.
    const u32 groups = part.GetNumberOfMaterials();
    for (u32 group = 0; group < groups; ++group)
        append(sceneManager->CreatePartMesh(primitive, group, part.GetMaterial(group),
                                            BrickConnectSceneManager::kBuildingViewKind));
    for (u32 group = 1; group < groups; ++group)
    {
        if (const u32 decoration = part.GetDecoration(group))
            append(sceneManager->CreateDecorationMesh(primitive, group, decoration));
    }
}

// Replaces the scene's merged records by one record for each listed part. Highlighted parts go
// into the highlight list instead of the main one, so no part is drawn twice.
void BrickConnectSceneControl::SetPlacedMeshesFromParts(const BasicArray<RefPointer<Part>>& parts,
                                                        const BasicArray<RefPointer<Part>>& highlighted)
{
    DestroyMeshRecords();
    for (const RefPointer<Part>& part : parts)
    {
        BIBrick record;
        // Flexible parts are skinned through the flexible-part list, not here.
        if (part && part->GetElements().GetSize() == 1)
            CollectPartMeshes(*part, highlighted.Contains(part) ? record.highlightMeshes : record.meshes);
        // Appended even when empty, as for a null or flexible part, so record i belongs to
        // parts[i].
        meshRecords.Append(record);
    }
    InvalidateView();
}

void BrickConnectSceneControl::RebuildPlacedMeshes()
{
    SetPlacedMeshesFromParts(storedParts, BasicArray<RefPointer<Part>>());
}

void BrickConnectSceneControl::ToggleIsolateSelection(bool forceOff)
{
    if (forceOff)
    {
        ReleaseIsolation();
        isolateMode = false;
    }
    else
    {
        // Switching off this way keeps isolateParts, so switching on again with nothing selected
        // isolates the earlier parts once more. Only forceOff releases them.
        isolateMode = !isolateMode;
        if (isolateMode && !selection.IsEmpty())
        {
            isolateParts = selection;
            isolateElements.Clear();
            isolateElements.Reserve(selection.GetSize() * 2);
            for (const RefPointer<Part>& part : isolateParts)
            {
                for (const RefPointer<PrimitiveElement>& element : part->GetElements())
                    isolateElements.Append(element);
            }
        }
    }
    // The filter works while merged meshes are built, so the records have to be made again for the
    // change to show.
    RebuildSceneMeshes();
}

void BrickConnectSceneControl::SetShowBricks(bool show)
{
    showBricks = show;
}

void BrickConnectSceneControl::SetContentBricks(const BasicArray<RefPointer<PrimitiveElementBrick>>& bricks)
{
    // The view's own list may be passed back in and then needs no copying.
    if (&bricks == &contentBricks)
        return;
    contentBricks = bricks;
}

void BrickConnectSceneControl::ClearContentBricks()
{
    contentBricks.Clear();
}

// Drawing.

void BrickConnectSceneControl::SetLights(Render* render)
{
    // Fixed-function OpenGL places a light by the view matrix in force when it is set, so the
    // identity ties the lights to the camera. This replaces the current view matrix, and callers
    // have to load the camera's afterwards, as Draw and RenderToTarget do.
    render->SetViewMatrix(Matrix3D());
    for (u32 i = 0; i < 3; ++i)
        render->SetLight(&lights[i].light, i);
}

void BrickConnectSceneControl::SwitchLightsOff(Render* render)
{
    for (u32 i = 0; i < 3; ++i)
        render->SetLight(nullptr, i);
}

bool BrickConnectSceneControl::FlexPartInScene(KIVPart& part) const
{
    // A part may still be listed in flexParts after it has left the scene; this keeps it from
    // being drawn.
    return scene && part.GetScene() == scene.Get();
}

void BrickConnectSceneControl::QueueFlexParts(RenderQueue* queue, bool isolateFilter)
{
    for (KIVPart* part : flexParts)
    {
        if (part->transformations.IsEmpty() || part->IsHidden() || !FlexPartInScene(*part))
            continue;
        // Flexible parts are in no merged batch, so isolation is applied to them here and not in
        // FilterIsolatedPatches. RenderImage passes false and gets them all.
        if (isolateFilter && isolateMode)
        {
            bool isolated = false;
            for (const RefPointer<Part>& kept : isolateParts)
                isolated = isolated || kept.Get() == part;
            if (!isolated)
                continue;
        }
        for (const KIVPart::FlexSurface& surface : part->flexSurfaces)
        {
            // The vertices are skinned in world space already, hence the identity transformation.
            if (auto* mesh = dynamic_cast<Mesh*>(surface.drawable.Get()))
                queue->Add(mesh, Matrix3D(), 0.0f, 0, 1.0f);
            if (auto* decal = dynamic_cast<Mesh*>(surface.decal.Get()))
                queue->Add(decal, Matrix3D(), 0.0f, 0, 1.0f);
        }
    }
}

// With onlyMeshes set, as for a picture, the main meshes are queued whatever showBrickMeshes says,
// and the other four lists are left out. Otherwise physics and path meshes are queued even while
// brick meshes are hidden.
void BrickConnectSceneControl::QueueRecords(RenderQueue* sceneQueue, RenderQueue* overlayQueue, const Vector3& eye,
                                            bool onlyMeshes)
{
    for (BIBrick& record : meshRecords)
    {
        Matrix3D placement;
        if (record.element)
            record.element->GetWorldTransformation(placement);
        // Writes the transformation and returns the depth. Each use calls it in a statement of its
        // own, because C++ does not promise that one argument of Add is evaluated before another,
        // and Add needs the finished transformation.
        const auto place = [&](const PlacedMesh& placed, Matrix3D& transform) {
            transform = Product(placement, placed.transform);
            return SquaredDistance(placed.center * transform, eye);
        };
        Matrix3D transform;
        if (onlyMeshes || showBrickMeshes)
        {
            for (const PlacedMesh& placed : record.meshes)
            {
                const float depth = place(placed, transform);
                sceneQueue->Add(placed.mesh.Get(), transform, depth, static_cast<s32>(placed.layer), placed.alpha);
            }
        }
        if (onlyMeshes)
            continue;
        if (showBrickMeshes)
        {
            for (const PlacedMesh& placed : record.secondaryMeshes)
            {
                const float depth = place(placed, transform);
                sceneQueue->AddFaded(placed.mesh.Get(), transform, depth, static_cast<s32>(placed.layer),
                                     placed.alpha * opacityFactor, false);
            }
            // The queue has no entry that forces the opaque pass; opaque meshes land there.
            for (const PlacedMesh& placed : record.highlightMeshes)
            {
                const float depth = place(placed, transform);
                sceneQueue->Add(placed.mesh.Get(), transform, depth, static_cast<s32>(placed.layer),
                                           placed.alpha);
            }
        }
        for (const PlacedMesh& placed : record.physicsMeshes)
        {
            const float depth = place(placed, transform);
            overlayQueue->Add(placed.mesh.Get(), transform, depth, static_cast<s32>(placed.layer),
                                         placed.alpha);
        }
        for (const PlacedMesh& placed : record.pathMeshes)
        {
            const float depth = place(placed, transform);
            overlayQueue->Add(placed.mesh.Get(), transform, depth, static_cast<s32>(placed.layer), 1.0f);
        }
    }
}

void BrickConnectSceneControl::Draw(ControlRenderContext& context)
{
    Render* render = context.render;
    if (!render || !camera)
        return;
    context.SetRenderMode(true);
    if (!IsBufferActive())
    {
        render->SetClearColor(GetBufferClearColor());
        render->Clear(Render::kClearColor | Render::kClearDepth | Render::kClearStencil);
    }
    // Both names refer to the render's queue 0, so overlay and scene entries are drawn together by
    // the first Draw call below.
    RenderQueue* overlayQueue = render->GetRenderQueue(0);
    RenderQueue* sceneQueue = overlayQueue;
    SetLights(render);
    render->SetViewMatrix(camera->GetViewMatrix());
    render->SetProjectionMatrix(camera->GetProjectionMatrix());
    if (developerMode && sceneManager && sceneManager->GetAxesMesh())
        overlayQueue->Add(sceneManager->GetAxesMesh(), Matrix3D(), 0.0f, 0, 1.0f);
    if (currentGrid)
        currentGrid->Render(render, 0);
    // While a load runs, its thread writes the scene, so pending records are not built and no
    // bricks are queued; the grid and the developer axes still appear.
    if (HasPendingMeshes() && !loading)
        BuildPendingMeshes(kMeshBuildSlice);
    if (!loading)
    {
        if (showBricks && showBrickMeshes && (patchMask & kFlexPatchBit) && debugColourMode <= 4)
            QueueFlexParts(sceneQueue, true);
        if (!meshRecords.IsEmpty())
        {
            if (showBricks)
            {
                QueueRecords(sceneQueue, overlayQueue, camera->GetPosition(), false);
                AddWireMarkers(overlayQueue);
            }
            // The outline mesh stands for the whole selection. Only without it does each selected
            // part get its own box, fitted by the matrix from GetPartBoundingBoxMatrix.
            if (selectionOutlineMesh)
                overlayQueue->Add(selectionOutlineMesh.Get(), Matrix3D(), 2.0f, 0, 1.0f);
            else if (sceneManager && sceneManager->GetCyanBoxMesh())
            {
                for (const RefPointer<Part>& part : selection)
                {
                    Matrix3D unitToBox;
                    KIVUtilities::Get()->GetPartBoundingBoxMatrix(part.Get(), unitToBox, false);
                    overlayQueue->Add(sceneManager->GetCyanBoxMesh(), unitToBox, 2.0f, 0, 1.0f);
                }
            }
        }
    }
    const Matrix3D identity;
    // Observers get three chances in a fixed order: here they can still add to the queues,
    // OnRenderOverlay follows the queued meshes while the lights are on, and OnRender2D comes
    // after render mode has ended.
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnRender, identity, render, overlayQueue, sceneQueue);
    sceneQueue->Draw(kFlushValue, true, true);
    sceneQueue->Clear();
    overlayQueue->Draw(kFlushValue, true, true);
    overlayQueue->Clear();
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnRenderOverlay, render);
    SwitchLightsOff(render);
    context.SetRenderMode(false);
    render->Clear(Render::kClearStencil);
    ControlRenderContext* contextPointer = &context;
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnRender2D, render, contextPointer);
}

void BrickConnectSceneControl::AddWireMarkers(RenderQueue* queue)
{
    const ConnectivityWorldLookupTables* tables =
        scene && scene->GetBrickConnect() ? scene->GetBrickConnect()->GetLookupTables() : nullptr;
    for (auto& [brick, data] : wireData)
    {
        if (!data->shown || !data->mesh)
            continue;
        for (const RefPointer<Part>& part : brick->GetParts())
        {
            Matrix3D marker;
            // A part whose design has no marker in the tables is skipped, and without tables no
            // wire gets a marker.
            if (!tables || !tables->GetWireMarkerTransformation(part->GetDesignID(), marker))
                continue;
            // Scales the marker to 65 percent about its own origin. Only entries 0 to 2, 4 to 6
            // and 8 to 10 are touched; the translation in 12 to 14 is kept, so the marker shrinks
            // without moving.
            for (int column = 0; column < 3; ++column)
            {
                for (int row = 0; row < 3; ++row)
                    marker.m[column * 4 + row] *= 0.65f;
            }
            for (const RefPointer<PrimitiveElement>& element : part->GetElements())
            {
                Matrix3D world;
                element->GetTransformation(world);
                queue->Add(data->mesh.Get(), Product(world, marker), 0.0f, 0, 1.0f);
            }
        }
    }
}

// Queues flexible parts and main meshes only, and draws them through RenderToTarget. Pending
// records have no meshes yet, so a complete picture needs FinishPendingMeshes first. Depths are
// measured from the view's own camera, even when fitCamera frames the scene differently.
bool BrickConnectSceneControl::RenderImage(ImageSurface& image, Texture* target, bool fitCamera,
                                           bool noPostProcessing)
{
    Render* render = GetRender();
    if (!render || !camera)
        return false;
    RenderQueue* queue = render->GetRenderQueue(0);
    QueueFlexParts(queue, false);
    QueueRecords(queue, queue, camera->GetPosition(), true);
    return RenderToTarget(queue, image, target, fitCamera, noPostProcessing);
}

bool BrickConnectSceneControl::RenderToTarget(RenderQueue* queue, ImageSurface& image, Texture* target,
                                              bool fitCamera, bool)
{
    Render* render = GetRender();
    if (!render || !camera || !queue || !image.pixels)
        return false;
    const u32 width = image.width;
    const u32 height = image.height;
    // A target of our own is needed only for post-processing, which draws into the window otherwise.
    const bool window = target == nullptr;
    if (window)
    {
        Control* root = GetManager()->GetRootLayer();
        const Vector2 windowSize = root ? root->GetSize() : Vector2();
        // Without a target the picture is drawn into the window, so it must fit: 1024 by 768 fails
        // in a window of 800 by 600. The queue is emptied before leaving, or its entries would
        // turn up in the next frame.
        if (static_cast<float>(width) > windowSize.x || static_cast<float>(height) > windowSize.y)
        {
            queue->Clear();
            return false;
        }
    }

    // Held by reference, so the earlier target still exists when it is put back after the pixels
    // are read.
    RefPointer<Texture> keptTarget(render->GetRenderTarget());
    render->BeginFrame();
    render->SetRenderTarget(target);
    render->SetViewport(Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    render->DisableScissor();
    render->SetShader(nullptr);
    render->SetTexture(nullptr, 0);
    render->EnableDepthTest(true);
    render->EnableLighting(true);
    render->SetCullMode(Render::kCullBack);
    // The grey set in Initialize, but with alpha 0, so the background of an image read with alpha
    // is transparent.
    render->SetClearColor(Color(0.8f, 0.8f, 0.8f, 0.0f));
    render->Clear(Render::kClearColor | Render::kClearDepth | Render::kClearStencil);
    SetLights(render);

    // Fitting and the picture's proportions change a copy, so the user's view stays where it was.
    RefPointer<Camera> copy(new Camera(*camera));
    if (fitCamera)
        FrameScene(copy.Get(), static_cast<float>(width), static_cast<float>(height));
    copy->UpdateView();
    render->SetViewMatrix(copy->GetViewMatrix());
    copy->UpdateProjection(static_cast<float>(width), static_cast<float>(height));
    render->SetProjectionMatrix(copy->GetProjectionMatrix());

    queue->Draw(kFlushValue, true, true);
    queue->Clear();
    SwitchLightsOff(render);
    const bool alpha = (static_cast<u32>(image.format) & kAlphaFormatBit) != 0;
    // Has to happen before the old target is restored, since the pixels come from the one just
    // drawn into.
    render->ReadPixels(image.pixels, width, height, 0, 0, window, alpha);
    render->SetRenderTarget(keptTarget.Get());
    render->EndFrame();
    if (window)
    {
        // The picture has overwritten the window's contents, so the whole window is drawn again.
        if (Control* root = GetManager()->GetRootLayer())
            root->Invalidate(false);
    }
    return true;
}

} // namespace VARO
