/*
 * Checks a text input control against a fake native text field, and a text output control that
 * stacks lines of text. The fake records the frame, visibility, editability and text the control
 * gives it, while Type, PressReturn and the focus callback play the user's part. The fixture
 * builds panel, input and field in that order and connects the log last, so creation leaves no
 * lines in it. Field frames are in the background's coordinates, which is why a move of the panel
 * has to reach the field although the input itself stays put.
 */
#include "UI/TextInputControl.h"

#include "ControlKitTestSupport.h"
#include "FakeNativeTextField.h"
#include "Platform/Qt/NumberLocale.h"
#include "UI/TextOutputControl.h"

#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

class TextInputLog : public TextInputControlObserver
{
public:
    void OnTextEntered(TextInputControl*) override { lines.push_back("entered"); }
    void OnTextChanged(TextInputControl* sender) override
    {
        // Reads the text during the notification, so a line shows what the control held at that
        // moment, not at the end of the test.
        lines.push_back("changed " + std::string(sender->GetText().ToUTF8().GetData()));
    }
    std::vector<std::string> lines;
};

class TextInputControlTest : public ControlKitFixture
{
protected:
    TextInputControlTest()
    {
        EXPECT_TRUE(panel->Create(Background(), nullptr, 7, Rect(Vector2(10, 20), 300, 200), 0, false));
        EXPECT_TRUE(input->Create(panel.Get(), nullptr, 7, Rect(Vector2(5, 5), 100, 20), 0, false));
        EXPECT_TRUE(input->CreateNativeTextField());
        // The scope keeps track of the fields created while it exists; the newest is the one made
        // for input.
        field = fields.Last();
        log.Connect(input.Get());
    }
    ~TextInputControlTest() override
    {
        // The separator is static state and outlasts the fixture, so a comma set by one test must
        // not reach the next.
        NumberLocale::SetDecimalSeparator(0);
        // The log is a plain member declared after input and is destroyed before it, so it has to
        // leave while both still exist.
        log.Disconnect(input.Get());
    }

    // Must exist before the constructor body asks for a native field, and as an earlier member it
    // also outlives the controls.
    FakeNativeTextFieldScope fields;
    RefPointer<Control> panel = Make<Control>(manager.Get());
    RefPointer<TextInputControl> input = Make<TextInputControl>(manager.Get());
    FakeNativeTextField* field = nullptr;
    TextInputLog log;
};

TEST_F(TextInputControlTest, TheFieldFollowsTheControlAndEveryAncestor)
{
    ASSERT_NE(field, nullptr);
    // The panel's origin plus the input's own: 10 + 5 and 20 + 5.
    EXPECT_EQ(field->frame, Rect(Vector2(15, 25), 100, 20));
    panel->SetPosition(Vector2(30, 40));
    EXPECT_EQ(field->frame, Rect(Vector2(35, 45), 100, 20));
    input->SetRect(Rect(Vector2(1, 2), 50, 10));
    EXPECT_EQ(field->frame, Rect(Vector2(31, 42), 50, 10));

    // Re-parented, it follows the new ancestors only.
    const RefPointer<Control> other = Make<Control>(manager.Get());
    ASSERT_TRUE(other->Create(Background(), nullptr, 7, Rect(Vector2(200, 100), 300, 200), 0, false));
    input->SetParent(other.Get(), nullptr);
    // 200 + 1 and 100 + 2; the size stays that of the input.
    EXPECT_EQ(field->frame, Rect(Vector2(201, 102), 50, 10));
    // The former parent moves, and the field must not go with it.
    panel->SetPosition(Vector2(0, 0));
    EXPECT_EQ(field->frame, Rect(Vector2(201, 102), 50, 10));
    other->SetPosition(Vector2(100, 100));
    EXPECT_EQ(field->frame, Rect(Vector2(101, 102), 50, 10));
}

TEST_F(TextInputControlTest, TheFieldShowsAndEditsWithTheControl)
{
    EXPECT_FALSE(field->hidden);
    EXPECT_TRUE(field->editable);
    input->SetVisible(false);
    EXPECT_TRUE(field->hidden);
    input->SetVisible(true);
    // Hides the field through the ancestor alone; the input was just made visible again.
    panel->SetVisible(false);
    EXPECT_TRUE(field->hidden);
    panel->SetVisible(true);
    EXPECT_FALSE(field->hidden);
    input->SetEnable(false);
    EXPECT_FALSE(field->editable);
    input->SetEnable(true);
    EXPECT_TRUE(field->editable);
}

TEST_F(TextInputControlTest, ObserversHearEditsReturnAndTextSetByCodeOnce)
{
    input->SetText(String("abc"));
    field->Type(String("abcd"));
    field->PressReturn();
    // Text set by code is written into the field too, but must not come back from there as a
    // second "changed abc".
    EXPECT_EQ(log.lines, (std::vector<std::string>{"changed abc", "changed abcd", "entered"}));
    EXPECT_EQ(std::string(input->GetText().ToUTF8().GetData()), "abcd");
}

TEST_F(TextInputControlTest, ANewInputTypeEmptiesTheFieldAndTheSameKeepsIt)
{
    input->SetText(String("12"));
    log.lines.clear();
    input->SetInputType(TextInputControl::UInt);
    EXPECT_EQ(field->inputType, 2u);
    // Nothing follows "changed ": the log read the text after it had been emptied.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"changed "}));
    input->SetText(String("7"));
    log.lines.clear();
    // Setting the current type again counts as no change, so neither the text nor the log is
    // touched.
    input->SetInputType(TextInputControl::UInt);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(std::string(input->GetText().ToUTF8().GetData()), "7");
}

TEST_F(TextInputControlTest, InputTypeNamesParseAsWholeTokens)
{
    struct Case
    {
        const char* text;
        bool parsed;
        int type;
    };
    // A name has to end where the token ends: "Real, x" stops at the comma and parses, while
    // "Reals" merely begins with a name and fails.
    const Case cases[] = {{"FreeText", true, 0}, {"int", true, 1},     {"UInt", true, 2},
                          {"Real, x", true, 3},  {"Reals", false, -1}, {"Float", false, -1},
                          {"", false, -1}};
    for (const Case& c : cases)
    {
        // Starts at -1, which none of the parsed names yields, so a failed parse that still wrote
        // a type would be noticed.
        int type = -1;
        u32 pos = 0;
        EXPECT_EQ(TextInputControl::ParseInputType(type, String(c.text), pos), c.parsed) << c.text;
        EXPECT_EQ(type, c.type) << c.text;
    }
}

TEST_F(TextInputControlTest, RealValuesUseTheUsersSeparatorInTheField)
{
    NumberLocale::SetDecimalSeparator(',');
    input->SetInputType(TextInputControl::Real);
    field->Type(String("-3,5"));
    EXPECT_FLOAT_EQ(input->GetFloatValue(), -3.5f);
    input->SetFloatValue(2.25f);
    EXPECT_EQ(std::string(field->text.ToUTF8().GetData()), "2,25");
    input->SetMaximumFractionDigits(1);
    input->SetFloatValue(0.75f);
    // One fraction digit is left, and 0.75 is rounded to 0,8 rather than cut to 0,7.
    EXPECT_EQ(std::string(field->text.ToUTF8().GetData()), "0,8");

    // Integers and free text are read in the "C" form.
    input->SetInputType(TextInputControl::FreeText);
    // The comma is still the user's separator here, yet the point is understood.
    field->Type(String("1.5"));
    EXPECT_FLOAT_EQ(input->GetFloatValue(), 1.5f);
}

TEST_F(TextInputControlTest, ANativeFocusGivesTheControlTheFocusAndCodeFocusReachesTheField)
{
    input->SetFocus(true);
    EXPECT_EQ(field->focusTaken, 1);
    const RefPointer<Control> other = Make<Control>(manager.Get());
    // The added keyboard focus style lets this control take the focus away from input.
    ASSERT_TRUE(
        other->Create(Background(), nullptr, 7 | Control::StyleKeyboardFocus, Rect(0, 0, 10, 10), 0, false));
    other->SetFocus(true);
    EXPECT_FALSE(input->HasKeyboardFocus());
    // Plays the platform reporting that the user entered the field; the control has to take the
    // focus back from other.
    field->client->OnNativeFocusGained();
    EXPECT_TRUE(input->HasKeyboardFocus());
}

TEST(TextInputControlWithoutFieldTest, AWindowWithoutNativeSideGivesNoField)
{
    // Makes the fake refuse to create fields. It has to be in place before CreateNativeTextField
    // is called.
    FakeNativeTextFieldScope refusing(true);
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<ControlManager> manager = Make<ControlManager>(window.Get());
    ASSERT_TRUE(manager->Initialize());
    const RefPointer<TextInputControl> input = Make<TextInputControl>(manager.Get());
    EXPECT_FALSE(input->CreateNativeTextField());
    EXPECT_FALSE(input->HasNativeTextField());
    // No fixture is used here, so the test initializes and shuts down its own manager.
    manager->Shutdown();
}

// Lines of the fake text engine come out 20 pixels high.
class TextOutputControlTest : public ControlKitFixture
{
protected:
    TextOutputControlTest()
    {
        textEngine.lines.Clear();
        TextLine line;
        line.width = 40.0f;
        // Ascent and descent add up to 19; a line control is expected to be one pixel higher, at
        // 20.
        line.ascent = 15.0f;
        line.descent = 4.0f;
        textEngine.lines.Append(line);
        output->InitializeLayout();
        EXPECT_TRUE(output->Create(Background(), nullptr, 7, Rect(), 0, false));
        output->SetFont(services.font.Get());
    }
    RefPointer<TextOutputControl> output = Make<TextOutputControl>(manager.Get());
};

TEST_F(TextOutputControlTest, HoldsAtMostAHundredLinesOfTwentyPixels)
{
    // An empty string adds no line control.
    output->AddLine(String());
    EXPECT_EQ(output->GetNumberOfControls(), 0u);
    Control* first = nullptr;
    for (int index = 0; index < 100; ++index)
    {
        output->AddLine(String("line"));
        if (index == 0)
            first = output->GetControlsBegin()->Get();
    }
    EXPECT_EQ(output->GetNumberOfControls(), 100u);
    EXPECT_EQ(output->GetSize().y, 2000.0f);
    EXPECT_EQ(first->GetSize().y, 20.0f);
    // Keeps the oldest line alive after it is dropped. Otherwise its memory could be reused for
    // the new line, and comparing the addresses below would prove nothing.
    const RefPointer<Control> keptFirst(first);
    output->AddLine(String("line 101"));
    EXPECT_EQ(output->GetNumberOfControls(), 100u);
    EXPECT_NE(output->GetControlsBegin()->Get(), first);
    // Still 100 * 20: one line came and one went.
    EXPECT_EQ(output->GetSize().y, 2000.0f);
    // Newest at the bottom.
    EXPECT_EQ((output->GetControlsEnd() - 1)->Get()->GetPosition().y, 1980.0f);
}

} // namespace
