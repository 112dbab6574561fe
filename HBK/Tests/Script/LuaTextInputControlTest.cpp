/*
 * Builds text fields from XML layouts through the Lua constructor and checks them from three
 * sides: the native control, the fake platform field behind it and the Lua globals its handlers
 * write. MakeField leaves the new control in the global f, and fields.Last() then gives the fake
 * field that belongs to it. The handlers append to string globals, so a test sets changes and
 * entered to empty strings before an event can reach them.
 */
#include "LuaControlTestSupport.h"

#include "Script/LuaTextInputControl.h"
#include "UI/FakeNativeTextField.h"
#include "UI/TextInputControl.h"

#include <string>

namespace VARO::LuaTest {
namespace {

constexpr const char* kTextInputLayouts = R"xml(<Layouts>
  <Big fontName="Sans" height="20"/>
  <Field class="TextInputControl" size="100,20" font="Big" text="start" resizeHeightToFitLines="2"
         disabledColor="1,0,0,1">
    <OnTextChanged>changes = changes .. sender:GetText() .. ';'</OnTextChanged>
    <OnTextEntered>entered = entered .. tostring(sender == f) .. ';'</OnTextEntered>
  </Field>
  <Numbers class="TextInputControl" mode="UInt"/>
  <BadMode class="TextInputControl" mode="Hex" disabledColor="red"/>
</Layouts>)xml";

class LuaTextInputControlTest : public LuaControlTest
{
protected:
    LuaTextInputControlTest() : LuaControlTest(kTextInputLayouts) {}

    TextInputControl* MakeField(const char* layout)
    {
        // The global has to be called f, because the layout's OnTextEntered compares its sender
        // with f.
        Script((std::string("f = TextInputControl:New(root, 'f', '") + layout + "')").c_str());
        return dynamic_cast<TextInputControl*>(ControlOf("f"));
    }

    // The returned std::string owns a copy of the bytes, so it does not depend on how long the
    // result of ToUTF8 lives.
    static std::string Text(const String& text) { return text.ToUTF8().GetData(); }

    Testing::FakeNativeTextFieldScope fields;
};

TEST_F(LuaTextInputControlTest, TheLayoutSetsTheFieldBeforeItsHandlersExist)
{
    // Only a method the table has already hears the layout's text.
    Script("changes = ''; entered = ''; classChanges = 0\n"
           "function TextInputControl:OnTextChanged(sender) classChanges = classChanges + 1 end");
    TextInputControl* input = MakeField("Field");
    // The class method counts one change, for the text "start", while changes stays empty below:
    // the layout sets its text before its own OnTextChanged is in the table.
    EXPECT_EQ(GlobalText("classChanges"), "1");
    ASSERT_NE(input, nullptr);
    Testing::FakeNativeTextField* field = fields.Last();
    EXPECT_EQ(Text(field->text), "start");
    EXPECT_EQ(GlobalText("changes"), "");
    ASSERT_NE(field->font, nullptr);
    EXPECT_EQ(static_cast<RecordedFont*>(field->font.Get())->size, 20u);
    // The layout asks for 100 by 20. Fitting two lines of the font of height 20 raises the height
    // to 2 * 20 = 40 and leaves the width alone.
    EXPECT_EQ(input->GetSize(), Vector2(100, 40));
    EXPECT_EQ(input->GetDisabledColor(), Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(input->GetInputType(), TextInputControl::FreeText);

    MakeField("Numbers");
    EXPECT_EQ(fields.Last()->inputType, 2u);
    input = MakeField("BadMode");
    // Neither "Hex" nor "red" can be read, so the mode falls back to free text and the color to
    // half-transparent grey instead of failing the creation.
    EXPECT_EQ(input->GetInputType(), TextInputControl::FreeText);
    EXPECT_EQ(input->GetDisabledColor(), Color(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST_F(LuaTextInputControlTest, ScriptsHearChangesAndReturnWithTheirOwnTable)
{
    Script("changes = ''; entered = ''");
    MakeField("Field");
    Testing::FakeNativeTextField* field = fields.Last();
    Script("f:SetText('abc')");
    // A text set by a script reaches the handler just as typed text does, and once per change.
    EXPECT_EQ(GlobalText("changes"), "abc;");
    field->Type(String("abcd"));
    field->PressReturn();
    EXPECT_EQ(GlobalText("changes"), "abc;abcd;");
    EXPECT_EQ(GlobalText("entered"), "true;");
    Script("now = f:GetText()");
    EXPECT_EQ(GlobalText("now"), "abcd");
}

TEST_F(LuaTextInputControlTest, AFieldThatCannotBeMadeIsALuaError)
{
    fields.refuse = true;
    // The class is passed by hand as the first argument, because pcall takes the function apart
    // from its self.
    Script("ok, problem = pcall(TextInputControl.New, TextInputControl, root)\n"
           "failed = tostring(not ok)");
    EXPECT_EQ(GlobalText("failed"), "true");
    EXPECT_NE(GlobalText("problem").find("no native text field"), std::string::npos) << GlobalText("problem");
}

TEST_F(LuaTextInputControlTest, ArgumentsAreChecked)
{
    MakeField("Numbers");
    // On success the value after ok says nothing useful, so goodFont is replaced by the flag
    // itself, before the next pcall overwrites ok.
    Script("c = Control:New(root)\n"
           "ok, badSelf = pcall(TextInputControl.GetText, c)\n"
           "ok, badFont = pcall(f.SetFont, f, 'Nowhere')\n"
           "ok, goodFont = pcall(f.SetFont, f, 'Big')\n"
           "goodFont = tostring(ok)\n"
           "ok, badLines = pcall(f.ResizeHeightToFitLines, f, 'many')");
    EXPECT_NE(GlobalText("badSelf").find("N4VARO16TextInputControlE expected"), std::string::npos)
        << GlobalText("badSelf");
    const std::string badFont = GlobalText("badFont");
    EXPECT_NE(badFont.find("(Nowhere does not specify a valid font description)"), std::string::npos)
        << badFont;
    EXPECT_EQ(GlobalText("goodFont"), "true");
    EXPECT_NE(GlobalText("badLines").find("number expected"), std::string::npos) << GlobalText("badLines");
}

} // namespace
} // namespace VARO::LuaTest
