/*
 * Ties small native classes to Lua tables in four ways and runs scripts against them to check
 * error texts, lifetimes and callbacks. The fixture registers the classes on a fresh Lua state and
 * owns the one Bell that relays connect to. Calls go from script into native methods through
 * checked bindings, and from the Bell back into script through relays. Scripts note what they hear
 * in a shared Lua list, which a test takes and empties to compare.
 */
#include "LuaTestSupport.h"

#include "Base/Notifier.h"
#include "Resources/XMLDOM.h"
#include "Script/AdapterBindableLuaObjectBase.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaLayout.h"
#include "Script/LuaObserverRelay.h"

#include <string>
#include <typeinfo>

namespace VARO::LuaTest {
namespace {

// The four kinds of bindings, each on a tiny native class.

// Adapter: a native object that only native code makes.
class Gadget : public virtual Object
{
public:
    int pokes = 0;
};

// The adapter holds a reference to its Gadget, so a bound Gadget lives at least as long as its
// binding.
class LuaGadget : public AdapterBindableLuaObject<Gadget>
{
public:
    explicit LuaGadget(Gadget* gadget) : AdapterBindableLuaObject<Gadget>(gadget) {}

    // The registering call is qualified with VARO because this method hides the free function of
    // the same name. After the class is marked not creatable, Gadget:New() and Gadget.Create give
    // nil instead of a table.
    static void RegisterLuaClass(LuaPlus::LuaState* state)
    {
        static const luaL_Reg functions[] = {{"Poke", Poke}, {nullptr, nullptr}};
        LuaPlus::LuaObject classTable = VARO::RegisterLuaClass(state, "Gadget", "Object", functions);
        MakeLuaClassNotCreatable(classTable);
    }

    // Makes a new table and does not look up an old one: it gives nil for a null gadget and for a
    // gadget that already has a table. Use FindLuaObject to get the existing table.
    static LuaPlus::LuaObject GetLuaObject(LuaPlus::LuaState* state, Gadget* gadget)
    {
        return GetAdapterLuaObject<LuaGadget>(state, "Gadget", gadget);
    }

private:
    // LuaCheckAdaptee raises a Lua error on a wrong argument, so the increment runs just for a
    // bound Gadget. Argument 1 is the gadget for both gadget:Poke() and Gadget.Poke(gadget).
    static int Poke(lua_State* state)
    {
        ++LuaCheckAdaptee<LuaGadget>(state, 1)->pokes;
        return 0;
    }
};

// Control-like: the binding keeps a typed pointer to a native control while
// it is attached.
class Widget : public virtual Object
{
public:
    int resets = 0;
};

// The table can be bound while no widget is attached, so being bound does not mean there is a
// Widget to work on.
class LuaWidget : public BindableLuaObject
{
public:
    void Attach(Widget* newWidget) { widget = newWidget; }
    void Detach() { widget = nullptr; }
    Widget* GetWidget() const { return widget.Get(); }
    // Lets go of the widget at unbinding, as the binding object itself may live on in native
    // hands.
    void OnUnbind() override { Detach(); }

    // The lambda tells the check how to get from the binding to its widget. When it returns null,
    // the call fails with the same "expected, got" message as a binding of the wrong type.
    static int Reset(lua_State* state)
    {
        ++LuaCheckBoundNative<Widget, LuaWidget>(state, 1, [](LuaWidget& binding) {
              return binding.GetWidget();
          })->resets;
        return 0;
    }

private:
    RefPointer<Widget> widget;
};

// Augmentation-like: the binding is at once the native augmentation and a
// layout object; its Create comes after its binding table.
class LuaFrame : public LuaLayout
{
public:
    float width = 0;
    // Turned off by unbinding, so a test that still holds the frame can tell that it happened.
    bool attached = true;
    void OnUnbind() override { attached = false; }

    // The base class Layout has to be registered before this runs, because the new class is linked
    // to it by name.
    static void RegisterLuaClass(LuaPlus::LuaState* state)
    {
        static const luaL_Reg functions[] = {{"SetWidth", SetWidth}, {nullptr, nullptr}};
        VARO::RegisterLuaClass(state, "Frame", "Layout", functions).SetCFunction("Create", Create);
    }

private:
    // Runs on the table that New has prepared. The self check comes first, so a refused call makes
    // no frame. Once the local reference ends, the table's binding is what keeps the frame alive.
    static int Create(lua_State* state)
    {
        LuaPlus::LuaObject self = GetUnboundSelf(state);
        const RefPointer<LuaFrame> frame = Make<LuaFrame>();
        BindLuaObject(self, frame.Get());
        return 0;
    }

    // In frame:SetWidth(3) the frame is argument 1 and the width argument 2. Both checks raise a
    // Lua error on a bad value, before the width is changed.
    static int SetWidth(lua_State* state)
    {
        LuaFrame* frame = LuaCheckBoundObject<LuaFrame>(state, 1);
        frame->width = static_cast<float>(luaL_checknumber(state, 2));
        return 0;
    }
};

// Observer relay: a subject with four notification shapes.
class Bell;

// The empty bodies let an observer override just the notifications it wants.
class BellObserver : public Observer<Bell, BellObserver>
{
public:
    virtual void OnRing() {}
    virtual void OnFlag(bool /*on*/) {}
    virtual void OnText(const String& /*text*/) {}
    virtual void OnPair(Gadget* /*first*/, Gadget* /*second*/) {}
};

class Bell : public Notifier<BellObserver>
{
public:
    void Ring() { Notify(&BellObserver::OnRing); }
    void Flag(bool on) { Notify(&BellObserver::OnFlag, on); }
    void Text(const String& text) { Notify(&BellObserver::OnText, text); }
    void Pair(Gadget* first, Gadget* second) { Notify(&BellObserver::OnPair, first, second); }
};

// Forwards each notification to the function of the same name on the relay's table, so a script
// listens by defining OnRing, OnFlag, OnText or OnPair there.
class LuaBellObserver : public LuaObserverRelay<LuaBellObserver, BellObserver>
{
public:
    // Hands the bell to the relay functions as their single upvalue. The LuaObject has to be built
    // while the pointer is still on the stack, so the pop comes after it. Light userdata holds no
    // reference, so the bell must outlive its use by the Lua state.
    static void RegisterLuaClass(LuaPlus::LuaState* state, Bell* bell)
    {
        lua_pushlightuserdata(state->GetCState(), bell);
        const LuaPlus::LuaObject subject(state, -1);
        state->Pop();
        VARO::RegisterLuaClass(state, "BellObserver", "Object", relayFunctions, &subject, 1);
    }

    // Works just inside a function registered with the bell as its first upvalue. The pointer went
    // in as a Bell*, which is what makes the cast back from void* valid.
    static Bell* FindRelaySubject(lua_State* state)
    {
        return static_cast<Bell*>(lua_touserdata(state, lua_upvalueindex(1)));
    }

    void OnRing() override { CallLuaCallback("OnRing"); }
    void OnFlag(bool on) override { CallLuaCallback("OnFlag", on); }
    void OnText(const String& text) override { CallLuaCallback("OnText", text); }
    // A native argument arrives as its object's table, or nil.
    void OnPair(Gadget* first, Gadget* second) override
    {
        CallLuaCallback("OnPair", LuaObjectOf(first), LuaObjectOf(second));
    }
};

class LuaBindingPatternTest : public LuaStateTest
{
protected:
    // The order matters: the base prepares the state, and Layout must exist before Frame can
    // derive from it. Widget gets no Create, so the tests bind its tables by hand.
    void SetUp() override
    {
        LuaStateTest::SetUp();
        layouts = Make<XMLDOM>();
        LuaLayout::RegisterLuaClass(state, *layouts);
        LuaGadget::RegisterLuaClass(state);
        RegisterLuaClass(state, "Widget", "Object").SetCFunction("Reset", LuaWidget::Reset);
        LuaFrame::RegisterLuaClass(state);
        bell = Make<Bell>();
        LuaBellObserver::RegisterLuaClass(state, bell.Get());
        RecordReports();
        // Heard stores text because table.concat refuses booleans, and a nil would leave no entry
        // at all. TakeHeard joins the entries with commas and starts an empty list.
        ASSERT_TRUE(
            Run("heard = {}\n"
                "function Heard(text) heard[#heard + 1] = tostring(text) end\n"
                "function TakeHeard() local text = table.concat(heard, ',') heard = {} return text end"));
    }

    // The base goes first, while the bell and the layouts still exist, since relays in the Lua
    // state refer to the bell without owning it.
    void TearDown() override
    {
        LuaStateTest::TearDown();
        bell = nullptr;
        layouts = nullptr;
    }

    void Collect() { lua_gc(Raw(), LUA_GCCOLLECT, 0); }

    // Gives what was heard since the previous call, or "" if that was nothing.
    std::string TakeHeard()
    {
        EXPECT_TRUE(Run("taken = TakeHeard()"));
        return GlobalText("taken");
    }

    // The message of a failing script, run under pcall; "" when it runs.
    std::string ErrorOf(const std::string& script)
    {
        // A pcall that succeeds without results sets message to nil, which is turned into '' here.
        // A script that does not compile fails the whole Run instead of giving a message.
        const std::string wrapped =
            "ok, message = pcall(function() " + script + " end) message = message or ''";
        EXPECT_TRUE(Run(wrapped.c_str()));
        return GlobalText("message");
    }

    RefPointer<XMLDOM> layouts;
    RefPointer<Bell> bell;
};

TEST_F(LuaBindingPatternTest, AdapterClassesAreMadeOnlyByNativeCodeAndOncePerObject)
{
    ASSERT_TRUE(Run("made = Gadget:New() created = Gadget.Create({})"));
    EXPECT_TRUE(state->GetGlobal("made").IsNil());
    EXPECT_TRUE(state->GetGlobal("created").IsNil());

    const RefPointer<Gadget> gadget = Make<Gadget>();
    const LuaPlus::LuaObject first = LuaGadget::GetLuaObject(state, gadget.Get());
    ASSERT_TRUE(first.IsTable());
    EXPECT_TRUE(LuaGadget::GetLuaObject(state, gadget.Get()).IsNil());
    EXPECT_TRUE(LuaGadget::GetLuaObject(state, nullptr).IsNil());
    EXPECT_EQ(FindLuaObject(state, gadget.Get()), first);
    // One reference is the local variable and the other the adapter's. The lookup by FindLuaObject
    // adds none.
    EXPECT_EQ(gadget->GetRefCount(), 2);

    state->GetGlobals().SetObject("gadget", first);
    ASSERT_TRUE(Run("gadget:Poke() Gadget.Poke(gadget)"));
    EXPECT_EQ(gadget->pokes, 2);

    // Once its table is destroyed, the object may get a new one.
    ASSERT_TRUE(Run("gadget:Destroy() gadget = nil"));
    // Destroy drops the adapter's reference at once, without waiting for the collector, even
    // though the variable first still holds the table.
    EXPECT_EQ(gadget->GetRefCount(), 1);
    EXPECT_TRUE(FindLuaObject(state, gadget.Get()).IsNil());
    EXPECT_TRUE(LuaGadget::GetLuaObject(state, gadget.Get()).IsTable());
}

TEST_F(LuaBindingPatternTest, WrongArgumentsNameTheExpectedNativeType)
{
    const std::string gadget = typeid(Gadget).name();
    const std::string widget = typeid(Widget).name();
    const std::string luaWidget = typeid(LuaWidget).name();
    const RefPointer<Gadget> native = Make<Gadget>();
    state->GetGlobals().SetObject("adapter", LuaGadget::GetLuaObject(state, native.Get()));
    // Builds a Widget table that is bound but has no widget behind it, which the last Reset case
    // needs.
    LuaPlus::LuaObject detached = NewLuaInstance(state, "Widget");
    const RefPointer<LuaWidget> binding = Make<LuaWidget>();
    BindLuaObject(detached, binding.Get());
    state->GetGlobals().SetObject("detached", detached);

    struct Case
    {
        std::string script;
        std::string message;
    };
    // A call with a dot is reported as bad argument #1 and a call with a colon as bad self. The
    // case that destroys the adapter comes last, as Widget.Reset(adapter) needs it still bound.
    // Type names come from typeid because their spelling depends on the compiler.
    const Case cases[] = {
        {"Gadget.Poke({})", "bad argument #1 to 'Poke' (" + gadget + " expected, got unbound Lua object)"},
        {"local t = setmetatable({}, Gadget.classMetatable) t:Poke()",
         "calling 'Poke' on bad self (" + gadget + " expected, got unbound Lua object)"},
        {"Gadget.Poke(detached)",
         "bad argument #1 to 'Poke' (" + gadget + " expected, got " + luaWidget + ")"},
        {"Widget.Reset(adapter)",
         "bad argument #1 to 'Reset' (" + widget + " expected, got " + typeid(LuaGadget).name() + ")"},
        // Bound, but attached to no widget.
        {"Widget.Reset(detached)",
         "bad argument #1 to 'Reset' (" + widget + " expected, got " + luaWidget + ")"},
        {"adapter:Destroy() adapter:Poke()",
         "calling 'Poke' on bad self (" + gadget + " expected, got unbound Lua object)"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.script);
        EXPECT_EQ(ErrorOf(testCase.script), testCase.message);
    }

    const RefPointer<Widget> widgetObject = Make<Widget>();
    // Attaching through the native side is enough: the same table that was refused above now works
    // for both forms of call, hence two resets.
    binding->Attach(widgetObject.Get());
    EXPECT_EQ(ErrorOf("Widget.Reset(detached) detached:Reset()"), "");
    EXPECT_EQ(widgetObject->resets, 2);
}

TEST_F(LuaBindingPatternTest, AugmentationBindingsAreMadeThroughLayoutNew)
{
    ASSERT_TRUE(Run("parent = {} frame = Frame:New(parent, 'frame') frame:SetWidth(3)"));
    LuaFrame* frame = dynamic_cast<LuaFrame*>(GetBoundObject(state->GetGlobal("frame")));
    ASSERT_NE(frame, nullptr);
    // Keeps the frame past Delete, so its fields can still be read below. The final count of 1 is
    // this reference, which shows that the table's own was released.
    const RefPointer<LuaFrame> kept(frame);
    EXPECT_EQ(frame->width, 3.0f);
    ASSERT_TRUE(Run("frame:Delete() unlinked = parent.frame == nil"));
    EXPECT_TRUE(state->GetGlobal("unlinked").GetBoolean());
    EXPECT_FALSE(frame->attached);
    EXPECT_EQ(frame->GetRefCount(), 1);
}

TEST_F(LuaBindingPatternTest, RelayConnectedTwiceHearsOnceUntilDisconnected)
{
    // OnPair looks up the global gadget when it runs, so the test can set that global after
    // connecting.
    ASSERT_TRUE(Run("relay = BellObserver:New()\n"
                    "function relay:OnRing() Heard('ring') end\n"
                    "function relay:OnFlag(on) Heard(on) end\n"
                    "function relay:OnText(text) Heard(text) end\n"
                    "function relay:OnPair(a, b) Heard(a == gadget) Heard(b == gadget) end\n"
                    "relay:Connect() relay:Connect()"));
    EXPECT_EQ(bell->GetObserverCount(), 1u);
    bell->Ring();
    bell->Flag(false);
    bell->Text(String(u"t\u00E9"));
    const RefPointer<Gadget> known = Make<Gadget>();
    const RefPointer<Gadget> stranger = Make<Gadget>();
    state->GetGlobals().SetObject("gadget", LuaGadget::GetLuaObject(state, known.Get()));
    bell->Pair(known.Get(), stranger.Get());
    bell->Pair(nullptr, known.Get());
    // The first pair gives true for the known gadget and false for the stranger, which has no
    // table and arrives as nil. The second gives false for the null pointer and true for the known
    // gadget. The accented letter arrives as two UTF-8 bytes.
    EXPECT_EQ(TakeHeard(), "ring,false,t\xC3\xA9,true,false,false,true");

    ASSERT_TRUE(Run("relay:Disconnect() relay:Disconnect()"));
    EXPECT_EQ(bell->GetObserverCount(), 0u);
    bell->Ring();
    EXPECT_EQ(TakeHeard(), "");
    ASSERT_TRUE(Run("relay:Connect()"));
    bell->Ring();
    EXPECT_EQ(TakeHeard(), "ring");
    EXPECT_TRUE(Reports().empty());

    // Unbinding disconnects, also while native code still holds the relay.
    const RefPointer<BindableLuaObject> held(GetBoundObject(state->GetGlobal("relay")));
    ASSERT_TRUE(Run("relay:Destroy()"));
    EXPECT_EQ(bell->GetObserverCount(), 0u);
}

TEST_F(LuaBindingPatternTest, DroppedRelayIsDisconnectedByTheCollector)
{
    // The relay is a local, so nothing in Lua holds it once the chunk ends. Being connected must
    // not keep it alive.
    ASSERT_TRUE(Run("local relay = BellObserver:New()\n"
                    "function relay:OnRing() Heard('dropped') end\n"
                    "relay:Connect()"));
    EXPECT_EQ(bell->GetObserverCount(), 1u);
    Collect();
    Collect();
    EXPECT_EQ(bell->GetObserverCount(), 0u);
    bell->Ring();
    EXPECT_EQ(TakeHeard(), "");
}

TEST_F(LuaBindingPatternTest, CallbacksMayDisconnectAndDestroyRelaysWhileTheBellRings)
{
    // The first callback disconnects a relay whose turn has not come yet, then destroys its own
    // relay and forces a collection while the notification is still running. The second must be
    // skipped and the third still reached, which also leaves one observer for the next ring.
    ASSERT_TRUE(Run("first = BellObserver:New()\n"
                    "second = BellObserver:New()\n"
                    "third = BellObserver:New()\n"
                    "function first:OnRing() Heard('first') second:Disconnect() self:Destroy() first = nil "
                    "collectgarbage() end\n"
                    "function second:OnRing() Heard('second') end\n"
                    "function third:OnRing() Heard('third') end\n"
                    "first:Connect() second:Connect() third:Connect()"));
    bell->Ring();
    EXPECT_EQ(TakeHeard(), "first,third");
    EXPECT_EQ(bell->GetObserverCount(), 1u);
    bell->Ring();
    EXPECT_EQ(TakeHeard(), "third");
}

TEST_F(LuaBindingPatternTest, MissingCallbacksPassAndFailingOnesAreReported)
{
    // OnText is defined on the class, so the three relays inherit it and one text is heard three
    // times. OnFlag is set to a number to cover a callback that is present but cannot be called.
    ASSERT_TRUE(Run("silent = BellObserver:New()\n"
                    "failing = BellObserver:New()\n"
                    "inherited = BellObserver:New()\n"
                    "function failing:OnRing() error('broken bell') end\n"
                    "function inherited:OnRing() Heard('after') end\n"
                    "failing.OnFlag = 5\n"
                    "function BellObserver:OnText(text) Heard('class ' .. text) end\n"
                    "silent:Connect() failing:Connect() inherited:Connect()"));
    bell->Ring();
    bell->Flag(true);
    bell->Text(String("x"));
    EXPECT_EQ(TakeHeard(), "after,class x,class x,class x");
    const std::vector<Report> reports = Reports();
    // One report comes from the error in OnRing and one from the number in OnFlag. The failure in
    // the ring did not keep the relay after it from hearing "after".
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].message.value_or("").find("broken bell"), std::string::npos);
}

TEST_F(LuaBindingPatternTest, CallShapesAnswerWhetherAFunctionRan)
{
    ASSERT_TRUE(Run("target = {}\n"
                    "function target:Pair(a, b) Heard(a == self) Heard(b) return false end\n"
                    "function target:Text(text) Heard(text) end\n"
                    "function target:Flag(on) Heard(on) end\n"
                    "function target:Fail() error('failed') end\n"
                    "setmetatable(target, {__index = {Inherited = function() Heard('inherited') end}})"));
    const LuaPlus::LuaObject target = state->GetGlobal("target");
    const LuaPlus::LuaObject one = state->GetGlobal("Heard");
    const int top = state->GetTop();
    // The result says whether a function ran to its end, not what it returned: Pair returns false
    // and the call still answers true. The flag after the name limits the search to the table's
    // own functions, which is why Inherited is found with false and not with true.
    EXPECT_TRUE(LuaCallBooleanFunction(target, "Pair", true, 0, target, LuaPlus::LuaObject()));
    EXPECT_TRUE(LuaCallStringFunction(target, "Text", false, 0, String("s")));
    EXPECT_TRUE(CallLuaMethod(target, "Flag", false, 0, true));
    EXPECT_TRUE(CallLuaMethod(target, "Inherited", false, 0));
    EXPECT_FALSE(CallLuaMethod(target, "Inherited", true, 0));
    EXPECT_FALSE(LuaCallStringFunction(target, "Missing", false, 0, String("s")));
    EXPECT_FALSE(LuaCallBooleanFunction(target, "Fail", false, 0, one, one));
    EXPECT_FALSE(CallLuaMethod(LuaPlus::LuaObject(), "Flag", false, 0, true));
    // Checked after the failed calls as well, so none of them may leave a value on the Lua stack.
    EXPECT_EQ(state->GetTop(), top);
    // Pair adds "true" for self and "nil" for the empty object, then come the text, the flag and
    // the inherited call. The calls that answered false add nothing.
    EXPECT_EQ(TakeHeard(), "true,nil,s,true,inherited");
}

} // namespace
} // namespace VARO::LuaTest
