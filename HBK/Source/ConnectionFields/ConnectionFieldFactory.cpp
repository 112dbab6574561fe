/*
 * Builds connection fields in two steps: GetKindOfElement turns an element name into a kind
 * number, and Create turns that number and the attribute values into a field. A kind has to appear
 * both in the name table and in the switch; with only the table entry, its name is recognised but
 * Create returns null.
 */
#include "ConnectionFields/ConnectionFieldFactory.h"

#include "ConnectionFields/ConnectionFieldKindCreators.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"

#include <cstring>

namespace VARO {

namespace {

struct ElementKind
{
    const char* name;
    u32 kind;
};

// The element names as primitive files spell them ("Axel" included).
constexpr ElementKind ElementKinds[] = {
    {"Simple2DField", ConnectionFieldKind::Planar},
    {"Custom2DField", ConnectionFieldKind::Planar},
    {"Hinge", ConnectionFieldKind::Hinge},
    {"Axel", ConnectionFieldKind::Axle},
    {"Ball", ConnectionFieldKind::Ball},
    {"Fixed", ConnectionFieldKind::Fixed},
    {"Rail", ConnectionFieldKind::Rail},
    {"Slider", ConnectionFieldKind::Slider},
};

} // namespace

bool ConnectionFieldFactory::GetKindOfElement(const char* elementName, u32& kind)
{
    if (!elementName)
        return false;
    // The match is exact, including case, and kind is written only on a hit, so a caller must look
    // at the returned flag before using it.
    for (const ElementKind& entry : ElementKinds)
    {
        if (std::strcmp(entry.name, elementName) == 0)
        {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

RefPointer<ConnectionField> ConnectionFieldFactory::Create(u32 kind, const CreateArgs& args)
{
    switch (kind)
    {
    // Two element names share this kind, so nothing from here on can tell which of them the
    // element had.
    case ConnectionFieldKind::Planar:
        return ConnectionFieldPlanar::Create(args.transformation, args.type, args.width, args.height);
    case ConnectionFieldKind::Hinge:
        return CreateHingeConnectionField(args);
    case ConnectionFieldKind::Axle:
        return CreateAxleConnectionField(args);
    case ConnectionFieldKind::Ball:
        return CreateBallConnectionField(args);
    case ConnectionFieldKind::Fixed:
        return CreateFixedConnectionField(args);
    case ConnectionFieldKind::Rail:
        return CreateRailConnectionField(args);
    case ConnectionFieldKind::Slider:
        return CreateSliderConnectionField(args);
    default:
        return nullptr;
    }
}

} // namespace VARO
