// The choice of grid class by field type.

#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/CustomPlanarConnectionField.h"
#include "ConnectionFields/KinetraKnobArrayConnectionField.h"
#include "ConnectionFields/KnobArrayConnectionField.h"
#include "ConnectionFields/NoTubeArrayConnectionField.h"
#include "ConnectionFields/PlanarFieldType.h"
#include "ConnectionFields/SecondaryPinArrayConnectionField.h"
#include "ConnectionFields/SecondaryPinConnectionField.h"
#include "ConnectionFields/TubeArrayConnectionField.h"
#include "ConnectionFields/TubeConnectionField.h"
#include "ConnectionFields/TubeRibArrayConnectionField.h"

namespace VARO {

namespace {

// Picks the concrete class from the type and also passes the type to the constructor, so one class
// can serve several types. The grid comes back without a size; Create sets that afterwards.
RefPointer<ConnectionFieldPlanar> MakeGrid(const Matrix3D& transformation, u32 type)
{
    switch (type)
    {
    case PlanarFieldType::KnobArray:
        return Make<KnobArrayConnectionField>(type, transformation);
    case PlanarFieldType::KinetraKnobArray:
        return Make<KinetraKnobArrayConnectionField>(type, transformation);
    case PlanarFieldType::TubeRibArray:
        return Make<TubeRibArrayConnectionField>(type, transformation);
    case PlanarFieldType::TubeArray:
        return Make<TubeArrayConnectionField>(type, transformation);
    case PlanarFieldType::SecondaryPinArray:
        return Make<SecondaryPinArrayConnectionField>(type, transformation);
    case PlanarFieldType::SecondaryPin:
        return Make<SecondaryPinConnectionField>(type, transformation);
    case PlanarFieldType::Tube:
        return Make<TubeConnectionField>(type, transformation);
    case PlanarFieldType::NoTubeArray:
        return Make<NoTubeArrayConnectionField>(type, transformation);
    // Both custom types build the same class, and only the type value handed to the constructor
    // tells them apart.
    case PlanarFieldType::CustomEven:
    case PlanarFieldType::CustomOdd:
        return Make<CustomPlanarConnectionField>(type, transformation);
    // A type that is no planar grid gives null, which Create passes on to its own caller.
    default:
        return nullptr;
    }
}

} // namespace

// Callers get either a grid whose size was accepted or null, never a half-built one, so they must
// test the result before using it.
RefPointer<ConnectionFieldPlanar> ConnectionFieldPlanar::Create(const Matrix3D& transformation, u32 type,
                                                                u32 width, u32 height)
{
    RefPointer<ConnectionFieldPlanar> field = MakeGrid(transformation, type);
    // The null test has to come first, because SetSize is called through the pointer. When the
    // size is refused, returning null lets the local RefPointer drop the new grid.
    if (!field || !field->SetSize(width, height))
        return nullptr;
    return field;
}

} // namespace VARO
