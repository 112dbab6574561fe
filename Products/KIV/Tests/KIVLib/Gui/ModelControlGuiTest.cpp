#include "KIVLib/Palettes/BricksControl.h"

#include "Base/Bitmap/Bitmap.h"
#include "Base/MainUpdater.h"
#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/Palettes/BrickGroupControl.h"
#include "Physics/BulletBrickPhysics.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "ShippedLibrary.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "UI/Gui/AssetFolderServices.h"
#include "UI/Gui/ControlManagerGuiTest.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

constexpr u32 kPictureRed = 21;
constexpr u32 kPictureSeeThrough = 41;
constexpr u32 kPictureBrick = 3001;
constexpr u32 kPictureHose = 73590;
constexpr u32 kPictureUnknownDesign = 4242424;
constexpr u32 kPictureAlphaFormat = 0x40000420u;

// Brick pictures drawn by a control manager into a 256 x 256 framebuffer, from the shipped
// brick library and asset folder.
class ModelControlGuiTest : public ControlManagerGuiTest<256, 256>
{
protected:
    void SetUp() override
    {
        ControlManagerGuiTest<256, 256>::SetUp();
        ASSERT_TRUE(scenes->InitializeWithRender(render.Get()));
    }
    void TearDown() override
    {
        for (RefPointer<BricksControl>& control : controls)
            control->SetParent(nullptr, nullptr);
        controls.clear();
        scenes->Shutdown();
        // Its meshes go before the render does.
        scenes = nullptr;
        ControlManagerGuiTest<256, 256>::TearDown();
    }

    // A palette brick of one design, in one colour, at its default shape.
    RefPointer<BrickPalette::Brick> PaletteBrick(u32 designID)
    {
        RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
        brick->designID = static_cast<s32>(designID);
        RefPointer<BrickPalette::Part> part = Make<BrickPalette::Part>();
        part->designID = designID;
        part->materials = {kPictureRed};
        if (Primitive* primitive = scenes->GetBrickDatabase()->GetPrimitive(designID))
        {
            for (const Primitive::Bone& bone : primitive->GetBones())
                part->boneTransformations.Append(bone.transformation);
        }
        else
        {
            part->boneTransformations.Append(Matrix3D());
        }
        brick->parts.Append(part);
        return brick;
    }

    RefPointer<PrimitiveElementBrick> Record(u32 designID)
    {
        return Make<PrimitiveElementBrick>(PaletteBrick(designID).Get(), Matrix3D());
    }

    // A 64 x 64 item at (32, 32) showing the designs.
    BricksControl* Item(std::initializer_list<u32> designs)
    {
        RefPointer<BricksControl> control = Make<BricksControl>(manager.Get(), scenes.Get());
        EXPECT_TRUE(control->Create(manager->GetBackground(), nullptr, 7, Rect(32, 32, 96, 96), 0, true));
        BasicArray<RefPointer<PrimitiveElementBrick>> bricks;
        for (u32 design : designs)
            bricks.Append(Record(design));
        control->SetBricks(bricks, -0.5f, 0.6f);
        controls.push_back(control);
        return control.Get();
    }

    // A buffered 64 x 64 item at (x, y) showing count bricks in rows, well apart, that hide
    // each other in part from the item's view: red ones, and every fourth see-through.
    BricksControl* GridItem(float x, float y, u32 count)
    {
        RefPointer<BricksControl> control = Make<BricksControl>(manager.Get(), scenes.Get());
        EXPECT_TRUE(
            control->Create(manager->GetBackground(), nullptr, 7, Rect(x, y, x + 64, y + 64), 0, true));
        BasicArray<RefPointer<PrimitiveElementBrick>> bricks;
        for (u32 i = 0; i < count; ++i)
        {
            Matrix3D placement;
            placement.SetTranslation(
                Vector3(4.0f * static_cast<float>(i % 15), 0.0f, 4.0f * static_cast<float>(i / 15)));
            RefPointer<BrickPalette::Brick> brick = PaletteBrick(kPictureBrick);
            if (i % 4 == 0)
                brick->parts[0]->materials = {kPictureSeeThrough};
            bricks.Append(Make<PrimitiveElementBrick>(brick.Get(), placement));
        }
        control->SetBricks(bricks, -0.5f, 0.6f);
        control->SetBuffered(true);
        controls.push_back(control);
        return control.Get();
    }

    // Draws the window and answers the item's 64 x 64 pixels.
    QImage Paint()
    {
        manager->OnPaint(nullptr);
        return framebuffer->toImage().convertToFormat(QImage::Format_ARGB32).copy(32, 32, 64, 64);
    }

    // A 64 x 64 picture with alpha over the pixels, rows next to each other.
    static Bitmap PictureOf64(std::vector<u8>& pixels)
    {
        Bitmap bitmap;
        bitmap.width = 64;
        bitmap.height = 64;
        bitmap.format = PixelFormats::Make(kPictureAlphaFormat);
        bitmap.pitch = 64 * 4;
        bitmap.data = pixels.data();
        return bitmap;
    }

    // Lets the scene manager serve its queue until nothing is left.
    void ServeQueue()
    {
        for (int tick = 0; tick < 1000 && scenes->GetQueuedLazyLoadCount() > 0; ++tick)
            scenes->Update();
    }

    PreferencesScope preferences;
    AssetFolderServices services;
    ShippedLibrary library{preferences};
    RefPointer<BrickConnectSceneManager> scenes = Make<BrickConnectSceneManager>(&library);
    std::vector<RefPointer<BricksControl>> controls;
};

// Whether the picture shows mostly one colour piece of the placeholder: compares the mean
// colour of the drawn item with that of the placeholder's 64 x 64 piece at x.
double PlaceholderDistance(const QImage& drawn, int x)
{
    const QImage sheet =
        QImage(QString::fromStdString(kAssetFolder + "/Graphics/EditScreen/ModelCaching.png"))
            .convertToFormat(QImage::Format_ARGB32)
            .copy(x, 0, 64, 64);
    double distance = 0.0;
    for (int y = 0; y < 64; y += 4)
    {
        for (int column = 0; column < 64; column += 4)
        {
            const QColor a = drawn.pixelColor(column, y);
            const QColor b = sheet.pixelColor(column, y);
            // The piece is blended by its alpha over the item's tile, or over the black framebuffer
            // round the tile.
            const int inset = static_cast<int>(BricksControl::kTileInset);
            const bool onTile = column >= inset && y >= inset && column < 64 - inset && y < 64 - inset;
            const Color tile = onTile ? BricksControl::TileColour() : Color(0.0f, 0.0f, 0.0f, 1.0f);
            const auto blended = [&](int piece, float under) {
                return piece * b.alphaF() + 255.0 * under * (1.0 - b.alphaF());
            };
            distance += std::abs(a.red() - blended(b.red(), tile.r)) +
                        std::abs(a.green() - blended(b.green(), tile.g)) +
                        std::abs(a.blue() - blended(b.blue(), tile.b));
        }
    }
    return distance / (16.0 * 16.0 * 3.0);
}

TEST_F(ModelControlGuiTest, RenderToBitmapShowsTheModelOnAFullyTransparentWhiteBackground)
{
    BricksControl* item = Item({kPictureBrick});
    std::vector<u8> pixels(64 * 64 * 4, 0x55);
    Bitmap bitmap = PictureOf64(pixels);
    ASSERT_TRUE(item->RenderToBitmap(bitmap, nullptr));

    // Blue, green, red, alpha.
    u32 background = 0;
    u32 reddish = 0;
    for (u32 i = 0; i < 64 * 64; ++i)
    {
        const u8* p = &pixels[i * 4];
        if (p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 0)
            ++background;
        else if (p[3] == 255 && p[2] > p[1] + 40 && p[2] > p[0] + 40)
            ++reddish;
    }
    EXPECT_EQ(pixels[0], 255u);
    EXPECT_EQ(pixels[3], 0u) << "the corner is the clear background";
    EXPECT_GT(background, 64u * 64u / 10) << "white, fully transparent around the model";
    EXPECT_GT(reddish, 64u * 64u / 5) << "the framed brick fills a good part of the picture";

    // Larger than the main layer: nothing is drawn.
    std::vector<u8> large(300 * 300 * 4, 0x55);
    Bitmap tooLarge = bitmap;
    tooLarge.width = 300;
    tooLarge.height = 300;
    tooLarge.pitch = 300 * 4;
    tooLarge.data = large.data();
    EXPECT_FALSE(item->RenderToBitmap(tooLarge, nullptr));
    EXPECT_EQ(large[0], 0x55u);

    // Rows closer together than a row of pixels would overrun the caller's buffer.
    Bitmap overlapping = bitmap;
    overlapping.pitch = 64 * 3;
    EXPECT_FALSE(item->RenderToBitmap(overlapping, nullptr));
}

// A menu command runs after the desktop's compositing showed the window, with a context of
// its own current that shares the window's objects but not its framebuffers.
TEST_F(ModelControlGuiTest, ABrickPictureTakenOutsideAPaintIsDrawnInTheWindowsContext)
{
    render->SetContextActivator([this] { return context.MakeCurrent(); });
    BricksControl* item = Item({kPictureBrick});
    std::vector<u8> pixels(64 * 64 * 4, 0x55);
    Bitmap bitmap = PictureOf64(pixels);
    SharingTestContext compositor(context);
    ASSERT_TRUE(compositor.MakeCurrent());

    ASSERT_TRUE(item->RenderToBitmap(bitmap, nullptr));

    // Blue, green, red, alpha.
    u32 reddish = 0;
    for (u32 i = 0; i < 64 * 64; ++i)
    {
        const u8* p = &pixels[i * 4];
        reddish += p[3] == 255 && p[2] > p[1] + 40 && p[2] > p[0] + 40 ? 1 : 0;
    }
    EXPECT_EQ(pixels[3], 0u) << "the corner is the clear background";
    EXPECT_GT(reddish, 64u * 64u / 5) << "the framed brick fills a good part of the picture";
}

TEST_F(ModelControlGuiTest, ThePlaceholderShowsWhileLoadingAndItsRightHalfWhenLoadingFails)
{
    BricksControl* loading = Item({kPictureBrick});
    const QImage whileLoading = Paint();
    Rect piece;
    ASSERT_TRUE(loading->GetPlaceholderPiece(piece))
        << "the geometry is not cached yet " << loading->GetLazyLoadId() << " "
        << loading->GetMeshes().IsEmpty() << " " << (services.loaded != nullptr);
    EXPECT_EQ(piece.min.x, 0.0f);
    EXPECT_LT(PlaceholderDistance(whileLoading, 0), PlaceholderDistance(whileLoading, 64));
    EXPECT_LT(PlaceholderDistance(whileLoading, 0), 12.0);

    // Served on the heartbeat: the next frame shows the model.
    ServeQueue();
    EXPECT_FALSE(loading->GetMeshes().IsEmpty());
    EXPECT_FALSE(loading->GetPlaceholderPiece(piece));

    loading->SetParent(nullptr, nullptr);
    BricksControl* failing = Item({kPictureUnknownDesign});
    Paint();
    ServeQueue();
    EXPECT_TRUE(failing->HasLoadFailed());
    const QImage afterFailure = Paint();
    ASSERT_TRUE(failing->GetPlaceholderPiece(piece));
    EXPECT_EQ(piece.min.x, 64.0f);
    EXPECT_LT(PlaceholderDistance(afterFailure, 64), PlaceholderDistance(afterFailure, 0));
    EXPECT_LT(PlaceholderDistance(afterFailure, 64), 12.0);
}

TEST_F(ModelControlGuiTest, CachedGeometryShowsTheModelInTheFirstFrame)
{
    BrickConnectSceneManager::LazyLoadData data;
    data.AddDesignID(kPictureBrick);
    data.AddMaterialIDs(BasicArray<u32>{kPictureRed});
    data.materialKind = BrickConnectSceneManager::kPaletteKind;
    ASSERT_TRUE(scenes->LoadLazyLoadData(data));

    BricksControl* item = Item({kPictureBrick});
    const QImage drawn = Paint();
    EXPECT_FALSE(item->GetMeshes().IsEmpty());
    EXPECT_EQ(item->GetLazyLoadId(), 0u);
    EXPECT_EQ(services.loaded, nullptr) << "the placeholder was never needed";
    u32 reddish = 0;
    for (int y = 0; y < 64; ++y)
    {
        for (int x = 0; x < 64; ++x)
        {
            const QColor c = drawn.pixelColor(x, y);
            reddish += c.red() > c.green() + 40 && c.red() > c.blue() + 40 ? 1 : 0;
        }
    }
    EXPECT_GT(reddish, 64u * 64u / 5);
}

u32 CountReddish(const QImage& image)
{
    u32 reddish = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            reddish += c.red() > c.green() + 40 && c.red() > c.blue() + 40 ? 1 : 0;
        }
    }
    return reddish;
}

// A buffered picture of many bricks goes into its buffer a chunk of bricks per frame while
// the loading placeholder shows, and ends as the picture drawn at once: the depth of earlier
// chunks survives another buffer of the same size being drawn in between.
TEST_F(ModelControlGuiTest, APictureOfManyBricksIsDrawnAChunkPerFrameAndEndsWhole)
{
    constexpr u32 kBricks = 3 * ModelControl::kPictureChunk + 10;
    BricksControl* whole = GridItem(32.0f, 32.0f, kBricks);
    BricksControl* sliced = GridItem(128.0f, 32.0f, kBricks);
    // Drawn again every frame, a picture of the same size seen from elsewhere clears the depth
    // buffer that buffers of its size share, and leaves depths of its own there.
    BricksControl* other = GridItem(32.0f, 128.0f, kBricks);
    other->SetViewAngles(Vector2(-1.2f, 2.0f));
    other->SetPictureSliceSeconds(1000.0);
    whole->SetPictureSliceSeconds(1000.0);
    sliced->SetPictureSliceSeconds(0.0);
    manager->OnPaint(nullptr);
    ServeQueue();
    ASSERT_EQ(sliced->GetMeshes().GetEntries().GetSize(), kBricks);
    // As a stored model's camera does once the geometry is there.
    for (BricksControl* item : {whole, sliced})
        item->SetViewAngles(Vector2(-0.45f, 0.65f));

    u32 frames = 0;
    QImage image;
    do
    {
        other->Invalidate(false);
        // The ticker asks for the sliced picture's next frame.
        MainUpdater::Get()->Update();
        manager->OnPaint(nullptr);
        image = framebuffer->toImage().convertToFormat(QImage::Format_ARGB32);
        if (++frames == 1)
        {
            EXPECT_TRUE(sliced->IsPictureInProgress());
            EXPECT_LT(CountReddish(image.copy(128, 32, 64, 64)), 10u)
                << "the placeholder, not part of the picture";
            EXPECT_GT(CountReddish(image.copy(32, 32, 64, 64)), 64u * 64u / 10);
        }
    } while (sliced->IsPictureInProgress() && frames < 20);
    EXPECT_EQ(frames, 4u) << "one chunk a frame";
    // Drawn again, a picture drawn whole once is drawn whole as it always was.
    whole->Invalidate(false);
    manager->OnPaint(nullptr);
    image = framebuffer->toImage().convertToFormat(QImage::Format_ARGB32);

    const QImage reference = image.copy(32, 32, 64, 64);
    const QImage pieced = image.copy(128, 32, 64, 64);
    u32 differing = 0;
    for (int y = 0; y < 64; ++y)
    {
        for (int x = 0; x < 64; ++x)
        {
            const QColor a = reference.pixelColor(x, y);
            const QColor b = pieced.pixelColor(x, y);
            const int distance =
                std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            differing += distance > 12 ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0u);

    // Turned while it is drawn in slices, the model is drawn whole at once.
    sliced->Clear();
    manager->OnPaint(nullptr);
    ServeQueue();
    manager->OnPaint(nullptr);
    ASSERT_TRUE(sliced->IsPictureInProgress());
    sliced->SetViewAngles(Vector2(-0.4f, 0.7f));
    manager->OnPaint(nullptr);
    EXPECT_FALSE(sliced->IsPictureInProgress());
    EXPECT_GT(
        CountReddish(framebuffer->toImage().convertToFormat(QImage::Format_ARGB32).copy(128, 32, 64, 64)),
        64u * 64u / 10);
}

TEST_F(ModelControlGuiTest, OnlyASingleFlexibleBrickCarriesTheMarker)
{
    const struct
    {
        const char* name;
        std::initializer_list<u32> designs;
        bool marked;
    } cases[] = {
        {"one flexible brick", {kPictureHose}, true},
        {"one rigid brick", {kPictureBrick}, false},
        {"a flexible brick and another", {kPictureHose, kPictureBrick}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BricksControl* item = Item(c.designs);
        ASSERT_EQ(item->GetFlexibleMarker() != nullptr, c.marked);
        if (!c.marked)
            continue;
        manager->OnPaint(nullptr);
        const Vector2 corner = item->GetFlexibleMarker()->GetPosition();
        EXPECT_EQ(item->GetFlexibleMarker()->GetSize(), Vector2(14, 14));
        EXPECT_EQ(corner.x + 14.0f, item->GetSize().x) << "right edge on the item's right edge";

        // A second brick takes the marker away.
        item->AddBrickCopy(*Record(kPictureBrick), -0.5f, 0.6f);
        EXPECT_EQ(item->GetFlexibleMarker(), nullptr);
        item->SetParent(nullptr, nullptr);
    }
}

TEST_F(ModelControlGuiTest, BricksFromTheDatabaseTakeItsViewAndPlacement)
{
    RefPointer<BricksControl> item = Make<BricksControl>(manager.Get(), scenes.Get());
    ASSERT_TRUE(item->Create(manager->GetBackground(), nullptr, 0, Rect(0, 0, 64, 64), 0, true));
    const Vector2 before = item->GetViewAngles();
    EXPECT_FALSE(item->AddBrickFromDescription(PaletteBrick(kPictureUnknownDesign).Get()));
    EXPECT_FALSE(item->AddBrickCopyWithDatabaseView(*Record(kPictureUnknownDesign)));
    EXPECT_TRUE(item->GetBricks().IsEmpty());
    EXPECT_EQ(item->GetViewAngles(), before);
    EXPECT_FALSE(item->IsVisible());

    const BrickDatabase::Brick* record = scenes->GetBrickDatabase()->GetBrick(kPictureBrick);
    ASSERT_TRUE(record);
    ASSERT_TRUE(item->AddBrickFromDescription(PaletteBrick(kPictureBrick).Get()));
    EXPECT_EQ(item->GetViewAngles(), record->defaultCamera);
    EXPECT_EQ(item->GetFirstBrickRecord()->GetPartTransformations(0)[0].GetTranslation(),
              record->defaultOrientation.GetTranslation());
    EXPECT_TRUE(item->IsVisible());

    // A new colour for everything reaches the record and, through the render material, every mesh.
    Bitmap none;
    std::vector<u8> pixels(16 * 16 * 4);
    none.width = 16;
    none.height = 16;
    none.format = PixelFormats::Make(kPictureAlphaFormat);
    none.data = pixels.data();
    ASSERT_TRUE(item->RenderToBitmap(none, nullptr));
    Material* highlight = scenes->GetMaterial(23, BrickConnectSceneManager::kPaletteKind);
    ASSERT_TRUE(highlight);
    item->SetMaterialForAll(highlight, 23);
    EXPECT_EQ(item->GetFirstBrickRecord()->GetPartMaterials(0)[0], 23u);
    for (const BrickMeshSet::Entry& entry : item->GetMeshes().GetEntries())
    {
        for (const RefPointer<Mesh>& mesh : entry.meshes)
            EXPECT_EQ(mesh->GetMaterial(), highlight);
    }
    item->SetParent(nullptr, nullptr);
}

TEST_F(ModelControlGuiTest, AGroupShowsTheBricksOfItsSubgroupsToo)
{
    KIVBrickConnect* creator = scenes->GetBrickConnect();
    auto makePart = [&](u32 designID, const Vector3& at) {
        Primitive* primitive = scenes->GetBrickDatabase()->GetPrimitive(designID);
        RefPointer<Part> part(creator->CreatePart(primitive));
        Matrix3D placement;
        placement.SetTranslation(at);
        RefPointer<PrimitiveElement> element(
            creator->CreatePrimitiveElement(primitive, 0, placement * primitive->GetBone(0).transformation));
        part->SetElement(0, element.Get());
        for (u32 surface = 0; surface < part->GetNumberOfMaterials(); ++surface)
            part->SetSubMaterial(surface, kPictureRed);
        return part;
    };
    RefPointer<Part> top = makePart(kPictureBrick, Vector3());
    RefPointer<Part> inner = makePart(3003, Vector3(6, 0, 0));
    RefPointer<BrickGroup> group = Make<BrickGroup>(nullptr);
    RefPointer<BrickGroup> subgroup = Make<BrickGroup>(nullptr);
    group->AddPart(top.Get());
    subgroup->AddPart(inner.Get());
    subgroup->SetParentGroup(group.Get());

    RefPointer<BrickGroupControl> item = Make<BrickGroupControl>(manager.Get(), scenes.Get());
    ASSERT_TRUE(item->Create(manager->GetBackground(), nullptr, 0, Rect(32, 32, 96, 96), 0, true));
    ASSERT_TRUE(item->SetBrickGroup(group.Get(), -0.5f, 0.6f));
    EXPECT_TRUE(item->IsVisible());
    Paint();
    ServeQueue();
    ASSERT_EQ(item->GetMeshes().GetEntries().GetSize(), 2u) << "the subgroup's part as well";
    EXPECT_EQ(item->GetMeshes().GetEntries()[1].transformation.GetTranslation(), Vector3(6, 0, 0));

    // Rendering into a bitmap builds the same meshes again, not twice.
    std::vector<u8> pixels(64 * 64 * 4);
    Bitmap bitmap;
    bitmap.width = 64;
    bitmap.height = 64;
    bitmap.format = PixelFormats::Make(kPictureAlphaFormat);
    bitmap.data = pixels.data();
    ASSERT_TRUE(item->RenderToBitmap(bitmap, nullptr));
    EXPECT_EQ(item->GetMeshes().GetEntries().GetSize(), 2u);
    item->SetParent(nullptr, nullptr);
}

TEST_F(ModelControlGuiTest, AFlexibleBrickIsDrawnInItsDefaultShape)
{
    BricksControl* item = Item({kPictureHose});
    std::vector<u8> pixels(64 * 64 * 4, 0);
    Bitmap bitmap;
    bitmap.width = 64;
    bitmap.height = 64;
    bitmap.format = PixelFormats::Make(kPictureAlphaFormat);
    bitmap.data = pixels.data();
    ASSERT_TRUE(item->RenderToBitmap(bitmap, nullptr));
    ASSERT_FALSE(item->GetMeshes().IsEmpty());
    // A long thin hose: it spans most of the picture's width, and only it is drawn.
    u32 left = 64;
    u32 right = 0;
    u32 covered = 0;
    for (u32 i = 0; i < 64 * 64; ++i)
    {
        if (pixels[i * 4 + 3] == 0)
            continue;
        ++covered;
        left = std::min(left, i % 64);
        right = std::max(right, i % 64);
    }
    EXPECT_GT(covered, 64u);
    EXPECT_LT(covered, 64u * 64u / 4);
    EXPECT_GT(right - left, 40u) << "the bones' boxes frame the whole hose";
}

} // namespace
} // namespace VARO
