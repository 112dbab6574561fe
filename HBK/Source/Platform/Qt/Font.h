#pragma once

#include "Base/Color.h"
#include "Base/Object.h"
#include "Base/ObjectFactoryArgs.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// A font and the colour text is drawn in. Made by the object factory from one
// of the two records.
class Font : public virtual Object
{
public:
    // A font by its name.
    struct SystemFontArgs : public ObjectFactoryArgs
    {
        String name;
        u32 size = 0;
        Color color = Color::White();
        bool bold = false;
        bool italic = false;
    };
    // One of the ten kinds of user-interface font; size 0 is the kind's own.
    struct SystemTypeFontArgs : public ObjectFactoryArgs
    {
        u32 type = 0;
        u32 size = 0;
        Color color = Color::White();
    };

    virtual const Color& GetColor() const = 0;
};

} // namespace VARO
