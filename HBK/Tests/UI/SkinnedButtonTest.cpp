/*
 * Checks the skinned button and pop-up, then the sound that a button press plays. The skin tests
 * compare sizes, picture regions and drawn quads with pixel positions in one shared sheet, and
 * expect creation to fail without that sheet. The sound tests attach an augmentation to one of two
 * buttons, press them through the fake window and ask a sound built in memory whether it is
 * playing. The preference must be able to switch that sound both at attachment and afterwards.
 */
#include "UI/KIVButtonControl.h"

#include "Base/Preferences.h"
#include "ControlKitTestSupport.h"
#include "Render/OpenGLRender/TextLayoutRender.h"
#include "UI/ButtonSoundAugmentation.h"
#include "UI/KIVPopUpControl.h"

#include <cstdlib>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

class KIVButtonControlTest : public ControlKitFixture
{
protected:
    RefPointer<KIVButtonControl> button = Make<KIVButtonControl>(manager.Get());
};

TEST_F(KIVButtonControlTest, NarrowTextKeepsTheMinimumWidthAndWideTextIsCut)
{
    // Set before CreateSkin, which sizes the button from its text. A width of 30 is too small and
    // gives the minimum of 70.
    SetTextWidth(30);
    ASSERT_TRUE(button->CreateSkin(String("OK"), Background(), Vector2(10, 20)));
    // A line of 12 + 4 measures 17 high with its leading.
    EXPECT_EQ(button->GetRect(), Rect(Vector2(10, 20), Vector2(70, 17 + 8)));

    SetTextWidth(400);
    RefPointer<KIVButtonControl> wide = Make<KIVButtonControl>(manager.Get());
    ASSERT_TRUE(wide->CreateSkin(String("A very long label"), Background(), Vector2()));
    // 400 is cut to the maximum of 320. The text itself gets 300 of that, which leaves 20 for the
    // sides.
    EXPECT_EQ(wide->GetSize(), Vector2(320, 25));
    EXPECT_TRUE(textEngine.lastTruncate);
    EXPECT_EQ(textEngine.lastWidth, 300u);
}

TEST_F(KIVButtonControlTest, EveryStateShowsItsRegionOfTheSkinWithTheButtonFont)
{
    ASSERT_TRUE(button->CreateSkin(String("OK"), Background(), Vector2()));
    EXPECT_EQ(services.loadedPaths, std::vector<std::string>{"Graphics/KIVgraphics01.png"});
    EXPECT_EQ(services.fontIndices, std::vector<u32>{9});
    // Left edges of the four state pictures, 18 apart: each picture is 16 wide with a gap of 2.
    const float lefts[] = {99, 117, 135, 153};
    for (int state = 0; state < 4; ++state)
    {
        const ButtonControl::StateDescription* description = button->GetStateDescription(state);
        EXPECT_EQ(description->imageRect, Rect(Vector2(lefts[state], 171), Vector2(16, 26))) << state;
        EXPECT_EQ(description->texture.Get(), services.skin.Get());
        EXPECT_FALSE(description->transparent);
        EXPECT_EQ(description->text, String("OK"));
    }
    // The piece ends where the first picture does: 108 + 7 = 99 + 16 and 189 + 8 = 171 + 26.
    EXPECT_EQ(button->GetPiece(StretchableButtonControl::BottomRight), Rect(Vector2(108, 189), 7, 8));
    // The state pictures never resize it.
    button->SetEnable(false);
    EXPECT_EQ(button->GetSize(), Vector2(70, 25));
}

TEST_F(KIVButtonControlTest, WithoutItsSkinTheButtonIsNotMade)
{
    services.skinMissing = true;
    EXPECT_FALSE(button->CreateSkin(String("OK"), Background(), Vector2()));
}

TEST_F(KIVButtonControlTest, ALargeButtonKeepsItsCornersUnscaled)
{
    ASSERT_TRUE(button->CreateSkin(String(), Background(), Vector2()));
    button->SetSize(Vector2(200, 40));
    button->SetEnable(true);
    recorder.ClearCalls();
    ControlRenderContext context = ContextFor(*button);
    button->Draw(context);
    // Three columns by three rows make nine pieces, one draw each. Both kinds of draw call are
    // added up so that the test does not depend on which one is used.
    EXPECT_EQ(recorder.CountCalls("glDrawElements") + recorder.CountCalls("glDrawArrays"), 9u);
    // The last piece is the bottom-right corner of the up picture.
    EXPECT_EQ(QuadPosition(0), Vector2(193, 32));
    EXPECT_EQ(QuadPosition(3), Vector2(200, 40));
    // Pixel edges in the sheet divided by the 512 pixel sheet size.
    EXPECT_EQ(QuadTextureCoordinate(0), Vector2(108.0f / 512.0f, 189.0f / 512.0f));
    EXPECT_EQ(QuadTextureCoordinate(3), Vector2(115.0f / 512.0f, 197.0f / 512.0f));
}

TEST_F(KIVButtonControlTest, APopUpIsHiddenUntilBroughtUpInsideItsParent)
{
    RefPointer<KIVPopUpControl> popUp = Make<KIVPopUpControl>(manager.Get());
    ASSERT_TRUE(popUp->CreateSkin(Background(), nullptr));
    EXPECT_FALSE(popUp->IsVisible());
    EXPECT_EQ(popUp->GetPiece(StretchableControl::TopRight)->GetImageRect(), Rect(Vector2(196, 341), 17, 22));
    // Created after the pop-up, so the pop-up has to move past it to end up as the last child.
    ASSERT_TRUE(button->CreateSkin(String("OK"), Background(), Vector2()));
    popUp->SetSize(Vector2(100, 50));
    popUp->PopUp(Vector2(750, 10));
    EXPECT_TRUE(popUp->IsVisible());
    // At x 750 a width of 100 would reach 850, so the pop-up is shifted left until it ends at 800.
    EXPECT_EQ(popUp->GetPosition(), Vector2(700, 10));
    EXPECT_EQ(Background()->GetLastChild(), popUp.Get());

    services.skinMissing = true;
    RefPointer<KIVPopUpControl> bare = Make<KIVPopUpControl>(manager.Get());
    EXPECT_FALSE(bare->CreateSkin(Background(), nullptr));
}

// A mono 16-bit PCM WAVE file of a quiet tone.
std::vector<u8> WaveFile(u32 milliseconds)
{
    const u32 rate = 22050;
    // Whole samples only: 3000 milliseconds give 66150.
    const u32 samples = rate * milliseconds / 1000;
    std::vector<u8> out;
    // Copies exactly four characters, without the terminating null, as chunk names require.
    auto text = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    // Writes the lowest byte first, the byte order of a WAVE file, and drops the bytes above the
    // requested count.
    auto put = [&](u32 value, u32 bytes) {
        for (u32 i = 0; i < bytes; ++i)
            out.push_back(static_cast<u8>(value >> (8 * i)));
    };
    text("RIFF");
    // The RIFF size leaves out its own first 8 bytes, so the 44 byte header counts as 36.
    put(36 + samples * 2, 4);
    text("WAVE");
    text("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    // Bytes per second, followed by bytes per sample frame and bits per sample; all three must
    // agree with mono 16-bit data.
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    text("data");
    put(samples * 2, 4);
    // The sign flips every 25 samples, which makes a square wave of 22050 / 50 = 441 Hz.
    // Converting -1000 to unsigned wraps, and its low two bytes are the 16-bit two's complement
    // value.
    for (u32 i = 0; i < samples; ++i)
        put(static_cast<u32>((i / 25) % 2 == 0 ? 1000 : -1000), 2);
    return out;
}

class ButtonSoundAugmentationTest : public ControlKitFixture
{
protected:
    // Runs before the first fixture is constructed, so SDL finds the dummy driver when audio is
    // opened and needs no sound device.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    ButtonSoundAugmentationTest()
    {
        // Three seconds, long enough for the tone to be still playing when a test asks after a
        // press.
        const std::vector<u8> bytes = WaveFile(3000);
        EXPECT_TRUE(sound->LoadFromMemory(bytes.data(), static_cast<u32>(bytes.size())));
        sound->SetVolume(200);
        EXPECT_TRUE(button->Create(Background(), nullptr, 7, Rect(100, 100, 200, 140), 0, true));
        EXPECT_TRUE(other->Create(Background(), nullptr, 7, Rect(300, 100, 400, 140), 0, true));
    }
    ~ButtonSoundAugmentationTest() override { sound->Stop(); }

    // At y 120, an x of 150 hits the first button and 350 the other. Pumping between press and
    // release delivers them as separate steps.
    void Press(float x, u32 mouseButton = 0)
    {
        window->OnMouseMove(Vector2(x, 120));
        window->OnMouseDown(Vector2(x, 120), mouseButton);
        window->PumpMessages();
        window->OnMouseUp(Vector2(x, 120), mouseButton);
        window->PumpMessages();
    }
    RefPointer<ButtonSoundAugmentation> Attach()
    {
        RefPointer<ButtonSoundAugmentation> click = Make<ButtonSoundAugmentation>(sound.Get());
        EXPECT_TRUE(click->Attach(button.Get()));
        return click;
    }

    RefPointer<SimpleSound> sound = Make<SimpleSound>();
    RefPointer<ButtonControl> button = Make<ButtonControl>(manager.Get());
    RefPointer<ButtonControl> other = Make<ButtonControl>(manager.Get());
};

TEST_F(ButtonSoundAugmentationTest, ThePreferenceDecidesWhetherAPressPlays)
{
    (*preferences).values["PlaySound"] = String("0");
    RefPointer<ButtonSoundAugmentation> click = Attach();
    Press(150);
    EXPECT_FALSE(sound->IsPlaying());

    // Any spelling of the key switches it.
    preferences->SetPreference(String("PLAYSOUND"), String("1"));
    EXPECT_TRUE(click->GetPlaySound());
    // The preference is on now, yet the other button stays silent: only the attached button
    // triggers the sound.
    Press(350);
    EXPECT_FALSE(sound->IsPlaying());
    // Mouse button 1 plays the sound just as button 0 would.
    Press(150, 1);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->GetVolume(), ButtonSoundAugmentation::ClickVolume);
}

TEST_F(ButtonSoundAugmentationTest, TheStartValueComesFromThePreference)
{
    // With no preference stored, the augmentation starts silent.
    EXPECT_FALSE(Attach()->GetPlaySound());
    // Removes the first augmentation by its name, so that the next one reads the preference
    // afresh.
    button->RemoveAugmentation(String("bspa"));
    (*preferences).values["PlaySound"] = String("yes");
    RefPointer<ButtonSoundAugmentation> click = Attach();
    EXPECT_TRUE(click->GetPlaySound());
    preferences->SetPreference(String("playsound"), String("no"));
    EXPECT_FALSE(click->GetPlaySound());
    // Another key changes nothing; a detached augmentation plays for nobody.
    preferences->SetPreference(String("PLAYSOUNDS"), String("yes"));
    EXPECT_FALSE(click->GetPlaySound());
}

} // namespace
