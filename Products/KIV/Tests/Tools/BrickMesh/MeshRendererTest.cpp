/*
 * Renders small scenes in memory and judges them by the colours of chosen pixels or by counting
 * pixels of the back-face colour. Single meshes go through RenderOne, which fits the camera to
 * their bounding box; the depth test places its own camera. Colours are compared as ratios between
 * channels, so the tests do not depend on the exact shade of a lit surface.
 */
#include "BrickMesh/MeshRenderer.h"
#include "BrickMesh/MeshShapes.h"

#include <gtest/gtest.h>

using namespace VARO;

namespace {

constexpr u32 Size = 96;

// Colours are packed as 0xRRGGBB: the default 0xC91A09 splits into red 201, green 26 and blue 9.
u32 Red(u32 rgb)
{
    return (rgb >> 16) & 0xFF;
}
u32 Green(u32 rgb)
{
    return (rgb >> 8) & 0xFF;
}
u32 Blue(u32 rgb)
{
    return rgb & 0xFF;
}

MeshRenderItem Item(const BrickMesh& mesh, u32 colour)
{
    MeshRenderItem item;
    // The item keeps only a pointer, so the mesh must outlive the render call; do not pass a
    // temporary that dies before it.
    item.mesh = &mesh;
    item.transform.SetIdentity();
    item.colour = colour;
    return item;
}

MeshImage RenderOne(const BrickMesh& mesh, const Vector3& viewDirection, u32 colour = 0xC91A09)
{
    BasicArray<MeshRenderItem> items;
    items.Append(Item(mesh, colour));
    return MeshRenderer::Render(items, MeshCamera::MakeFitting(mesh.GetBoundingBox(), viewDirection), Size,
                                Size);
}

// Back faces come out magenta: much blue, little green. A red part has almost no blue.
u32 CountBackFacePixels(const MeshImage& image)
{
    u32 count = 0;
    for (u32 y = 0; y < image.height; ++y)
        for (u32 x = 0; x < image.width; ++x)
        {
            const u32 pixel = image.GetPixel(x, y);
            // The floor of 60 rules out dark pixels, where a ratio means little. The default red
            // has blue 9 and fails it, while a pixel with blue 200 and green 40 passes both.
            count += Blue(pixel) > 60 && Blue(pixel) > 2 * Green(pixel) ? 1 : 0;
        }
    return count;
}

TEST(MeshRendererTest, DrawsThePartInItsColourOverTheBackground)
{
    const BrickMesh box = MeshShapes::MakeBox({0, 0, 0}, {1.6f, 0.96f, 1.6f});
    const MeshImage image = RenderOne(box, {-1, -0.8f, -1.3f});
    ASSERT_EQ(image.width, Size);
    ASSERT_EQ(image.height, Size);
    ASSERT_EQ(image.rgba.GetSize(), Size * Size * 4);
    // The fitted camera keeps the part inside the picture, so opposite corners must still show the
    // background.
    EXPECT_EQ(image.GetPixel(0, 0), MeshRenderer::BackgroundColour);
    EXPECT_EQ(image.GetPixel(Size - 1, Size - 1), MeshRenderer::BackgroundColour);
    const u32 centre = image.GetPixel(Size / 2, Size / 2);
    EXPECT_GT(Red(centre), 2 * Green(centre));
    EXPECT_GT(Red(centre), 2 * Blue(centre));
    // The fourth byte is the first pixel's alpha: the background is opaque too.
    EXPECT_EQ(image.rgba[3], 255);
}

TEST(MeshRendererTest, NearerSurfaceHidesFartherOne)
{
    const BrickMesh far = MeshShapes::MakeBox({-1, -1, -1}, {1, 1, 0});
    const BrickMesh near = MeshShapes::MakeBox({-0.3f, -0.3f, 0.5f}, {0.3f, 0.3f, 0.8f});
    MeshCamera camera;
    // From z = 5 the small box's front at 0.8 is 4.2 away and the large box's front at 0 is 5
    // away.
    camera.eye = Vector3(0, 0, 5);
    camera.target = Vector3(0, 0, 0);
    // Drawn in both orders, the near blue box wins the middle.
    for (bool nearFirst : {false, true})
    {
        BasicArray<MeshRenderItem> items;
        items.Append(Item(nearFirst ? near : far, nearFirst ? 0x1040E0 : 0xC91A09));
        items.Append(Item(nearFirst ? far : near, nearFirst ? 0xC91A09 : 0x1040E0));
        const MeshImage image = MeshRenderer::Render(items, camera, Size, Size);
        const u32 centre = image.GetPixel(Size / 2, Size / 2);
        EXPECT_GT(Blue(centre), Red(centre)) << nearFirst;
        // Pixel 64 of 96 lies right of the small box but still on the large one, proving that the
        // large box was drawn as well.
        const u32 beside = image.GetPixel(Size / 2 + Size / 6, Size / 2);
        EXPECT_GT(Red(beside), Blue(beside)) << nearFirst;
    }
}

TEST(MeshRendererTest, OutwardShapesShowNoBackFacesFromAnySide)
{
    BrickMesh shell = MeshShapes::MakeHollowBox({0, 0, 0}, {1.6f, 0.96f, 3.2f}, 0.12f, 0.1f);
    shell.Append(MeshShapes::MakeTube({0.8f, 0, 1.6f}, {0, 1, 0}, 0.3255f, 0.24f, 0.86f));
    const BrickMesh shapes[] = {shell, MeshShapes::MakeSlope({0, 0, 0}, {1.6f, 0.96f, 1.6f}, 0.32f, 0.12f),
                                MeshShapes::MakeSocket({0, 0, 0}, {0, 1, 0}, 0.5f, 0.4f, 1.0f),
                                MeshShapes::MakeWheel({0, 0, 0}, {1, 0, 0}, 0.8f, 0.6f)};
    // The y components have both signs, so the hollow shapes are seen from their open side as well
    // as from the closed one.
    const Vector3 views[] = {{-1, -0.8f, -1.3f}, {-1, 0.9f, -1.3f}, {0.3f, -1, 0.2f}, {1, 0.2f, 0.1f}};
    for (const BrickMesh& shape : shapes)
        for (const Vector3& view : views)
            EXPECT_EQ(CountBackFacePixels(RenderOne(shape, view)), 0u);
}

TEST(MeshRendererTest, InsideOutShapeShowsItsBackFaces)
{
    BrickMesh insideOut;
    const BrickMesh box = MeshShapes::MakeBox({0, 0, 0}, {1, 1, 1});
    // Reverse every triangle by hand: the winding now disagrees with the outside.
    const auto& indices = box.GetIndices();
    // Vertices are added in their old order, so the box's indices still fit. Normals are negated
    // to agree with the reversed winding.
    for (const BrickMeshVertex& vertex : box.GetVertices())
        insideOut.AddVertex(vertex.position, -vertex.normal);
    for (u32 i = 0; i + 2 < indices.GetSize(); i += 3)
        insideOut.AddTriangle(indices[i], indices[i + 2], indices[i + 1]);
    // The integer division asks for more than 921 of the 9216 pixels, so a few stray edge pixels
    // would not be enough.
    EXPECT_GT(CountBackFacePixels(RenderOne(insideOut, {-1, -0.8f, -1.3f})), Size * Size / 10);
}

TEST(MeshRendererTest, EmptyPictureAndEmptySceneAreHandled)
{
    BasicArray<MeshRenderItem> none;
    const MeshImage empty = MeshRenderer::Render(none, MeshCamera(), 0, 0);
    EXPECT_EQ(empty.rgba.GetSize(), 0u);
    const MeshImage blank = MeshRenderer::Render(none, MeshCamera(), 8, 4);
    // The last pixel of a picture 8 wide and 4 high; unequal sides would expose swapped width and
    // height.
    EXPECT_EQ(blank.GetPixel(7, 3), MeshRenderer::BackgroundColour);
}

} // namespace
