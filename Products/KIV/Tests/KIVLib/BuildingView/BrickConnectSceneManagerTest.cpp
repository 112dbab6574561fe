/*
 * Checks how a scene manager starts up and how it hands tools over between views. The start-up
 * tests run it against a recording driver, a fake host and a small library on disk, then look at
 * what was built or at which step it gave up. The tool tests let recording tools and an observer
 * write into one shared log, so a single comparison covers both which calls came and in what
 * order. Both fixtures shut the manager down before their members go away.
 */
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"

#include "Base/TraceHook.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/BuildingView/SilhouetteMaterial.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "Render/OpenGLRender/ColoredMaterial.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/ShadedMaterial.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "SceneManagerTestSupport.h"
#include "UI/ControlTestSupport.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using Manager = BrickConnectSceneManager;

// Start-up on a recording driver: the small library in a user data folder, the asset
// folder of the test's own.
class SceneManagerStartTest : public ::testing::Test
{
protected:
    // The special directory provider belongs to the one platform object, so it is saved here,
    // before a test can replace it through UseAssets. The host keeps the physics, the user data
    // folder and the shader switches that the manager reads on start-up, so a test that wants
    // another value sets it before calling InitializeWithRender.
    void SetUp() override
    {
        AnswerAsShaderDriver(driver);
        RegisterStorageFactories();
        ASSERT_TRUE(folder.IsCreated());
        driver.preferences->values["userBrickDBDirName"] = String("db");
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        host.userData = OpenNative(folder.Native());
        host.physics = physics.Get();
        host.shadersInScene = true;
        manager = new Manager(&host);
    }
    // Putting the provider back keeps the asset folder of one test from reaching the next, since
    // the platform object outlives the fixture.
    void TearDown() override
    {
        manager->Shutdown();
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
    }

    void UseAssets(const ShaderFolders& assets)
    {
        ProvideAssetFolder(assets.assets);
    }

    // Declaration order matters here: the library is written into the folder and so must follow
    // it, and the manager comes after the host whose address it receives, so its reference is
    // released first.
    RecordedRenderer driver;
    Testing::TemporaryFolder folder{"scenestart"};
    SmallLibrary library{folder.Native()};
    InterfacePointer<FakeBrickPhysics> physics =
        InterfacePointer<FakeBrickPhysics>::Adopt(new FakeBrickPhysics);
    FakeSceneManagerHost host;
    RefPointer<Manager> manager;
    Platform::SpecialDirectoryProvider previousProvider;
};

TEST_F(SceneManagerStartTest, InitializeLoadsTheDatabaseTheCreatorAndTheAuxiliaryMeshes)
{
    ShaderFolders assets(folder.Native(), true);
    assets.Add("", {"ShinyPlastic.sh", "ShinyPlastic.frag", "Brick.vert"});
    UseAssets(assets);
    // A failed Initialize must leave the manager usable, because the same object is started with a
    // render on the next line.
    ASSERT_TRUE(manager->Initialize(nullptr) == false) << "no control manager, no render";
    ASSERT_TRUE(manager->InitializeWithRender(driver.render.Get()));

    ASSERT_TRUE(manager->GetBrickDatabase());
    EXPECT_TRUE(manager->GetBrickDatabase()->GetPrimitive(3001));
    ASSERT_TRUE(manager->GetBrickConnect());
    EXPECT_EQ(manager->GetBrickConnect()->GetSceneManager(), manager.Get());
    EXPECT_EQ(manager->GetRender(), driver.render.Get());
    ASSERT_TRUE(manager->GetAxesMesh());
    // Three axes with two ends each give six vertices.
    EXPECT_EQ(manager->GetAxesMesh()->GetVertexBuffer()->GetVertexCount(), 6u);
    ASSERT_TRUE(manager->GetYellowBoxMesh());
    EXPECT_EQ(manager->GetYellowBoxMesh()->GetVertexBuffer()->GetIndexCount(), 24u);
    EXPECT_EQ(manager->GetYellowBoxMesh()->GetMaterial(), manager->GetSilhouetteMaterial());
    ASSERT_TRUE(manager->GetCyanBoxMesh());
    // The indexes below count on four packed floats per colour: vertex 5, the far end of the last
    // axis, starts at 5 * 4 = 20.
    u32 stride = 0;
    const float* colors = manager->GetAxesMesh()->GetVertexBuffer()->GetColors(stride);
    ASSERT_TRUE(colors);
    const std::vector<float> firstAndLast = {colors[0],  colors[1],  colors[2],
                                             colors[20], colors[21], colors[22]};
    EXPECT_EQ(firstAndLast, (std::vector<float>{1, 0, 0, 0, 0, 1})) << "x red ... z blue";

    // Scene shaders on, palette shaders off: kinds 0, 2 and 3 follow the scene.
    EXPECT_TRUE(manager->GetUseShaders(0));
    EXPECT_FALSE(manager->GetUseShaders(1));
    EXPECT_TRUE(manager->GetUseShaders(2));
    EXPECT_TRUE(manager->GetUseShaders(3));
    // The class of the material shows which way was taken: the same red is shaded for kind 0 and
    // coloured for kind 1, following the switches checked above.
    EXPECT_TRUE(dynamic_cast<ShadedMaterial*>(manager->GetMaterial(SmallLibrary::kRed, 0)));
    EXPECT_TRUE(dynamic_cast<ColoredMaterial*>(manager->GetMaterial(SmallLibrary::kRed, 1)));
    // No "ShinySteel.sh", and matte plastic asks for a shader with no name: both coloured.
    EXPECT_TRUE(dynamic_cast<ColoredMaterial*>(manager->GetMaterial(SmallLibrary::kSteel, 0)));
    EXPECT_TRUE(dynamic_cast<ColoredMaterial*>(manager->GetMaterial(SmallLibrary::kMatte, 0)));
}

// A missing round edge folder is no reason to fail: start-up succeeds, the host's switch goes off
// once, and the trace names the folder.
TEST_F(SceneManagerStartTest, AMissingRoundEdgeFolderSwitchesRoundEdgesOffWithATraceLine)
{
    ShaderFolders assets(folder.Native(), false);
    UseAssets(assets);
    host.roundEdges = true;
    // The hook is shared, so its flags are saved and restored, and the log is cleared first to
    // hold no lines from earlier work.
    RefPointer<TraceHook> trace = TraceHook::Get();
    const u32 savedFlags = trace->GetFlags();
    trace->SetFlags(kTraceKeepLines);
    trace->GetLog().Clear();

    EXPECT_TRUE(manager->InitializeWithRender(driver.render.Get()));
    const std::string log = trace->GetLog().ToUTF8().GetData();
    trace->SetFlags(savedFlags);
    EXPECT_FALSE(host.roundEdges);
    EXPECT_EQ(host.switchedOff, 1);
    EXPECT_NE(log.find("'Shaders/RoundEdge'"), std::string::npos) << log;
    EXPECT_FALSE(manager->GetRoundEdgeShaderDirectory());
}

// One manager is started three times, getting a step further at each attempt: assets, then the
// database, then physics. The last attempt shows that a failure does not undo the earlier steps,
// as the database stays while the brick connect is missing.
TEST_F(SceneManagerStartTest, InitializeStopsAtTheFirstThingMissing)
{
    ShaderFolders assets(folder.Native(), true);
    EXPECT_FALSE(manager->InitializeWithRender(driver.render.Get())) << "no asset folder";

    UseAssets(assets);
    driver.preferences->values["userBrickDBDirName"] = String("nodb");
    EXPECT_FALSE(manager->InitializeWithRender(driver.render.Get())) << "no database folder";
    EXPECT_FALSE(manager->GetBrickDatabase());

    driver.preferences->values["userBrickDBDirName"] = String("db");
    host.physics = nullptr;
    EXPECT_FALSE(manager->InitializeWithRender(driver.render.Get())) << "no physics";
    EXPECT_TRUE(manager->GetBrickDatabase()) << "what came before stays";
    EXPECT_FALSE(manager->GetBrickConnect());
}

// Tool switching.

class RecordingTool : public BrickConnectSceneControlTool
{
public:
    // The log is held by reference, so it has to outlive the tool.
    explicit RecordingTool(std::vector<std::string>& sharedLog, const char* toolName)
        : log(sharedLog), name(toolName)
    {
    }
    // The line is written before the base class does its part, so the log shows when the call
    // arrived.
    void OnConnect(BrickConnectSceneControl* view) override
    {
        log.push_back(name + " attached");
        BrickConnectSceneControlTool::OnConnect(view);
    }
    void OnDisconnect(BrickConnectSceneControl* view) override
    {
        log.push_back(name + " detached");
        BrickConnectSceneControlTool::OnDisconnect(view);
    }

    std::vector<std::string>& log;
    std::string name;
};

// Logs what the manager announces, and notes the state it finds at that moment, which a check
// after the call could not tell apart.
class RecordingManagerObserver : public BrickConnectSceneManagerObserver
{
public:
    explicit RecordingManagerObserver(std::vector<std::string>& sharedLog) : log(sharedLog) {}
    void OnSceneControlChanged(BrickConnectSceneControl* previous, BrickConnectSceneControl* current) override
    {
        log.push_back("view " + Name(previous) + " -> " + Name(current));
        Manager* manager = GetSubject();
        // Without a current tool the flag keeps its old value, so a true result means a tool was
        // already on the new view when the news came.
        if (manager->GetCurrentTool())
            toolOnNewView = manager->GetCurrentTool()->GetSceneControl() == current;
    }
    void OnCurrentToolChanged(BrickConnectSceneControlTool* previous,
                              BrickConnectSceneControlTool* current) override
    {
        log.push_back("tool " + Name(previous) + " -> " + Name(current));
    }

    // Two different views both come out as "view"; a test that must tell them apart compares
    // pointers instead.
    template <class T> static std::string Name(T* object)
    {
        if (!object)
            return "null";
        if (auto* tool = dynamic_cast<RecordingTool*>(object))
            return tool->name;
        return "view";
    }

    std::vector<std::string>& log;
    bool toolOnNewView = false;
};

// The log stands first because the observer and the tools refer to it, and members are destroyed
// in reverse order.
class SceneManagerToolTest : public ::testing::Test
{
protected:
    void SetUp() override { observer->Connect(manager.Get()); }
    // The manager lets go of its view and tool while the control manager is still running.
    void TearDown() override
    {
        manager->Shutdown();
        controls->Shutdown();
    }

    std::vector<std::string> log;
    RefPointer<Manager> manager = Make<Manager>(nullptr);
    RefPointer<RecordingManagerObserver> observer = Make<RecordingManagerObserver>(log);
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<ControlManager> controls = Make<ControlManager>(window.Get());
    RefPointer<BrickConnectSceneControl> view = Make<BrickConnectSceneControl>(controls.Get(), manager.Get(), nullptr, nullptr);
    RefPointer<BrickConnectSceneControl> otherView = Make<BrickConnectSceneControl>(controls.Get(), manager.Get(), nullptr, nullptr);
    RefPointer<RecordingTool> select = Make<RecordingTool>(log, "select");
    RefPointer<RecordingTool> hinge = Make<RecordingTool>(log, "hinge");
};

// The first view brings no tool line, as there is no tool yet. The default then becomes current at
// once, asking for hinge twice logs one switch, and asking for null brings select back. In each
// switch the old tool detaches and the new one attaches before the observer hears.
TEST_F(SceneManagerToolTest, ADefaultToolStandsInWhenNoToolIsAskedFor)
{
    manager->SetSceneControl(view.Get());
    manager->SetDefaultTool(select.Get());
    manager->SetCurrentTool(hinge.Get());
    manager->SetCurrentTool(hinge.Get());
    manager->SetCurrentTool(nullptr);
    EXPECT_EQ(manager->GetCurrentTool(), select.Get());
    const std::vector<std::string> expected = {
        "view null -> view", "select attached", "tool null -> select",
        "select detached",   "hinge attached",  "tool select -> hinge",
        "hinge detached",    "select attached", "tool hinge -> select"};
    EXPECT_EQ(log, expected);
}

// With no view set, hinge can be current without being attached, so the manager must cope with a
// tool that has no scene control.
TEST_F(SceneManagerToolTest, ANewDefaultToolChangesOnlyTheDefaultWhileAnotherIsCurrent)
{
    manager->SetCurrentTool(hinge.Get());
    log.clear();
    manager->SetDefaultTool(select.Get());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager->GetCurrentTool(), hinge.Get());
    EXPECT_EQ(manager->GetDefaultTool(), select.Get());
    EXPECT_FALSE(hinge->GetSceneControl()) << "no view yet";
}

TEST_F(SceneManagerToolTest, AnotherViewTakesTheToolBeforeObserversHear)
{
    manager->SetSceneControl(view.Get());
    manager->SetCurrentTool(hinge.Get());
    log.clear();
    manager->SetSceneControl(view.Get());
    EXPECT_TRUE(log.empty()) << "the same view changes nothing";
    manager->SetSceneControl(otherView.Get());
    EXPECT_EQ(log, (std::vector<std::string>{"hinge detached", "hinge attached", "view view -> view"}));
    EXPECT_TRUE(observer->toolOnNewView);
    EXPECT_EQ(hinge->GetSceneControl(), otherView.Get());
    // The old view must not keep the tool as an observer, or it would go on calling a tool that
    // now works elsewhere.
    EXPECT_EQ(view->GetObserverCount(), 0u);
}

TEST_F(SceneManagerToolTest, TearDownLeavesNoToolAttached)
{
    manager->SetSceneControl(view.Get());
    manager->SetDefaultTool(select.Get());
    manager->SetCurrentTool(hinge.Get());
    log.clear();
    // The default has to go first: with select still in place, asking for null would make select
    // current again. Clearing it logs nothing, since hinge is the current tool.
    manager->SetDefaultTool(nullptr);
    manager->SetCurrentTool(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"hinge detached", "tool hinge -> null"}));
    EXPECT_FALSE(manager->GetCurrentTool());
    EXPECT_EQ(view->GetObserverCount(), 0u);
}

// Shutdown has to work on a manager that is already shut down, because the destructor and TearDown
// call for it again. A fresh manager replaces the old one at the end, as TearDown still calls
// through the pointer.
TEST_F(SceneManagerToolTest, ShutdownDetachesItsObserversAndMayBeRepeated)
{
    manager->SetSceneControl(view.Get());
    manager->SetCurrentTool(hinge.Get());
    manager->Shutdown();
    EXPECT_FALSE(observer->GetSubject());
    manager->Shutdown();
    EXPECT_FALSE(observer->GetSubject());
    // The last reference runs the teardown once more.
    manager = new Manager(nullptr);
}

} // namespace
} // namespace VARO
