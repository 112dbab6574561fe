#pragma once

#include "Base/BasicArray.h"
#include "Base/String.h"

namespace VARO {

// The stored model tree that the model files are read into and written from. Only the
// records the scene's elements use so far are here.
class StorageScene2
{
public:
    struct Attribute
    {
        String key;
        String value;
    };

    // A behaviour as stored: its name and its attributes in order.
    struct Behavior
    {
        String name;
        BasicArray<Attribute> attributes;
    };
};

} // namespace VARO
