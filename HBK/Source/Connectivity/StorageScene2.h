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

    // A named record of key-value attributes that a saved model carries beside its bricks.
    struct Meta
    {
        Meta() = default;
        // An empty value text and the one attribute.
        Meta(const String& metaName, const String& key, const String& attributeValue)
            : attributes{Attribute{key, attributeValue}}, name(metaName)
        {
        }

        void AddAttribute(const String& key, const String& attributeValue)
        {
            attributes.Append(Attribute{key, attributeValue});
        }

        BasicArray<Attribute> attributes;
        String name;
        String value;
    };
};

} // namespace VARO
