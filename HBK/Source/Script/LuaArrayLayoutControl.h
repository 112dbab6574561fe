#pragma once

#include "Script/LuaControl.h"

namespace VARO {

class ArrayLayoutControl;

// Binds a array layout to a table of the script class "ArrayControl". The
// layout's "Content" element lists the controls the array lays out; its
// attributes set how. A binding on a control of another kind reads none of
// them, and its methods raise the argument error.
class LuaArrayLayoutControl : public LuaControl
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager);
    // A new "ArrayControl" table bound to an existing array; nil when binding fails.
    static LuaPlus::LuaObject CreateLuaObject(LuaPlus::LuaState* state, ArrayLayoutControl* control);
    static ArrayLayoutControl* CheckSelf(lua_State* state, int index);

    void Load(const XMLDOMNode& node, LoadContext& context) override;
    bool AttachToControl(Control* target, const String& augmentationName) override;
    void DetachFromControl() override;

    ArrayLayoutControl* GetArray() const { return array; }

private:
    ArrayLayoutControl* array = nullptr;
};

} // namespace VARO
