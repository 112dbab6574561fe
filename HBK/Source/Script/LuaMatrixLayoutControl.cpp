/*
 * Exposes the native matrix layout to scripts as the class "MatrixControl" and fills it from
 * layout nodes. Registration puts the methods into the class table and binds the control manager
 * to Create; the methods turn their first argument back into the native matrix through CheckSelf.
 * The binding keeps a plain pointer to that matrix, set while attaching and cleared while
 * detaching, and Load tests it again after steps that may have ended the attachment.
 */
#include "Script/LuaMatrixLayoutControl.h"

#include "Base/Geometry/VectorText.h"
#include "Base/ValueText.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/MatrixLayoutControl.h"

#include <cmath>

namespace VARO {

namespace {

int CreateMatrixLayoutControl(lua_State* state)
{
    LuaPlus::LuaObject self = GetUnboundSelf(state);
    // Upvalue 1 is the light userdata that RegisterLuaClass attaches to Create.
    ControlManager* manager = static_cast<ControlManager*>(lua_touserdata(state, lua_upvalueindex(1)));
    const RefPointer<MatrixLayoutControl> control = Make<MatrixLayoutControl>(manager);
    const RefPointer<LuaMatrixLayoutControl> binding = Make<LuaMatrixLayoutControl>();
    // The two local references keep the control and its binding alive until this call has joined
    // them to the script's table.
    LuaControl::CompleteCreate(state, binding.Get(), control.Get());
    return 0;
}

int GetMatrixSize(lua_State* state)
{
    const Vector2 size = LuaMatrixLayoutControl::CheckSelf(state, 1)->GetMatrixSize();
    lua_pushnumber(state, size.x);
    lua_pushnumber(state, size.y);
    return 2;
}

// An omitted or nil argument keeps that component. From a size of (3, 4), the argument 5 alone
// gives (5, 4), and nil followed by 2 gives (3, 2).
int SetMatrixSize(lua_State* state)
{
    MatrixLayoutControl* matrix = LuaMatrixLayoutControl::CheckSelf(state, 1);
    const Vector2 size = matrix->GetMatrixSize();
    matrix->SetMatrixSize(Vector2(static_cast<float>(luaL_optnumber(state, 2, size.x)),
                                  static_cast<float>(luaL_optnumber(state, 3, size.y))));
    return 0;
}

int SetAutoSizeModeMatrixLayoutControl(lua_State* state)
{
    MatrixLayoutControl* matrix = LuaMatrixLayoutControl::CheckSelf(state, 1);
    // The range is tested on the truncated double, before the cast, because converting an
    // out-of-range value to u32 is undefined. 1.9 becomes mode 1; NaN fails the comparison and
    // ends in the fallback.
    const double mode = std::trunc(luaL_optnumber(state, 2, 0));
    // Modes out of range, negative ones included, select the first.
    const bool inRange = mode >= 0 && mode <= static_cast<double>(MatrixLayoutControl::AutoSizeNone);
    matrix->SetAutoSizeMode(inRange ? static_cast<u32>(mode) : MatrixLayoutControl::AutoSizeHeight);
    return 0;
}

int SetLeftToRight(lua_State* state)
{
    MatrixLayoutControl* matrix = LuaMatrixLayoutControl::CheckSelf(state, 1);
    matrix->SetLeftToRight(LuaOptBoolean(state, 2, true));
    return 0;
}

int SetTopToBottom(lua_State* state)
{
    MatrixLayoutControl* matrix = LuaMatrixLayoutControl::CheckSelf(state, 1);
    matrix->SetTopToBottom(LuaOptBoolean(state, 2, true));
    return 0;
}

int GetNumberOfControlsMatrixLayoutControl(lua_State* state)
{
    lua_pushnumber(state, LuaMatrixLayoutControl::CheckSelf(state, 1)->GetNumberOfControls());
    return 1;
}

int AddControlMatrixLayoutControl(lua_State* state)
{
    MatrixLayoutControl* matrix = LuaMatrixLayoutControl::CheckSelf(state, 1);
    matrix->AddControl(LuaControl::CheckBoundControlArg(state, 2));
    return 0;
}

int RemoveControlMatrixLayoutControl(lua_State* state)
{
    MatrixLayoutControl* matrix = LuaMatrixLayoutControl::CheckSelf(state, 1);
    matrix->RemoveControl(LuaControl::CheckBoundControlArg(state, 2));
    return 0;
}

int RemoveControlsMatrixLayoutControl(lua_State* state)
{
    LuaMatrixLayoutControl::CheckSelf(state, 1)->RemoveControls();
    return 0;
}

int GetSpacingMatrixLayoutControl(lua_State* state)
{
    lua_pushnumber(state, LuaMatrixLayoutControl::CheckSelf(state, 1)->GetSpacing());
    return 1;
}

int SetSpacingMatrixLayoutControl(lua_State* state)
{
    MatrixLayoutControl* matrix = LuaMatrixLayoutControl::CheckSelf(state, 1);
    matrix->SetSpacing(static_cast<float>(luaL_optnumber(state, 2, 0)));
    return 0;
}

// (n): where the n-th laid-out control (from 1) shows, as x, y, width and height in the window's
// coordinates; nil when there is no such control or it is hidden. Lets unattended runs look at
// what a grid shows.
int GetControlRect(lua_State* state)
{
    MatrixLayoutControl* matrix = LuaMatrixLayoutControl::CheckSelf(state, 1);
    const lua_Number number = luaL_checknumber(state, 2);
    const u32 count = matrix->GetNumberOfControls();
    // Written as a negated range so that NaN also takes this branch. With three controls, 0.5, 3.5
    // and 4 all answer nil.
    if (!(number >= 1 && number <= count))
    {
        lua_pushnil(state);
        return 1;
    }
    // The cast drops a fraction: 2.7 becomes offset 1, the second control. The test above keeps
    // the offset between 0 and count - 1.
    const Control* control = (matrix->GetControlsBegin() + static_cast<std::ptrdiff_t>(number - 1))->Get();
    if (control == nullptr || !control->IsVisible())
    {
        lua_pushnil(state);
        return 1;
    }
    const Vector2 position = control->GetAbsolutePosition();
    const Vector2 size = control->GetSize();
    for (const float value : {position.x, position.y, size.x, size.y})
        lua_pushnumber(state, value);
    return 4;
}

// Scripts see the names on the left; the null pair marks the end of the list.
const luaL_Reg matrixLayoutControlMethods[] = {
    {"GetMatrixSize", GetMatrixSize},
    {"SetMatrixSize", SetMatrixSize},
    {"SetAutoSizeMode", SetAutoSizeModeMatrixLayoutControl},
    {"SetLeftToRight", SetLeftToRight},
    {"SetTopToBottom", SetTopToBottom},
    {"GetNumberOfControls", GetNumberOfControlsMatrixLayoutControl},
    {"AddControl", AddControlMatrixLayoutControl},
    {"RemoveControl", RemoveControlMatrixLayoutControl},
    {"RemoveControls", RemoveControlsMatrixLayoutControl},
    {"GetSpacing", GetSpacingMatrixLayoutControl},
    {"SetSpacing", SetSpacingMatrixLayoutControl},
    {"GetControlRect", GetControlRect},
    {nullptr, nullptr},
};

// Create is kept apart from the methods because its closure needs the manager as an upvalue, which
// the methods do not read.
const luaL_Reg matrixLayoutControlCreateFunction[] = {
    {"Create", CreateMatrixLayoutControl},
    {nullptr, nullptr},
};

// Compares addresses, walking the whole list in the worst case. Load uses it to avoid adding a
// control twice.
bool IsLaidOutMatrixLayoutControl(const MatrixLayoutControl& matrix, const Control* control)
{
    for (auto it = matrix.GetControlsBegin(); it != matrix.GetControlsEnd(); ++it)
    {
        if (it->Get() == control)
            return true;
    }
    return false;
}

} // namespace

void LuaMatrixLayoutControl::RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager)
{
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "MatrixControl", "Control", matrixLayoutControlMethods);
    // Lua does not own what a light userdata points to, so the manager must outlive every later
    // call of Create.
    lua_pushlightuserdata(state->GetCState(), manager);
    // The handle takes its own registry reference, so the stack slot can be popped before the
    // upvalue is used.
    const LuaPlus::LuaObject upvalue(state->GetCState(), -1);
    lua_pop(state->GetCState(), 1);
    classTable.RegisterFunctions(matrixLayoutControlCreateFunction, &upvalue, 1);
}

LuaPlus::LuaObject LuaMatrixLayoutControl::CreateLuaObject(LuaPlus::LuaState* state,
                                                           MatrixLayoutControl* control)
{
    LuaPlus::LuaObject table = NewLuaInstance(state, "MatrixControl");
    const RefPointer<LuaMatrixLayoutControl> binding = Make<LuaMatrixLayoutControl>();
    // The order matters: a failed instance or a null control ends the test before anything is
    // bound.
    if (!table.IsTable() || control == nullptr || !BindToControl(binding.Get(), control, table))
        return LuaPlus::LuaObject();
    return table;
}

MatrixLayoutControl* LuaMatrixLayoutControl::CheckSelf(lua_State* state, int index)
{
    // The lambda yields what AttachToControl stored, which is null for a binding on another kind
    // of control.
    return LuaCheckBoundNative<MatrixLayoutControl, LuaMatrixLayoutControl>(
        state, index, [](LuaMatrixLayoutControl& binding) { return binding.matrix; });
}

void LuaMatrixLayoutControl::Load(const XMLDOMNode& node, LoadContext& context)
{
    // Code run during the load may drop the last other reference to this binding; without this
    // one, the member accesses below could touch a destroyed object.
    const RefPointer<LuaMatrixLayoutControl> keepAlive(this);
    String value;
    u32 mode = 0;
    u32 pos = 0;
    // The mode is set ahead of the base load, so that the base already works on a matrix sized by
    // the node's own mode.
    if (matrix != nullptr && node.GetAttribute("autoSizeMode", value) &&
        MatrixLayoutControl::ParseAutoSizeMode(mode, value, pos))
        matrix->SetAutoSizeMode(mode);
    LuaControl::Load(node, context);
    // Null when the control is of another kind or the binding was detached during the base load.
    if (matrix == nullptr)
        return;
    Vector2 size = matrix->GetMatrixSize();
    // The position is shared with the mode parser above, which may have moved it, so it starts
    // again from the beginning of the text.
    pos = 0;
    if (node.GetAttribute("matrixSize", value) && FromString(size, value, pos))
        matrix->SetMatrixSize(size);
    // An attribute that is absent or does not parse leaves the matrix's present setting alone.
    bool flag = false;
    if (node.GetAttribute("leftToRight", value) && FromString(flag, value))
        matrix->SetLeftToRight(flag);
    if (node.GetAttribute("topToBottom", value) && FromString(flag, value))
        matrix->SetTopToBottom(flag);
    float spacing = 0.0f;
    if (node.GetAttribute("spacing", value) && FromString(spacing, value))
        matrix->SetSpacing(spacing);
    for (Control* laidOut : CreateContentControls(node, context))
    {
        // The pointer is tested on each turn, since it can be cleared after the content was
        // created. A repeated load can meet children that already exist, hence the test for
        // controls already laid out.
        if (matrix != nullptr && !IsLaidOutMatrixLayoutControl(*matrix, laidOut))
            matrix->AddControl(laidOut);
    }
}

bool LuaMatrixLayoutControl::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaControl::AttachToControl(target, augmentationName))
        return false;
    // The cast gives null for another kind of control, yet attaching still succeeds: the binding
    // then serves as a plain control binding.
    matrix = dynamic_cast<MatrixLayoutControl*>(target);
    return true;
}

void LuaMatrixLayoutControl::DetachFromControl()
{
    // Cleared before the base detaches, so that code reached from there no longer finds a matrix.
    matrix = nullptr;
    LuaControl::DetachFromControl();
}

} // namespace VARO
