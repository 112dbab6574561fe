/*
 * The tests load named layouts from one XML document into Lua objects and check which scripts run,
 * in what order, and on which object. The fixture registers the Layout class over that document
 * and derives Panel from it, whose objects are bound to a C++ TestLayout. Scripts in the layouts
 * write to a Lua log through Log, and Logged hands the log to C++ and empties it, so an expected
 * text covers just what ran since the previous call. FindLayoutNode is also tested directly,
 * without a Lua object.
 */
#include "LuaTestSupport.h"

#include "Resources/XMLDOM.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaLayout.h"

#include <string>
#include <typeinfo>

namespace VARO::LuaTest {
namespace {

// A layout binding as the control bindings make them: its handlers, the
// base's OnLoad step, then its children.
class TestLayout : public LuaLayout
{
public:
    // Counted so that the last test can tell how many bound objects a Delete or Destroy let go.
    void OnUnbind() override { ++unbinds; }

    void Load(const XMLDOMNode& node, LoadContext& context) override
    {
        // The third argument names the handler's parameter, which is why the OnClick texts in the
        // XML can use x.
        DefineEventHandler(node, "OnClick", "x", context);
        LuaLayout::Load(node, context);
        // Children come after the base has run this node's OnLoad. A parent therefore logs before
        // its children, as in "base,button base".
        CreateChildren("Children", node, context);
    }

    // Shared by all instances, since the objects are made by Lua and the tests hold no pointer to
    // them. SetUp has to reset it, or counts would run on from test to test.
    static int unbinds;
};

int TestLayout::unbinds = 0;

// Runs as Panel's Create. The new object comes from Lua and has no C++ side yet, so one is made
// and bound to it. The return value 0 is the number of Lua results.
int CreatePanel(lua_State* state)
{
    LuaPlus::LuaObject self = GetUnboundSelf(state);
    const RefPointer<TestLayout> layout = Make<TestLayout>();
    BindLuaObject(self, layout.Get());
    return 0;
}

// Each top-level element is a layout found by its element name. The layout attribute lists layouts
// to inherit, class names the Lua class to make, and scope names a field through which the objects
// below reach the declaring one. The scripts rely on the global Log from SetUp.
constexpr const char* kLayouts = R"xml(<Layouts>
  <A><OnLoad>Log("A")</OnLoad></A>
  <B class="Panel"><OnLoad>Log("B")</OnLoad></B>
  <Both layout="A, B"><OnLoad>Log("own")</OnLoad></Both>
  <Classed class="Special" layout="B"><OnLoad>Log("classed")</OnLoad></Classed>
  <FromA layout="Missing, Special2, B"/>
  <Special2 class="Other"/>

  <Family class="Panel">
    <OnPostLoad>Log("parent " .. tostring(onLoadContext.seen))</OnPostLoad>
    <OnLoad>onLoadContext.seen = "shared"</OnLoad>
    <Children>
      <First class="Panel"><OnPostLoad>Log("first")</OnPostLoad></First>
      <Second class="Panel"><OnPostLoad>Log("second")</OnPostLoad></Second>
    </Children>
  </Family>

  <Panel class="Panel"><OnLoad>Log("top")</OnLoad></Panel>
  <Near layout="Panel">
    <Panel><OnLoad>Log("inner")</OnLoad></Panel>
  </Near>
  <Far layout=".Panel">
    <Panel><OnLoad>Log("inner")</OnLoad></Panel>
  </Far>
  <Dialog class="Panel">
    <Children><OkButton class="Panel"/></Children>
  </Dialog>

  <Loop class="Panel" layout="Loop"><OnLoad>Log("loop")</OnLoad></Loop>
  <Ping layout="Pong"><OnLoad>Log("ping")</OnLoad></Ping>
  <Pong layout="Ping"><OnLoad>Log("pong")</OnLoad></Pong>
  <PingPanel class="Panel" layout="Ping"/>
  <Tree class="Panel">
    <OnLoad>Log("tree")</OnLoad>
    <Children><Branch layout="Tree"/></Children>
  </Tree>

  <Siblings class="Panel">
    <OnLoad>Log(1)</OnLoad>
    <Children>
      <Good1 class="Panel"/>
      <NoClass/>
      <Unknown class="NoSuchClass"/>
      <NoNew class="Plain"/>
      <Failing class="FailingClass"/>
      <Garbage class="GarbageClass"/>
      <Broken class="Panel"><OnLoad>this is no Lua</OnLoad></Broken>
      <Good2 class="Panel"/>
    </Children>
  </Siblings>

  <Base class="Panel">
    <OnLoad>Log("base")</OnLoad>
    <OnPostLoad>Log("base post")</OnPostLoad>
    <OnClick>Log("base click " .. x)</OnClick>
    <Children>
      <Button class="Panel"><OnLoad>Log("button base")</OnLoad></Button>
    </Children>
  </Base>
  <Derived layout="Base">
    <OnLoad>Log("derived")</OnLoad>
    <Children>
      <Button><OnLoad>Log("button derived")</OnLoad></Button>
    </Children>
  </Derived>
  <More>
    <OnLoad>Log("more")</OnLoad>
    <OnClick>Log("more click " .. x)</OnClick>
    <Children>
      <Button><OnLoad>Log("button more")</OnLoad></Button>
      <Extra class="Panel"><OnLoad>Log("extra")</OnLoad></Extra>
    </Children>
  </More>

  <Scoped class="Panel" scope="dialog">
    <OnLoad>Log(tostring(self.dialog == self))</OnLoad>
    <Children>
      <Inner class="Panel">
        <OnLoad>Log(tostring(self.dialog == self.parent))</OnLoad>
        <Children>
          <Nested class="Panel" scope="dialog">
            <OnLoad>Log(tostring(self.dialog == self))</OnLoad>
            <Children>
              <Leaf class="Panel"><OnLoad>Log(tostring(self.dialog == self.parent))</OnLoad></Leaf>
            </Children>
          </Nested>
        </Children>
      </Inner>
      <After class="Panel"><OnLoad>Log(tostring(self.dialog == self.parent))</OnLoad></After>
    </Children>
  </Scoped>
</Layouts>)xml";

class LuaLayoutTest : public LuaStateTest
{
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        // The counter is static and keeps the value an earlier test left.
        TestLayout::unbinds = 0;
        layouts = Make<XMLDOM>();
        ASSERT_TRUE(layouts->Parse(AString(kLayouts)));
        LuaLayout::RegisterLuaClass(state, *layouts);
        // Layout is named as the base class here, so it has to be registered first.
        RegisterLuaClass(state, "Panel", "Layout").SetCFunction("Create", CreatePanel);
        RecordReports();
        // Log turns its argument into text, so numbers and booleans can be joined too. Plain has
        // no New, FailingClass raises in it and GarbageClass returns a number: three ways in which
        // a child of Siblings cannot be made.
        ASSERT_TRUE(Run("log = {}\n"
                        "function Log(text) log[#log + 1] = tostring(text) end\n"
                        "function Logged() local text = table.concat(log, ',') log = {} return text end\n"
                        "Plain = {}\n"
                        "FailingClass = {New = function() error('no new') end}\n"
                        "GarbageClass = {New = function() return 5 end}"));
    }

    void TearDown() override
    {
        layouts = nullptr;
        LuaStateTest::TearDown();
    }

    // The Log calls since the last call, joined by commas.
    std::string Logged()
    {
        // Run gives back success alone, so the text travels through a global. The Lua function
        // starts a new log table, and a second call in a row gives "".
        EXPECT_TRUE(Run("logged = Logged()"));
        return GlobalText("logged");
    }

    const XMLDOMNode* Node(const char* path, const XMLDOMNode* start = nullptr)
    {
        // A null start leaves the root as the one place to search.
        return LuaLayout::FindLayoutNode(String(path), start, *layouts);
    }

    RefPointer<XMLDOM> layouts;
};

TEST_F(LuaLayoutTest, InheritedLayoutsApplyInOrderBeforeTheOwnContent)
{
    // "A, B" is split at the comma and the space dropped. A runs, then B, then the element's own
    // OnLoad.
    ASSERT_TRUE(Run("p = Panel:New(nil, nil, 'Both')"));
    EXPECT_EQ(Logged(), "A,B,own");
    // Panel:New has already settled the class, so the class "Special" named by the layout, which
    // is registered nowhere, does not get in the way.
    ASSERT_TRUE(Run("p = Panel:New(nil, nil, 'Classed')"));
    EXPECT_EQ(Logged(), "B,classed");
}

TEST_F(LuaLayoutTest, ClassComesFromTheAttributeElseTheFirstInheritedLayoutWithOne)
{
    struct Case
    {
        const char* layout;
        const char* className;
    };
    // A null class name stands for a nil result, which GlobalText gives as "<nil>". For FromA,
    // Missing is passed over and Special2 answers "Other" before B's "Panel" is reached.
    const Case cases[] = {
        {"Both", "Panel"},      // A has none, B has one
        {"Classed", "Special"}, // its own beats B's
        {"FromA", "Other"},     // a missing entry is skipped
        {"A", nullptr},         {"Missing", nullptr}, {"", nullptr},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.layout);
        const std::string script = std::string("found = Layout:FindLayoutClass('") + testCase.layout + "')";
        ASSERT_TRUE(Run(script.c_str()));
        EXPECT_EQ(GlobalText("found"), testCase.className != nullptr ? testCase.className : "<nil>");
    }
    // Both has no class of its own and gets Panel from B. Comparing metatables proves that the
    // object is of that class.
    ASSERT_TRUE(Run("made = Layout:NewFromLayout(nil, nil, 'Both') isPanel = getmetatable(made) == "
                    "Panel.classMetatable"));
    EXPECT_TRUE(state->GetGlobal("isPanel").GetBoolean());
    EXPECT_EQ(Logged(), "A,B,own");
    // Layout A leads to no class, and looking that up gives nil. The function is passed to pcall
    // without a colon, so Layout is handed over as self by hand.
    ASSERT_TRUE(Run("ok, message = pcall(Layout.NewFromLayout, Layout, nil, nil, 'A')"));
    // Lua's error for indexing nil.
    EXPECT_NE(GlobalText("message").find("attempt to index field '?' (a nil value)"), std::string::npos);
}

TEST_F(LuaLayoutTest, PostLoadRunsChildrenFirstWithTheSharedContext)
{
    ASSERT_TRUE(Run("p = Panel:New(nil, nil, 'Family')"));
    // The parent's OnPostLoad comes last and still sees the "shared" that its OnLoad put into the
    // context before the children were made.
    EXPECT_EQ(Logged(), "first,second,parent shared");
    // Laying out the same object again runs neither OnLoad nor OnPostLoad, for it or for its
    // children.
    ASSERT_TRUE(Run("p:Layout('Family')"));
    EXPECT_EQ(Logged(), "");
}

TEST_F(LuaLayoutTest, PathsResolveBelowTheReferringElementThenFromTheRoot)
{
    const XMLDOMNode* near = Node("Near");
    const XMLDOMNode* far = Node("Far");
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    struct Case
    {
        const char* path;
        const XMLDOMNode* start;
        const XMLDOMNode* expected;
    };
    // A leading dot skips the search below the start. "Near.Panel" from Far finds no Near there
    // and falls back to the root. An empty part anywhere, as in "Panel." or "Dialog..OkButton",
    // makes the path match nothing.
    const Case cases[] = {
        {"Panel", near, near->FindChild("Panel")},
        {".Panel", near, Node("Panel")},
        {"Panel", nullptr, layouts->FindChild("Panel")},
        {"Dialog.Children.OkButton", near, Node("Dialog")->FindChild("Children")->FindChild("OkButton")},
        {"Near.Panel", far, near->FindChild("Panel")},
        {"Missing", near, nullptr},
        {"", near, nullptr},
        {".", near, nullptr},
        {"Panel.", near, nullptr},
        {"Dialog..OkButton", nullptr, nullptr},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.path);
        EXPECT_EQ(Node(testCase.path, testCase.start), testCase.expected);
    }

    // Near inherits "Panel" and gets its own child, which logs "inner". Far writes ".Panel" and
    // gets the top-level one, which logs "top". Objects made without a layout still have their
    // first pass ahead, so OnLoad runs here.
    ASSERT_TRUE(Run("near = Panel:New() near:Layout('Near') far = Panel:New() far:Layout('Far')"));
    EXPECT_EQ(Logged(), "inner,top");
}

TEST_F(LuaLayoutTest, LayoutThatInheritsItselfIsSkippedWithATraceLine)
{
    const char* const scripts[] = {
        "p = Panel:New(nil, nil, 'Loop')",
        "p = Panel:New(nil, nil, 'PingPanel')",
        "p = Panel:New(nil, nil, 'Tree')",
        "found = Layout:FindLayoutClass('Ping')",
    };
    // Pairs up with scripts by index. PingPanel inherits Ping, which inherits Pong, which names
    // Ping again. That last step is refused, so Pong's script runs first and Ping's after it:
    // "pong,ping".
    const char* const logs[] = {"loop", "pong,ping", "tree", ""};
    for (int index = 0; index < 4; ++index)
    {
        SCOPED_TRACE(scripts[index]);
        // Cleared in each round, so that the message found below belongs to this script and not to
        // an earlier one.
        ClearTrace();
        ASSERT_TRUE(Run(scripts[index]));
        EXPECT_EQ(Logged(), logs[index]);
        EXPECT_NE(TraceText().find("inherits itself"), std::string::npos);
    }
    EXPECT_EQ(GlobalText("found"), "<nil>");
    // The branch was made before its inheritance was refused.
    ASSERT_TRUE(
        Run("p = Panel:New(nil, nil, 'Tree') hasBranch = p.Branch ~= nil and p.Branch.Branch == nil"));
    EXPECT_TRUE(state->GetGlobal("hasBranch").GetBoolean());
}

TEST_F(LuaLayoutTest, ChildrenThatCannotBeMadeAreSkippedAndTheirSiblingsMade)
{
    // The keys of the destroy table are the names of the children that were made. pairs gives them
    // in no fixed order, hence the sort.
    ASSERT_TRUE(Run("p = Panel:New(nil, nil, 'Siblings')\n"
                    "made = {}\n"
                    "for name in pairs(p.destroy) do made[#made + 1] = name end\n"
                    "table.sort(made)\n"
                    "made = table.concat(made, ',')"));
    // Broken is among them: an OnLoad that does not compile is reported, but the child stays.
    EXPECT_EQ(GlobalText("made"), "Broken,Good1,Good2");
    EXPECT_EQ(Logged(), "1");
    // The failing New and the broken OnLoad, each once.
    const std::vector<Report> reports = Reports();
    // NoClass, Unknown, NoNew and Garbage are skipped without a report. Failing stands before
    // Broken in the document, so its report is the first.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].message.value_or("").find("no new"), std::string::npos);
}

TEST_F(LuaLayoutTest, OnLoadRunsOnlyInTheFirstPass)
{
    // Derived has no OnClick, so the handler that Base defined stays in place and answers the
    // call.
    ASSERT_TRUE(Run("p = Panel:New(nil, nil, 'Derived') p:OnClick(1)"));
    // One button, made by the inherited node and loaded from both.
    EXPECT_EQ(Logged(), "base,button base,derived,button derived,base post,base click 1");
    // The second layout finds the button already there and keeps it, so "more" and "button more"
    // are not logged. Extra is new and has its first pass now. The OnClick handler is replaced in
    // any pass, so it answers "more click 2".
    ASSERT_TRUE(Run("button = p.Button p:Layout('More') p:OnClick(2) same = p.Button == button"));
    EXPECT_EQ(Logged(), "extra,more click 2");
    EXPECT_TRUE(state->GetGlobal("same").GetBoolean());
    // Going back to Derived defines Base's handler once more, again without an OnLoad.
    ASSERT_TRUE(Run("p:Layout('Derived') p:OnClick(3)"));
    EXPECT_EQ(Logged(), "base click 3");
}

TEST_F(LuaLayoutTest, ScopeNamesTheDeclaringObjectBelowIt)
{
    // Nested declares the same scope name as Scoped, which hides the outer object for Leaf. After
    // is made later, below Scoped itself, and has to see the outer object again. The script
    // repeats both checks once loading is over.
    ASSERT_TRUE(Run("p = Panel:New(nil, nil, 'Scoped')\n"
                    "afterScoped = p.After.dialog == p and p.Inner.Nested.Leaf.dialog == p.Inner.Nested"));
    EXPECT_EQ(Logged(), "true,true,true,true,true");
    EXPECT_TRUE(state->GetGlobal("afterScoped").GetBoolean());
}

TEST_F(LuaLayoutTest, LayoutNeedsABoundSelfOnlyForALayoutThatExists)
{
    const std::string expected = std::string(typeid(LuaLayout).name()) + " expected, got unbound Lua object";
    // Pins the form of the type name, as the messages below contain it.
    EXPECT_EQ(typeid(LuaLayout).name(), std::string("N4VARO9LuaLayoutE"));
    struct Case
    {
        const char* script;
        std::string message;
    };
    // An empty table is a self without a C++ object. With a layout that exists this raises an
    // error, while a missing or empty name returns before self is looked at.
    const Case cases[] = {
        {"Layout.Layout({}, 'A')", "bad argument #1 to 'Layout' (" + expected + ")"},
        {"Layout:New(nil, nil, 'A')", "calling 'Layout' on bad self (" + expected + ")"},
        {"Layout.Layout({}, 'Missing')", ""},
        {"Layout.Layout({}, '')", ""},
        {"Panel:New():Layout({})", "bad argument #1 to 'Layout' (string expected, got table)"},
        {"Layout:FindLayoutClass()", "bad argument #1 to 'FindLayoutClass' (string expected, got no value)"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.script);
        // The pcall sits inside the script, so Run succeeds either way. A call without an error
        // leaves message nil, which becomes the empty text of the table.
        const std::string script = std::string("ok, message = pcall(function() ") + testCase.script +
                                   " end) message = message or ''";
        ASSERT_TRUE(Run(script.c_str()));
        EXPECT_EQ(GlobalText("message"), testCase.message);
    }
}

TEST_F(LuaLayoutTest, DestroyAndDeleteFollowTheChildren)
{
    // Deleting the first child takes it out of its parent and unbinds one object. Destroying the
    // parent then unbinds itself and Second, which makes 3.
    ASSERT_TRUE(Run("p = Panel:New(nil, nil, 'Family') first = p.First"));
    ASSERT_TRUE(
        Run("first:Delete() gone = p.First == nil and p.destroy.First == nil and first.parent == nil"));
    EXPECT_TRUE(state->GetGlobal("gone").GetBoolean());
    EXPECT_EQ(TestLayout::unbinds, 1);
    ASSERT_TRUE(Run("p:Destroy()"));
    EXPECT_EQ(TestLayout::unbinds, 3);
    // The second Delete does nothing more, so the count rises by one, from 3 to 4.
    ASSERT_TRUE(Run("lone = Panel:New(nil, 'Name') lone:Delete() lone:Delete()"));
    EXPECT_EQ(TestLayout::unbinds, 4);
}

} // namespace
} // namespace VARO::LuaTest
