#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Color.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/KIVBrands.h"
#include "Base/Notifier.h"
#include "Base/Pair.h"
#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "Base/UpdateObserver.h"
#include "Base/Bitmap/PixelFormat.h"
#include "ModelIO/ModelLoadServices.h"
#include "ModelIO/ModelLoaderHandler.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneObserver.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "KIVLib/BuildingView/KIVPostProcessor.h"
#include "KIVLib/BuildingView/CoarseBrickBoxes.h"
#include "KIVLib/BuildingView/ElementRegions.h"
#include "KIVLib/BuildingView/MotionResolution.h"
#include "KIVLib/BuildingView/SharedBatchBuffers.h"
#include "KIVLib/BuildingView/ViewRenderOptions.h"
#include "KIVLib/BuildingView/BuildingInstructionHolder.h"
#include "Render/OpenGLRender/MergedBatchWriter.h"
#include "KIVLib/Core/UndoManagerObserver.h"
#include "KIVLib/Core/BrickPaletteObserver.h"
#include "KIVLib/Core/ModelLoadLifecycle.h"
#include "Render/OpenGLRender/GeometryAccum.h"
#include "Render/OpenGLRender/PostProcessingEffect.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/RenderVisualDebugger.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "UI/BufferedAbleRenderControl.h"
#include "UI/RenderControl.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace VARO {

class Brick;
class BrickGeometry;
class BrickGroup;
class BrickConnect;
class BrickConnectSceneManager;
class Path;
class BrickPalette;
class Camera;
class ControlManager;
class KIVPart;
class Material;
class Mesh;
class PaletteBrick;
class Part;
class PhysicsSceneryElement;
class PhysicsSnapshot;
class Skybox;
class Primitive;
class PrimitiveElement;
class PrimitiveElementBrick;
struct Frustum;
class Grid;
class RenderGrid;
struct Rect;
class RenderQueue;
class RigidElement;
class Scene;
class SingleMesh;
class SimplePhysicsSceneDebugInfo;
class PhysicsSceneDebugInfo;
class StorageScene2;
class Texture;
class UndoManager;

// The building view: the one control that shows the scene of placed bricks in 3D. It owns
// the camera, the lights and the ground grid, keeps one merged mesh record per rigid
// element (placed with the element's current transform when drawn, so moves need no
// rebuild), keeps the modified state against the undo history, and tells its observers
// (tools, modes, commands, the application) of every change. Main thread only.
class BrickConnectSceneControl : public BufferedAbleRenderControl,
                                 public Notifier<BrickConnectSceneControlObserver>,
                                 public SceneObserver,
                                 public UndoManagerObserver,
                                 public PreferencesObserver,
                                 public ModelLoaderHandler,
                                 public BrickPaletteObserver,
                                 private ModelLoadServices
{
public:
    using ViewNotifier = Notifier<BrickConnectSceneControlObserver>;
    using ViewNotifier::AddObserver;
    using ViewNotifier::RemoveObserver;
    using Control::AddObserver;
    using Control::RemoveObserver;
    // The view's own observers (the control's observers are counted by Control).
    u32 GetObserverCount() const { return ViewNotifier::GetObserverCount(); }
    const BasicArray<BrickConnectSceneControlObserver*>& GetObservers() const { return ViewNotifier::GetObservers(); }

    // One drawable at one place in its record's frame.
    struct PlacedMesh
    {
        Matrix3D transform;
        // Centre of the mesh's bounds in mesh space; its squared distance to the eye sorts.
        Vector3 center;
        RefPointer<Mesh> mesh;
        u32 layer = 0;
        float alpha = 1.0f;
        // The region of its element the mesh draws (see ElementRegions).
        u32 region = 0;
    };

    // A region of a rigid element's bricks, drawn, culled and coarsened on its own.
    struct MeshRegion
    {
        // In the element's frame.
        Sphere bounds;
        bool hasBoxes = false;
    };

    // The mesh record of one rigid element.
    struct BIBrick
    {
        BasicArray<PlacedMesh> meshes;
        BasicArray<PlacedMesh> secondaryMeshes;
        BasicArray<PlacedMesh> highlightMeshes;
        BasicArray<PlacedMesh> physicsMeshes;
        BasicArray<PlacedMesh> pathMeshes;
        // Boxes in the colours of `meshes`, drawn in their place while their region is too
        // small on screen for its details to show; none for a one-region element of many bricks.
        BasicArray<PlacedMesh> coarseMeshes;
        // Empty while the element's bricks lie in one region, bounded by the element's sphere.
        BasicArray<MeshRegion> regions;
        // Not counted; null for a record built from a part list.
        RigidElement* element = nullptr;
        // Listed, but its meshes are still to be built.
        bool meshesPending = false;

        void ClearMeshes();
        bool IsEmpty() const;
    };

    struct SceneLight
    {
        Render::Light light;
        RefPointer<Camera> lightCamera;
    };

    // The wire colour and marker of one brick of a wire design.
    class WireData : public virtual Object
    {
    public:
        Color colour;
        bool shown = true;
        RefPointer<SingleMesh> mesh;
    };

    // An image to draw into: the caller allocates width × height pixels of 4 bytes when
    // the format has the alpha bit (0x40000000), else of 3.
    struct ImageSurface
    {
        u32 width = 0;
        u32 height = 0;
        PixelFormat format = PixelFormats::None;
        void* pixels = nullptr;
    };

    // What pictures are drawn on: light grey, fully transparent.
    static const Color kPictureClearColor;

    static constexpr u32 kWireColourCount = 14;

    BrickConnectSceneControl(ControlManager* controls, BrickConnectSceneManager* owner,
                             UndoManager* history, BrickPalette* palette);
    ~BrickConnectSceneControl() override;
    BrickConnectSceneControl(const BrickConnectSceneControl&) = delete;
    BrickConnectSceneControl& operator=(const BrickConnectSceneControl&) = delete;

    void FinalRelease() override;

    // False when a grid cannot be initialised with the render.
    bool Initialize(Scene* scene);
    // Null asks the scene manager's creator for a new scene with physics.
    void SetScene(Scene* scene);
    Scene* GetScene() const { return scene.Get(); }
    // The debug shapes drawn over the scene every frame; the view gives it to each scene it shows.
    RenderVisualDebugger* GetVisualDebugger() const { return visualDebugger.Get(); }

    // Stops a running load first.
    void Clear();
    // Also while a load runs: what the scene holds is not the view's until the load finishes.
    bool Empty() const;
    void SetModified(bool modified);
    bool IsModified() const;
    void NotifyModifiedChanged();

    BrickConnectSceneManager* GetSceneManager() const { return sceneManager; }
    // The model's building instruction; null when no instruction maker was registered.
    BuildingInstructionHolder* GetBI() const { return bi.Get(); }
    BrickPalette* GetBrickPalette() const { return BrickPaletteObserver::GetSubject(); }
    UndoManager* GetUndoManager() const { return undoManager.Get(); }
    Camera* GetCamera() const { return camera.Get(); }
    // The first light's camera framed to the scene as it is now.
    const SceneLight& GetLight(u32 index);

    // Post-processing (BrickConnectSceneControlPostProcessing.cpp). Installs the effect
    // (or none) in place of the present one; nothing at all happens while the
    // application allows no post-processing.
    void SetPostProcessor(PostProcessingEffect* effect);
    PostProcessingEffect* GetPostProcessor() const { return postProcessor.Get(); }
    KIVPostProcessor* GetPostProcessingChooser() const { return postProcessingChooser.Get(); }
    // Installs the occlusion effect that "SelectedPostProcessingEffect" names.
    void ApplySelectedPostProcessor();
    // Shows the developer chooser when hidden and hides it when shown.
    void TogglePostProcessingChooser();
    // Loads the installed effect's shaders again.
    void ReloadPostProcessor();
    // Settled by the application before the view is created; tests may replace the
    // permission and the effects.
    void SetRenderOptions(const ViewRenderOptions& options) { renderOptions = options; }
    virtual bool IsPostProcessingAllowed() const;
    virtual const BasicArray<RefPointer<PostProcessingEffect>>& GetOcclusionEffects() const;
    virtual const BasicArray<RefPointer<PostProcessingEffect>>& GetAuxiliaryEffects() const;
    bool OnBufferingEnabled() override;

    void SetPresentationMode(bool on);
    bool IsPresentationMode() const { return presentationMode; }

    void SetTrackUsedDesigns(bool on);
    bool IsCountingUsedBricks() const;
    u32 GetUsedBrickCount(PaletteBrick* paletteBrick) const;
    void UpdateUsedBrickCounts();

    void AddFlexPart(Part* part);
    const BasicArray<KIVPart*>& GetFlexParts() const { return flexParts; }
    void AddWireData(Brick* brick);
    void RemoveWireData(Brick* brick);
    void SetWireDataFlag(bool shown);
    const BasicMap<Brick*, RefPointer<WireData>>& GetWireData() const { return wireData; }
    const BasicArray<Pair<Color, bool>>& GetWireColours() const { return wireColours; }

    void SetShowGrid(bool show);
    // Scenery and background (BrickConnectSceneControlScenery.cpp). With a skybox the view
    // clears no colour: the background covers it, seen through a wider lens than the model.
    void SetSkybox(Skybox* shown);
    Skybox* GetSkybox() const { return skybox.Get(); }
    void ChangeSkybox();
    // Bodies that collide and are drawn with the model but are never saved; each entry holds
    // one reference to its physics element. kind: 2 the terrain, 1 the view mode's scenery.
    struct SceneryElement
    {
        BasicArray<PlacedMesh> meshes;
        PhysicsSceneryElement* physicsElement = nullptr;
    };
    void AddSceneryElement(PhysicsSceneryElement* element, const Matrix3D* transform, u32 kind,
                           const BasicArray<PlacedMesh>& meshes);
    void RemoveSceneryElement(PhysicsSceneryElement* element);
    const BasicArray<SceneryElement>& GetSceneryElements() const { return sceneryElements; }
    // The terrain from an 8-bit BMP height map, 2 to 1024 samples each way; false, and no
    // terrain, on any failure.
    bool BuildTerrain(const Path& heightMap, Texture* texture, Render* render, BrickConnect* brickConnect,
                      const Matrix3D& transform);
    float GetGridLevel() const;
    Grid* GetCurrentGrid() const { return currentGrid.Get(); }
    void SetShowSelectionOutline(bool show) { showSelectionOutline = show; }
    // Counts the requests of tools that animate: true adds one, false gives one back.
    void RequestRedraw(bool on);
    s32 GetRedrawRequestCount() const { return redrawRequests; }
    void SetCursor(u32 cursor, bool flag);
    void UpdateGrid(bool flag);
    // Refits the grid around the model and, when given, the carried bricks' box too.
    void UpdateGridWithContent(const BoundingBox* extra);

    // Camera and view input (BrickConnectSceneControlCamera.cpp).
    void SetCameraLookAt(const Vector3& position, const Vector3& target, const Vector3& up);
    const Vector3& GetCameraPosition() const;
    const Vector3& GetCameraTarget() const;
    const Vector3& GetCameraUp() const;
    void RotateLeftRight(float angle);
    void RotateUpDown(float angle);
    void Zoom(float distance);
    // What one turn of the wheel does: the distance to the target shrinks (positive
    // notches) or grows by a fixed factor per notch, never carrying the eye into the
    // model's bounding sphere.
    void ZoomByNotches(float notches);
    void FocusOnElement(PrimitiveElement* element, bool zoom);
    // Frames the scene and refits the grid; no redraw.
    void ResetCamera();
    void FrameScene(Camera* target, float width, float height);
    // The rows of pixels at the view's top and bottom that floating panels cover: a reset
    // frames the model in the rows between them. A camera still where the last reset put it
    // is framed again for new rows.
    void SetFramingInsets(float top, float bottom);
    // The model's stored camera, or ResetCamera when it has none (or an unusable one).
    void ApplyStoredCamera(StorageScene2* model);
    void OnMousePressed(const Vector2& point, int button) override;
    void OnMouseMoved(const Vector2& point) override;
    void OnMouseReleased(const Vector2& point, int button) override;
    void OnMouseWheel(int axis, float delta) override;
    void OnKeyPressed(KeyCode key, u32 modifiers, bool repeat) override;
    void OnChar(u16 character, u32 modifiers, bool repeat) override;
    u32 GetDebugColourMode() const { return debugColourMode; }
    PrimitiveElement* GetFocusCandidate() const { return focusCandidate; }
    // Developer display switches the character keys flip in developer mode.
    u32 GetPhysicsOverlayMask() const { return physicsOverlayMask; }
    u32 GetPatchMask() const { return patchMask; }
    bool IsWireframe() const { return wireframe; }
    bool IsShowingBrickMeshes() const { return showBrickMeshes; }
    bool IsShowingPathOverlay() const { return showPathOverlay; }
    bool IsShowingLivePhysics() const { return showLivePhysics; }
    bool GetPhysicsDebugFlag() const { return physicsDebugFlag; }
    // End of camera and view input.

    // Statistics and developer report (BrickConnectSceneControlStatistics.cpp): two text
    // panels over the view, switched by the developer keys "S" and "A".
    void ToggleStatisticsPanel();
    // Refills the statistics panel when it is shown; nothing is counted otherwise.
    void UpdateStatistics();
    // Page 0, page 1, then the panel goes; the next call starts at page 0 again.
    void ShowNextDeveloperReportPage();
    // Writes the current page; false when the pages are exhausted.
    bool UpdateDeveloperReport();
    String GetBrandURLText(KIVBrands brand) const;
    RenderControl* GetStatisticsPanel() const { return statisticsPanel.Get(); }
    RenderControl* GetDeveloperReportPanel() const { return developerReportPanel.Get(); }
    // What the panels were last given to show.
    const String& GetStatisticsText() const { return statisticsText; }
    const String& GetDeveloperReportText() const { return developerReportText; }
    u32 GetDeveloperReportPage() const { return developerReportPage; }
    // The statistics text of the scene, the brick triangles and the scenery triangles.
    static String FormatStatistics(const Scene::Statistics& statistics, u32 brickTriangles, u32 sceneryTriangles);
    // How often the statistics were counted: a hidden panel counts nothing.
    u32 GetStatisticsRunCount() const { return statisticsRuns; }

    // Developer colourings and overlays (BrickConnectSceneControlColourings.cpp), built into
    // the mesh records by the rebuilds.
    void AddPhysicsDebugMeshes(PhysicsSceneDebugInfo* info, BasicArray<PlacedMesh>& out);
    // The physics scene's picture of this frame, while the live physics is shown.
    void QueueLivePhysics(RenderQueue* overlayQueue);
    const BasicArray<PlacedMesh>& GetLivePhysicsMeshes() const { return livePhysicsMeshes; }
    void RebuildPhysicsOverlay(BIBrick& record);
    void RebuildPathOverlay(BIBrick& record);
    // The mask the colour modes 5 and 6 hand to the scene's debug picture; 0 in other modes.
    u32 GetDebugColourMask() const;

    // Selection, hiding and the selection outline (BrickConnectSceneControlSelection.cpp).
    const BasicArray<RefPointer<Part>>& GetSelection() const { return selection; }
    void SetSelection(const BasicArray<RefPointer<Part>>& parts);
    void ToggleSelection(Part* part);
    void SelectAll();
    void ClearSelection();
    void HideBricks(const BasicArray<RefPointer<Brick>>& bricks);
    void UnhideBricks(const BasicArray<RefPointer<Brick>>& bricks);
    void UnhideAll();
    void GetHiddenBricks(BasicArray<RefPointer<Brick>>& out) const;
    void UpdateSelectionOutline();
    VertexBuffer* GetSelectionOutlineBuffer() const { return selectionOutlineBuffer.Get(); }
    Mesh* GetSelectionOutlineMesh() const { return selectionOutlineMesh.Get(); }
    // End of selection.

    // Stored-model conversion and loading (BrickConnectSceneControlLoading.cpp).
    void SaveToStorageScene2(StorageScene2& model);
    // Refused (false) while a load runs; else starts the loading thread.
    bool StartModelLoad(StorageScene2* model);
    void OnLoadStarted(StorageScene2* model) override;
    void OnLoadFinished() override;
    // From the start of a load until OnLoadFinished: the scene is the loading thread's, and
    // nothing else reads or writes it.
    bool IsLoadingModel() const { return modelLoad.IsRunning(); }
    // While the loading thread still runs; the load's end reads the scene again on the main
    // thread before IsLoadingModel turns false.
    bool IsSceneBeingFilled() const { return IsLoadingModel() && IsLoading(); }
    // End of loading.

    // Placed meshes (BrickConnectSceneControlMeshes.cpp).
    void RebuildSceneMeshes();
    void UpdateRigidElementMeshes(const BasicArray<RigidElement*>& added, const BasicArray<RigidElement*>& changed,
                                  const BasicArray<RigidElement*>& removed);
    void BuildRigidElementMeshes(BIBrick& record, Material* material);
    // A large change's records are built a slice per frame, so that the window answers
    // while they are made; pictures and prints finish them first.
    bool HasPendingMeshes() const { return pendingMeshCount != 0; }
    void FinishPendingMeshes();
    void BuildAccumulatedMeshes(GeometryAccum::Target& target, Material* material, BIBrick& record, bool secondary,
                                const Vector3& center);
    void FilterIsolatedPatches(GeometryAccum::Target& target);
    void UpdateFlexibleParts();
    // One record per part, without element; the highlighted parts' meshes are drawn opaque.
    void SetPlacedMeshesFromParts(const BasicArray<RefPointer<Part>>& parts,
                                  const BasicArray<RefPointer<Part>>& highlighted);
    void RebuildPlacedMeshes();
    void ToggleIsolateSelection(bool forceOff);
    void SetShowBricks(bool show);
    void SetContentBricks(const BasicArray<RefPointer<PrimitiveElementBrick>>& bricks);
    const BasicArray<RefPointer<PrimitiveElementBrick>>& GetContentBricks() const { return contentBricks; }
    void ClearContentBricks();
    void ResetContentBricks() { ClearContentBricks(); }
    // Carried content (BrickConnectSceneControlEdits.cpp). Takes the bricks of the parts out
    // of the model into target, where they keep their world placement; clears the selection.
    void DetachParts(const BasicArray<RefPointer<Part>>& parts, Scene* target);
    void CopyParts(const BasicArray<RefPointer<Part>>& parts, Scene* target, Scene::CopyMaps& maps,
                   bool copyGroups, u32 flags);
    // Moves every brick of content into the model at placement and connects it there;
    // pickedUp names content that DetachParts took out of this model. New content records
    // an insertion; dropped content that moved records a move back to where it was taken.
    void InsertSceneContent(Scene* content, const Scene::ConnectionResult& placement, bool pickedUp);

    // Model edits with undo (BrickConnectSceneControlEdits.cpp). Each edit that changes
    // the model records exactly one undo step; empty arrays change and record nothing.
    void RemoveBricks(const BasicArray<RefPointer<Brick>>& bricks);
    void RemoveBrick(Brick* brick);
    // Removes the bricks owning the parts, each once.
    void DeleteParts(const BasicArray<RefPointer<Part>>& parts);
    void DeleteSelection();
    // Appends one brick record per brick of the parts (the clipboard's form); no undo step.
    void CreatePrimitiveElementBricks(const BasicArray<RefPointer<Part>>& parts,
                                      BasicArray<RefPointer<PrimitiveElementBrick>>& out);
    // The records of the parts' bricks, then those bricks leave the model.
    void CutBricks(const BasicArray<RefPointer<Part>>& parts, BasicArray<RefPointer<PrimitiveElementBrick>>& out);
    // Puts removed bricks back where they stood.
    void InsertBricks(const BasicArray<RefPointer<Brick>>& bricks);
    bool GetConnectionsAt(const BasicArray<RigidElement*>& elements, Scene::ConnectionResult& result);
    void ReinsertBricks(const Scene::ConnectionResult& connections, BasicArray<RefPointer<Brick>>& notPlaced);

    // The surfaces of one part as a value: one material per sub-material surface (entry
    // 0 the base; 0 further on follows the base) and one decoration per decoration surface.
    struct PartDescription
    {
        BasicArray<u32> materials;
        BasicArray<u32> decorations;
    };
    static PartDescription GetPartDescription(Part* part);
    static PartDescription GetElementBrickPartDescription(PrimitiveElementBrick* elementBrick, u32 index);
    // descriptions[i] is for parts[i]. Refused, changing nothing, when the arrays differ in
    // length or a description does not give every surface of its part a material. Records
    // one step even when no part changes (its undo changes nothing).
    void SetPartDescriptions(const BasicArray<RefPointer<Part>>& parts, const BasicArray<PartDescription>& descriptions);
    void SetBrickDescriptionsFromPaletteBrick(Brick* brick, BrickPalette::Brick* paletteBrick);
    void SetBrickDescriptionsFromElementBrick(Brick* brick, PrimitiveElementBrick* elementBrick);
    // Nothing happens when the surface already shows the material or does not exist.
    void PaintSurface(Part* part, u32 material, u32 surface);
    // Every surface of every part follows the new base material.
    void SetPartsMaterial(u32 material, const BasicArray<RefPointer<Part>>& parts);
    void SetSelectionMaterial(u32 material);

    // Grouping with undo (BrickConnectSceneControlGroups.cpp). The parts widen to whole
    // bricks. AddGroup returns the new group (the undo step holds it; null when the scene
    // makes none); parentGroup null means the top level.
    BrickGroup* AddGroup(BrickGroup* parentGroup, const BasicArray<RefPointer<Part>>& parts);
    void UnGroup(BrickGroup* group);
    // Puts a dissolved group back (the undo of UnGroup).
    void ReGroup(BrickGroup* group, BrickGroup* parentGroup, const BasicArray<RefPointer<Part>>& parts,
                 const BasicArray<RefPointer<BrickGroup>>& subGroups);
    // Record a step only when some part moved.
    void AddPartsToGroup(BrickGroup* group, const BasicArray<RefPointer<Part>>& parts);
    void MovePartsToParentGroup(BrickGroup* group, const BasicArray<RefPointer<Part>>& parts);

    // Moves and element transforms (BrickConnectSceneControlMoves.cpp).
    using ElementTransforms = BasicArray<Pair<PrimitiveElement*, Matrix3D>>;
    void GetElementTransforms(ElementTransforms& out);
    // Appends the recorded pairs whose element stands elsewhere now.
    void GetElementTransformsOf(const ElementTransforms& recorded, ElementTransforms& out);
    // Elements no longer in the model are left out.
    void SetElementTransforms(const ElementTransforms& pairs, bool record);
    // Null on an empty scene; any previous snapshot is released.
    void CreateMoveSnapshot(InterfacePointer<PhysicsSnapshot>& snapshot);
    void ApplyMoveSnapshot(PhysicsSnapshot* snapshot, bool record);
    void SetWireDataFlagOf(const BasicArray<RefPointer<PrimitiveElement>>& elements, bool shown);
    const BasicArray<BIBrick>& GetMeshRecords() const { return meshRecords; }
    bool IsIsolateMode() const { return isolateMode; }
    void SetWireframe(bool on) { wireframe = on; }

    // Drawing (BrickConnectSceneControlDrawing.cpp).
    void Draw(ControlRenderContext& context) override;
    // How the view is drawn while its camera moves (reduced, then in full once it rests).
    MotionResolution& GetMotionResolution() { return motionResolution; }
    bool RenderImage(ImageSurface& image, Texture* target, bool fitCamera, bool noPostProcessing);
    bool RenderToTarget(RenderQueue* queue, ImageSurface& image, Texture* target, bool fitCamera,
                        bool noPostProcessing);
    void AddWireMarkers(RenderQueue* queue);

    // Picking (BrickConnectSceneControlPicking.cpp). Points are in the view's pixels, y
    // downwards. Hidden bricks are never picked; in isolate mode only the isolated parts.
    void GetPickRay(const Vector2& point, Vector3& origin, Vector3& direction, float& length) const;
    // Four side planes through the eye and the rectangle's corners; no near or far plane.
    void GetPickFrustum(const Rect& rect, Frustum& frustum) const;
    // hitPoint and surfaceIndex may be null and are left untouched when nothing is hit.
    PrimitiveElement* PickElement(const Vector2& point, Vector3* hitPoint, bool hitInElementSpace, int* surfaceIndex,
                                  bool redirectSurface, const BasicArray<RefPointer<Part>>& pickableParts,
                                  const BasicArray<RefPointer<Part>>& additionalParts);
    // distance: in, the farthest hit accepted; out, the distance of the hit.
    PrimitiveElement* PickElementOnRay(const Vector3& origin, const Vector3& direction, float& distance,
                                       int* surfaceIndex, bool redirectSurface,
                                       const BasicArray<RefPointer<Part>>& pickableParts,
                                       const BasicArray<RefPointer<Part>>& additionalParts);
    // Elements wholly inside, nearest to the eye first.
    void PickFrustum(const Frustum& frustum, Scene::ElementsByDistance& out);
    // The connection features at the nearest place under the point; false when none.
    bool PickSamePlaceFeatures(const Vector2& point, BasicArray<Scene::Feature>& out);
    void RemoveNonIsolatedPicks(Scene::ElementsByDistance& candidates) const;
    const BasicArray<RefPointer<Part>>& GetIsolateParts() const { return isolateParts; }

    // Control.
    bool HitTest(const Vector2& point) override;
    void OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize) override;
    void OnKeyboardFocusGained(bool byMouse, Control* previousFocus, u32 modifiers) override;

    // Scene.
    void OnElementsMoved() override;
    void OnElementsChanged() override;
    void OnRigidElementsChanged(const BasicArray<RigidElement*>& added, const BasicArray<RigidElement*>& changed,
                                const BasicArray<RigidElement*>& removed) override;
    // Undo history.
    void OnCanUndoChanged(bool canUndo) override;
    void OnCanRedoChanged(bool canRedo) override;
    void OnConnect(UndoManager* history) override;
    // The scene's and the preferences' connect hooks stay visible beside the two above.
    using SceneObserver::OnConnect;
    using PreferencesObserver::OnConnect;
    // Preferences.
    void OnPreferenceChanged(const String& key) override;
    // Palette.
    void OnConnect(BrickPalette* palette) override;
    void OnBagAdded(const BrickPalette::Bag* bag) override;
    void OnBrickAdded(const BrickPalette::Brick* brick) override;
    void OnPaletteChanged() override;

protected:
    // The vertex buffer of one merged batch; null when the renderer makes none.
    virtual RefPointer<VertexBuffer> CreateMergedVertexBuffer(const VertexBuffer::CreateArgs& args);
    // The skinned buffer of one surface of a flexible part; false when it cannot be made.
    virtual bool CreateSkinnedVertexBuffer(Primitive* primitive, const BrickGeometry* geometry,
                                           const BasicArray<Matrix3D>& boneTransforms,
                                           RefPointer<VertexBuffer>& buffer);
    // Whether the application runs as the extended brand, for which bricks are not counted.
    virtual bool IsExtendedBrand() const { return false; }

private:
    // The effect and its chooser, at set-up; the chooser is left out when it cannot be built.
    void InstallPostProcessing();
    void ResizePostProcessor();
    void ReleasePostProcessing();
    // The installed effect when the scene is to be drawn through it, else null.
    PostProcessingEffect* RedirectingPostProcessor() const;
    void RunPostProcessor(PostProcessingEffect& effect, RenderQueue* sceneQueue);
    // A picture's own target, when the effect must not draw into the window.
    RefPointer<Texture> MakePictureTarget(u32 width, u32 height) const;

    class PendingMeshTicker;

    Render* GetRender() const;
    void InvalidateView();
    bool ReadBoolPreference(const char* key, bool& value) const;
    void MakeLights();
    // Camera and view input, private.
    // The element under the point, or null; what the camera button focuses on.
    PrimitiveElement* PickUnderMouse(const Vector2& point);
    // How far the eye may move towards the target before it enters the model's bounding
    // sphere (less the near distance); unlimited when the way misses the sphere.
    float GetRoomBeforeModel() const;
    void RunDeveloperKey(u16 character);
    // Developer overlays: two-bit fields under 0x30, 0xC0 and 0x300, and flags 1 and 8.
    u32 physicsOverlayMask = 0;
    bool showPathOverlay = false;
    bool physicsDebugFlag = false;
    bool showLivePhysics = false;
    // End of camera and view input, private.
    // Selection, private.
    // End of selection, private.
    // Edits, private.
    // The view's bookkeeping of a brick that left the model: shown again, no wire entry,
    // none of its parts flexible or selected.
    void ForgetRemovedBrick(Brick* brick);
    // Gives each part's brick the palette brick its surfaces now match; the bricks whose
    // palette brick changed are appended once.
    void UpdatePaletteBricksOf(const BasicArray<RefPointer<Part>>& parts, BasicArray<Brick*>& changed);
    bool FitsPart(Part* part, const PartDescription& description) const;
    // Widens parts to whole bricks, as every group edit does.
    void ExpandToBricks(const BasicArray<RefPointer<Part>>& parts, BasicArray<RefPointer<Part>>& out);
    // Into the group, or out of it to its parent.
    void MovePartsOfGroup(BrickGroup* group, const BasicArray<RefPointer<Part>>& parts, bool into);
    // End of edits, private.
    // Loading, private.
    // Stops a running load and waits for its thread (teardown).
    void AbortRunningLoad();
    // Closes the scene update of a load that will never finish (teardown).
    void CloseInterruptedLoad();
    bool AssignPaletteBrick(const StorageScene2::Brick& stored, Brick& created, BrickDatabase* database) override;
    bool HasBuildingInstruction() override;
    void LoadBuildingInstruction(const StorageScene2::BI& stored, const StorageToSceneMaps& maps,
                                 Scene* shown) override;
    void ClearBuildingInstruction() override;
    String GetModelBrickDescription(BrickDatabase* database, const StorageScene2::Brick& stored) override;
    // End of loading, private.
    void ReleaseIsolation();
    void DestroyMeshRecords();
    void ClearBuildingInstructions();
    void DiscardEditedInstruction();
    void MarkMeshesPending(BIBrick& record);
    BIBrick* NextPendingRecord();
    void BuildPendingRecord(BIBrick& record);
    // Builds pending records until seconds have passed, at least one.
    void BuildPendingMeshes(double seconds);
    void StopMeshTicks();
    void RefitFirstLightCamera();
    // The world box of the scene's bricks; a zero box for an empty scene.
    BoundingBox GetModelBox() const;
    // Framing and the grid share one measure of a large model where both follow one change.
    void FrameScene(Camera* target, float width, float height, const BoundingBox& modelBox);
    void UpdateGridAround(const BoundingBox& modelBox, bool flag);
    BIBrick* FindRecord(RigidElement* element);
    bool BuildBatch(GeometryAccum::AccumulatedPatch& batch, bool textured, RefPointer<VertexBuffer>& buffer);
    bool BuildFlexPart(KIVPart& part);
    void RefreshFlexPart(KIVPart& part);
    void CollectPartMeshes(Part& part, BasicArray<PlacedMesh>& into);
    static void ForgetFlexPart(KIVPart& part);
    bool FlexPartInScene(KIVPart& part) const;
    // Without a frustum every record's meshes are queued; with one, only those of elements
    // that may show inside it. With pixels at unit distance, elements too far for their
    // details to show queue their boxes.
    void QueueRecords(RenderQueue* sceneQueue, RenderQueue* overlayQueue, const Vector3& eye, bool onlyMeshes,
                      const Frustum* visible = nullptr, float pixelsAtUnitDistance = 0.0f);
    static bool MayShowInside(const BIBrick& record, const Matrix3D& placement, const Frustum& visible);
    // How each region of the record is drawn this frame, into regionDetails.
    void ChooseRegionDetails(const BIBrick& record, const Matrix3D& placement, const Vector3& eye,
                             const Frustum* visible, float pixelsAtUnitDistance);
    float GetPixelsAtUnitDistance(Render* render) const;
    // A brick of a rigid element and its placement in the element's frame.
    struct ElementBrick
    {
        PrimitiveElement* element = nullptr;
        Matrix3D toRigid;
    };
    void BuildRegionMeshes(BIBrick& record, const std::vector<ElementBrick>& bricks, Material* material,
                           u32 region, const Vector3& center);
    // Boxes for the bricks, tagged with region; none when a brick cannot be drawn as a box or
    // there are more than limit bricks.
    void BuildCoarseMeshes(BIBrick& record, const std::vector<ElementBrick>& bricks, u32 region, u32 limit);
    BoundingBox DrawnBoundsOf(const Primitive& primitive);
    void QueueFlexParts(RenderQueue* queue, bool isolateFilter);
    // Everything the view draws in 3D, into the context's target.
    void DrawScene(ControlRenderContext& context);
    void SetLights(Render* render);
    void RenderSkybox(Render* render);
    void QueueScenery(RenderQueue* queue);
    void RemoveAllScenery();
    void BuildTerrainFromPreferences();
    void SwitchLightsOff(Render* render);
    // Exact tests of one candidate against the best hit so far; true when it got nearer.
    bool PickRigidCandidate(PrimitiveElement* element, const Vector3& origin, const Vector3& direction,
                            float& best, int* surfaceIndex) const;
    PrimitiveElement* PickFlexibleCandidate(KIVPart& part, const Vector3& origin, const Vector3& direction,
                                            float& best, int* surfaceIndex) const;

    bool gridShown = true;
    RefPointer<Skybox> skybox;
    BasicArray<SceneryElement> sceneryElements;
    RefPointer<RenderGrid> dynamicGrid;
    RefPointer<Grid> currentGrid;
    RefPointer<Grid> emptyGrid;
    bool modified = false;
    ModelLoadLifecycle modelLoad;
    s32 redrawRequests = 0;
    bool invertedCameraX = false;
    bool invertedCameraY = false;
    bool zoomToSelection = false;
    float framingTop = 0.0f;
    float framingBottom = 0.0f;
    Vector3 lastFramedEye;
    Vector3 lastFramedTarget;
    bool framed = false;
    BrickConnectSceneManager* sceneManager;
    BasicArray<RefPointer<PrimitiveElementBrick>> contentBricks;
    RefPointer<UndoManager> undoManager;
    SceneLight lights[3];
    // The bricks changed since the first light's camera was framed: framing every volume of a
    // large model at every change would cost more than the change, so it waits for a reader.
    bool firstLightCameraStale = false;
    RefPointer<Scene> scene;
    // Held apart from the view: the scene counts its debugger, and a view in that count would
    // outlive every other holder.
    RefPointer<RenderVisualDebugger> visualDebugger;
    bool developerMode = false;
    u32 patchMask = 15;
    // Reused by every merged batch.
    MergedBatchWriter batchWriter;
    // The buffers of a loaded model's batches, while its records are built.
    SharedBatchBuffers sharedBatchBuffers;
    CoarseBrickBoxes coarseBrickBoxes;
    // Scratch of QueueRecords: the detail of each region of the record being queued.
    std::vector<ElementRegions::Detail> regionDetails;
    bool showBricks = true;
    bool showBrickMeshes = true;
    bool isolateMode = false;
    u32 debugColourMode = 0;
    float opacityFactor = 1.0f;
    bool wireframe = false;
    RefPointer<Camera> camera;
    MotionResolution motionResolution{[this] { InvalidateView(); }};
    ViewRenderOptions renderOptions;
    RefPointer<PostProcessingEffect> postProcessor;
    RefPointer<KIVPostProcessor> postProcessingChooser;
    PrimitiveElement* focusCandidate = nullptr;
    Vector2 lastMousePosition;
    bool showSelectionOutline = false;
    BasicArray<RefPointer<Part>> selection;
    BasicArray<RefPointer<Part>> isolateParts;
    BasicArray<RefPointer<PrimitiveElement>> isolateElements;
    BasicMap<Brick*, RefPointer<WireData>> wireData;
    BasicArray<Pair<Color, bool>> wireColours;
    BasicMap<PaletteBrick*, u32> usedBrickCounts;
    bool countUsedBricks = false;
    bool presentationMode = false;
    BasicArray<BIBrick> meshRecords;
    u32 pendingMeshCount = 0;
    // No pending record lies before it.
    u32 pendingScan = 0;
    // The pending records are a loaded model's, which the user waits to see whole.
    bool pendingAfterLoad = false;
    // Asks for frames while records are pending.
    RefPointer<UpdateObserver> meshTicker;
    RefPointer<VertexBuffer> selectionOutlineBuffer;
    RefPointer<Mesh> selectionOutlineMesh;
    RefPointer<Material> selectionOutlineMaterial;
    BasicArray<KIVPart*> flexParts;
    // Filled by the loading thread with the loaded parts of two or more elements.
    BasicArray<RefPointer<Part>> loadedParts;
    RefPointer<StorageScene2> loadingModel;
    // The palette brick each kind of stored brick of the running load matched (null for none),
    // by the stored design, items and parts; only the loading thread reads and fills it.
    std::unordered_map<std::string, RefPointer<BrickPalette::Brick>> loadPaletteMatches;
    // The instruction of the model shown, and the one a load fills on its thread.
    RefPointer<BuildingInstructionHolder> bi;
    RefPointer<BuildingInstructionHolder> loadingBI;
    // Parts of the colourings.
    // Every record in the debug colour mode, in place of the merged meshes.
    void BuildDebugColourRecords();
    void BuildStructureColourMeshes(BIBrick& record, Material*& current);
    void BuildPhysicsColourMeshes(BIBrick& record);
    void BuildOverlays(BIBrick& record);
    bool IsPartIsolated(const Part* part) const;
    const BasicArray<RefPointer<Part>>* GetIsolationFilter() const;
    RefPointer<RenderControl> MakeDeveloperPanel(int horizontalAlignment);
    static void PlaceDeveloperPanel(RenderControl& panel, int horizontalAlignment);
    u32 CountSceneryTriangles() const;
    u32 CountBrickTriangles() const;
    // Mode 4: green for an element whose fields are all empty, red otherwise.
    RefPointer<Material> emptyFieldsMaterial;
    RefPointer<Material> usedFieldsMaterial;
    // Made anew every frame; held until the next one has been queued.
    BasicArray<PlacedMesh> livePhysicsMeshes;
    RefPointer<RenderControl> statisticsPanel;
    RefPointer<RenderControl> developerReportPanel;
    u32 developerReportPage = 0;
    u32 statisticsRuns = 0;
    String statisticsText;
    String developerReportText;
    // Nothing fills it yet; the building guide will.
    BasicArray<RefPointer<Part>> storedParts;
};

} // namespace VARO
