#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "ConnectionFields/ConnectionField.h"

namespace VARO {

// Creates the field of one connectivity element of a primitive file, whatever its kind.
class ConnectionFieldFactory
{
public:
    static constexpr u32 FlexAttributeCount = 5;

    // The attribute values of the element; each kind reads the ones it has.
    struct CreateArgs
    {
        Matrix3D transformation;
        u32 type = 0;
        // Planar grids.
        u32 width = 0;
        u32 height = 0;
        // Axles, rails and sliders.
        float length = 0.0f;
        bool startCapped = false;
        bool endCapped = false;
        bool grabbing = false;
        bool requireGrabbing = false;
        // Hinges.
        bool oriented = false;
        bool hasLimits = false;
        float limitMinimum = 0.0f;
        float limitMaximum = 0.0f;
        float flippedLimitMinimum = 0.0f;
        float flippedLimitMaximum = 0.0f;
        // Fixed fields.
        u32 axes = 0;
        // Balls.
        bool hasFlexAttributes = false;
        float flexAttributes[FlexAttributeCount] = {};
    };

    // The kind of a connectivity element name ("Simple2DField", "Hinge", "Axel", ...);
    // false for any other name.
    static bool GetKindOfElement(const char* elementName, u32& kind);

    // The new field (the only reference to it), or null when the kind's creation refuses
    // the values or the kind is unknown.
    static RefPointer<ConnectionField> Create(u32 kind, const CreateArgs& args);
};

} // namespace VARO
