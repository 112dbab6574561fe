/*
 * Exposes a frame augmentation to Lua scripts and XML layouts. The binding object is itself the
 * native augmentation, so Create attaches it directly and both SetFrame and Load hand it widths
 * without a separate object between. Both start from the present widths, so a partial update
 * leaves the other sides as they are.
 */
#include "KIVLib/Widgets/LuaFrameAugmentation.h"

#include "Base/ValueText.h"
#include "KIVLib/Widgets/LuaOptionalControlArgument.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"

namespace VARO {

namespace {

int CreateFrameAugmentation(lua_State* state)
{
    Control* control = CheckCreateArgumentsWithOptionalControl(state);
    const RefPointer<LuaFrameAugmentation> binding = Make<LuaFrameAugmentation>();
    LuaControlAugmentation::BindSelf(state, binding.Get());
    if (control)
        binding->Attach(control, String(LuaFrameAugmentation::kAugmentationName));
    return 0;
}

// Each side missing or nil keeps its present width.
int SetFrame(lua_State* state)
{
    LuaFrameAugmentation* binding = LuaCheckBoundObject<LuaFrameAugmentation>(state, 1);
    // Argument 1 is the object, so the sides start at index 2: frame:SetFrame(nil, 5) changes only
    // the top width. A value that cannot be read as a number raises a Lua error before any width
    // is set.
    const float left = static_cast<float>(luaL_optnumber(state, 2, binding->GetFrameLeft()));
    const float top = static_cast<float>(luaL_optnumber(state, 3, binding->GetFrameTop()));
    const float right = static_cast<float>(luaL_optnumber(state, 4, binding->GetFrameRight()));
    const float bottom = static_cast<float>(luaL_optnumber(state, 5, binding->GetFrameBottom()));
    binding->SetFrame(left, top, right, bottom);
    return 0;
}

const luaL_Reg frameAugmentationMethods[] = {
    {"Create", CreateFrameAugmentation},
    {"SetFrame", SetFrame},
    {nullptr, nullptr},
};

} // namespace

void LuaFrameAugmentation::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "FrameAugmentation", "ControlAugmentation", frameAugmentationMethods);
}

void LuaFrameAugmentation::FinalRelease()
{
    FrameAugmentation::FinalRelease();
}

void LuaFrameAugmentation::OnUnbind()
{
    FrameAugmentation::Detach();
}

void LuaFrameAugmentation::Load(const XMLDOMNode& node, LoadContext& context)
{
    const RefPointer<LuaFrameAugmentation> keepAlive(this);
    LuaControlAugmentation::Load(node, context);
    String text;
    if (!node.GetAttribute("frame", text))
        return;
    // Seeded with the present widths because a "#" leaves its slot untouched. If the text cannot
    // be read, SetFrame is not called.
    float widths[4] = {GetFrameLeft(), GetFrameTop(), GetFrameRight(), GetFrameBottom()};
    u32 pos = 0;
    if (FromStringOrKeep(widths, text, pos))
        SetFrame(widths[0], widths[1], widths[2], widths[3]);
}

} // namespace VARO
