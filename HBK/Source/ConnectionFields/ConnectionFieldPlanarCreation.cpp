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

RefPointer<ConnectionFieldPlanar> MakeGrid(const Matrix3D& transformation, u32 type)
{
    switch (type)
    {
    case PlanarFieldType::KnobArray:
        return RefPointer<ConnectionFieldPlanar>(new KnobArrayConnectionField(type, transformation));
    case PlanarFieldType::KinetraKnobArray:
        return RefPointer<ConnectionFieldPlanar>(new KinetraKnobArrayConnectionField(type, transformation));
    case PlanarFieldType::TubeRibArray:
        return RefPointer<ConnectionFieldPlanar>(new TubeRibArrayConnectionField(type, transformation));
    case PlanarFieldType::TubeArray:
        return RefPointer<ConnectionFieldPlanar>(new TubeArrayConnectionField(type, transformation));
    case PlanarFieldType::SecondaryPinArray:
        return RefPointer<ConnectionFieldPlanar>(new SecondaryPinArrayConnectionField(type, transformation));
    case PlanarFieldType::SecondaryPin:
        return RefPointer<ConnectionFieldPlanar>(new SecondaryPinConnectionField(type, transformation));
    case PlanarFieldType::Tube:
        return RefPointer<ConnectionFieldPlanar>(new TubeConnectionField(type, transformation));
    case PlanarFieldType::NoTubeArray:
        return RefPointer<ConnectionFieldPlanar>(new NoTubeArrayConnectionField(type, transformation));
    case PlanarFieldType::CustomEven:
    case PlanarFieldType::CustomOdd:
        return RefPointer<ConnectionFieldPlanar>(new CustomPlanarConnectionField(type, transformation));
    default:
        return nullptr;
    }
}

} // namespace

RefPointer<ConnectionFieldPlanar> ConnectionFieldPlanar::Create(const Matrix3D& transformation, u32 type,
                                                                u32 width, u32 height)
{
    RefPointer<ConnectionFieldPlanar> field = MakeGrid(transformation, type);
    if (!field || !field->SetSize(width, height))
        return nullptr;
    return field;
}

} // namespace VARO
