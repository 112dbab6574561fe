#pragma once

#include "Script/LuaControl.h"

namespace VARO {

class MatrixLayoutControl;

// Binds a matrix layout to a table of the script class "MatrixControl". The
// layout's "Content" element lists the controls the matrix lays out; its
// attributes set how. A binding on a control of another kind reads none of
// them, and its methods raise the argument error.
class LuaMatrixLayoutControl : public LuaControl
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager);
    // A new "MatrixControl" table bound to an existing matrix; nil when binding fails.
    static LuaPlus::LuaObject CreateLuaObject(LuaPlus::LuaState* state, MatrixLayoutControl* control);
    static MatrixLayoutControl* CheckSelf(lua_State* state, int index);

    void Load(const XMLDOMNode& node, LoadContext& context) override;
    bool AttachToControl(Control* target, const String& augmentationName) override;
    void DetachFromControl() override;

    MatrixLayoutControl* GetMatrix() const { return matrix; }

private:
    MatrixLayoutControl* matrix = nullptr;
};

} // namespace VARO
