#pragma once

#include "Base/RefPointer.h"
#include "Script/BindableLuaObject.h"
#include "Script/LuaBinding.h"
#include "Script/LuaObject.h"

namespace VARO {

// Shows an existing native object of type T to scripts. While bound, the
// table is found from the adaptee's address as well as from the adapter's.
template <class T, class Base = BindableLuaObject> class AdapterBindableLuaObjectBase : public Base
{
public:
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

} // namespace VARO
