/*
 * Renders the building view with and without a post-processing effect and compares the two
 * pictures pixel by pixel. SsaoView hands the effects of a PostProcessor to the view, and the
 * fixture starts context, renderer, managers and view in that order. A test places bricks with
 * Put, chooses an effect and calls TakePicture for each variant; the camera stays put, so equal
 * coordinates mean the same spot in both pictures. One test measures how much ambient occlusion
 * darkens a crease, the other that an effect's shaders are built when it is chosen and not before.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/Core/UndoManager.h"
#include "OpenGLTestContext.h"
#include "Physics/BulletBrickPhysics.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/PostProcessingEffectBlur.h"
#include "Render/OpenGLRender/PostProcessingEffectNormalsView.h"
#include "Render/OpenGLRender/PostProcessor.h"
#include "Render/OpenGLRender/ScreenSpaceOcclusionEffect.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "Render/OpenGLRender/Texture.h"
#include "ShippedLibrary.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

constexpr u32 kSsaoPictureSide = 256;
constexpr u32 kSsaoRed = 21;
constexpr u32 kSsaoBlue = 23;

// The building view with the post processor's effects, as an application that allows
// post-processing gives them.
class SsaoView : public BrickConnectSceneControl
{
public:
    using BrickConnectSceneControl::BrickConnectSceneControl;

    bool IsPostProcessingAllowed() const override { return true; }
    const BasicArray<RefPointer<PostProcessingEffect>>& GetOcclusionEffects() const override
    {
        return processor->GetEffects();
    }
    const BasicArray<RefPointer<PostProcessingEffect>>& GetAuxiliaryEffects() const override
    {
        return processor->GetSelectableEffects();
    }

    // The getters above follow this pointer without a check and return references into its object,
    // so it has to be set before the view asks for effects and stay set while the view is in use.
    RefPointer<PostProcessor> processor;
};

// Blue, green, red, alpha rows, top row first.
struct SsaoPicture
{
    std::vector<u8> pixels;

    const u8* At(int x, int y) const
    {
        // Nothing checks the range, so callers stay within 0 to 255. The pixel at 10, 2 starts at
        // byte (2 * 256 + 10) * 4 = 2088.
        return &pixels[(std::size_t(y) * kSsaoPictureSide + std::size_t(x)) * 4];
    }
    int Grey(int x, int y) const { return (At(x, y)[0] + At(x, y)[1] + At(x, y)[2]) / 3; }
    bool IsRed(int x, int y) const
    {
        return At(x, y)[2] > At(x, y)[0] + 40 && At(x, y)[2] > At(x, y)[1] + 40;
    }
    // Compares blue with red alone, which is enough to tell the two brick colours and the greys
    // apart.
    bool IsBlue(int x, int y) const { return At(x, y)[0] > At(x, y)[2] + 40; }
};

class SceneControlPostProcessingGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears what an earlier test may have left, so that the check in TearDown speaks for this
        // test alone.
        ResetOpenGLCrashReport();
        ASSERT_TRUE(context.IsCurrent()) << "no OpenGL context (run under xvfb-run)";
        render = Make<OpenGLRender>(0, context.GetProcAddress());
        ASSERT_TRUE(render->Initialize());
        ASSERT_TRUE(manager->InitializeWithRender(render.Get()));
        controls = Make<ControlManager>(window.Get());
        ASSERT_TRUE(controls->Initialize());
        view = Make<SsaoView>(controls.Get(), manager.Get(), undo.Get(), nullptr);
        // Set before Initialize, because the view's effect getters need the processor from then
        // on.
        view->processor = Make<PostProcessor>(render.Get());
        ASSERT_TRUE(view->processor->Initialize(false));
        ASSERT_EQ(view->processor->GetEffects().GetSize(), 2u);
        ASSERT_TRUE(view->Initialize(nullptr));
    }
    void TearDown() override
    {
        // The view goes first, then the managers, and the renderer last, since the others were set
        // up on top of it.
        view = nullptr;
        if (controls)
            controls->Shutdown();
        manager->Shutdown();
        if (render)
            render->Shutdown();
        // Read after the shutdown, so a crash reported while things are being released fails the
        // test too.
        EXPECT_FALSE(HasReportedOpenGLCrash());
        ResetOpenGLCrashReport();
    }

    void Put(u32 designID, const Vector3& at, u32 material)
    {
        ShippedLibrary::PutBrick(*manager, *view->GetScene(), designID, at, material);
    }

    SsaoPicture TakePicture(bool postProcessed)
    {
        const RefPointer<Texture> target = ShippedLibrary::MakePictureTarget(*render, kSsaoPictureSide, kSsaoPictureSide);
        SsaoPicture picture;
        // Filled at full size before the target is checked, so that a picture returned after a
        // failure is black and can still be indexed.
        picture.pixels.assign(std::size_t(kSsaoPictureSide) * kSsaoPictureSide * 4, 0);
        EXPECT_TRUE(target);
        if (!target)
            return picture;
        BrickConnectSceneControl::ImageSurface image;
        image.width = kSsaoPictureSide;
        image.height = kSsaoPictureSide;
        image.format = PixelFormats::Make(0x40000420u);
        // The image is written straight into this vector, which must therefore not be resized
        // before RenderImage returns.
        image.pixels = picture.pixels.data();
        // The last argument turns the effect off, hence the negation.
        EXPECT_TRUE(view->RenderImage(image, target.Get(), true, !postProcessed));
        return picture;
    }

    PreferencesScope preferences;
    OpenGLTestContext context;
    ShippedLibrary library{preferences};
    RefPointer<OpenGLRender> render;
    RefPointer<BrickConnectSceneManager> manager = Make<BrickConnectSceneManager>(&library);
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<ControlManager> controls;
    RefPointer<UndoManager> undo = Make<UndoManager>();
    RefPointer<SsaoView> view;
};

TEST_F(SceneControlPostProcessingGuiTest, AmbientOcclusionDarkensTheJointOfTwoStackedBricks)
{
    // A blue 2 × 2 brick on a red 2 × 4 one: where the blue sides meet the red top, a crease.
    ASSERT_NO_FATAL_FAILURE(Put(3001, Vector3(0.0f, 0.0f, 0.0f), kSsaoRed));
    ASSERT_NO_FATAL_FAILURE(Put(3003, Vector3(0.0f, 0.96f, 0.0f), kSsaoBlue));
    view->SetPostProcessor(view->processor->GetEffects()[0].Get());
    ASSERT_EQ(view->GetPostProcessor()->GetName(), String("SSAO"));

    // Taken with the effect already chosen, so the two pictures differ in nothing but the
    // post-processing flag.
    const SsaoPicture plain = TakePicture(false);
    const SsaoPicture occluded = TakePicture(true);

    // Joint: red pixels with blue ones next to them; far: covered pixels with neither
    // colour change within 12 pixels.
    const int side = int(kSsaoPictureSide);
    // Searches the square of side 2 * reach + 1 around the pixel, 5 x 5 for the joint and 25 x 25
    // for the far test. A red pixel looks for blue, and any other pixel, background included,
    // looks for red.
    const auto nearBoundary = [&](int x, int y, int reach) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
            {
                const int nx = x + dx;
                const int ny = y + dy;
                // The square reaches over the border for pixels near it, where IsRed and IsBlue
                // would read outside the picture.
                if (nx < 0 || ny < 0 || nx >= side || ny >= side)
                    continue;
                if (plain.IsRed(x, y) ? plain.IsBlue(nx, ny) : plain.IsRed(nx, ny))
                    return true;
            }
        return false;
    };
    double jointDarkening = 0.0;
    double farChange = 0.0;
    int joint = 0;
    int far = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const int change = plain.Grey(x, y) - occluded.Grey(x, y);
            // Red pixels with blue between 3 and 12 pixels away, and other pixels that close to
            // red, fall into neither group, which keeps the fading rim of the shadow out of both
            // means.
            if (plain.IsRed(x, y) && nearBoundary(x, y, 2))
            {
                jointDarkening += change;
                ++joint;
            }
            else if (!nearBoundary(x, y, 12))
            {
                // Far changes are summed without sign, so that lighter and darker pixels cannot
                // cancel out. The joint's sum keeps the sign, since lighter pixels there must
                // count against the shading.
                farChange += std::abs(change);
                ++far;
            }
        }
    // These two checks also guard the divisions that follow. The far group needs more than 16384
    // of the 65536 pixels.
    ASSERT_GT(joint, 50) << "the joint is in the picture";
    ASSERT_GT(far, side * side / 4);
    jointDarkening /= joint;
    farChange /= far;
    EXPECT_GT(jointDarkening, 6.0) << "the crease is shaded";
    // Guards against an effect that darkens the whole picture: with a mean far change of 3, the
    // joint must darken by more than 9.
    EXPECT_GT(jointDarkening, 3.0 * farChange) << "far from it, little changes";
    EXPECT_LT(farChange, 4.0);
}

TEST_F(SceneControlPostProcessingGuiTest, AnEffectIsBuiltWhenFirstChosenAndThenDraws)
{
    // Shaders the effects hold once built; null before.
    const auto builtShader = [](PostProcessingEffect* effect) -> Shader* {
        // The effects share no common way to reach their shaders, so the kind is found by trying
        // the casts in turn. A type that matches none of them gives null and would look unbuilt.
        if (auto* occlusion = dynamic_cast<ScreenSpaceOcclusionEffect*>(effect))
            return occlusion->GetBlurShader();
        if (auto* normals = dynamic_cast<PostProcessingEffectNormalsView*>(effect))
            return normals->GetNormalsShader();
        if (auto* blur = dynamic_cast<PostProcessingEffectBlur*>(effect))
            return blur->GetDownSamplingShader();
        return nullptr;
    };
    std::vector<PostProcessingEffect*> effects;
    for (const auto* list : {&view->processor->GetEffects(), &view->processor->GetSelectableEffects()})
        for (const RefPointer<PostProcessingEffect>& effect : *list)
            effects.push_back(effect.Get());
    // The two occlusion effects and four selectable ones. The raw pointers stay valid because the
    // processor, held by the view, owns references to them.
    ASSERT_EQ(effects.size(), 6u);
    for (PostProcessingEffect* effect : effects)
        EXPECT_EQ(builtShader(effect), nullptr) << effect->GetName().ToUTF8().GetData() << " built at start";

    ASSERT_NO_FATAL_FAILURE(Put(3001, Vector3(0.0f, 0.0f, 0.0f), kSsaoRed));
    const SsaoPicture plain = TakePicture(false);
    PostProcessingEffect* edges = view->processor->GetSelectableEffects()[3].Get();
    // The index alone would silently pick another effect if the order changed, so the name is
    // checked as well.
    ASSERT_EQ(edges->GetName(), String("Edge detection"));
    view->SetPostProcessor(edges);
    ASSERT_EQ(view->GetPostProcessor(), edges);
    for (PostProcessingEffect* effect : effects)
        EXPECT_EQ(builtShader(effect) != nullptr, effect == edges) << effect->GetName().ToUTF8().GetData();

    // The edges replace the scene's colours: the red brick is gone from the picture.
    const SsaoPicture outlined = TakePicture(true);
    int redBefore = 0;
    int redAfter = 0;
    for (int y = 0; y < int(kSsaoPictureSide); ++y)
        for (int x = 0; x < int(kSsaoPictureSide); ++x)
        {
            redBefore += plain.IsRed(x, y) ? 1 : 0;
            redAfter += outlined.IsRed(x, y) ? 1 : 0;
        }
    // Makes the next check meaningful: with 600 red pixels before, fewer than 60 may remain,
    // whereas a picture without the brick would have nothing to lose.
    EXPECT_GT(redBefore, 500);
    EXPECT_LT(redAfter, redBefore / 10);
}

} // namespace
} // namespace VARO
