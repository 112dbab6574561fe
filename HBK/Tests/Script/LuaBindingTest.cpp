/*
 * Checks how native objects are bound to Lua tables, found again from either side and released.
 * Calling New on a registered class runs its Create function, which makes a native object and
 * binds it to the new table. Counters of unbindings and destructions then show when the object is
 * let go, by Destroy or by the collector. Further tests cover class chains, methods compiled from
 * text, calls from native code into Lua, and adapters for objects that know nothing of Lua.
 */
#include "LuaTestSupport.h"

#include "Base/Command.h"
#include "Script/AdapterBindableLuaObjectBase.h"
#include "Script/BindableLuaObject.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaMethods.h"

#include <typeinfo>

namespace VARO::LuaTest {
namespace {

// Counts its unbindings and its destruction.
class CountingObject : public BindableLuaObject
{
public:
    // Keeps a reference to the caller's counter, not a copy, so that counter must outlive the
    // object. The parameter hides the global of the same name.
    explicit CountingObject(int& destroyedCount) : destroyed(destroyedCount) {}
    ~CountingObject() override { ++destroyed; }
    void OnUnbind() override { ++unbinds; }

    // Shared by all instances, unlike the destruction counter, which is chosen at construction.
    static int unbinds;

private:
    int& destroyed;
};

int CountingObject::unbinds = 0;
// Global because a plain Lua C function such as CreateCounting cannot reach the fixture's members.
int destroyedCount = 0;

// A second bound type, so that a check for CountingObject can meet a table that is bound to
// something else.
class OtherObject : public BindableLuaObject
{
public:
    void OnUnbind() override {}
};

// Counting:Create() binds a new CountingObject to self.
int CreateCounting(lua_State* state)
{
    // Raises a Lua error if argument 1 is no table or is already bound, before any object is made.
    // After the return the table's reference is the one left.
    LuaPlus::LuaObject self = GetUnboundSelf(state);
    const RefPointer<CountingObject> object = Make<CountingObject>(destroyedCount);
    BindLuaObject(self, object.Get());
    return 0;
}

int CreateOther(lua_State* state)
{
    LuaPlus::LuaObject self = GetUnboundSelf(state);
    const RefPointer<OtherObject> object = Make<OtherObject>();
    BindLuaObject(self, object.Get());
    return 0;
}

// Counting.Check(value) insists on a CountingObject.
int CheckCounting(lua_State* state)
{
    // The result is dropped on purpose: the Lua error raised for a wrong value is what the tests
    // look at.
    LuaCheckBoundObject<CountingObject>(state, 1);
    return 0;
}

class LuaBindingTest : public LuaStateTest
{
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        // The counters are static and would otherwise carry numbers over from an earlier test.
        CountingObject::unbinds = 0;
        destroyedCount = 0;
        LuaPlus::LuaObject counting = RegisterLuaClass(state, "Counting", "Object");
        counting.SetCFunction("Create", CreateCounting);
        counting.SetCFunction("Check", CheckCounting);
        RegisterLuaClass(state, "Other", "Object").SetCFunction("Create", CreateOther);
    }

    void Collect() { lua_gc(Raw(), LUA_GCCOLLECT, 0); }
};

TEST_F(LuaBindingTest, ObjectIsReleasedExactlyOnce)
{
    struct Case
    {
        const char* name;
        const char* script;
    };
    // The tables are locals, so they become garbage when the script ends. Destroying twice must
    // count as one unbinding, and Object.Destroy has to do the same as the inherited method.
    const Case cases[] = {
        {"destroyed, then collected", "local t = Counting:New() t:Destroy() t:Destroy()"},
        {"collected only", "local t = Counting:New()"},
        {"destroyed through the class", "local t = Counting:New() Object.Destroy(t)"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        CountingObject::unbinds = 0;
        destroyedCount = 0;
        ASSERT_TRUE(Run(testCase.script));
        // The second full collection would expose an object that is released again after its
        // finalizer has run.
        Collect();
        Collect();
        EXPECT_EQ(CountingObject::unbinds, 1);
        EXPECT_EQ(destroyedCount, 1);
    }
}

TEST_F(LuaBindingTest, TableOwnsItsObjectWhileReachable)
{
    ASSERT_TRUE(Run("kept = Counting:New()"));
    Collect();
    EXPECT_EQ(destroyedCount, 0);
    const LuaPlus::LuaObject kept = state->GetGlobal("kept");
    BindableLuaObject* object = GetBoundObject(kept);
    ASSERT_NE(object, nullptr);
    // The single reference belongs to the table. GetBoundObject hands out a borrowed pointer,
    // valid while something else keeps the object.
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(object->GetLuaState(), state);
    EXPECT_EQ(GetLuaObject(object), kept);
    EXPECT_EQ(FindLuaObject(state, object), kept);
}

TEST_F(LuaBindingTest, ObjectMapDoesNotKeepTablesAlive)
{
    // Declared ahead of the object so that it is still there when the object's destructor
    // increments it.
    int otherDestroyed = 0;
    const RefPointer<CountingObject> object = Make<CountingObject>(otherDestroyed);
    {
        LuaPlus::LuaObject table;
        table.AssignNewTable(state);
        BindLuaObject(table, object.Get());
        EXPECT_EQ(GetLuaObject(object.Get()), table);
    }
    // Leaving the block dropped the last strong reference to the table. The map entry must not
    // stop the collector, so the object gets unbound although native code still holds it.
    Collect();
    Collect();
    EXPECT_EQ(CountingObject::unbinds, 1);
    EXPECT_TRUE(GetLuaObject(object.Get()).IsNil());
    EXPECT_EQ(object->GetLuaState(), nullptr);
    // The table's reference is gone and the local one remains, so an unbound object stays usable
    // from native code.
    EXPECT_EQ(object->GetRefCount(), 1);
}

TEST_F(LuaBindingTest, CreateRefusesWhatItCannotBind)
{
    struct Case
    {
        const char* script;
        std::string message;
    };
    const std::string counting = typeid(CountingObject).name();
    const std::string other = typeid(OtherObject).name();
    // New has already run Create, so calling it again on the same table is refused. The last two
    // cases differ in the reported type: a plain table counts as unbound, while a bound one is
    // named by its native type.
    const Case cases[] = {
        {"local t = Counting:New() Counting.Create(t)",
         "bad argument #1 to 'Create' (already have a C++ object bound)"},
        {"Counting.Create(5)", "bad argument #1 to 'Create' (should be a table)"},
        {"Counting.Check({})",
         "bad argument #1 to 'Check' (" + counting + " expected, got unbound Lua object)"},
        {"Counting.Check(Other:New())",
         "bad argument #1 to 'Check' (" + counting + " expected, got " + other + ")"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.script);
        const std::string script = std::string("ok, message = pcall(function() ") + testCase.script + " end)";
        ASSERT_TRUE(Run(script.c_str()));
        EXPECT_EQ(GlobalText("message"), testCase.message);
    }
}

TEST_F(LuaBindingTest, GetBoundObjectOnlyReadsBoxes)
{
    ASSERT_TRUE(Run("plain = {} wide = towstring('x') number = 5 bound = Counting:New()"));
    EXPECT_EQ(GetBoundObject(state->GetGlobal("plain")), nullptr);
    EXPECT_EQ(GetBoundObject(state->GetGlobal("wide")), nullptr);
    EXPECT_EQ(GetBoundObject(state->GetGlobal("number")), nullptr);
    BindableLuaObject* object = GetBoundObject(state->GetGlobal("bound"));
    ASSERT_NE(object, nullptr);
    // The table keeps its box under __object, and GetBoundObject takes either the table or the box
    // itself.
    EXPECT_EQ(GetBoundObject(state->GetGlobal("bound").RawGetByName("__object")), object);
    // Destroying values that are not bound is harmless: no error is raised and nothing is unbound.
    ASSERT_TRUE(Run("Object.Destroy(wide) Object.Destroy(5)"));
    EXPECT_EQ(CountingObject::unbinds, 0);
}

TEST_F(LuaBindingTest, ClassesResolveNamesThroughTheChain)
{
    // Derived has no Create of its own. New finds the one of Counting through the chain, which is
    // why the instance below has a bound object.
    RegisterLuaClass(state, "Derived", "Counting");
    ASSERT_TRUE(Run("function Counting:Name() return 'counting' end\n"
                    "instance = Derived:New()\n"
                    "name = instance:Name()\n"
                    "same = getmetatable(instance) == Derived.classMetatable"));
    EXPECT_EQ(GlobalText("name"), "counting");
    EXPECT_TRUE(state->GetGlobal("same").GetBoolean());
    EXPECT_NE(GetBoundObject(state->GetGlobal("instance")), nullptr);

    // NewLuaInstance makes a table of the class without running Create, so nothing is bound to it.
    // For an unregistered class it gives nil.
    const LuaPlus::LuaObject bare = NewLuaInstance(state, "Derived");
    EXPECT_TRUE(bare.IsTable());
    EXPECT_EQ(GetBoundObject(bare), nullptr);
    EXPECT_TRUE(NewLuaInstance(state, "Unknown").IsNil());
}

TEST_F(LuaBindingTest, UnregisteredBaseLeavesTheClassAloneAndIsTraced)
{
    // The class table is still returned, but without a metatable, so it inherits nothing.
    const LuaPlus::LuaObject orphan = RegisterLuaClass(state, "Orphan", "NoSuchBase");
    EXPECT_TRUE(orphan.GetMetaTable().IsNil());
    EXPECT_NE(TraceText().find("Lua class base is not registered: NoSuchBase"), std::string::npos);
}

TEST_F(LuaBindingTest, CallMethodFollowsTheChainOrTraces)
{
    // The child has no Greet, so the call moves on to the object in its field named parent and
    // passes the remaining argument: 'parent' .. '!' gives "parent!". Trace is replaced by a
    // function that records its text, as a method found nowhere gives nil and a trace message, not
    // an error.
    ASSERT_TRUE(Run("traced = nil\n"
                    "function Trace(text) traced = text end\n"
                    "child = Object:New() parent = Object:New() child.parent = parent\n"
                    "function parent:Greet(tail) return 'parent' .. tail end\n"
                    "greeting = child:CallMethod('Greet', 'parent', '!')\n"
                    "missing = child:CallMethod('Wave', 'parent')"));
    EXPECT_EQ(GlobalText("greeting"), "parent!");
    EXPECT_EQ(GlobalText("missing"), "<nil>");
    EXPECT_EQ(GlobalText("traced"), "Found no object to handle function call Wave() in chain parent.");
}

TEST_F(LuaBindingTest, DefinedMethodsBelongToOneTable)
{
    LuaPlus::LuaObject table;
    table.AssignNewTable(state);
    // The parameter list names a and b, while self is there without being listed. The method
    // therefore returns the table and 2 + 3 = 5.
    ASSERT_TRUE(DefineLuaMethodFromString(table, "OnShown", "a, b", String("return self, a + b")));
    state->GetGlobals().SetObject("target", table);
    ASSERT_TRUE(Run("same, sum = target:OnShown(2, 3)"));
    EXPECT_EQ(GlobalText("sum"), "5");
    EXPECT_EQ(state->GetGlobal("same"), table);
    EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(LuaBindingTest, HandlerErrorsOnTheFirstLineReportLine3)
{
    struct Case
    {
        const char* name;
        const char* code;
        bool defines;
    };
    // Code that does not compile is reported while defining, and the method is not set. Code that
    // fails when run is defined normally and reported by the call. Either way there is exactly one
    // report.
    const Case cases[] = {
        {"compile error", "x = = 1", false},
        {"run error", "local y = nil + 1", true},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        RecordReports();
        LuaPlus::LuaObject table;
        table.AssignNewTable(state);
        ASSERT_EQ(DefineLuaMethod(table, "OnClick", "", AString(testCase.code)), testCase.defines);
        if (testCase.defines)
        {
            EXPECT_FALSE(CallLuaMethod(table, "OnClick", true, 0));
        }
        const std::vector<Report> reports = Reports();
        ASSERT_EQ(reports.size(), 1u);
        // The handler's first line is the third line of the compiled chunk, because wrapper text
        // precedes it. Anyone changing that wrapper also changes the reported lines.
        EXPECT_EQ(reports[0].line, 3);
        // The first three dots belong to the wrapper's own first line. The other three are added
        // by Lua, which shortens a chunk name of several lines to its first.
        EXPECT_EQ(reports[0].source, std::string("local __obj = ......"));
    }
}

TEST_F(LuaBindingTest, CallLuaMethodCallsOnlyWhatIsThere)
{
    ASSERT_TRUE(Run("function Counting:Inherited() return 'inherited' end\n"
                    "instance = Counting:New()\n"
                    "function instance:Own() return 'own' end"));
    const LuaPlus::LuaObject instance = state->GetGlobal("instance");
    EXPECT_FALSE(CallLuaMethod(LuaPlus::LuaObject(), "Own", false, 0));
    EXPECT_FALSE(CallLuaMethod(state->GetGlobal("Trace"), "Own", false, 0));
    EXPECT_FALSE(CallLuaMethod(instance, "Missing", false, 0));
    // With true the search stops at the instance's own functions, so the method of the class does
    // not count.
    EXPECT_FALSE(CallLuaMethod(instance, "Inherited", true, 0));
    EXPECT_EQ(state->GetTop(), 0);

    // Asking for one result leaves it on the stack, and the caller has to pop it. The text is
    // compared before the pop, since Lua may free the string afterwards.
    ASSERT_TRUE(CallLuaMethod(instance, "Inherited", false, 1));
    ASSERT_EQ(state->GetTop(), 1);
    EXPECT_STREQ(lua_tostring(Raw(), -1), "inherited");
    state->Pop();
    // Starts from the native object and finds its table first, then calls as above.
    ASSERT_TRUE(CallBoundLuaMethod(GetBoundObject(instance), "Own", true, 1));
    EXPECT_STREQ(lua_tostring(Raw(), -1), "own");
    state->Pop();
}

// An adapter of a plain command, with its unbindings counted.
class CommandTestAdapter : public AdapterBindableLuaObject<Command>
{
public:
    explicit CommandTestAdapter(Command* command) : AdapterBindableLuaObject<Command>(command) {}
};

TEST_F(LuaBindingTest, AdapterTableIsFoundFromTheAdaptee)
{
    const RefPointer<Command> command = Make<Command>(true, false);
    {
        LuaPlus::LuaObject table;
        table.AssignNewTable(state);
        const RefPointer<CommandTestAdapter> adapter = Make<CommandTestAdapter>(command.Get());
        BindLuaObject(table, adapter.Get());
        // The command is held by the local variable and by the adapter.
        EXPECT_EQ(command->GetRefCount(), 2);
        // The map also knows the table by the adapted object, so the adapter itself is not needed
        // for the lookup.
        EXPECT_EQ(FindLuaObject(state, command.Get()), table);
        UnbindLuaObject(table);
        EXPECT_TRUE(FindLuaObject(state, command.Get()).IsNil());
    }
    // Counted after the block, when the local reference to the adapter has ended too.
    EXPECT_EQ(command->GetRefCount(), 1);
}

// Steps the collector until the first table is gone from the map but its
// box not yet collected, binds a second table for the same adaptee there,
// then lets the first box's unbinding run.
TEST_F(LuaBindingTest, LateUnbindingKeepsTheNewerAdapterTable)
{
    const RefPointer<Command> command = Make<Command>(true, false);
    {
        LuaPlus::LuaObject first;
        first.AssignNewTable(state);
        const RefPointer<CommandTestAdapter> adapter = Make<CommandTestAdapter>(command.Get());
        BindLuaObject(first, adapter.Get());
    }
    LuaPlus::LuaObject second;
    // Single steps are used because a full collection would run past the moment that is wanted.
    // The limit ends the loop if that moment does not come.
    for (int step = 0; step < 100000 && second.IsNil(); ++step)
    {
        lua_gc(Raw(), LUA_GCSTEP, 0);
        // No table is found any more, yet the count of 2 shows that the first adapter still holds
        // the command, so its unbinding is yet to come.
        if (FindLuaObject(state, command.Get()).IsNil() && command->GetRefCount() == 2)
        {
            second.AssignNewTable(state);
            const RefPointer<CommandTestAdapter> adapter = Make<CommandTestAdapter>(command.Get());
            BindLuaObject(second, adapter.Get());
        }
    }
    // Without this the test could pass without having tested the overlap.
    ASSERT_FALSE(second.IsNil()) << "the collector never left the window open";
    Collect();
    Collect();
    // Back to the local reference and the second adapter's, so the first adapter has been
    // released. Its late unbinding must not have removed the map entry that now belongs to the
    // second table.
    EXPECT_EQ(command->GetRefCount(), 2);
    EXPECT_EQ(FindLuaObject(state, command.Get()), second);
}

} // namespace
} // namespace VARO::LuaTest
