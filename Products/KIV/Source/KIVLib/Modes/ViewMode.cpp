/*
 * Shows the model under a skybox with ambient sound and lets the user throw balls at it in a
 * physics simulation. Enter takes a snapshot of the model and Exit puts it back if a game may have
 * moved bricks, so the two must come in pairs. The first PlayBall builds an arena and connects the
 * observers that drive Update; later ones only add balls. The game's bodies are held in
 * sceneryElements, one reference each, until StopPlayBall or the destructor releases them.
 */
#include "KIVLib/Modes/ViewMode.h"

#include "Base/Clock.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Platform.h"
#include "Base/Refusal.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVSkybox.h"
#include "KIVLib/Commands/ChangeBackgroundCommand.h"
#include "KIVLib/Commands/DeconstructionCommand.h"
#include "KIVLib/Commands/GenerateBuildingGuideCommand.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Modes/BrickModeGlobalObject.h"
#include "KIVLib/Modes/LuaBrickMode.h"
#include "KIVLib/Modes/ModeNavigationCommand.h"
#include "PhysicsInterfaces/AnimatePhysicsSolver.h"
#include "PhysicsInterfaces/BaseBrickPhysics.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"
#include "PhysicsInterfaces/PhysicsGeometry.h"
#include "PhysicsInterfaces/PhysicsSceneryElement.h"
#include "PhysicsInterfaces/PhysicsSnapshot.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Resources/SimpleSound.h"
#include "Script/LuaClasses.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaControl.h"
#include "Script/LuaMethods.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaState.h"
#include "Storage/Directory.h"
#include "UI/RenderControlManager.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

constexpr u32 kAssetsFolder = 9;
constexpr u8 kAmbientVolume = 8;
constexpr u32 kSceneryKind = 1;
// The simulation is not stepped for less than this much real time.
constexpr u64 kShortestStep = 5;
// A stalled frame must not throw the balls through the arena in one step.
constexpr u64 kLongestStep = 100;
// In radians, equal to 45 degrees: the slope of the arena's four side pieces.
constexpr float kQuarterTurn = 0.785398163f;
// The muzzle offsets and the shooter's velocity are given in the brick's own axes; ThrowBalls
// turns them by the placement before use.
const Vector3 kLauncherMuzzle(0.4f, 0.94f, 1.4f);
const Vector3 kShooterMuzzle(2.0f, 1.54f, -0.4f);
const Vector3 kShooterVelocity(50.0f, 0.0f, 0.0f);

// An existing table is reused rather than replaced, so entries others have put under the same name
// stay.
LuaPlus::LuaObject ViewModeTable(LuaPlus::LuaObject parent, const char* name)
{
    LuaPlus::LuaObject child = parent.GetByName(name);
    return child.IsTable() ? child : parent.CreateTable(name);
}


// One piece of the arena: a flat box turned about one axis, then moved.
PhysicsShape ArenaPiece(PhysicsGeometry* box, char axis, float angle, const Vector3& translation)
{
    PhysicsShape shape;
    shape.geometry = box;
    // Any axis other than x or z leaves the piece unturned; BuildArena passes '-' for its level
    // pieces.
    if (axis == 'x')
        shape.placement.SetRotationX(angle);
    else if (axis == 'z')
        shape.placement.SetRotationZ(angle);
    shape.placement.SetTranslation(translation);
    return shape;
}

} // namespace

ViewMode::PlayBallCommand::PlayBallCommand(ViewMode* owner) : Command(true, false), viewMode(owner) {}

void ViewMode::PlayBallCommand::Do()
{
    viewMode->PlayBall();
}

void ViewMode::PlayBallCommand::UpdateCommandEnable()
{
    // The command stays enabled because PlayBall itself returns early when the ball or the scene
    // is missing.
    SetEnable(true);
}

ViewMode::ViewMode(ControlManager* owner, Window* ownerWindow, BrickConnectSceneControl* view)
    : BrickMode(owner, ownerWindow, view)
{
}

ViewMode::~ViewMode()
{
    // Releases what is still held if no StopPlayBall came before; that method empties the list, so
    // no element is released twice.
    for (PhysicsSceneryElement* element : sceneryElements)
        element->Release();
}

bool ViewMode::Initialize(Mode* editMode, Mode*, Control* parentControl, Control* insertAfter)
{
    if (!BrickMode::Initialize(parentControl, insertAfter))
        return false;
    // The commands are made after the base has been initialised and before PublishCommands, which
    // hands them to the script.
    editModeCommand = Make<ModeNavigationCommand>(editMode);
    deconstructionCommand = Make<DeconstructionCommand>(GetSceneControl(), GetRenderer());
    changeBackgroundCommand = Make<ChangeBackgroundCommand>(GetSceneControl());
    buildingGuideCommand = Make<GenerateBuildingGuideCommand>(GetSceneControl());
    if (!PublishCommands())
        return false;
    Refusal refusal;
    return BindScriptObject("viewMode", refusal);
}

bool ViewMode::PublishCommands()
{
    const RefPointer<LuaScriptManager> scripts = LuaScriptManager::Get();
    LuaPlus::LuaState* scriptState = scripts ? scripts->GetLuaState() : nullptr;
    if (!scriptState)
        return false;
    // The nested calls reach the script table KIV.commands.viewMode, creating each missing level
    // on the way.
    LuaPlus::LuaObject commands =
        ViewModeTable(ViewModeTable(ViewModeTable(scriptState->GetGlobals(), "KIV"), "commands"), "viewMode");
    commands.SetObject("changeBackground", LuaCommandAdapter::GetLuaObject(scriptState, changeBackgroundCommand.Get()));
    commands.SetObject("deconstruction", LuaCommandAdapter::GetLuaObject(scriptState, deconstructionCommand.Get()));
    // The playBall entry exists only when the brick database has the ball's design, so a script
    // can tell from it whether the game is available.
    if (BallPrimitive())
    {
        playBallCommand = Make<PlayBallCommand>(this);
        commands.SetObject("playBall", LuaCommandAdapter::GetLuaObject(scriptState, playBallCommand.Get()));
    }
    return true;
}

void ViewMode::ShowSkybox()
{
    // The skybox is built on the first visit and kept for later ones. Without an assets folder it
    // is made with a null directory.
    if (!skybox)
    {
        RefPointer<Directory> folder;
        if (const RefPointer<Directory> assets = Platform::Get().GetSpecialDirectory(kAssetsFolder, true))
            folder = assets->OpenDirectory(String("Graphics/Skyboxes"), false);
        skybox = Make<KIVSkybox>(GetRenderer(), folder);
        skybox->Initialize();
    }
    SimpleSoundChangedObserver::Connect(skybox.Get());
    BrickConnectSceneControl* view = GetSceneControl();
    view->SetShowGrid(false);
    view->SetSkybox(skybox.Get());
    view->SetWireDataFlag(false);
    ambientSound = skybox->GetSound();
    if (ambientSound)
    {
        ambientSound->SetVolume(kAmbientVolume);
        ambientSound->SetLooping(true);
        ambientSound->Play();
    }
    RedrawView();
}

void ViewMode::RedrawView()
{
    ControlManager* viewManager = GetSceneControl()->GetManager();
    // A view that is being drawn is not invalidated from within its own drawing.
    if (viewManager && !viewManager->IsDrawing())
        GetSceneControl()->Invalidate(false);
}

void ViewMode::Enter()
{
    ShowSkybox();
    BrickConnectSceneControl* view = GetSceneControl();
    // Taken before anything in this mode can move a brick, so Exit can return the model to the
    // state it was entered in.
    view->CreateMoveSnapshot(moveSnapshot);
    modelMoved = false;
    BrickConnectSceneManager* sceneManager = GetSceneManager();
    // Both the default and the current tool are changed, so no editing tool from the previous mode
    // stays active here.
    sceneManager->SetDefaultTool(BrickModeGlobalObject::GetNoneTool());
    sceneManager->SetCurrentTool(nullptr);
    if (ApplicationServices* application = ApplicationServices::Get())
    {
        application->SetEditCommand(editModeCommand.Get());
        application->SetCurrentModeCommand(buildingGuideCommand.Get());
    }
    // Needed for OnManagerModalControl, which holds the simulation while a modal control is shown.
    ControlManagerObserver::Connect(GetManager());
    BrickMode::Enter();
}

void ViewMode::Exit()
{
    // Running animations are stopped first, before the snapshot below may set the bricks back.
    if (deconstructionCommand)
        deconstructionCommand->StopAnimations();
    BrickConnectSceneControl* view = GetSceneControl();
    view->SetSkybox(nullptr);
    if (ambientSound)
        ambientSound->Stop();
    // The solver has to stop before the snapshot is applied, or it could move the bricks again
    // afterwards.
    if (playBallActive)
        StopPlayBall();
    if (moveSnapshot)
    {
        // Only BuildArena sets modelMoved; if no game was started the snapshot is dropped without
        // being applied.
        if (modelMoved)
            view->ApplyMoveSnapshot(moveSnapshot.Get(), false);
        moveSnapshot = nullptr;
    }
    ControlManagerObserver::Disconnect();
    if (skybox)
        SimpleSoundChangedObserver::Disconnect(skybox.Get());
    BrickMode::Exit();
}

void ViewMode::FinalRelease()
{
    // A mode released while still current goes through Exit first, so the game stops and the model
    // is put back. The disconnects below also cover a mode that was not current.
    if (IsCurrent())
        Exit();
    moveSnapshot = nullptr;
    ControlManagerObserver::Disconnect();
    SimpleSoundChangedObserver::FinalRelease();
    UpdateObserver::Disconnect();
    BrickConnectSceneControlObserver::Disconnect();
    BrickMode::FinalRelease();
}

Render* ViewMode::GetRenderer() const
{
    // The renderer of the window's own manager is preferred; the scene manager's is the fallback,
    // and the result is null if neither has one.
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    if (renderManager && renderManager->GetRender())
        return renderManager->GetRender();
    return GetSceneManager() ? GetSceneManager()->GetRender() : nullptr;
}

Primitive* ViewMode::BallPrimitive() const
{
    BrickConnectSceneManager* sceneManager = GetSceneManager();
    BrickDatabase* database = sceneManager ? sceneManager->GetBrickDatabase() : nullptr;
    return database ? database->GetPrimitive(kBallDesign) : nullptr;
}

void ViewMode::PlayBall()
{
    Primitive* ball = BallPrimitive();
    Scene* scene = GetSceneControl()->GetScene();
    if (!ball || !scene)
        return;
    // One arena serves the whole game: a further press throws more balls into it until
    // StopPlayBall clears the flag.
    if (!playBallActive)
        BuildArena();
    ThrowBalls(ball);
}

void ViewMode::BuildArena()
{
    BrickConnectSceneControl* view = GetSceneControl();
    Scene* scene = view->GetScene();
    BaseBrickPhysics* physics = scene->GetPhysics();
    // Both flags are set before the physics is looked at, so Exit cleans up even if no arena could
    // be made.
    modelMoved = true;
    playBallActive = true;
    ResumeStepping();
    view->RequestRedraw(true);
    BoundingBox box;
    scene->GetBoundingBox(box, false);
    // The arena grows with the model's larger side. A model 40 wide and 20 deep gives max(60, 30)
    // + 50 = 110, so the slab is 550 by 10 by 550, the sloping pieces stand 130 from the origin
    // and the top piece lies at height 275.
    const float s = std::max(1.5f * box.GetWidth(), 1.5f * box.GetDepth()) + 50.0f;
    const float floorY = box.min.y - 10.0f;
    if (physics)
    {
        PhysicsGeometry* slab = physics->CreateBox(Vector3(5.0f * s, 10.0f, 5.0f * s));
        // All six pieces share the one slab: a floor, four slopes facing inwards from the sides,
        // and a lid. The count passed to CreateSceneryElement below must match this list.
        const PhysicsShape pieces[] = {
            ArenaPiece(slab, '-', 0.0f, Vector3(0.0f, floorY, 0.0f)),
            ArenaPiece(slab, 'z', kQuarterTurn, Vector3(s + 20.0f, floorY, 0.0f)),
            ArenaPiece(slab, 'x', kQuarterTurn, Vector3(0.0f, floorY, -(s + 20.0f))),
            ArenaPiece(slab, 'z', -kQuarterTurn, Vector3(-(s + 20.0f), floorY, 0.0f)),
            ArenaPiece(slab, 'x', -kQuarterTurn, Vector3(0.0f, floorY, s + 20.0f)),
            ArenaPiece(slab, '-', 0.0f, Vector3(0.0f, 2.5f * s, 0.0f)),
        };
        PhysicsElementDescription fixedBody;
        fixedBody.frame.SetIdentity();
        if (PhysicsSceneryElement* arena =
                slab ? physics->CreateSceneryElement(pieces, 6, Matrix3D(), fixedBody) : nullptr)
        {
            sceneryElements.Append(arena);
            const Matrix3D identity;
            // The mesh list is empty, so the arena takes part in the simulation without meshes to
            // draw.
            view->AddSceneryElement(arena, &identity, kSceneryKind, {});
        }
        if (slab)
            slab->Release();
    }
    if (BaseBrickPhysicsScene* physicsScene = scene->GetPhysicsScene())
    {
        // Only the creation matters here: the solver is later run and stopped through the physics
        // scene, so the returned pointer is released at once.
        if (AnimatePhysicsSolver* solver = physicsScene->CreateAnimatingSolver(nullptr, 0, nullptr))
            solver->Release();
    }
    // Set last, so the time spent building the arena is not counted in the first simulation step.
    lastStepTime = Clock::NowMilliseconds();
}

void ViewMode::ThrowBalls(Primitive* ball)
{
    Scene* scene = GetSceneControl()->GetScene();
    // A copy that holds its own references, so the loop does not depend on the scene's list while
    // bodies are being added.
    const BasicArray<RefPointer<Brick>> bricks(scene->GetBricks());
    for (const RefPointer<Brick>& brick : bricks)
    {
        const u32 design = brick->GetDesignID();
        if (design != kLauncherDesign && design != kShooterDesign)
            continue;
        // The throw starts from the first element of the first part; a brick without one has no
        // placement to use.
        if (brick->GetParts().IsEmpty() || brick->GetParts()[0]->GetElements().IsEmpty())
            continue;
        Part* part = brick->GetParts()[0].Get();
        Matrix3D placement;
        part->GetElements()[0]->GetTransformation(placement);
        const u32 material = part->GetMaterials().IsEmpty() ? 0u : part->GetMaterials()[0];
        // The offset is turned with the brick and then added. An unturned launcher at (10, 0, 0)
        // puts its ball at (10.4, 0.94, 1.4).
        placement.Translate((design == kLauncherDesign ? kLauncherMuzzle : kShooterMuzzle).GetRotated(placement));
        PhysicsSceneryElement* thrown = CreateBall(ball, placement, material);
        // Only the shooter gives its ball a speed, 50 along the brick's own x axis; a launcher's
        // ball gets no velocity here and is left to the solver.
        if (thrown && design == kShooterDesign)
            thrown->SetLinearVelocity(kShooterVelocity.GetRotated(placement));
    }
}

PhysicsSceneryElement* ViewMode::CreateBall(Primitive* ball, const Matrix3D& placement, u32 material)
{
    BrickConnectSceneControl* view = GetSceneControl();
    Scene* scene = view->GetScene();
    BrickConnect* creator = scene->GetBrickConnect();
    BaseBrickPhysics* physics = scene->GetPhysics();
    // The bone supplies both the collision volumes and the mass data, so a ball without bones
    // cannot become a body. ThrowBalls accepts the null result.
    if (!creator || !physics || ball->GetBoneCount() == 0)
        return nullptr;
    const Primitive::Bone& bone = ball->GetBone(0);
    BasicArray<PhysicsShape> shapes;
    for (const Primitive::CollisionVolume& volume : bone.collisionVolumes)
    {
        PhysicsShape shape;
        shape.placement = volume.transformation;
        // Spheres and boxes are the only volumes turned into shapes; any other type keeps a null
        // geometry and is left out below. The geometries are shared ones from the creator and are
        // not released here.
        if (volume.type == Primitive::CollisionVolume::Sphere)
            shape.geometry = creator->GetSharedSphere(volume.size.x);
        else if (volume.type == Primitive::CollisionVolume::Box)
            shape.geometry = creator->GetSharedBox(volume.size);
        if (shape.geometry)
            shapes.Append(shape);
    }
    // The frame, vector and scalar carry the bone's inertia tensor, centre of mass and mass.
    PhysicsElementDescription attributes;
    attributes.frame = bone.inertiaTensor;
    attributes.vector = bone.centerOfMass;
    attributes.scalar = bone.mass;
    PhysicsSceneryElement* body =
        physics->CreateSceneryElement(shapes.GetData(), shapes.GetSize(), placement, attributes);
    if (!body)
        return nullptr;
    // The list keeps the creating reference; the pointer returned to ThrowBalls is only borrowed.
    sceneryElements.Append(body);
    BasicArray<BrickConnectSceneControl::PlacedMesh> meshes;
    // A ball without decoration faces still gets one mesh: 0 faces give one pass of the loop, 3
    // give three.
    const u32 groups = std::max(ball->GetDecorationFaceCount(), 1u);
    for (u32 i = 0; i < groups; ++i)
    {
        if (RefPointer<SingleMesh> mesh = GetSceneManager()->CreatePartMesh(ball, i, material, 0))
        {
            BrickConnectSceneControl::PlacedMesh placed;
            placed.mesh = RefPointer<Mesh>(mesh.Get());
            meshes.Append(placed);
        }
    }
    view->AddSceneryElement(body, &placement, kSceneryKind, meshes);
    body->SetEnabled(true);
    return body;
}

void ViewMode::Update()
{
    const u64 now = Clock::NowMilliseconds();
    const u64 elapsed = now - lastStepTime;
    // Returning before lastStepTime is changed lets short intervals add up: with calls 3 ms apart
    // the first is skipped and the second runs a step of 6 ms.
    if (elapsed < kShortestStep)
        return;
    lastStepTime = now;
    Scene* scene = GetSceneControl()->GetScene();
    // Time beyond the longest step is dropped, not made up later: a stall of 250 ms runs 0.1 s of
    // simulation, and lastStepTime has already moved to now.
    if (BaseBrickPhysicsScene* physicsScene = scene ? scene->GetPhysicsScene() : nullptr)
        physicsScene->RunSolver(static_cast<float>(std::min(elapsed, kLongestStep)) / 1000.0f);
    GetSceneControl()->OnElementsMoved();
}

void ViewMode::StopPlayBall()
{
    // Stepping is disconnected first, so no Update runs while the solver and the bodies are being
    // taken down.
    PauseStepping();
    playBallActive = false;
    BrickConnectSceneControl* view = GetSceneControl();
    if (Scene* scene = view->GetScene(); scene && scene->GetPhysicsScene())
        scene->GetPhysicsScene()->StopSolver(false);
    view->RequestRedraw(false);
    for (PhysicsSceneryElement* element : sceneryElements)
    {
        // The view lets go of each body before the reference held here is released.
        view->RemoveSceneryElement(element);
        element->Release();
    }
    // Emptied so that neither the destructor nor the next game meets released elements.
    sceneryElements.Clear();
}

void ViewMode::ResumeStepping()
{
    // The two observers are connected and disconnected together, which lets OnManagerModalControl
    // judge by UpdateObserver alone whether the game is stepping.
    UpdateObserver::Connect(GetManager());
    BrickConnectSceneControlObserver::Connect(GetSceneControl());
}

void ViewMode::PauseStepping()
{
    UpdateObserver::Disconnect();
    BrickConnectSceneControlObserver::Disconnect();
}

void ViewMode::OnSimpleSoundChanged(const RefPointer<SimpleSound>& sound, bool looping)
{
    // The old sound is stopped before it is replaced, or it would play on under the new one. A
    // null sound leaves the mode silent.
    if (ambientSound)
        ambientSound->Stop();
    ambientSound = sound;
    if (!ambientSound)
        return;
    ambientSound->SetLooping(looping);
    ambientSound->SetVolume(kAmbientVolume);
    ambientSound->Play();
}

void ViewMode::OnManagerModalControl(bool shown, Control* /*modal*/)
{
    const bool stepping = UpdateObserver::GetSubject() != nullptr;
    if (shown)
    {
        if (stepping)
            PauseStepping();
        return;
    }
    // Stepping resumes only if a game is still on; closing a dialog outside a game connects
    // nothing.
    if (!stepping && playBallActive)
        ResumeStepping();
    // Restarts the clock, so the time the modal control was shown is not simulated.
    lastStepTime = Clock::NowMilliseconds();
}

} // namespace VARO
