/*
 * Remembers a control's rectangle in the preferences under a key that comes from the layout.
 * Create attaches the augmentation to a control and Load supplies the options and the key;
 * whichever of control and key arrives second sets off Restore. Later rectangle changes reported
 * for that control lead to Store. Both directions use one text of four edges, so their order must
 * match in Store and Restore.
 */
#include "Script/LuaSaveRectAugmentation.h"

#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "Script/LuaClasses.h"
#include "UI/Control.h"

namespace VARO {

namespace {

int CreateSaveRectAugmentation(lua_State* state)
{
    Control* control = LuaControlAugmentation::CheckCreateArguments(state);
    const RefPointer<LuaSaveRectAugmentation> saveRect = Make<LuaSaveRectAugmentation>();
    LuaControlAugmentation::BindSelf(state, saveRect.Get());
    saveRect->AttachToControl(control, String(LuaSaveRectAugmentation::AugmentationName));
    return 0;
}

const luaL_Reg saveRectAugmentationMethods[] = {
    {"Create", CreateSaveRectAugmentation},
    {nullptr, nullptr},
};

} // namespace

LuaSaveRectAugmentation::LuaSaveRectAugmentation()
    : ControlAugmentationControlObserver(String(AugmentationName))
{
}

void LuaSaveRectAugmentation::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "SaveRectAugmentation", "ControlAugmentation", saveRectAugmentationMethods);
}

// The local reference keeps the object alive until Detach has returned, even if detaching gives up
// the last other one.
void LuaSaveRectAugmentation::OnUnbind()
{
    const RefPointer<LuaSaveRectAugmentation> keepAlive(this);
    ControlAugmentationControlObserver::Detach();
}

bool LuaSaveRectAugmentation::AttachToControl(Control* target, const String& augmentationName)
{
    if (!ControlAugmentationControlObserver::Attach(target, augmentationName))
        return false;
    if (!key.IsEmpty())
        Restore();
    return true;
}

void LuaSaveRectAugmentation::Load(const XMLDOMNode& node, LoadContext& context)
{
    const RefPointer<LuaSaveRectAugmentation> keepAlive(this);
    LuaLayout::Load(node, context);
    String value;
    bool flag = false;
    // A missing or unreadable value leaves the option as it was, which is true by default. Both
    // options are read before the key, because setting the key may restore at once.
    if (node.GetAttribute("saveSize", value) && FromString(flag, value))
        saveSize = flag;
    if (node.GetAttribute("savePosition", value) && FromString(flag, value))
        savePosition = flag;
    if (node.GetAttribute("preference", value))
    {
        key = value;
        if (GetControl() != nullptr)
            Restore();
    }
}

void LuaSaveRectAugmentation::Restore()
{
    Control* target = GetControl();
    if (target == nullptr)
        return;
    const RefPointer<Preferences> preferences = Preferences::Get();
    String stored;
    float edges[4] = {};
    u32 pos = 0;
    // The edges are parsed in full before the control is touched, so a write set off by the move
    // below cannot change the size applied after it.
    if (!preferences || !preferences->GetPreference(key, stored) || !FromString(edges, stored, pos))
    {
        Store();
        return;
    }
    if (savePosition)
        target->SetPosition(Vector2(edges[0], edges[1]));
    // The text "10 20 110 70" gives the position (10, 20) and the size 100 by 50.
    if (saveSize)
        target->SetSize(Vector2(edges[2] - edges[0], edges[3] - edges[1]));
    // Comes last because the fit inside the parent depends on both position and size.
    target->MoveInsideParent();
}

void LuaSaveRectAugmentation::Store()
{
    const Control* target = GetControl();
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (target == nullptr || !preferences)
        return;
    const Rect rectangle = target->GetRect();
    const float edges[4] = {rectangle.min.x, rectangle.min.y, rectangle.max.x, rectangle.max.y};
    String text;
    for (u32 index = 0; index < 4; ++index)
    {
        if (index != 0)
            text += String(" ");
        ToString(edges[index], text);
    }
    preferences->SetPreference(key, text);
}

void LuaSaveRectAugmentation::OnRectangleChanged(Control* sender, const Vector2&, const Vector2&)
{
    if (sender == GetControl() && !key.IsEmpty())
        Store();
}

} // namespace VARO
