/*
 * Checks the error text that a Lua-bound native function gives when its self argument is a table
 * with nothing native bound to it. The script makes the call under pcall and leaves the text in a
 * Lua global, from where the test reads it.
 */
#include "Base/RefPointer.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "Script/BindableLuaObject.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaObject.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

// A control binding's shape: a typed pointer to its building view while
// attached.
class SceneControlBinding : public BindableLuaObject
{
public:
    BrickConnectSceneControl* GetSceneControl() const { return sceneControl; }
    void OnUnbind() override {}

private:
    BrickConnectSceneControl* sceneControl = nullptr;
};

int ResetCamera(lua_State* state)
{
    LuaCheckBoundNative<BrickConnectSceneControl, SceneControlBinding>(
        state, 1, [](SceneControlBinding& binding) { return binding.GetSceneControl(); });
    return 0;
}

TEST(SceneControlArgumentTest, WrongSelfNamesTheBuildingViewsTypeAsCompiled)
{
    LuaPlus::LuaState* state = CreateLuaState();
    ASSERT_NE(state, nullptr);
    RegisterLuaClass(state, "SceneControl", "Object").SetCFunction("ResetCamera", ResetCamera);
    ASSERT_TRUE(LuaDoString(state, "ok, message = pcall(function() SceneControl.ResetCamera({}) end)"));
    // Copied into a std::string because the state owns the Lua string and is destroyed before the
    // comparison.
    const std::string message =
        state->GetGlobal("message").IsString() ? state->GetGlobal("message").GetString() : "";
    LuaPlus::LuaState::Destroy(state);
    // The type appears as its mangled name, where 4 and 24 are the lengths of the two identifiers,
    // so renaming the namespace or class changes this text.
    EXPECT_EQ(message, "bad argument #1 to 'ResetCamera' "
                       "(N4VARO24BrickConnectSceneControlE expected, got unbound Lua object)");
}

} // namespace
} // namespace VARO
