#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "Base/String.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

// A named table of text attributes that a model file attaches to anything. Made only
// from a stored record and never changed afterwards.
class Behavior : public virtual Object
{
public:
    // A repeated key keeps its last value.
    explicit Behavior(const StorageScene2::Behavior& record);

    // Appends the stored form: the name and the attributes in key order.
    void Store(BasicArray<StorageScene2::Behavior>& out) const;

    const String& GetName() const { return name; }
    const BasicMap<String, String, Less<String>>& GetAttributes() const { return attributes; }

private:
    String name;
    BasicMap<String, String, Less<String>> attributes;
};

} // namespace VARO
