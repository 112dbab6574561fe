#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "PhysicsInterfaces/PhysicsSceneryElement.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "SceneControlTestSupport.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;

// A scenery body that stands where it is put and counts its references.
class StandingScenery : public PhysicsSceneryElement
{
public:
    u32 QueryInterface(const InterfaceId&, void**) override { return InterfaceResult::NoInterface; }
    u32 AddRef() override { return ++references; }
    // Nothing is deleted at zero, because the bodies are members of the fixture and not allocated
    // on their own.
    u32 Release() override { return --references; }
    void GetTransformation(Matrix3D& out) const override { out = placement; }
    void SetEnabled(bool) override {}
    void SetLinearVelocity(const Vector3&) override {}

    Matrix3D placement;
    // Starts at one for the fixture's own hold, so a value of 2 means one reference taken
    // elsewhere.
    u32 references = 1;
};

class SceneryTest : public SceneControlFixture<>
{
protected:
    SceneryTest() : SceneControlFixture("scenery") {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateInitializedView()); }

    // Destroyed before the members of the base fixture, so the test lets go of the view while they
    // still stand.
    StandingScenery first, second, third;
};

TEST_F(SceneryTest, RemovingTheSecondOfThreeKeepsTheOthersInOrderAndLetsGoOfIt)
{
    for (StandingScenery* element : {&first, &second, &third})
        view->AddSceneryElement(element, nullptr, 1, {});
    EXPECT_EQ(second.references, 2u);
    EXPECT_EQ(scene->GetPhysicsScene()->CountSceneryElements(0xFFFFFFFF), 3u);

    // The gap is closed by moving up, not by swapping: the third element goes from index 2 to
    // index 1.
    view->RemoveSceneryElement(&second);
    ASSERT_EQ(view->GetSceneryElements().GetSize(), 2u);
    EXPECT_EQ(view->GetSceneryElements()[0].physicsElement, &first);
    EXPECT_EQ(view->GetSceneryElements()[1].physicsElement, &third);
    EXPECT_EQ(second.references, 1u);
    EXPECT_EQ(scene->GetPhysicsScene()->CountSceneryElements(0xFFFFFFFF), 2u);

    // The element is no longer in the list, so a second removal must leave the other two alone.
    view->RemoveSceneryElement(&second);
    EXPECT_EQ(view->GetSceneryElements().GetSize(), 2u);
    // Dropping the view gives back the references still held for the elements left in it.
    view = nullptr;
    EXPECT_EQ(first.references, 1u);
    EXPECT_EQ(third.references, 1u);
}

} // namespace
} // namespace VARO

#include "Base/Bitmap/BMPBitmapCodec.h"
#include "Base/Preferences.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Storage/Path.h"
#include "Storage/RootDirectory.h"
#include "../Tools/ShippedPhysicsToolFixture.h"

#include <fstream>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// The terrain on the real physics, from height maps of the test's own or the shipped sample.
class TerrainTest : public ShippedPhysicsToolFixture
{
protected:
    TerrainTest() : ShippedPhysicsToolFixture("terrain") {}

    void SetUp() override
    {
        // The codec has to be registered before a test has its bitmap read.
        ASSERT_TRUE(RegisterBMPBitmapCodec());
        ASSERT_NO_FATAL_FAILURE(CreateScene());
        UseRealPhysics();
        CreateView();
    }

    // An 8-bit BMP whose palette gives each index a colour unlike its value.
    Path WriteHeightMap(u32 width, u32 height, const std::vector<u8>& bytes)
    {
        // Rows in a BMP are padded to a multiple of four bytes: a width of 2 takes 4 bytes, a
        // width of 1025 takes 1028.
        const u32 rowBytes = (width + 3) / 4 * 4;
        // File header, info header and 256 palette entries of four bytes put the pixels at byte
        // 1078.
        const u32 offset = 14 + 40 + 256 * 4;
        std::vector<u8> file;
        // Writes the low byte first, as the format demands: 1078 in four bytes becomes 36 04 00 00
        // in hexadecimal.
        const auto put = [&file](u32 value, u32 size) {
            for (u32 i = 0; i < size; ++i)
                file.push_back(static_cast<u8>(value >> (8 * i)));
        };
        file.push_back('B');
        file.push_back('M');
        put(offset + rowBytes * height, 4);
        put(0, 4);
        put(offset, 4);
        put(40, 4);
        put(width, 4);
        put(height, 4);
        put(1, 2);
        put(8, 2);
        put(0, 4);
        put(rowBytes * height, 4);
        put(2835, 4);
        put(2835, 4);
        put(256, 4);
        put(0, 4);
        // Entry i has green i, red 255 - i and no blue, so index 0 is pure red. Heights taken from
        // the colours instead of the indices would not match the expected ones.
        for (u32 i = 0; i < 256; ++i)
            put((255 - i) << 16 | i << 8, 4);
        // A positive height means the bottom row is stored first, while bytes starts with the top
        // row. The test before the decrement lets the unsigned counter stop after row 0.
        for (u32 row = height; row-- > 0;)
        {
            for (u32 x = 0; x < rowBytes; ++x)
                file.push_back(x < width ? bytes[row * width + x] : 0);
        }
        const std::string native = folder.Native() + "/height.bmp";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the path to it is handed out.
        std::ofstream(native, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                      static_cast<std::streamsize>(file.size()));
        Path path;
        path.SetFromElement(
            RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(folder.Native().c_str())), false).Get());
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(path.Append(String("height.bmp")));
        return path;
    }
    // Takes the first mesh of the first scenery element, so the terrain must have been built and
    // be the first element in the view.
    VertexBuffer* TerrainBuffer() const
    {
        const auto& meshes = view->GetSceneryElements()[0].meshes;
        return dynamic_cast<SingleMesh*>(meshes[0].mesh.Get())->GetVertexBuffer();
    }
};

TEST_F(TerrainTest, ATwoByTwoHeightMapGivesTwoTrianglesAtTheScaledHeights)
{
    ProvideGridPicture();
    ASSERT_NO_FATAL_FAILURE(InitializeView());
    const Path heightMap = WriteHeightMap(2, 2, {0, 255, 255, 0});
    ASSERT_TRUE(view->BuildTerrain(heightMap, nullptr, manager->GetRender(), creator.Get(), Matrix3D()));
    ASSERT_EQ(view->GetSceneryElements().GetSize(), 1u);
    VertexBuffer* buffer = TerrainBuffer();
    ASSERT_EQ(buffer->GetVertexCount(), 4u);
    ASSERT_EQ(buffer->GetIndexCount(), 6u);
    const u32* indices = buffer->GetIndices();
    // The two triangles share the diagonal from vertex 1 to vertex 2.
    EXPECT_EQ(std::vector<u32>(indices, indices + 6), (std::vector<u32>{0, 2, 1, 1, 2, 3}));
    u32 stride = 0;
    const float* positions = buffer->GetPositions(stride, 0);
    // The stride is in bytes, and zero stands for packed positions of three floats each.
    const u32 step = stride ? stride / sizeof(float) : 3;
    // The heights fit 0.2 × (sample - 127): 0 gives -25.4 and 255 gives 25.6. Neighbouring samples
    // lie 0.65 apart, x running fastest.
    const float expected[4][3] = {{0.0f, -25.4f, 0.0f}, {0.65f, 25.6f, 0.0f}, {0.0f, 25.6f, 0.65f}, {0.65f, -25.4f, 0.65f}};
    for (u32 v = 0; v < 4; ++v)
    {
        for (u32 c = 0; c < 3; ++c)
            EXPECT_NEAR(positions[v * step + c], expected[v][c], 1e-3f) << "vertex " << v << " component " << c;
    }
}

TEST_F(TerrainTest, TheDeveloperStatisticsCountTheTerrainsTriangles)
{
    ProvideGridPicture();
    ASSERT_NO_FATAL_FAILURE(InitializeView());
    ASSERT_TRUE(view->BuildTerrain(WriteHeightMap(2, 2, {0, 255, 255, 0}), nullptr, manager->GetRender(),
                                   creator.Get(), Matrix3D()));
    // Set before the key press, which has to find developer mode switched on.
    driver.preferences->SetPreference(String("DEVELOPERMODE"), String("true"));
    view->OnChar(static_cast<u16>('S'), 0, false);
    const std::string text(view->GetStatisticsText().ToUTF8().GetData());
    // Two by two samples enclose a single square, hence two triangles.
    EXPECT_NE(text.find("\r\nScenery triangles: 2\r\n"), std::string::npos) << text;
}

TEST_F(TerrainTest, HeightMapsOutsideTwoToOneThousandTwentyFourSamplesAreRefused)
{
    ProvideGridPicture();
    ASSERT_NO_FATAL_FAILURE(InitializeView());
    struct Case
    {
        u32 width;
        u32 height;
    };
    // One sample too few in each direction, then one too many in width. The samples themselves are
    // plain, so the size alone is the reason to refuse.
    for (const Case& c : {Case{1, 4}, Case{4, 1}, Case{1025, 2}})
    {
        const Path heightMap = WriteHeightMap(c.width, c.height, std::vector<u8>(c.width * c.height, 7));
        EXPECT_FALSE(view->BuildTerrain(heightMap, nullptr, manager->GetRender(), creator.Get(), Matrix3D()))
            << c.width << " x " << c.height;
    }
    // A refused map must not leave a half-built element behind.
    EXPECT_TRUE(view->GetSceneryElements().IsEmpty());
}

TEST_F(TerrainTest, TheShippedSampleLoadsOnlyWhenBothPreferencesNameIt)
{
    // Noted before the shipped folder is provided, while the earlier provider can still be asked
    // for.
    previousProvider = Platform::Get().GetSpecialDirectoryProvider();
    providerReplaced = true;
    ProvideAssetFolder(KIVMAKER_SHIPPED_ASSETS);
    struct Case
    {
        const char* heightMap;
        const char* texture;
        u32 scenery;
    };
    for (const Case& c : {Case{"Graphics/Terrain/HeightMap.bmp", "", 0},
                          Case{"", "Graphics/Terrain/Texture.png", 0},
                          Case{"Graphics/Terrain/HeightMap.bmp", "Graphics/Terrain/Texture.png", 1}})
    {
        // Both are set for each case, so nothing carries over from the one before, and they are
        // set before Initialize, which loads the terrain. An empty name counts as none.
        driver.preferences->SetPreference(String("TerrainHeightMap"), String(c.heightMap));
        driver.preferences->SetPreference(String("TerrainTexture"), String(c.texture));
        RefPointer<BrickConnectSceneControl> shown =
            new BrickConnectSceneControl(controls.Get(), manager.Get(), undo.Get(), nullptr);
        shown->SetSize(Vector2(kWidth, kHeight));
        ASSERT_TRUE(shown->Initialize(scene.Get()));
        EXPECT_EQ(shown->GetSceneryElements().GetSize(), c.scenery) << c.heightMap << " / " << c.texture;
        shown = nullptr;
    }
}

} // namespace
} // namespace VARO
