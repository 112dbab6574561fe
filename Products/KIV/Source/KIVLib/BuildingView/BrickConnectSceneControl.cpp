/*
 * Keeps one scene on display, with the camera, lights, grids and per-view records that go with it.
 * It listens to the scene, the undo history, the palette and the preferences; their events refresh
 * the meshes, the grid, the brick counts and the modified state, and most are then passed on to
 * the view's own observers. A load may fill the scene from another thread, so teardown, Clear,
 * Empty and the grid updates stop such a load or check for it first. Initialize makes what drawing
 * needs, and FinalRelease ends the subscriptions before it lets go of the scene.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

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
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/BuildingView/KIVPart.h"
#include "KIVLib/BuildingView/PostProcessingChoice.h"
#include "KIVLib/BuildingView/SilhouetteMaterial.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Core/BrickPalette.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/ColoredLineMeshes.h"
#include "Render/OpenGLRender/DynamicGrid.h"
#include "Render/OpenGLRender/FilledMaterial.h"
#include "Render/OpenGLRender/GeometryAccumPrimitiveElement.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/NoneGrid.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/Skybox.h"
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

// Used for the view's camera and the lights' cameras alike, so that they share near and far
// planes, focal length and greatest distance.
RefPointer<Camera> MakeViewCamera()
{
    return Make<Camera>(kCameraNear, kCameraFar, kCameraFocalLength, kCameraMaxDistance, kCameraMode);
}

// Allows each channel a difference of 0.001: 0.5 and 0.5005 match, 0.5 and 0.502 do not.
bool SameColour(const Color& a, const Color& b)
{
    return std::fabs(a.r - b.r) <= 0.001f && std::fabs(a.g - b.g) <= 0.001f && std::fabs(a.b - b.b) <= 0.001f &&
           std::fabs(a.a - b.a) <= 0.001f;
}

} // namespace

// Records.

void BrickConnectSceneControl::BIBrick::ClearMeshes()
{
    for (BasicArray<PlacedMesh>* list :
         {&meshes, &secondaryMeshes, &highlightMeshes, &physicsMeshes, &pathMeshes, &coarseMeshes})
    {
        for (PlacedMesh& placed : *list)
            placed.mesh = nullptr;
        list->Clear();
    }
    regions.Clear();
}

bool BrickConnectSceneControl::BIBrick::IsEmpty() const
{
    // Coarse meshes and regions are not asked about, so a record that holds only those still
    // answers as empty.
    return meshes.IsEmpty() && secondaryMeshes.IsEmpty() && highlightMeshes.IsEmpty() && physicsMeshes.IsEmpty() &&
           pathMeshes.IsEmpty();
}

// Construction and teardown.

BrickConnectSceneControl::BrickConnectSceneControl(ControlManager* controls, BrickConnectSceneManager* owner,
                                                   UndoManager* history, BrickPalette* palette)
    : BufferedAbleRenderControl(controls), sceneManager(owner), undoManager(history)
{
    // Made here so that currentGrid has a target before Initialize runs. Initialize makes both
    // grids anew and must then point currentGrid at the new one.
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
    // The flag marks a colour as taken by a wire. All start free, and AddWireData hands them out
    // in this order.
    for (const Color& colour : {Color::Green(), Color::Red(), Color::Yellow(), Color::Blue(), Color::Black(),
                                Color::White(), Color::Cyan(), Color::DarkGray(), Color::Gray(), Color::LightGray(),
                                Color::Magenta(), Color::Orange(), Color::Purple(), Color::Brown()})
        wireColours.Append(Pair<Color, bool>{colour, false});
    ReadBoolPreference("INVERTEDCAMERAX", invertedCameraX);
    ReadBoolPreference("INVERTEDCAMERAY", invertedCameraY);
    bi = BuildingInstructionHolder::Create();
    loadingBI = BuildingInstructionHolder::Create();
    visualDebugger = Make<RenderVisualDebugger>(GetRender(), sceneManager ? sceneManager->GetSilhouetteMaterial() : nullptr);
}

BrickConnectSceneControl::~BrickConnectSceneControl()
{
    // The loading thread writes the scene and loadedParts, which go before the handler base.
    AbortRunningLoad();
    PreferencesObserver::Disconnect();
    DestroyMeshRecords();
}

void BrickConnectSceneControl::FinalRelease()
{
    // The loading thread writes the scene the view is about to let go of.
    AbortRunningLoad();
    // The view's subscriptions end before anything is let go, so changes made during the teardown
    // do not call back into a half-released view.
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
    RemoveAllScenery();
    skybox = nullptr;
    UpdateStatistics();
    statisticsPanel = nullptr;
    developerReportPanel = nullptr;
    // Others may still hold the scene after the view is gone, so it must not keep the view's
    // debugger.
    if (scene)
        scene->SetVisualDebugger(nullptr);
    scene = nullptr;
    ReleasePostProcessing();
    motionResolution.Release();
    BufferedAbleRenderControl::FinalRelease();
}

// Writes value only when the preference exists and its text parses as a bool. In the other cases
// it answers false and the caller's present setting stays, which lets members keep their defaults.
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

// Prefers the control manager's render and falls back on the scene manager's; the answer can be
// null, so callers have to test it.
Render* BrickConnectSceneControl::GetRender() const
{
    auto* controls = dynamic_cast<RenderControlManager*>(GetManager());
    if (controls && controls->GetRender())
        return controls->GetRender();
    return sceneManager ? sceneManager->GetRender() : nullptr;
}

// A change made while the manager is drawing asks for no new drawing, which could otherwise have
// one frame request the next without end.
void BrickConnectSceneControl::InvalidateView()
{
    if (!GetManager()->IsDrawing())
        Invalidate(false);
}

// Set-up.

bool BrickConnectSceneControl::Initialize(Scene* shown)
{
    // A null scene is allowed here: SetScene then tries to create one.
    SetScene(shown);
    BuildTerrainFromPreferences();
    MakeLights();
    Render* render = GetRender();
    dynamicGrid = Make<DynamicGrid>();
    // A grid that cannot be initialized ends the set-up at this point, before the camera and the
    // post-processing are made.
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
    camera->UpdateProjection(GetSize().x, GetSize().y);
    InstallPostProcessing();
    return true;
}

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
        // Directional lights have neither distance nor cone, so the attenuation and spot values
        // stay at zero.
        light.constantAttenuation = 0.0f;
        light.linearAttenuation = 0.0f;
        light.quadraticAttenuation = 0.0f;
        light.spotCutoff = 0.0f;
        light.spotExponent = 0.0f;
        lights[i].lightCamera = MakeViewCamera();
        lights[i].lightCamera->SetView(direction[i], Vector3(), Vector3(0.0f, 1.0f, 0.0f));
        lights[i].lightCamera->UpdateView();
    }
    // Only the first light's camera follows the size of the view, here and again in
    // OnRectangleChanged.
    lights[0].lightCamera->UpdateProjection(GetSize().x, GetSize().y);
}

// Null asks the scene manager's brick connect for a new scene with physics; if there is none to
// ask, the view is left without a scene. The brick counts are redone and the observers told in
// each case, even when the same scene is set again.
void BrickConnectSceneControl::SetScene(Scene* shown)
{
    RefPointer<Scene> next(shown);
    if (!next && sceneManager && sceneManager->GetBrickConnect())
        next = RefPointer<Scene>(sceneManager->GetBrickConnect()->CreateSceneWithPhysics(nullptr));
    SceneObserver::Disconnect();
    // Setting the scene already shown must not take its debugger away, hence the comparison.
    if (scene && scene != next)
        scene->SetVisualDebugger(nullptr);
    scene = next;
    if (scene)
    {
        scene->SetVisualDebugger(visualDebugger.Get());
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
    // The loading thread fills the scene: it stops before the scene is emptied, and the
    // load then finishes as an aborted one.
    if (modelLoad.IsRunning() && IsLoading())
        AbortRunningLoad();
    // The tool, selection, isolation, flexible parts and mesh records can refer to things in the
    // scene, so they are let go before the scene itself is emptied.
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
    wireData.Clear();
    // The wires that held these colours are gone, so the whole list becomes free again.
    for (Pair<Color, bool>& entry : wireColours)
        entry.second = false;
    UpdateSelectionOutline();
    if (camera)
        ResetCamera();
    ClearBuildingInstructions();
    if (undoManager)
        undoManager->Clear();
    // IsModified looks at the flag and at the history, so both have to be reset before the notice
    // goes out.
    modified = false;
    if (undoManager)
        undoManager->Clear();
    NotifyModifiedChanged();
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnCleared);
}

bool BrickConnectSceneControl::Empty() const
{
    // While a load runs, the brick list is the loading thread's.
    return !scene || IsLoadingModel() || scene->GetBricks().IsEmpty();
}

bool BrickConnectSceneControl::IsModified() const
{
    // Either source is enough. The flag also covers changes made without an undo step, such as a
    // newly stored building instruction.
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
    // A step left to undo would still count as a modification, so marking the model unmodified has
    // to empty the history as well.
    if (!on && undoManager)
        undoManager->Clear();
    NotifyModifiedChanged();
}

void BrickConnectSceneControl::OnConnect(UndoManager* history)
{
    // Replaces the flag with the state of the history, so connecting to one with nothing to undo
    // leaves the view unmodified.
    modified = history->CanUndo();
    if (!modified)
        history->Clear();
    NotifyModifiedChanged();
}

void BrickConnectSceneControl::OnCanUndoChanged(bool)
{
    NotifyModifiedChanged();
}

void BrickConnectSceneControl::OnCanRedoChanged(bool) {}

void BrickConnectSceneControl::ReleaseIsolation()
{
    isolateParts.Clear();
    isolateElements.Clear();
}

// Entering drops the selection and the isolation for good; leaving rebuilds the meshes but brings
// neither of them back.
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
    // Counted afresh on each call instead of adjusted, so the numbers cannot drift from the scene;
    // the price is a walk over all its bricks.
    usedBrickCounts.Clear();
    // When counting is off the map stays empty, so GetUsedBrickCount answers 0, and
    // OnUsedBricksChanged is not sent.
    if (!countUsedBricks || IsExtendedBrand() || !scene)
        return;
    for (const RefPointer<Brick>& brick : scene->GetBricks())
    {
        auto* kivBrick = dynamic_cast<KIVBrick*>(brick.Get());
        // Bricks without a palette brick share the null key: two of those and three of one palette
        // brick give 2 under null and 3 under that palette brick.
        ++usedBrickCounts[kivBrick ? kivBrick->GetPaletteBrick() : nullptr];
    }
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnUsedBricksChanged);
}

void BrickConnectSceneControl::SetTrackUsedDesigns(bool on)
{
    if (on == countUsedBricks)
        return;
    countUsedBricks = on;
    // Switching off goes through here too, which is what empties the counts.
    UpdateUsedBrickCounts();
}

bool BrickConnectSceneControl::IsCountingUsedBricks() const
{
    return countUsedBricks && !IsExtendedBrand();
}

u32 BrickConnectSceneControl::GetUsedBrickCount(PaletteBrick* paletteBrick) const
{
    // Find leaves the map as it is, so asking about an unused brick adds no entry.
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
    // Parts of another class, parts with fewer than two elements and parts already listed are
    // passed over, so a repeated call does no harm.
    if (!kivPart || kivPart->GetElements().GetSize() < 2 || flexParts.Contains(kivPart))
        return;
    flexParts.Append(kivPart);
}

void BrickConnectSceneControl::AddWireData(Brick* brick)
{
    // A brick that already has a record keeps it, so a second call does not use up another colour.
    if (!brick || !scene || !scene->IsWireDesign(brick->GetDesignID()) || wireData.Contains(brick))
        return;
    Color colour;
    bool found = false;
    // Takes the first free colour in list order: with green and yellow taken, the next wire
    // becomes red.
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
    // Once all fourteen colours are taken, further wires get a random one. It is not entered in
    // wireColours, so no flag stands for it.
    if (!found)
    {
        const float toUnit = 1.0f / 2147483648.0f;
        const float r = static_cast<float>(std::rand()) * toUnit;
        const float g = static_cast<float>(std::rand()) * toUnit;
        const float b = static_cast<float>(std::rand()) * toUnit;
        colour = Color(r, g, b, 1.0f);
    }
    MaterialColor colours;
    colours.diffuse = colour;
    // The diffuse term alone carries the colour; the others are black so that they add nothing to
    // it.
    colours.ambient = Color(0.0f, 0.0f, 0.0f, 1.0f);
    colours.specular = Color(0.0f, 0.0f, 0.0f, 1.0f);
    colours.emissive = Color(0.0f, 0.0f, 0.0f, 1.0f);
    colours.shininess = 0.0f;
    RefPointer<Material> material = Make<FilledMaterial>(colours);
    RefPointer<WireData> data = Make<WireData>();
    data->colour = colour;
    data->shown = true;
    // Without a render the record is still kept and its colour stays reserved, but no mesh is
    // made.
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
    // The record keeps the colour and not its place in the list, so the entry to free is found by
    // comparing values. A random colour that matches no entry frees nothing.
    for (Pair<Color, bool>& entry : wireColours)
    {
        if (SameColour(entry.first, found->second->colour))
        {
            entry.second = false;
            break;
        }
    }
    wireData.Erase(found);
}

void BrickConnectSceneControl::SetWireDataFlag(bool shown)
{
    for (auto& entry : wireData)
        entry.second->shown = shown;
}

// Appearance.

void BrickConnectSceneControl::SetShowGrid(bool show)
{
    // Hiding swaps in the empty grid instead of null, so the code that updates or asks currentGrid
    // needs no case for a hidden grid.
    currentGrid = show ? static_cast<Grid*>(dynamicGrid.Get()) : emptyGrid.Get();
}

float BrickConnectSceneControl::GetGridLevel() const
{
    return currentGrid ? currentGrid->GetHeight() : 0.0f;
}

void BrickConnectSceneControl::RequestRedraw(bool on)
{
    // A count and not a flag, so several callers can overlap: from 0, two requests on and two off
    // go 1, 2, 1, 0. Each caller must pair its on with one off.
    redrawRequests += on ? 1 : -1;
    InvalidateView();
}

void BrickConnectSceneControl::SetCursor(u32 cursor, bool flag)
{
    SetCursorShape(cursor, true);
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnCursorChanged, cursor, flag);
}

void BrickConnectSceneControl::UpdateGrid(bool flag)
{
    // UpdateGridAround makes the same test, but the argument is worked out before that call, and
    // GetModelBox must not read a scene that is being filled.
    if (!currentGrid || !camera || IsSceneBeingFilled())
        return;
    UpdateGridAround(GetModelBox(), flag);
}

void BrickConnectSceneControl::UpdateGridAround(const BoundingBox& modelBox, bool flag)
{
    if (!currentGrid || !camera || IsSceneBeingFilled())
        return;
    // The grid grows the box it is given.
    BoundingBox box = modelBox;
    currentGrid->Update(camera->GetPosition(), camera->GetPosition() - camera->GetTarget(), box, nullptr, flag);
}

void BrickConnectSceneControl::UpdateGridWithContent(const BoundingBox* extra)
{
    if (!currentGrid || !camera || IsSceneBeingFilled())
        return;
    // This box is a local copy, so the grid may grow it without touching the extra box of the
    // caller.
    BoundingBox box = GetModelBox();
    currentGrid->Update(camera->GetPosition(), camera->GetPosition() - camera->GetTarget(), box, extra,
                        false);
}

BoundingBox BrickConnectSceneControl::GetModelBox() const
{
    BoundingBox box;
    // Without a scene the caller gets the box as its constructor leaves it.
    if (scene)
        scene->GetBoundingBox(box, true);
    return box;
}

const BrickConnectSceneControl::SceneLight& BrickConnectSceneControl::GetLight(u32 index)
{
    // Only the first light's camera depends on the framing of the model. It is refitted when next
    // asked for, so any number of changes in between costs a single refit. The index must be one
    // of the lights set up in MakeLights.
    if (index == 0 && firstLightCameraStale)
    {
        firstLightCameraStale = false;
        RefitFirstLightCamera();
    }
    return lights[index];
}

void BrickConnectSceneControl::RefitFirstLightCamera()
{
    // An empty scene offers nothing to frame, so the light's camera stays as it was.
    if (!scene || scene->IsEmpty() || !lights[0].lightCamera)
        return;
    FrameScene(lights[0].lightCamera.Get(), GetSize().x, GetSize().y);
    lights[0].lightCamera->UpdateView();
}

// Control.

bool BrickConnectSceneControl::HitTest(const Vector2&)
{
    return true;
}

void BrickConnectSceneControl::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    // The view can be resized before Initialize has made the cameras, hence the tests.
    if (camera)
        camera->UpdateProjection(GetSize().x, GetSize().y);
    if (lights[0].lightCamera)
        lights[0].lightCamera->UpdateProjection(GetSize().x, GetSize().y);
    BufferedAbleRenderControl::OnRectangleChanged(oldPosition, oldSize);
    ResizePostProcessor();
}

void BrickConnectSceneControl::OnKeyboardFocusGained(bool byMouse, Control* previousFocus, u32 modifiers)
{
    // Among views that share a scene manager, the one that gained the focus last becomes its scene
    // control.
    if (sceneManager)
        sceneManager->SetSceneControl(this);
    BufferedAbleRenderControl::OnKeyboardFocusGained(byMouse, previousFocus, modifiers);
}

// Scene and preference events.

void BrickConnectSceneControl::ClearBuildingInstructions()
{
    // The load's own holder is emptied as well, so that no instruction is left over in either.
    if (bi)
        bi->ClearInstruction();
    if (loadingBI)
        loadingBI->ClearInstruction();
}

void BrickConnectSceneControl::DiscardEditedInstruction()
{
    // An edited model no longer matches its instruction; a load's own changes keep it.
    if (!modelLoad.IsRunning() && bi && bi->HasInstruction())
        bi->ClearInstruction();
}

void BrickConnectSceneControl::OnElementsMoved()
{
    DiscardEditedInstruction();
    UpdateGrid(false);
    UpdateFlexibleParts();
    InvalidateView();
    // Sent last, so that observers find the grid and the flexible parts already fitted to the
    // move.
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnElementsMoved);
}

void BrickConnectSceneControl::OnElementsChanged()
{
    DiscardEditedInstruction();
    UpdateUsedBrickCounts();
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnElementsChanged);
    UpdateGrid(false);
}

void BrickConnectSceneControl::OnRigidElementsChanged(const BasicArray<RigidElement*>& added,
                                                      const BasicArray<RigidElement*>& changed,
                                                      const BasicArray<RigidElement*>& removed)
{
    UpdateGrid(false);
    // With a debug colouring on, all meshes are rebuilt; otherwise only the listed elements are
    // updated, which spares the rest of the model.
    if (debugColourMode != 0)
        RebuildSceneMeshes();
    else
        UpdateRigidElementMeshes(added, changed, removed);
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnBricksChanged);
}

void BrickConnectSceneControl::OnPreferenceChanged(const String& key)
{
    // Case is ignored, so a change announced as ZOOMTOSELECTION or as ZoomToSelection reaches the
    // same branch.
    const auto is = [&key](const char* name) { return key.CompareNoCase(String(name)) == 0; };
    if (is("DEVELOPERMODE"))
    {
        // A value that cannot be read leaves the mode as it was, so there is nothing to redraw.
        if (ReadBoolPreference("DEVELOPERMODE", developerMode))
            InvalidateView();
    }
    else if (is("ZoomToSelection"))
        ReadBoolPreference("ZoomToSelection", zoomToSelection);
    else if (is("INVERTEDCAMERAX"))
        ReadBoolPreference("INVERTEDCAMERAX", invertedCameraX);
    else if (is("INVERTEDCAMERAY"))
        ReadBoolPreference("INVERTEDCAMERAY", invertedCameraY);
    else if (is(PostProcessingChoice::kPreference))
        ApplySelectedPostProcessor();
}

} // namespace VARO
