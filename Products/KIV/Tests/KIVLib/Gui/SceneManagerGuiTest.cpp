/*
 * Starts the scene manager on the shipped brick library with a real renderer and checks what it
 * makes of its surroundings: round-edge materials when their shaders are there, plain ones when
 * the folder is gone, and assemblies loaded or left out by a preference. SetUp prepares the
 * storage, preferences, asset lookup and renderer but leaves InitializeWithRender to the tests,
 * because the assets and preferences have to be in place before that call. The host carries
 * results back too, as its roundEdges field shows whether the manager gave round edges up.
 */
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"

#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "Physics/BulletBrickPhysics.h"
#include "Render/OpenGLRender/DynamicGrid.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "Render/OpenGLRender/ShadedRoundEdgeMaterial.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/OpenGLGuiFixture.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace VARO {
namespace {

using namespace Testing;

RefPointer<Directory> OpenNative(const std::string& native)
{
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
}

// The application's switches as a machine with shaders decides them.
class ShippedHost : public BrickConnectSceneManagerHost
{
public:
    bool GetUseShadersInScene() const override { return true; }
    bool GetUseShadersInPalette() const override { return true; }
    bool GetUseRoundEdges() const override { return roundEdges; }
    void SwitchOffRoundEdges() override { roundEdges = false; }
    RefPointer<Directory> GetUserDataDirectory() override { return userData; }
    BaseBrickPhysics* GetBrickPhysics() override { return BulletBrickPhysics::GetInstance(); }

    // Starts true and is cleared only through SwitchOffRoundEdges, so after initialization it
    // tells whether the manager fell back.
    bool roundEdges = true;
    RefPointer<Directory> userData;
};

class SceneManagerGuiTest : public OpenGLGuiFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        RegisterStorageFactories();
        const std::filesystem::path database(KIVMAKER_SHIPPED_DATABASE);
        // The library's location is split in two: its parent folder is the user data directory,
        // and its last component goes into the preference as the folder name.
        host.userData = OpenNative(database.parent_path().string());
        preferences->values["userBrickDBDirName"] = String(database.filename().c_str());
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        UseAssets(KIVMAKER_ASSETS);
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
    }
    // The manager is shut down and released before the base fixture's TearDown, and the
    // process-wide directory provider goes back to the one saved in SetUp.
    void TearDown() override
    {
        if (manager)
            manager->Shutdown();
        manager = nullptr;
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
        OpenGLGuiFixture::TearDown();
    }

    // May be called again to swap the asset folder, as the test without round edges does. The
    // provider keeps its own copy of the path and opens the folder at each request, so the folder
    // has to exist for as long as assets are asked for.
    void UseAssets(const std::string& native)
    {
        Platform::Get().SetSpecialDirectoryProvider(
            [native](u32 id, bool) { return id == 9 ? OpenNative(native) : RefPointer<Directory>(); });
    }

    PreferencesScope preferences;
    ShippedHost host;
    RefPointer<BrickConnectSceneManager> manager = Make<BrickConnectSceneManager>(&host);
    Platform::SpecialDirectoryProvider previousProvider;
};

TEST_F(SceneManagerGuiTest, InitializesOnTheShippedLibraryAndMakesRoundEdgeBrickMeshes)
{
    ASSERT_TRUE(manager->InitializeWithRender(render.Get()));
    EXPECT_TRUE(host.roundEdges);
    ASSERT_TRUE(manager->GetBrickDatabase()->GetPrimitive(3001));
    EXPECT_TRUE(manager->GetAxesMesh());

    RefPointer<SingleMesh> brick =
        manager->CreatePartMesh(manager->GetBrickDatabase()->GetPrimitive(3001), 0, 21, 0);
    ASSERT_TRUE(brick);
    // The material's type shows which shader path was taken: the cast gives null for any other
    // material, and the next test expects just that.
    EXPECT_TRUE(dynamic_cast<ShadedRoundEdgeMaterial*>(brick->GetMaterial()));
    EXPECT_GT(brick->GetVertexBuffer()->GetIndexCount(), 0u);
    EXPECT_TRUE(manager->GetDecalMaterial(90001));
    EXPECT_TRUE(manager->CreateWireframeMaterial());

    // The floor grid finds its tile in the same asset folder.
    RefPointer<DynamicGrid> grid = Make<DynamicGrid>();
    EXPECT_TRUE(grid->Initialize(render.Get()));
}

TEST_F(SceneManagerGuiTest, WithoutTheRoundEdgeFolderItStartsWithRoundEdgesOff)
{
    // Works on a copy of the shaders, so that removing the round-edge folder leaves the shipped
    // assets untouched. The switch to the copy comes before InitializeWithRender, which decides on
    // round edges.
    TemporaryFolder assets("assets");
    std::filesystem::copy(std::filesystem::path(KIVMAKER_ASSETS) / "Shaders", assets.Child("Shaders"),
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(assets.Child("Shaders/RoundEdge"));
    UseAssets(assets.Native());
    RefPointer<TraceHook> trace = TraceHook::Get();
    // The trace hook is shared, so its flags are saved and put back after the run. Clearing the
    // log first means that a message found later was written during this initialization.
    const u32 savedFlags = trace->GetFlags();
    trace->SetFlags(savedFlags | kTraceKeepLines);
    trace->GetLog().Clear();

    ASSERT_TRUE(manager->InitializeWithRender(render.Get()));
    // Copied into a string of its own, so the checks below do not depend on what happens to the
    // log once the flags are restored.
    const std::string log = trace->GetLog().ToUTF8().GetData();
    trace->SetFlags(savedFlags);
    EXPECT_FALSE(host.roundEdges);
    EXPECT_NE(log.find("round edges are off"), std::string::npos) << log;
    RefPointer<SingleMesh> brick =
        manager->CreatePartMesh(manager->GetBrickDatabase()->GetPrimitive(3001), 0, 21, 0);
    ASSERT_TRUE(brick);
    EXPECT_FALSE(dynamic_cast<ShadedRoundEdgeMaterial*>(brick->GetMaterial()));
    EXPECT_TRUE(brick->GetMaterial()->IsOpaqueAtFullAlpha())
        << "the plain brick shaders take their alpha from the colour, so opaque bricks need no blending";
}

// Only a word that says no turns the assemblies off: "no", "FALSE" in capitals and an empty value
// do, while "maybe" counts as yes. An unset preference, marked by the null value, also leaves them
// on.
TEST_F(SceneManagerGuiTest, LoadAssembliesIsOnUnlessAWordSaysOtherwise)
{
    struct Case
    {
        const char* value;
        bool loaded;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"no", false}, Case{"FALSE", false}, Case{"", false},
                          Case{"yes", true}, Case{"maybe", true}})
    {
        // The entry is erased for the null case because an empty string is a case of its own with
        // the opposite result.
        if (c.value)
            preferences->values["LoadAssemblies"] = String(c.value);
        else
            preferences->values.erase("LoadAssemblies");
        // Each case gets a new manager, so that no database loaded under an earlier value can
        // answer for this one.
        RefPointer<BrickConnectSceneManager> fresh = Make<BrickConnectSceneManager>(&host);
        ASSERT_TRUE(fresh->InitializeWithRender(render.Get()));
        // Brick 73081 serves as the probe: the database is expected to know it only when the
        // assemblies were loaded.
        EXPECT_EQ(fresh->GetBrickDatabase()->GetBrick(73081) != nullptr, c.loaded)
            << (c.value ? c.value : "unset");
    }
}

} // namespace
} // namespace VARO
