#include "UI/RenderControl.h"

#include "RenderControlTestSupport.h"
#include "UI/BufferedAbleRenderControl.h"
#include "UI/ControlRenderContext.h"
#include "UI/StretchableControl.h"
#include "Render/OpenGLRender/TextLayoutRender.h"

using namespace VARO;
using namespace VARO::Testing;

namespace {

class RenderControlTest : public RenderControlFixture
{
protected:
    RefPointer<RenderControl> Make(const Rect& rect, u32 interaction = 0)
    {
        // This method hides the free function of the same name, so the call has to be qualified.
        // OnCreate runs before Create here and in the test that builds its control by hand.
        RefPointer<RenderControl> control = VARO::Make<RenderControl>(manager.Get());
        EXPECT_TRUE(control->OnCreate());
        EXPECT_TRUE(control->Create(Background(), nullptr, 7, rect, interaction, true));
        return control;
    }

    // Draws the control alone, as the tree pass would at its place.
    void DrawAlone(Control& control)
    {
        ControlRenderContext context;
        context.render = render.Get();
        context.quadBuffer = manager->GetQuadBuffer();
        context.lineBuffer = manager->GetLineBuffer();
        // Offset and clip are both taken from the control's own position, so nothing is cut off
        // and the vertices start at the control's corner.
        context.offset = control.GetPosition();
        context.controlSize = control.GetSize();
        context.clip = Rect(control.GetPosition(), control.GetSize());
        control.Draw(context);
    }

    // Sums both draw functions, so a test does not depend on which one a primitive uses.
    u32 Draws() const { return recorder.CountCalls("glDrawElements") + recorder.CountCalls("glDrawArrays"); }
};

TEST_F(RenderControlTest, AlphaIsClampedAndDecidesHittability)
{
    RefPointer<RenderControl> control = Make(Rect(0, 0, 10, 10));
    control->SetAlpha(1.5f);
    EXPECT_EQ(control->GetAlpha(), 1.0f);
    control->SetAlpha(-1.0f);
    EXPECT_EQ(control->GetAlpha(), 0.0f);
    EXPECT_FALSE(control->IsHittable());
    // Hit testing needs an alpha just above zero. This value is even below the 0.00005 at which
    // another test expects nothing to be drawn, so the two limits are not the same.
    control->SetAlpha(0.00002f);
    EXPECT_TRUE(control->IsHittable());
}

TEST_F(RenderControlTest, BlendColorIsKeptPremultipliedAndSurvivesAlphaChanges)
{
    RefPointer<RenderControl> control = Make(Rect(0, 0, 10, 10));
    control->SetBlendColor(Color(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(control->GetBlendColor(), Color(0.5f, 0.0f, 0.0f, 0.5f));
    // A disabled look and back: the control's own colours return.
    control->SetBlendColor(Color(0.2f, 0.4f, 0.6f, 1.0f));
    control->SetAlpha(0.25f);
    // Each channel is multiplied by the alpha: 0.2 x 0.25 = 0.05, 0.4 x 0.25 = 0.1 and 0.6 x 0.25
    // = 0.15.
    EXPECT_EQ(control->GetBlendColor(), Color(0.05f, 0.1f, 0.15f, 0.25f));
    // At alpha 0 the premultiplied colour is all zero and could not be divided back, so the
    // control has to keep its plain colour apart from the blended one.
    control->SetAlpha(0.0f);
    control->SetAlpha(1.0f);
    EXPECT_EQ(control->GetBlendColor(), Color(0.2f, 0.4f, 0.6f, 1.0f));
}

TEST_F(RenderControlTest, BufferSizesFollowTheControlInPowersOfTwo)
{
    RefPointer<RenderControl> control = Make(Rect(0, 0, 100, 30), Control::InteractionBuffered);
    ASSERT_TRUE(control->IsBufferActive());
    // Each side is rounded up on its own: 100 to 128 and 30 to 32.
    EXPECT_EQ(control->GetBufferSize().x, 128);
    EXPECT_EQ(control->GetBufferSize().y, 32);
    Texture* first = control->GetBufferTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSize(), Vector2(128.0f, 32.0f));

    control->SetSize(Vector2(70.0f, 20.0f));
    // A size of 70 x 20 still rounds up to 128 x 32, so the texture is kept and not made anew.
    EXPECT_EQ(control->GetBufferTexture(), first);
    EXPECT_EQ(control->GetBufferSize().x, 128);

    control->SetSize(Vector2(60.0f, 20.0f));
    // A width of 60 fits into 64, so the buffer shrinks and a new texture takes the place of the
    // first. The height of 20 still needs 32.
    EXPECT_NE(control->GetBufferTexture(), first);
    EXPECT_EQ(control->GetBufferSize().x, 64);
    EXPECT_EQ(control->GetBufferSize().y, 32);
}

TEST_F(RenderControlTest, BufferScaleWidensTheTexture)
{
    RefPointer<RenderControl> control = Make(Rect(0, 0, 100, 30), Control::InteractionBuffered);
    control->SetBufferFormat(2, 1, Vector2(2.0f, 1.0f));
    ASSERT_NE(control->GetBufferTexture(), nullptr);
    // The scale applies to the texture alone, 128 x 2 = 256, while the buffer size is still
    // reported unscaled.
    EXPECT_EQ(control->GetBufferTexture()->GetSize(), Vector2(256.0f, 32.0f));
    EXPECT_EQ(control->GetBufferSize().x, 128);
}

TEST_F(RenderControlTest, AZeroWideBufferedControlHasNoTextureYet)
{
    RefPointer<RenderControl> control = Make(Rect(0, 0, 0, 30), Control::InteractionBuffered);
    // Buffering counts as active even without a texture; the texture is made once the control has
    // an area.
    EXPECT_TRUE(control->IsBufferActive());
    EXPECT_EQ(control->GetBufferTexture(), nullptr);
    control->SetSize(Vector2(20.0f, 30.0f));
    EXPECT_NE(control->GetBufferTexture(), nullptr);
}

TEST_F(RenderControlTest, AFailingBufferTextureTurnsBufferingOff)
{
    // The unsupported status is set before buffering is requested, so the attempt to make the
    // texture meets it.
    recorder.SetFramebufferStatus(GL_FRAMEBUFFER_UNSUPPORTED_EXT);
    RefPointer<RenderControl> control = VARO::Make<RenderControl>(manager.Get());
    ASSERT_TRUE(control->OnCreate());
    control->Create(Background(), nullptr, 7, Rect(0, 0, 100, 30), 0, true);
    // Passes if the call reports failure or if it leaves no texture; the two checks below then
    // require that the flag and the active state are both off.
    EXPECT_FALSE(control->SetBuffered(true) && control->GetBufferTexture());
    EXPECT_FALSE(control->GetInteractionFlags() & Control::InteractionBuffered);
    EXPECT_FALSE(control->IsBufferActive());
}

TEST_F(RenderControlTest, AnImageResizesTheControlUnlessFramedOrTiled)
{
    RefPointer<FakeImage> image = VARO::Make<FakeImage>(64.0f, 64.0f);
    // The part runs from 8 to 24 on both axes, so a control that adopts its size becomes 16 x 16.
    const Rect part(8, 8, 24, 24);
    RefPointer<RenderControl> plain = Make(Rect(0, 0, 40, 40));
    plain->SetImage(image.Get(), &part);
    EXPECT_EQ(plain->GetSize(), Vector2(16.0f, 16.0f));

    RefPointer<RenderControl> tiled = Make(Rect(0, 0, 40, 40));
    // Tiling is switched on before the image is set, because setting the image is the step that
    // would resize the control. The framed case below keeps the same order.
    tiled->SetTileImage(true);
    tiled->SetImage(image.Get(), &part);
    EXPECT_EQ(tiled->GetSize(), Vector2(40.0f, 40.0f));

    RefPointer<RenderControl> framed = Make(Rect(0, 0, 40, 40));
    framed->SetDrawImageAsFrame(true);
    framed->SetImage(image.Get(), &part);
    EXPECT_EQ(framed->GetSize(), Vector2(40.0f, 40.0f));
}

TEST_F(RenderControlTest, FrameBordersRaiseTheMinimumSizeAndCanLeaveTheCentreOut)
{
    RefPointer<FakeImage> image = VARO::Make<FakeImage>(64.0f, 64.0f);
    RefPointer<RenderControl> control = Make(Rect(0, 0, 5, 5));
    control->SetMinSize(Vector2(20.0f, 2.0f));
    const float widths[3] = {4, 10, 4};
    const float heights[3] = {3, 6, 3};
    control->SetFrameBorders(widths, heights, false);
    // The borders need 4 + 10 + 4 = 18 by 3 + 6 + 3 = 12. The larger number wins on each axis, so
    // the width keeps the minimum of 20 set before and the height rises from 2 to 12.
    EXPECT_EQ(control->GetMinSize(), Vector2(20.0f, 12.0f));
    control->SetImage(image.Get(), nullptr);
    control->SetDrawImageAsFrame(true);
    control->SetSize(Vector2(40.0f, 30.0f));
    VertexBuffer* frame = control->GetFrameBuffer();
    ASSERT_NE(frame, nullptr);
    // Two triangles for each of the eight outer pieces give 8 x 6 = 48 indices; the centre would
    // add another 6.
    EXPECT_EQ(frame->GetIndexCount(), 48u);
    u32 stride = 0;
    const float* positions = frame->GetPositions(stride, 0);
    // Vertex 10 (row 2, column 2) sits at (w - R, h - B).
    EXPECT_EQ(Vector2(positions[30], positions[31]), Vector2(36.0f, 27.0f));
    const float* coordinates = frame->GetTextureCoordinates(stride, 0);
    // Two floats per vertex put the second vertex's horizontal coordinate at index 2: the left
    // border of 4 texels in an image 64 wide.
    EXPECT_FLOAT_EQ(coordinates[2], 4.0f / 64.0f);
}

TEST_F(RenderControlTest, ATiledImageRepeatsOncePerTextureSize)
{
    RefPointer<FakeImage> image = VARO::Make<FakeImage>(64.0f, 64.0f);
    RefPointer<RenderControl> control = Make(Rect(0, 0, 100, 40));
    control->SetTileImage(true);
    control->SetImage(image.Get(), nullptr);
    DrawAlone(*control);
    EXPECT_EQ(Draws(), 1u);
    EXPECT_EQ(QuadTextureCoordinate(0), Vector2(0.0f, 0.0f));
    // Coordinates above 1 repeat the image: 100 / 64 = 1.5625 across and 40 / 64 = 0.625 down.
    EXPECT_EQ(QuadTextureCoordinate(3), Vector2(1.5625f, 0.625f));
}

TEST_F(RenderControlTest, WithoutImageTheControlIsFilledUnlessTransparent)
{
    RefPointer<RenderControl> control = Make(Rect(0, 0, 30, 20));
    DrawAlone(*control);
    EXPECT_EQ(Draws(), 1u);
    EXPECT_EQ(QuadPosition(3), Vector2(30.0f, 20.0f));
    u32 stride = 0;
    // The first colour component is 1 because a control with no colour set fills at full
    // brightness.
    EXPECT_EQ(manager->GetQuadBuffer()->GetColors(stride)[0], 1.0f);

    recorder.ClearCalls();
    control->SetTransparent(true);
    DrawAlone(*control);
    EXPECT_EQ(Draws(), 0u);
}

TEST_F(RenderControlTest, AnInvisibleControlDrawsNothingButComesClean)
{
    RefPointer<RenderControl> control = Make(Rect(0, 0, 30, 20));
    control->SetAlpha(0.00005f);
    // The control must be marked beforehand, or the final check would pass without the draw having
    // cleared anything.
    ASSERT_TRUE(control->NeedsRedraw());
    DrawAlone(*control);
    EXPECT_EQ(Draws(), 0u);
    EXPECT_FALSE(control->NeedsRedraw());
}

TEST_F(RenderControlTest, ResizeToFitTextWithoutTextMakesTheControlEmpty)
{
    RefPointer<RenderControl> control = Make(Rect(0, 0, 30, 20));
    // With no text the width passed in is ignored and the control shrinks to nothing.
    control->ResizeToFitText(100);
    EXPECT_EQ(control->GetSize(), Vector2(0.0f, 0.0f));
}

TEST_F(RenderControlTest, ABufferedControlIsDrawnFromItsTextureFlipped)
{
    RefPointer<RenderControl> control = Make(Rect(Vector2(10.0f, 10.0f), 100.0f, 30.0f), Control::InteractionBuffered);
    // Keeps the grip lines of a resizable window out of the draw counts below.
    window->shownStyle.resizable = false;
    manager->OnPaint(nullptr);
    EXPECT_FALSE(control->NeedsRedraw());
    // Its own fill into the buffer, then the buffer into the window.
    EXPECT_EQ(Draws(), 2u);
    // The texture's vertical axis runs upwards, so the top of the control is at 1 and its bottom
    // at 1 - 30 / 32 = 2 / 32. Across, the control fills 100 of the buffer's 128 texels.
    EXPECT_EQ(QuadTextureCoordinate(0), Vector2(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(QuadTextureCoordinate(3).x, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(QuadTextureCoordinate(3).y, 2.0f / 32.0f);

    // A clean buffered control is not rendered again.
    recorder.ClearCalls();
    manager->OnPaint(nullptr);
    // The buffer is still copied into the window, because a paint redraws the whole window; the
    // control's own fill is what is saved.
    EXPECT_EQ(Draws(), 1u);
}

} // namespace

namespace {

TEST_F(RenderControlTest, AStretchableControlKeepsItsCornersAndStretchesTheRest)
{
    RefPointer<FakeImage> image = VARO::Make<FakeImage>(64.0f, 64.0f);
    // Corners of 8 x 6 texels around a 16 x 20 middle.
    const Rect parts[StretchableControl::PieceCount] = {
        Rect(0, 0, 8, 6),   Rect(8, 0, 24, 6),   Rect(24, 0, 32, 6),
        Rect(0, 6, 8, 26),  Rect(8, 6, 24, 26),  Rect(24, 6, 32, 26),
        Rect(0, 26, 8, 32), Rect(8, 26, 24, 32), Rect(24, 26, 32, 32)};
    RefPointer<StretchableControl> frame = VARO::Make<StretchableControl>(manager.Get());
    ASSERT_TRUE(frame->Create(image.Get(), parts));
    // The derived class has a Create of its own that hides the inherited one, so the base version
    // must be named. The first call sets up the image parts, and this one places the control.
    ASSERT_TRUE(frame->Control::Create(Background(), nullptr, 7, Rect(0, 0, 100, 80), 0, true));
    // The pieces are checked after this resize, so they must have followed the control from 100 x
    // 80 to the new size.
    frame->SetSize(Vector2(200.0f, 100.0f));

    EXPECT_EQ(frame->GetPiece(StretchableControl::TopLeft)->GetRect(), Rect(0, 0, 8, 6));
    // The corners keep their 8 x 6, so the far ones start at 200 - 8 = 192 and 100 - 6 = 94. The
    // edges and the centre span what lies between.
    EXPECT_EQ(frame->GetPiece(StretchableControl::BottomRight)->GetRect(), Rect(192, 94, 200, 100));
    EXPECT_EQ(frame->GetPiece(StretchableControl::TopRight)->GetRect(), Rect(192, 0, 200, 6));
    EXPECT_EQ(frame->GetPiece(StretchableControl::Top)->GetRect(), Rect(8, 0, 192, 6));
    EXPECT_EQ(frame->GetPiece(StretchableControl::Left)->GetRect(), Rect(0, 6, 8, 94));
    EXPECT_EQ(frame->GetPiece(StretchableControl::Centre)->GetRect(), Rect(8, 6, 192, 94));
    EXPECT_EQ(frame->GetPiece(StretchableControl::Bottom)->GetRect(), Rect(8, 94, 192, 100));
    // Nine is one past the last piece, and the lookup answers with null.
    EXPECT_EQ(frame->GetPiece(9), nullptr);
}

} // namespace

namespace {

// A laid-out text of a fixed size on a fixed texture.
class FixedTextLayout : public TextLayoutRender
{
public:
    explicit FixedTextLayout(Texture* image)
        : TextLayoutRender(String("text"), nullptr, HorizontalAlignment::Center, VerticalAlignment::Center, 0),
          texture(image)
    {
    }

    Vector2 GetSize() override { return Vector2(20.0f, 10.0f); }
    // The text covers 20 of the texture's 32 units across and 10 of its 16 down, both 0.625.
    Rect GetTextureRect() override { return Rect(0.0f, 0.0f, 0.625f, 0.625f); }
    Vector2 GetTextureSize() override { return Vector2(32.0f, 16.0f); }
    Texture* GetTexture() override { return texture.Get(); }

    // Holding a reference keeps the texture alive for as long as the layout may be drawn.
    RefPointer<Texture> texture;
};

TEST_F(RenderControlTest, TextIsAlignedInsideTheControlAndSkippedOutsideTheClip)
{
    RefPointer<FakeImage> glyphs = VARO::Make<FakeImage>(32.0f, 16.0f, 1);
    RefPointer<RenderControl> control = Make(Rect(0, 0, 100, 40));
    // Without its background fill the control's only draw is the text, so the counts below speak
    // for the text alone.
    control->SetTransparent(true);
    RefPointer<FixedTextLayout> layout = VARO::Make<FixedTextLayout>(glyphs.Get());
    ASSERT_TRUE(control->SetTextLayout(layout.Get()));
    control->SetTextAlignmentOffsets(3.0f, 0.0f);
    DrawAlone(*control);
    EXPECT_EQ(Draws(), 1u);
    // Centred: (100 - 20) / 2 + 3 and (40 - 10) / 2.
    EXPECT_EQ(QuadPosition(0), Vector2(43.0f, 15.0f));
    EXPECT_EQ(QuadTextureCoordinate(3), Vector2(0.625f, 0.625f));

    recorder.ClearCalls();
    ControlRenderContext context;
    context.render = render.Get();
    context.quadBuffer = manager->GetQuadBuffer();
    context.controlSize = control->GetSize();
    // Only the control's left 30 units are visible.
    context.clip = Rect(0, 0, 30, 40);
    control->Draw(context);
    EXPECT_EQ(Draws(), 0u);
    // Skipping the text still counts as drawing the control, so the mark is cleared.
    EXPECT_FALSE(control->NeedsRedraw());
}

TEST_F(RenderControlTest, TextSizesTheControlWithinItsImage)
{
    RefPointer<FakeImage> glyphs = VARO::Make<FakeImage>(32.0f, 16.0f, 1);
    RefPointer<FakeImage> image = VARO::Make<FakeImage>(64.0f, 64.0f);
    RefPointer<RenderControl> control = Make(Rect(0, 0, 100, 40), RenderControl::InteractionWrapText);
    RefPointer<FixedTextLayout> layout = VARO::Make<FixedTextLayout>(glyphs.Get());
    control->SetTextLayout(layout.Get());
    // With the wrap flag the layout takes over the control's width when it is set, and follows
    // later resizes.
    EXPECT_EQ(layout->GetWidth(), 100u);
    control->SetSize(Vector2(70.0f, 40.0f));
    EXPECT_EQ(layout->GetWidth(), 70u);

    control->ResizeToFitText(50);
    // The control takes the measured size of the text, 20 x 10, and not the 50 passed in.
    EXPECT_EQ(control->GetSize(), Vector2(20.0f, 10.0f));
    const Rect small(0, 0, 12, 8);
    control->SetImage(image.Get(), &small);
    // Setting the image may have resized the control, so a known size is restored before the
    // height is fitted.
    control->SetSize(Vector2(30.0f, 30.0f));
    control->ResizeHeightToFitText();
    // The text is 10 high but the image part only 8, so the height stops at 8. The width is left
    // alone.
    EXPECT_EQ(control->GetSize(), Vector2(30.0f, 8.0f));
}

} // namespace
