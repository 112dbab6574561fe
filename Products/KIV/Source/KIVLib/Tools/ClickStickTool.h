#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Key.h"
#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "Connectivity/ClickStickCastSimpleUtility.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/BuildingView/BrickMeshSet.h"
#include "KIVLib/BuildingView/SceneManagerBrickMeshSource.h"
#include "KIVLib/Core/ModelLoadLifecycle.h"
#include "ModelIO/ModelLoaderHandler.h"

#include <utility>
#include <vector>

namespace VARO {

class BehaviorElement;
class BrickConnect;
class BrickConnectSceneManager;
class PrimitiveElement;
class Render;
class SimpleSound;
class SingleMesh;
class UndoSetContent;

// The tool that places bricks. It carries a set of bricks, its content, under the pointer;
// once per heartbeat tick, and only when something moved, it casts the content into the
// model to find where its connection fields join the model's, draws it there (solid with
// boxes around the parts it would join, or half transparent when nothing connects), and a
// click puts it into the model. Content comes as brick records (palette, paste, clone),
// as parts picked up from the model, or from a model file loaded on the loading thread.
// While it carries, an undo step sits on the undo stack so that undo gives the content up.
// Main thread only, except the loading thread, which fills the content scene while
// `modelLoad` runs.
class ClickStickTool : public BrickConnectSceneControlTool,
                       public UpdateObserver,
                       public PreferencesObserver,
                       public ModelLoaderHandler,
                       public ClickStickCastSimpleUtility
{
public:
    using BrickRecords = BasicArray<RefPointer<PrimitiveElementBrick>>;

    // A release further than this from its press (squared pixels) is a drag, not a click.
    static constexpr float kClickDistanceSquared = 2500.0f;
    static constexpr u32 kCarryCursor = 101;
    static constexpr float kNoResultAlpha = 0.5f;
    static constexpr float kSeeThroughAlpha = 0.2f;
    // Placements farther from the eye than this many times the camera's distance to its
    // target are drawn hanging under the pointer instead.
    static constexpr float kHangingReach = 3.0f;

    explicit ClickStickTool(BrickConnectSceneManager* sceneManager, bool cursorFlag = false);
    ~ClickStickTool() override;

    void FinalRelease() override;

    // False when the physics makes no scene for the content.
    bool Initialize(Render* render);

    // Brick records as content; the caller has made this tool current. A repeatable
    // content is taken again after a placement when "REPEATPASTE" is on; keepOrientation
    // keeps the turn given to the same single design last time.
    void SetContent(const BrickRecords& bricks, bool repeatable, BrickConnectSceneControlTool* returnTool,
                    bool wholePitchSnap, bool keepOrientation);
    // Parts taken out of the model (or copied, with copy) to be carried from grabPoint on
    // grabElement; the caller has made this tool current.
    virtual void PickUp(const BasicArray<RefPointer<Part>>& parts, PrimitiveElement* grabElement,
                        const Vector3& grabPoint, bool grabbedElementOnly, bool copy,
                        BrickConnectSceneControlTool* returnTool);
    // Gives up the content: moved bricks go back where they were taken from, others are
    // dropped, and the undo step goes.
    virtual void CancelContent(BrickConnectSceneControl* view);

    // A model file as content: the application hands over the stored model and polls the
    // loading thread on the main heartbeat until it ends. A load while one runs is refused.
    void OnLoadStarted(StorageScene2* model) override;
    void OnLoadFinished() override;
    bool IsLoadingContent() const { return modelLoad.IsRunning(); }
    // Content that is not in the model (new bricks, not ones picked up from it), which
    // leaving the tool without placing it drops.
    bool CarriesNewContent() const;

    // The cast at a view point.
    virtual void UpdateCast(const Vector2& point);

    BrickConnectSceneControlTool* GetRestoreTool() override;
    BrickConnectSceneControlTool* GetReturnTool() const { return returnTool.Get(); }
    Scene* GetContentScene() const { return contentScene.Get(); }
    const BasicArray<RefPointer<Part>>& GetTargetParts() const { return targetParts; }
    bool IsInspecting() const { return IsTestInPlace(); }
    bool IsRepeatable() const { return repeatable; }
    // Null while sounds are off or the sound is missing.
    SimpleSound* GetDropSound() const { return dropSound.Get(); }

    // The view.
    using BrickConnectSceneControlTool::OnConnect;
    using BrickConnectSceneControlTool::OnDisconnect;
    using PreferencesObserver::OnConnect;
    using PreferencesObserver::OnDisconnect;
    using UpdateObserver::OnConnect;
    using UpdateObserver::OnDisconnect;
    void OnConnect(BrickConnectSceneControl* view) override;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void OnRender(const Matrix3D& world, Render* render, RenderQueue* queue,
                  RenderQueue* brickQueue) override;
    // Content that fits nowhere shows faintly through the bricks in front of it too, so that
    // it never vanishes inside the model.
    void OnRenderOverlay(Render* render) override;
    void OnElementsMoved() override;
    void OnElementsChanged() override;

    // Input.
    void OnMouseMoved(Control* control, const Vector2& point) override;
    // A pointer that comes into the view in one move is told as an enter, not as a move.
    void OnMouseEnter(Control* control, const Vector2& point) override;
    void OnMousePressed(Control* control, const Vector2& point, int button) override;
    void OnMouseReleased(Control* control, const Vector2& point, int button) override;
    void OnKeyPressed(Control* control, KeyCode key, u32 modifiers, bool repeat) override;
    void OnKeyReleased(Control* control, KeyCode key, u32 modifiers) override;

    // The heartbeat.
    void Update() override;
    void OnPreferenceChanged(const String& key) override;

    // Developer recordings of the casts (ClickStickToolRecording.cpp): every difference of a
    // replay goes to the trace, and the end of a replay ends the program.
    void OnReplayEnded(bool completed) override;
    void OnReplayMismatch(u32 frameNumber, u32 recordedCode, u32 code, const Matrix3D& recorded,
                          const Matrix3D& current) override;
    static const char* const kRecordingFileName;

protected:
    // Ends the program the normal way, save question included, once the present tick is over.
    virtual void QuitAfterDeveloperRun();
    // "cstRecording.dat" in the user data folder, for writing (made when missing) or reading.
    virtual RefPointer<File> OpenRecordingFile(bool write);
    // Whether the view's window has the key held down now.
    virtual bool IsKeyHeld(BrickConnectSceneControl* view, Key key) const;

    // Starts the loading thread that fills the content scene; false when it cannot run.
    virtual bool StartLoadThread(StorageScene2* model);
    // Tells the user that a model file gave no content; an alert of the application.
    virtual void ReportFailedLoad();

private:
    // In developer mode, the right arrow held while the tool is attached records, the left
    // arrow replays.
    void StartDeveloperRun(BrickConnectSceneControl* view);
    void EndDeveloperRun();
    BrickConnectSceneControl* GetView() const;
    void BeginContentCast(PrimitiveElement* grabElement, bool grabbedElementOnly);
    void BuildContent(const BrickRecords& bricks, bool keepOrientation);
    // Each brick, part and element made from a record, with the behaviours it gets.
    using PendingBehaviors =
        std::vector<std::pair<BehaviorElement*, const PrimitiveElementBrick::Behaviors*>>;
    bool AddRecordBrick(const PrimitiveElementBrick& record, BasicArray<RefPointer<Brick>>& bricks,
                        PendingBehaviors& behaviors);
    void GrabAtBottomCentre();
    void RecordPendingUndo(BrickConnectSceneControl* view);
    void DropPendingUndo(BrickConnectSceneControl* view);
    void ClearContent();
    // Aborts a running load and waits for its thread.
    void StopRunningLoad();
    void PlaceContent(BrickConnectSceneControl* view);
    // Makes `tool` (null: the default tool) current; this tool may be detached on return.
    void HandOverTo(BrickConnectSceneControlTool* tool);
    void TurnContent(u32 mode);
    void RecastAtPointer();
    void UpdateGridToContent(BrickConnectSceneControl* view);
    // Where content that the cast could put nowhere near is drawn: hanging from the pick ray,
    // its top at the depth the camera looks at.
    Matrix3D HangingPlacement(const Vector3& origin, const Vector3& direction) const;
    float GetHangingDepth() const;
    // Whether the cast's placement lies near enough the eye to be seen where it is.
    bool IsWithinReach(const Vector3& eye) const;
    static bool ReadBoolPreference(const char* key);
    void SetReturnTool(BrickConnectSceneControlTool* tool);
    // Whole studs on the floor grid, else half a stud on.
    void SetWholePitchSnap(bool on);

    BrickConnectSceneManager* sceneManager;
    RefPointer<BrickConnect> brickConnect;
    RefPointer<Render> render;
    RefPointer<Scene> contentScene;
    Vector2 pointerPosition;
    // Where the content is drawn: the cast's placement, or hanging under the pointer.
    Matrix3D shownPlacement;
    bool castDirty = false;
    bool wholePitchSnap = false;
    u32 lastSingleDesignID = 0;
    bool repeatable = false;
    // Counted: the tools that hand content over hold this one, and it forgets them when
    // detached, so neither outlives the other's need.
    RefPointer<BrickConnectSceneControlTool> returnTool;
    RefPointer<SimpleSound> dropSound;
    // Begun and ended on the main thread; read by whoever asks whether a load runs.
    ModelLoadLifecycle modelLoad;
    BasicArray<RefPointer<Part>> loadedParts;
    BrickConnectSceneControl* pickupSource = nullptr;
    BasicArray<RefPointer<Part>> targetParts;
    RefPointer<SingleMesh> wireCubeMesh;
    RefPointer<UndoSetContent> pendingUndo;
    SceneManagerBrickMeshSource meshSource;
    BrickMeshSet contentMeshes;
    bool pressed = false;
    Vector2 pressPosition;
    RefPointer<UpdateObserver> developerRunQuit;
};

} // namespace VARO
