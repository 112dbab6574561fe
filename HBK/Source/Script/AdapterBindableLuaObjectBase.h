#pragma once

#include "Base/RefPointer.h"
#include "Script/BindableLuaObject.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaObject.h"

namespace VARO {

// Shows an existing native object of type T to scripts. While bound, the
// table is found from the adaptee's address as well as from the adapter's.
template <class T, class Base = BindableLuaObject> class AdapterBindableLuaObjectBase : public Base
{
public:
    using AdapteeType = T;

    explicit AdapterBindableLuaObjectBase(T* object) : adaptee(object) {}

    T* GetAdaptee() const { return adaptee.Get(); }

    void OnBind(const LuaPlus::LuaObject& table) override
    {
        Base::OnBind(table);
        AddToObjectMap(table, adaptee.Get());
    }

    void OnUnbind() override
    {
        // A newer table of the adaptee, made after this one was collected,
        // keeps its entry.
        RemoveFromObjectMap(this->GetLuaState(), adaptee.Get(), this);
        Base::OnUnbind();
    }

protected:
    RefPointer<T> adaptee;
};

// The adapter of a plain bindable object.
template <class T> using AdapterBindableLuaObject = AdapterBindableLuaObjectBase<T, BindableLuaObject>;

// The Lua object of a native object, for an adapter class made from the
// native object: a new instance of `className` bound to a new Adapter, which
// the table then holds alone. A native object gets at most one Lua object:
// nil when it has one already (the existing one is never handed out), when
// it is null or when the class is not registered.
template <class Adapter>
LuaPlus::LuaObject GetAdapterLuaObject(LuaPlus::LuaState* state, const char* className,
                                       typename Adapter::AdapteeType* native)
{
    if (state == nullptr || native == nullptr || !FindLuaObject(state, native).IsNil())
        return LuaPlus::LuaObject();
    LuaPlus::LuaObject table = NewLuaInstance(state, className);
    if (!table.IsTable())
        return LuaPlus::LuaObject();
    const RefPointer<Adapter> adapter = Make<Adapter>(native);
    BindLuaObject(table, adapter.Get());
    return table;
}

// The adaptee of argument `index`, a table bound to an Adapter (or a class
// derived from it); otherwise raises the argument error naming the
// adaptee's type.
template <class Adapter> typename Adapter::AdapteeType* LuaCheckAdaptee(lua_State* state, int index)
{
    return LuaCheckBoundNative<typename Adapter::AdapteeType, Adapter>(
        state, index, [](Adapter& adapter) { return adapter.GetAdaptee(); });
}

} // namespace VARO
