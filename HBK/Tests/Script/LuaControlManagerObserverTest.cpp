/*
 * Checks that a Lua observer hears the key and modality events of the control manager while it is
 * connected. A script run in SetUp defines handlers that append to the global `heard`; the tests
 * raise events on the C++ manager and compare that text, so the order of events counts as well.
 */
#include "LuaControlTestSupport.h"

#include "Base/Key.h"
#include "UI/ControlManager.h"

namespace VARO::LuaTest {
namespace {

constexpr const char* kObserverLayouts = R"xml(<Layouts>
  <Dialog class="Control" size="50,50"/>
</Layouts>)xml";

// The global `heard` collects one line per event of the observer `watcher`.
constexpr const char* kWatcherScript = R"lua(
heard = ''
watcher = ControlManagerObserver:New()
function watcher:OnManagerKeyPressed(key, modifiers, repeated)
    heard = heard .. 'down ' .. tostring(key) .. ' ' .. modifiers .. ' ' .. tostring(repeated) .. ';'
end
function watcher:OnManagerKeyReleased(key, modifiers)
    heard = heard .. 'up ' .. tostring(key) .. ' ' .. modifiers .. ';'
end
function watcher:OnManagerModalControl(modal, control)
    heard = heard .. 'modal ' .. tostring(modal) .. ' ' .. tostring(control == dialog) .. ';'
end
)lua";

class LuaControlManagerObserverTest : public LuaControlTest
{
protected:
    LuaControlManagerObserverTest() : LuaControlTest(kObserverLayouts) {}

    void SetUp() override
    {
        // The base class creates the state and registers the observer class, which the watcher
        // script needs.
        LuaControlTest::SetUp();
        Script(kWatcherScript);
    }
};

TEST_F(LuaControlManagerObserverTest, ForwardsKeysWithTheirNamesAndModality)
{
    // A second Connect must not register the observer twice, or each event would appear twice in
    // `heard`.
    Script("watcher:Connect(); watcher:Connect()");
    manager->OnKeyDown(Key::Escape, 2, true);
    // A code beyond the named keys.
    manager->OnKeyUp(static_cast<Key>(9999), 0);
    Script("dialog = Control:New(root, 'dialog', 'Dialog')");
    manager->SetModal(true, ControlOf("dialog"));
    Script("modal = tostring(ControlManagerObserver.IsModal())");
    manager->SetModal(false, ControlOf("dialog"));
    EXPECT_EQ(GlobalText("heard"), "down Escape 2 true;up nil 0;modal true true;modal false true;");
    EXPECT_EQ(GlobalText("modal"), "true");
}

TEST_F(LuaControlManagerObserverTest, HearsNothingUnlessConnected)
{
    // The manager may have observers of its own, so the final count is compared with this one and
    // not with zero.
    const u32 ownObservers = manager->GetObserverCount();
    manager->OnKeyDown(Key::Escape, 0, false);
    Script("watcher:Connect(); watcher:Disconnect(); watcher:Disconnect()");
    manager->OnKeyDown(Key::Escape, 0, false);
    Script("watcher:Connect(); watcher:Destroy()");
    manager->OnKeyDown(Key::Escape, 0, false);
    EXPECT_EQ(GlobalText("heard"), "");
    EXPECT_EQ(manager->GetObserverCount(), ownObservers);
}

} // namespace
} // namespace VARO::LuaTest
