/*
 * Drives the developer console the way a user does: a fake native text field takes the typing and
 * Return, and the results are read from the output control. Plain lines run as Lua in the state
 * the tests use, so their effect also shows in globals, while "/p" prints a value. The fake field
 * is fetched after the console's Create call, and everything typed goes through it.
 */
#include "LuaControlTestSupport.h"

#include "Script/LuaConsole.h"
#include "Script/LuaProtectedCall.h"
#include "UI/FakeNativeTextField.h"
#include "UI/ScrollContainerControl.h"
#include "UI/TextInputControl.h"
#include "UI/TextOutputControl.h"

#include <string>
#include <vector>

namespace VARO::LuaTest {
namespace {

// A text layout that keeps its text and is one 20-pixel line.
class ConsoleTextLayout : public TextLayoutRender
{
public:
    ConsoleTextLayout()
        : TextLayoutRender(String(), nullptr, HorizontalAlignment::Left, VerticalAlignment::Top, 0)
    {
    }
    Vector2 GetSize() override { return Vector2(100.0f, 20.0f); }
    Rect GetTextureRect() override { return Rect(); }
    Vector2 GetTextureSize() override { return Vector2(); }
    Texture* GetTexture() override { return nullptr; }
};

class ConsoleTextLayoutFactory : public SpecificObjectFactory
{
public:
    // Ignores the arguments and hands out a new, empty layout. The text that Output reads back is
    // set on it afterwards.
    RefPointer<Object> MakeObject(ObjectFactoryArgs*) override { return Make<ConsoleTextLayout>(); }
};

class LuaConsoleTest : public LuaControlTest
{
protected:
    LuaConsoleTest() : LuaControlTest("<Layouts/>") {}

    void SetUp() override
    {
        LuaControlTest::SetUp();
        // Registered before the console is made, so its text controls get the test layout.
        Manager().GetObjectFactory()->RegisterSpecific(typeid(TextLayoutRender), layouts.Get());
        // CreateForDeveloper returns null unless this preference is on.
        preferences->SetPreference(String("DeveloperMode"), String("1"));
        scroll = Make<ScrollContainerControl>(manager.Get());
        // Names the base class to call its Create directly. The scroll container has no parent yet
        // at this point.
        ASSERT_TRUE(scroll->Control::Create(nullptr, nullptr, 7, Rect(), 0, false));
        console = LuaConsole::CreateForDeveloper(manager.Get(), scroll.Get(), state);
        ASSERT_TRUE(console);
        ASSERT_TRUE(console->Create(manager->GetBackground(), nullptr, 7, Rect(0, 0, 400, 300), 0, false));
        field = fields.Last();
        ASSERT_NE(field, nullptr);
    }

    void TearDown() override
    {
        // Both controls were made with the manager, and the console with the Lua state too, so
        // they are released before the base class tears down.
        console = nullptr;
        scroll = nullptr;
        LuaControlTest::TearDown();
    }

    void Enter(const char* line)
    {
        field->Type(String(line));
        field->PressReturn();
    }

    std::vector<std::string> Output() const
    {
        std::vector<std::string> lines;
        TextOutputControl* output = console->GetOutput();
        for (auto line = output->GetControlsBegin(); line != output->GetControlsEnd(); ++line)
        {
            RefPointer<TextLayoutRender> layout;
            // The cast is unchecked and relies on the output's children being render controls. A
            // child without a text layout gives a marker, so it shows up in a comparison.
            static_cast<RenderControl*>(line->Get())->GetTextLayout(layout, false);
            lines.push_back(layout ? layout->GetText().ToUTF8().GetData() : "<no text>");
        }
        return lines;
    }

    Testing::FakeNativeTextFieldScope fields;
    RefPointer<ConsoleTextLayoutFactory> layouts = Make<ConsoleTextLayoutFactory>();
    RefPointer<ScrollContainerControl> scroll;
    RefPointer<LuaConsole> console;
    Testing::FakeNativeTextField* field = nullptr;
};

TEST_F(LuaConsoleTest, TypedLinesRunAndInspectPrintsValues)
{
    Enter("x = 5");
    EXPECT_EQ(GlobalText("x"), "5");
    EXPECT_TRUE(field->text.IsEmpty());
    Enter("/p x");
    Enter("/p nothing.here");
    Enter("");
    // An assignment is echoed but prints nothing. Indexing through the missing global nothing
    // prints nil instead of an error, and the empty line leaves no trace.
    EXPECT_EQ(Output(), (std::vector<std::string>{">x = 5", ">/p x", "5", ">/p nothing.here", "nil"}));
}

TEST_F(LuaConsoleTest, ValuesAreShownByTheirKind)
{
    struct Case
    {
        const char* setup;
        const char* shown;
    };
    // Strings are shown in quotes, and table entries are indented by two spaces on their own line.
    // A nested table is named but not opened, as with inner. The tables hold a single key because
    // Lua does not define the order of traversal.
    const Case cases[] = {
        {"v = true", "true"},
        {"v = 0.5", "0.5"},
        {"v = 'text'", "\"text\""},
        {"v = print", "[C Function]"},
        {"v = function() end", "[Lua Function]"},
        {"v = coroutine.create(function() end)", "[Thread]"},
        {"v = newproxy()", "[User data]"},
        {"v = {b = 's'}", "[Table]\r\n  \"b\" = \"s\""},
        {"v = {inner = {1}}", "[Table]\r\n  \"inner\" = [Table]"},
    };
    for (const Case& c : cases)
    {
        Script(c.setup);
        Enter("/p v");
        EXPECT_EQ(Output().back(), c.shown) << c.setup;
    }
    Script("v = Control:New(root)");
    Enter("/p v");
    const std::string bound = Output().back();
    // A result of 0 means the text starts with this prefix. The entries printed after it are left
    // open.
    EXPECT_EQ(bound.rfind("[Table] - bound to [N4VARO10LuaControlE]", 0), 0u) << bound;
}

TEST_F(LuaConsoleTest, OtherSlashCommandsAreOnlyEchoed)
{
    // x has a value, so if "/px" were taken for "/p x", a line with 5 would appear.
    Script("x = 5");
    Enter("/px");
    Enter("/q x");
    EXPECT_EQ(Output(), (std::vector<std::string>{">/px", ">/q x"}));
}

TEST_F(LuaConsoleTest, ErrorsArePrintedAndTheReporterComesBack)
{
    // Keeps the reporter under a second name, since a typed line below clears the global itself.
    // The console has to put it back after the line has run.
    Script("keptReporter = _ERRORREPORTER");
    Enter("x = = 1");
    Enter("error('boom')");
    Enter("error({})");
    Enter("_ERRORREPORTER = nil");
    Script("same = tostring(_ERRORREPORTER == keptReporter)");
    EXPECT_EQ(GlobalText("same"), "true");
    const std::vector<std::string> lines = Output();
    // Four echoes and two messages: error({}) carries a table instead of text and adds no line of
    // its own.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], ">x = = 1");
    EXPECT_NE(lines[1].find("unexpected symbol near '='"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], ">error('boom')");
    EXPECT_NE(lines[3].find("boom"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[4], ">error({})");
    EXPECT_EQ(lines[5], ">_ERRORREPORTER = nil");
    // None of these reached the scripts' own reporter.
    EXPECT_EQ(LastReport(), "<none>");
}

TEST_F(LuaConsoleTest, TheInputLineLiesAlongTheBottomUnderTheOutput)
{
    TextInputControl* input = console->GetInputLine();
    // The input line takes the lowest 20 of the 300 pixels, so it starts at 280, and the output
    // gets the 280 above it.
    EXPECT_EQ(input->GetRect(), Rect(Vector2(0, 280), 400, 20));
    EXPECT_EQ(scroll->GetRect(), Rect(Vector2(0, 0), 400, 280));
    EXPECT_EQ(console->GetMinSize(), Vector2(10, 40));
}

TEST_F(LuaConsoleTest, OnlyDeveloperModeMakesAConsole)
{
    const RefPointer<ScrollContainerControl> otherScroll = Make<ScrollContainerControl>(manager.Get());
    // An unknown word such as "maybe" counts as off. "yes" switches the mode on just as "1" does
    // in SetUp.
    for (const char* value : {"0", "no", "maybe"})
    {
        preferences->SetPreference(String("DeveloperMode"), String(value));
        EXPECT_FALSE(LuaConsole::CreateForDeveloper(manager.Get(), otherScroll.Get(), state)) << value;
    }
    preferences->SetPreference(String("DeveloperMode"), String("yes"));
    EXPECT_TRUE(LuaConsole::CreateForDeveloper(manager.Get(), otherScroll.Get(), state));
}

} // namespace
} // namespace VARO::LuaTest
