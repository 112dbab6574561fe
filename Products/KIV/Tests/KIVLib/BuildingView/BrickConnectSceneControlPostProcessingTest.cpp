/*
 * Checks how the building view chooses, installs and drops a post-processing effect, with effects
 * that record the calls they get instead of drawing. MakeView stores the preference and fills the
 * effect lists before the view is created and initialized, so the starting effect comes from that
 * set-up alone. The tests then change the preference, the size or the chooser's selection, and
 * read the outcome from the installed effect's name, its counters and the view's buffering flag.
 * One fixture member holds the view, so a test that runs through several cases detaches and drops
 * each view before it makes the next.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "KIVLib/BuildingView/KIVPostProcessor.h"
#include "KIVLib/BuildingView/PostProcessingChoice.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Core/BrickPalette.h"
#include "../Widgets/PreferencesDialogTestSupport.h"
#include "Support/TraceLines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// An effect that draws nothing and writes down what the view asks of it.
class RecordingEffect : public PostProcessingEffect
{
public:
    // The base is given nothing to draw with; Render and LoadShaders are overridden here and need
    // none of it.
    explicit RecordingEffect(const char* effectName)
        : PostProcessingEffect(nullptr, nullptr, false, nullptr), name(effectName)
    {
    }

    void Resize(const Vector2& viewSize, const Vector2& targetSize) override
    {
        // Sizes are kept in call order, so back() is the latest one the view asked for.
        resizes.push_back({viewSize, targetSize});
    }
    void ReleaseRenderTargets() override { ++releases; }
    void Render(const Vector2&, RenderQueue*, Texture*, const Render::Light*, const Render::Light*,
                const Render::Light*, const Matrix3D&, float, float, float, float) override
    {
    }
    bool LoadShaders() override
    {
        // Counted before the outcome is known: an effect whose shaders fail still shows that it
        // was asked to build them.
        ++shaderLoads;
        return shadersBuild;
    }
    String GetName() const override { return String(name.c_str()); }

    struct Sizes
    {
        Vector2 view;
        Vector2 target;
    };
    std::string name;
    std::vector<Sizes> resizes;
    int releases = 0;
    int shaderLoads = 0;
    // Has to be set before the view installs the effect, as LoadShaders reports whatever it holds
    // at that moment.
    bool shadersBuild = true;
};

// The building view with effects and a permission of the test's own in place of the
// application's.
class EffectsView : public BrickConnectSceneControl
{
public:
    using BrickConnectSceneControl::BrickConnectSceneControl;

    bool IsPostProcessingAllowed() const override { return allowed; }
    const BasicArray<RefPointer<PostProcessingEffect>>& GetOcclusionEffects() const override
    {
        return occlusion;
    }
    const BasicArray<RefPointer<PostProcessingEffect>>& GetAuxiliaryEffects() const override
    {
        return auxiliary;
    }

    // Read afresh on each question, but MakeView sets it before Create so that the first choice of
    // an effect already obeys it.
    bool allowed = true;
    // The getters hand out references to these two arrays, not copies, so whatever MakeView
    // appends is what the view sees.
    BasicArray<RefPointer<PostProcessingEffect>> occlusion;
    BasicArray<RefPointer<PostProcessingEffect>> auxiliary;
};

class SceneControlPostProcessingTest : public PreferencesDialogFixture
{
protected:
    SceneControlPostProcessingTest()
    {
        assets.Write("Graphics/General/Grid.png");
        assets.Write("Graphics/EditScreen/EditMode_Final.png");
    }
    ~SceneControlPostProcessingTest() override
    {
        // A test may have dropped the view already. Otherwise it is detached and let go here,
        // before the base fixture and the manager the view was built with are destroyed.
        if (view)
            view->SetParent(nullptr, nullptr);
        view = nullptr;
    }

    // A 600 × 400 view offering SSAO and SSDO, or the given occlusion effects, and the four
    // others; the effects named in `failing` cannot build their shaders.
    void MakeView(std::optional<const char*> selected,
                  std::vector<const char*> occlusionNames = {"SSAO", "SSDO"}, bool allowed = true,
                  std::vector<std::string> failing = {})
    {
        // No value leaves the preference unset, which is a different case from a stored "0".
        if (selected)
            StartStore({{PostProcessingChoice::kPreference, *selected}});
        else
            StartStore({});
        view = new EffectsView(manager.Get(), nullptr, nullptr, nullptr);
        view->allowed = allowed;
        for (const char* name : occlusionNames)
            view->occlusion.Append(Make<RecordingEffect>(name));
        for (const char* name : {"None", "Scene normals", "Blur", "Edge detection"})
            view->auxiliary.Append(Make<RecordingEffect>(name));
        // Effect() searches the view's lists, so this must follow both loops above, and each name
        // has to be in one of them.
        for (const std::string& name : failing)
            Effect(name.c_str())->shadersBuild = false;
        ASSERT_TRUE(view->Create(Background(), nullptr, 7, Rect(0, 0, 600, 400), 0, true));
        ASSERT_TRUE(view->Initialize(nullptr));
    }

    std::string Installed() const
    {
        return view->GetPostProcessor() ? view->GetPostProcessor()->GetName().ToUTF8().GetData() : "<none>";
    }
    // Looks through the occlusion effects first, then the auxiliary ones, and returns the first
    // match or null. The view's lists own the effect, so the pointer must not be used once the
    // view is gone.
    RecordingEffect* Effect(const char* name) const
    {
        for (const auto* list : {&view->occlusion, &view->auxiliary})
        {
            for (const RefPointer<PostProcessingEffect>& effect : *list)
            {
                if (effect->GetName() == String(name))
                    return dynamic_cast<RecordingEffect*>(effect.Get());
            }
        }
        return nullptr;
    }

    RefPointer<EffectsView> view;
};

// The number is one more than the index: "2" of SSAO and SSDO picks index 1, SSDO. A number past
// the end takes the last effect, so "7" also gives SSDO, and so does "2" when SSDO is the only
// one. A missing preference, "0" or an empty list installs nothing.
TEST_F(SceneControlPostProcessingTest, ThePreferenceNamesTheOcclusionEffectCountedFromOne)
{
    struct Case
    {
        std::optional<const char*> preference;
        std::vector<const char*> occlusion;
        const char* installed;
    };
    const Case cases[] = {
        {std::nullopt, {"SSAO", "SSDO"}, "<none>"},
        {"0", {"SSAO", "SSDO"}, "<none>"},
        {"1", {"SSAO", "SSDO"}, "SSAO"},
        {"2", {"SSAO", "SSDO"}, "SSDO"},
        {"7", {"SSAO", "SSDO"}, "SSDO"},
        {"2", {"SSDO"}, "SSDO"},
        {"1", {}, "<none>"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.preference.value_or("missing"));
        SCOPED_TRACE(testCase.occlusion.size());
        MakeView(testCase.preference, testCase.occlusion);
        EXPECT_EQ(Installed(), testCase.installed);
        // MakeView will overwrite the member, so the old view leaves its parent first.
        view->SetParent(nullptr, nullptr);
        view = nullptr;
    }
}

TEST_F(SceneControlPostProcessingTest, AChangedPreferenceSwitchesTheEffectThroughTheBuffer)
{
    MakeView("1");
    ASSERT_EQ(Installed(), "SSAO");
    // An installed effect makes the view draw into a buffer texture first; the flag and the
    // texture show that this is in force.
    EXPECT_TRUE(view->GetInteractionFlags() & Control::InteractionBuffered);
    ASSERT_TRUE(view->GetBufferTexture());
    RecordingEffect* ssao = Effect("SSAO");
    ASSERT_FALSE(ssao->resizes.empty());
    EXPECT_EQ(ssao->resizes.back().view, Vector2(600, 400));
    // The target size is that of the texture's storage, which the test reads back instead of
    // taking it to be 600 × 400.
    EXPECT_EQ(ssao->resizes.back().target, view->GetBufferTexture()->GetStorageSize());

    // The key is spelled out here and must reach the same preference as kPreference. Nothing is
    // called on the view: it has to notice the change by itself.
    store->SetPreference(String("selectedpostprocessingeffect"), String("2"));
    EXPECT_EQ(Installed(), "SSDO");
    // The effect that is replaced gives up its render targets exactly once, and the new one gets
    // its sizes without waiting for the view to be resized.
    EXPECT_EQ(ssao->releases, 1);
    EXPECT_FALSE(Effect("SSDO")->resizes.empty());

    // A new size reaches the installed effect.
    view->SetSize(Vector2(300, 200));
    EXPECT_EQ(Effect("SSDO")->resizes.back().view, Vector2(300, 200));

    store->SetPreference(String(PostProcessingChoice::kPreference), String("0"));
    EXPECT_EQ(Installed(), "<none>");
    EXPECT_EQ(Effect("SSDO")->releases, 1);
    // With the last effect gone, the view returns to drawing without the buffer.
    EXPECT_FALSE(view->GetInteractionFlags() & Control::InteractionBuffered);
}

TEST_F(SceneControlPostProcessingTest, WithoutAnEffectTheViewMakesNoBufferToDropAgain)
{
    MakeView("0");
    // Clearing an effect when there is none must change nothing; the count below would show a
    // framebuffer made merely to be dropped.
    view->SetPostProcessor(nullptr);
    EXPECT_EQ(Installed(), "<none>");
    EXPECT_FALSE(view->GetInteractionFlags() & Control::InteractionBuffered);
    EXPECT_EQ(recorder.CountCalls("glGenFramebuffers"), 0u);

    // The first effect asks for the buffer it draws into.
    view->SetPostProcessor(Effect("Blur"));
    EXPECT_TRUE(view->GetBufferTexture());
    // Exactly one in the whole test: creating the buffer a second time would fail here as well.
    EXPECT_EQ(recorder.CountCalls("glGenFramebuffers"), 1u);
}

// Permission outranks each way in: the stored "1", a direct SetPostProcessor call and a selection
// in the chooser all leave the view without an effect.
TEST_F(SceneControlPostProcessingTest, WithoutPermissionNothingIsInstalledOrRemoved)
{
    MakeView("1", {"SSAO", "SSDO"}, false);
    EXPECT_EQ(Installed(), "<none>");
    view->SetPostProcessor(Effect("Blur"));
    EXPECT_EQ(Installed(), "<none>");
    EXPECT_FALSE(view->GetInteractionFlags() & Control::InteractionBuffered);

    // Choosing in the chooser then changes only the drop-down's text.
    KIVPostProcessor* chooser = view->GetPostProcessingChooser();
    ASSERT_TRUE(chooser);
    // 4 is the place of Blur among the six items, counted from zero: SSAO, SSDO, None, Scene
    // normals, Blur.
    chooser->OnDropDownItemSelected(chooser->GetItemButton(String("Blur")), 4);
    EXPECT_EQ(Installed(), "<none>");
    EXPECT_EQ(chooser->GetDropDown()->GetText(), String("Blur"));
}

TEST_F(SceneControlPostProcessingTest, TheChooserOffersEveryEffectAndInstallsWithoutThePreference)
{
    MakeView("1");
    KIVPostProcessor* chooser = view->GetPostProcessingChooser();
    ASSERT_TRUE(chooser);
    std::vector<std::string> names;
    for (const RefPointer<PostProcessingEffect>& item : chooser->GetItems())
        names.push_back(item->GetName().ToUTF8().GetData());
    // Occlusion effects come first, then the auxiliary ones, each group in its own list order. The
    // indices used with the drop-down rest on this order.
    EXPECT_EQ(names,
              (std::vector<std::string>{"SSAO", "SSDO", "None", "Scene normals", "Blur", "Edge detection"}));
    ASSERT_EQ(chooser->GetDropDown()->GetItems().GetSize(), 6u);
    EXPECT_EQ(chooser->GetDropDown()->GetItems()[4].Get(), chooser->GetItemButton(String("Blur")));

    // It starts hidden, in its place in the view.
    KIVWindowControl* chooserWindow = chooser->GetWindow();
    EXPECT_EQ(chooserWindow->GetParent(), view.Get());
    EXPECT_EQ(chooserWindow->GetRect(), Rect(40, 10, 210, 60));
    EXPECT_FALSE(chooser->IsVisible());
    EXPECT_TRUE(chooserWindow->GetCaptionLayout()) << "captioned";

    // The developer key shows it with the installed effect's name, and hides it again.
    view->TogglePostProcessingChooser();
    EXPECT_TRUE(chooser->IsVisible());
    EXPECT_EQ(chooser->GetDropDown()->GetText(), String("SSAO"));

    chooser->OnDropDownItemSelected(chooser->GetItemButton(String("Blur")), 4);
    EXPECT_EQ(Installed(), "Blur");
    EXPECT_EQ(chooser->GetDropDown()->GetText(), String("Blur"));
    // Blur is installed but the stored choice is still SSAO's "1": a selection in the chooser
    // holds for this view and is not written back.
    EXPECT_EQ(Value(PostProcessingChoice::kPreference), "1");
    view->TogglePostProcessingChooser();
    EXPECT_FALSE(chooser->IsVisible());
}

// Shaders are built when an effect is chosen, not when it is offered. In the fourth case SSAO is
// chosen and fails: nothing is installed, the stored "1" becomes "0", and SSAO still counts as
// built because it was asked. In the fifth SSAO would fail too, but SSDO is chosen and SSAO is
// never asked.
TEST_F(SceneControlPostProcessingTest, OnlyTheChosenEffectBuildsItsShadersAndOneThatCannotIsSwitchedOff)
{
    struct Case
    {
        const char* preference;
        std::vector<std::string> failing;
        const char* installed;
        const char* stored;
        std::vector<std::string> built;
    };
    const Case cases[] = {
        {"0", {}, "<none>", "0", {}},
        {"1", {}, "SSAO", "1", {"SSAO"}},
        {"2", {}, "SSDO", "2", {"SSDO"}},
        {"1", {"SSAO"}, "<none>", "0", {"SSAO"}},
        {"2", {"SSAO"}, "SSDO", "2", {"SSDO"}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.preference);
        SCOPED_TRACE(testCase.failing.size());
        // Must exist before MakeView, since the message looked for below is written while the view
        // is being set up.
        TraceLines trace;
        MakeView(testCase.preference, {"SSAO", "SSDO"}, true, testCase.failing);
        EXPECT_EQ(Installed(), testCase.installed);
        EXPECT_EQ(Value(PostProcessingChoice::kPreference), testCase.stored);
        std::vector<std::string> built;
        // Same order as the lists in the cases, because the vectors are compared element by
        // element.
        for (const char* name : {"SSAO", "SSDO", "None", "Scene normals", "Blur", "Edge detection"})
        {
            if (Effect(name)->shaderLoads > 0)
                built.push_back(name);
        }
        EXPECT_EQ(built, testCase.built);
        // Holds only where the failing effect was the chosen one; the case that installs SSDO has
        // a failing effect but no message to look for.
        if (!testCase.failing.empty() && std::string(testCase.installed) == "<none>")
        {
            EXPECT_NE(trace.Text().find("SSAO has no shaders"), std::string::npos) << trace.Text();
            EXPECT_FALSE(view->GetInteractionFlags() & Control::InteractionBuffered);
        }
        view->SetParent(nullptr, nullptr);
        view = nullptr;
        // The next case starts from its own default again.
        store->RemovePreference(String(PostProcessingChoice::kPreference));
    }

    // The chooser cannot install one either; what was installed goes.
    MakeView("1", {"SSAO", "SSDO"}, true, {"Blur"});
    KIVPostProcessor* chooser = view->GetPostProcessingChooser();
    ASSERT_TRUE(chooser);
    chooser->OnDropDownItemSelected(chooser->GetItemButton(String("Blur")), 4);
    EXPECT_EQ(Installed(), "<none>");
    EXPECT_EQ(Effect("SSAO")->releases, 1);
    // Unlike a failure of the effect the preference names, which resets the stored value to "0", a
    // failure from the chooser leaves it alone.
    EXPECT_EQ(Value(PostProcessingChoice::kPreference), "1") << "the chooser does not store its choice";
}

} // namespace
