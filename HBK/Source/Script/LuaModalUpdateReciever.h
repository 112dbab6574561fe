#pragma once

#include "Base/Object.h"
#include "Platform/Qt/ModalUpdateReciever.h"
#include "Script/LuaObject.h"

namespace VARO {

// Carries a script function into a modal run: the function is called,
// protected and without arguments, on every modal update. Its errors are
// reported and the run goes on.
class LuaModalUpdateReciever : public ModalUpdateReciever, public Object
{
public:
    explicit LuaModalUpdateReciever(const LuaPlus::LuaObject& callback);

    void ModalUpdate() override;

private:
    LuaPlus::LuaObject function;
};

} // namespace VARO
