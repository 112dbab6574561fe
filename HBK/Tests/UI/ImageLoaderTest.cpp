/*
 * Exercises the loader that turns an XML picture description into a catalogue of dotted names,
 * each with a file, a rectangle and a texture made on demand. The fixture writes the files into a
 * temporary asset set, each test loads them, and the checks either read the catalogue directly or
 * ask for a texture through GetImage. The texture factory records its requests, which shows when a
 * picture is really fetched. The last test uses the shared loader from the registry instead of the
 * fixture's own, because the controls look images up by name alone.
 */
#include "UI/ImageLoader.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "ControlKitTestSupport.h"
#include "UI/ButtonControl.h"
#include "UI/ImageLoaderInstantiator.h"
#include "UI/RenderControl.h"

using namespace VARO;
using namespace VARO::Testing;

namespace {

// Names are built from the elements below the root, joined by dots. A subRect gives two corners, a
// subPosSize gives a corner and a size, and both are offsets from the parent's corner. The odd
// entries are deliberate: one rectangle has no width, one has a part that is not a number, and one
// element has no file.
const char* const kDescriptions = R"(<images>
  <KIVgraphics01 file="Graphics/KIVgraphics01.png">
    <templatebox subRect="100,50,164,82">
      <inner subPosSize="4,4,8,8"/>
      <same/>
      <zeroWidth subRect="2,3,2,10"/>
      <other file="Graphics/Other.png" subPosSize="1,1,2,2"/>
    </templatebox>
    <fallback subRect="1,2,x,4" subPosSize="0,0,10,10"/>
  </KIVgraphics01>
  <nofile subRect="0,0,4,4"/>
</images>)";

class ImageLoaderTest : public ControlKitFixture
{
protected:
    // Nothing is loaded here. Each test calls Load itself, so it can change or remove files first.
    ImageLoaderTest()
    {
        assets.Write("Graphics/KIVgraphics01.png");
        assets.Write("Graphics/Other.png");
        assets.Write("Graphics/imagedescriptions.xml", kDescriptions);
        loader->SetRender(render.Get());
    }

    bool Load(const std::string& name = "Graphics/imagedescriptions.xml")
    {
        return loader->LoadImageList(assets.PathOf(name));
    }

    // Reads the catalogue without asking for a texture, so a test can see whether an entry already
    // holds one. The result is null for an undeclared name.
    const ImageLoader::Image* Find(const char* name) const
    {
        return loader->GetImages().Lookup(String(name));
    }

    RefPointer<ImageLoader> loader = Make<ImageLoader>();
};

TEST_F(ImageLoaderTest, RectanglesAreRelativeToTheParentAndFilesAreInherited)
{
    ASSERT_TRUE(Load());
    struct Case
    {
        const char* name;
        const char* file;
        Rect rect;
    };
    // For `inner`, the position 4,4 and size 8,8 are added to the parent's corner (100, 50), which
    // gives (104, 54) to (112, 62). For `fallback`, the subRect cannot be read because of its "x",
    // so the subPosSize is used instead.
    const Case cases[] = {
        {"KIVgraphics01.templatebox", "Graphics/KIVgraphics01.png", Rect(100, 50, 164, 82)},
        {"KIVgraphics01.templatebox.inner", "Graphics/KIVgraphics01.png", Rect(104, 54, 112, 62)},
        {"KIVgraphics01.templatebox.same", "Graphics/KIVgraphics01.png", Rect(100, 50, 164, 82)},
        // Zero width: the moved corner with the parent's size.
        {"KIVgraphics01.templatebox.zeroWidth", "Graphics/KIVgraphics01.png", Rect(102, 53, 166, 85)},
        // Its own file, its parent's origin.
        {"KIVgraphics01.templatebox.other", "Graphics/Other.png", Rect(101, 51, 103, 53)},
        {"KIVgraphics01.fallback", "Graphics/KIVgraphics01.png", Rect(0, 0, 10, 10)},
    };
    for (const Case& expected : cases)
    {
        SCOPED_TRACE(expected.name);
        const ImageLoader::Image* image = Find(expected.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->file, String(expected.file));
        EXPECT_EQ(image->subRect, expected.rect);
        EXPECT_FALSE(image->texture);
    }
    // A top-level element without a rectangle, and one without a file, declare nothing.
    EXPECT_EQ(Find("KIVgraphics01"), nullptr);
    EXPECT_EQ(Find("nofile"), nullptr);
    // Exactly the six names in the table above, so the elements that declare nothing leave no
    // empty entries behind.
    EXPECT_EQ(loader->GetImages().GetSize(), 6u);
    // Loading reads only the descriptions; pictures wait for GetImage.
    EXPECT_TRUE(textureFactory->requests.empty());
}

TEST_F(ImageLoaderTest, TexturesAreMadeOnceOnTheFirstRequestAndNamesMatchExactly)
{
    ASSERT_TRUE(Load());
    // Starts with recognisable values, so the check below can tell that a failed lookup leaves the
    // caller's rectangle alone. The name tried differs from the declared one only in its capitals.
    Rect rect(1, 2, 3, 4);
    EXPECT_EQ(loader->GetImage(String("KIVgraphics01.TemplateBox"), rect), nullptr);
    EXPECT_EQ(rect, Rect(1, 2, 3, 4));

    Texture* first = loader->GetImage(String("KIVgraphics01.templatebox.inner"), rect);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(rect, Rect(104, 54, 112, 62));
    EXPECT_EQ(loader->GetImage(String("KIVgraphics01.templatebox.inner"), rect), first);
    // Two requests for the same name reach the factory once; the second is served from the
    // catalogue entry.
    EXPECT_EQ(
        std::count(textureFactory->requests.begin(), textureFactory->requests.end(), "KIVgraphics01.png"), 1);
}

TEST_F(ImageLoaderTest, AMissingPictureIsTriedAgainOnEveryRequest)
{
    // Removed before loading, which shows that a description loads even when a picture it names is
    // absent.
    assets.Remove("Graphics/Other.png");
    ASSERT_TRUE(Load());
    Rect rect;
    EXPECT_EQ(loader->GetImage(String("KIVgraphics01.templatebox.other"), rect), nullptr);
    // Unlike an unknown name, a declared name whose picture is missing still fills in the
    // rectangle, so a null result does not mean the rectangle is unchanged.
    EXPECT_EQ(rect, Rect(101, 51, 103, 53));
    assets.Write("Graphics/Other.png");
    // The earlier failure is not remembered: once the file exists, the same call succeeds without
    // loading the descriptions again.
    EXPECT_NE(loader->GetImage(String("KIVgraphics01.templatebox.other"), rect), nullptr);
}

TEST_F(ImageLoaderTest, ALaterDeclarationReplacesTheNameAndDropsItsTexture)
{
    ASSERT_TRUE(Load());
    Rect rect;
    // Holding a reference keeps the old texture alive after the entry drops it. Without that, the
    // new texture could be given the same address and the comparison of the two pointers would
    // prove nothing.
    RefPointer<Texture> old = loader->GetImage(String("KIVgraphics01.templatebox"), rect);
    ASSERT_TRUE(old);
    assets.Write(
        "Graphics/second.xml",
        R"(<x><KIVgraphics01 file="Graphics/Other.png"><templatebox subRect="0,0,9,9"/></KIVgraphics01></x>)");
    ASSERT_TRUE(Load("Graphics/second.xml"));
    // The replaced entry starts without a texture, so the next request has to fetch the new file.
    EXPECT_FALSE(Find("KIVgraphics01.templatebox")->texture);
    Texture* renewed = loader->GetImage(String("KIVgraphics01.templatebox"), rect);
    ASSERT_NE(renewed, nullptr);
    EXPECT_NE(renewed, old.Get());
    EXPECT_EQ(rect, Rect(0, 0, 9, 9));
    EXPECT_EQ(textureFactory->requests.back(), "Other.png");
    // Names the second file does not declare stay.
    EXPECT_NE(Find("KIVgraphics01.templatebox.inner"), nullptr);
}

TEST_F(ImageLoaderTest, UnreadableFilesLeaveTheCatalogueAndEmptyOnesDeclareNothing)
{
    ASSERT_TRUE(Load());
    // Neither element is closed, so the file is not well formed. Had its `a` element been accepted
    // before the error, the catalogue would hold seven names instead of six.
    assets.Write("Graphics/broken.xml", "<images><a file=\"x.png\" subRect=\"0,0,1,1\">");
    EXPECT_FALSE(Load("Graphics/broken.xml"));
    EXPECT_FALSE(Load("Graphics/absent.xml"));
    EXPECT_EQ(loader->GetImages().GetSize(), 6u);

    // A separate loader is needed here, since the fixture's one already holds six names. An empty
    // but well-formed list counts as a success.
    RefPointer<ImageLoader> fresh = Make<ImageLoader>();
    assets.Write("Graphics/empty.xml", "<images/>");
    EXPECT_TRUE(fresh->LoadImageList(assets.PathOf("Graphics/empty.xml")));
    EXPECT_TRUE(fresh->GetImages().IsEmpty());
}

TEST_F(ImageLoaderTest, TheRegistryLoaderFeedsTheNamedImageSetters)
{
    // The same object is returned on each call and is registered under the "IMLO" code. It is not
    // the fixture's loader, so it needs its own render and its own list.
    ImageLoader* shared = ImageLoaderInstantiator::Get();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(ObjectRegistry::Get()->Find(FourCharCode("IMLO")).Get(), static_cast<Object*>(shared));
    EXPECT_EQ(ImageLoaderInstantiator::Get(), shared);
    shared->SetRender(render.Get());
    // The sheet's corner (256, 128) is the origin for the states. `over` starts 16 further right
    // and covers (272, 128) to (288, 136); `disabled` starts 48 further right, at 304.
    assets.Write("Graphics/buttons.xml",
                 R"(<x><sheet file="Graphics/KIVgraphics01.png" subRect="256,128,320,160">
        <ok><up subPosSize="0,0,16,8"/><over subPosSize="16,0,16,8"/><down subPosSize="32,0,16,8"/>
        <disabled subPosSize="48,0,16,8"/></ok></sheet></x>)");
    ASSERT_TRUE(shared->LoadImageList(assets.PathOf("Graphics/buttons.xml")));

    RefPointer<RenderControl> picture = Make<RenderControl>(manager.Get());
    ASSERT_TRUE(picture->OnCreate());
    ASSERT_TRUE(picture->Create(Background(), nullptr, 7, Rect(), 0, true));
    // The control was created with an empty rectangle, so its size of 16 x 8 comes from the
    // picture.
    picture->SetImageByName(String("sheet.ok.over"));
    EXPECT_EQ(picture->GetImageRect(), Rect(272, 128, 288, 136));
    EXPECT_EQ(picture->GetSize(), Vector2(16, 8));
    // Texture coordinates are the region over the texture's storage size.
    ControlRenderContext context = ContextFor(*picture);
    picture->Draw(context);
    // Corner 0 is the region's top left and corner 3 its bottom right, each divided by a storage
    // size of 512 x 512.
    EXPECT_EQ(QuadTextureCoordinate(0), Vector2(272.0f / 512.0f, 128.0f / 512.0f));
    EXPECT_EQ(QuadTextureCoordinate(3), Vector2(288.0f / 512.0f, 136.0f / 512.0f));

    RefPointer<ButtonControl> button = Make<ButtonControl>(manager.Get());
    ASSERT_TRUE(button->Create(Background(), nullptr, 7, Rect(), 0, true));
    // Only the common prefix is passed; the control finds the state pictures below it. State 3
    // receives the `disabled` region.
    button->SetStateImages(String("sheet.ok"));
    EXPECT_EQ(button->GetStateDescription(3)->imageRect, Rect(304, 128, 320, 136));
    EXPECT_TRUE(button->GetStateDescription(0)->texture);
}

} // namespace
