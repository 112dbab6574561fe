#include "BrickLibrary/AssemblyFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/FlexibleFamilies.h"
#include "ConnectionFields/AxleFieldType.h"
#include "ConnectionFields/ConnectionFieldFixed.h"

#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace VARO {

namespace {

// LDraw colour numbers of the parts.
constexpr u32 Black = 0;
constexpr u32 White = 15;
constexpr u32 Yellow = 14;
constexpr u32 Red = 4;
constexpr u32 Blue = 1;
constexpr u32 LightGrey = 71;
constexpr u32 DarkGrey = 72;
constexpr u32 ClearGlass = 47;

Matrix3D FrameMatrix(const DesignFrame& frame)
{
    Matrix3D matrix;
    if (frame.degrees != 0.0f)
        matrix.SetRotation(frame.axis, frame.degrees * std::numbers::pi_v<float> / 180.0f);
    matrix.SetTranslation(frame.translation);
    return matrix;
}

bool HasType(const DesignField& field, u32 type)
{
    for (const DesignAttribute& attribute : field.attributes)
        if (attribute.name == AString("type"))
            return std::strtoul(attribute.value.GetData(), nullptr, 10) == type;
    return false;
}

// Which field of a part another part is placed by: the nth of that element and type.
struct FieldChoice
{
    const char* element;
    u32 type;
    u32 nth = 0;
};

// The chosen field; a missing one is a fault of the tables, found at once.
const DesignField& ChosenField(const BrickCatalog& catalog, u32 designID, const FieldChoice& choice)
{
    const BrickDesign* design = catalog.Find(designID);
    u32 seen = 0;
    if (design != nullptr)
    {
        for (const DesignField& field : design->fields)
        {
            if (field.element == AString(choice.element) && HasType(field, choice.type) &&
                seen++ == choice.nth)
                return field;
        }
    }
    std::fprintf(stderr, "brickgen: design %u has no field %s %u #%u\n", designID, choice.element,
                 choice.type, choice.nth);
    std::abort();
}

bool FindAttribute(const DesignField& field, const char* name, float& value)
{
    for (const DesignAttribute& attribute : field.attributes)
    {
        if (attribute.name == AString(name))
        {
            value = std::strtof(attribute.value.GetData(), nullptr);
            return true;
        }
    }
    return false;
}

// What the joint of two fields placed on one another lets the placed part do. A hinge turns
// about its y axis within the limits its even-typed half carries; those measure the odd
// half's turn against the even one the other way round, so a placed odd half turns within
// them negated. A fixed joint whose both halves ask only their y axes to agree turns about
// y all round; any other stays rigid.
LDrawAssemblyJoint JointOf(const DesignField& own, const DesignField& theirs, u32 ownType,
                           const Matrix3D& frame)
{
    constexpr float HalfTurn = std::numbers::pi_v<float>;
    LDrawAssemblyJoint joint;
    joint.present = own.element == AString("Hinge") || own.element == AString("Fixed");
    joint.point = frame.GetTranslation();
    if (own.element == AString("Hinge"))
    {
        joint.turns = true;
        joint.minimum = -HalfTurn;
        joint.maximum = HalfTurn;
        const bool ownIsEven = ownType % 2 == 0;
        const DesignField& even = ownIsEven ? own : theirs;
        float minimum = 0.0f;
        float maximum = 0.0f;
        if (FindAttribute(even, "LimMin", minimum) && FindAttribute(even, "LimMax", maximum))
        {
            joint.minimum = ownIsEven ? minimum : -maximum;
            joint.maximum = ownIsEven ? maximum : -minimum;
        }
    }
    else if (own.element == AString("Fixed"))
    {
        float ownAxes = 0.0f;
        float theirAxes = 0.0f;
        const float yOnly = static_cast<float>(ConnectionFieldFixed::AxisYOnly);
        joint.turns = FindAttribute(own, "axes", ownAxes) && FindAttribute(theirs, "axes", theirAxes) &&
                      ownAxes == yOnly && theirAxes == yOnly;
        if (joint.turns)
        {
            joint.minimum = -HalfTurn;
            joint.maximum = HalfTurn;
        }
    }
    if (joint.turns)
        joint.axis = Vector3(frame.m[4], frame.m[5], frame.m[6]);
    return joint;
}

class AssemblyMaker
{
public:
    AssemblyMaker(const BrickCatalog& library, u32 designID, const char* name, const char* ldrawName)
        : catalog(library)
    {
        assembly.designID = designID;
        assembly.name = AString(name);
        assembly.ldrawName = AString(ldrawName);
    }

    // The first part; the assembly's coordinates are its own.
    AssemblyMaker& Base(u32 designID, u32 colour) { return Add(designID, Matrix3D(), Count(), colour); }

    // A part whose field sits on a field of an earlier part, unturned.
    AssemblyMaker& OnField(u32 designID, u32 colour, const FieldChoice& own, u32 on,
                           const FieldChoice& theirs)
    {
        const AssemblyPart& reference = assembly.parts[on];
        const DesignField& ownField = ChosenField(catalog, designID, own);
        const DesignField& theirField = ChosenField(catalog, reference.designID, theirs);
        Matrix3D inverse;
        inverse.Invert(FrameMatrix(ownField.frame));
        const Matrix3D jointFrame = reference.placement * FrameMatrix(theirField.frame);
        Add(designID, jointFrame * inverse, on, colour);
        AssemblyPart& added = assembly.parts.GetLast();
        added.joint = JointOf(ownField, theirField, own.type, jointFrame);
        added.joint.on = on;
        return *this;
    }

    // A part placed by a move from an earlier part.
    AssemblyMaker& MovedFrom(u32 designID, u32 colour, u32 on, const Vector3& move)
    {
        Matrix3D offset;
        offset.SetTranslation(move);
        return Add(designID, assembly.parts[on].placement * offset, on, colour);
    }

    // The assembly is a wire whose parts are these designs.
    AssemblyMaker& Wire(const char* designIDs)
    {
        assembly.wire = AString(designIDs);
        return *this;
    }

    BrickAssembly Take() { return std::move(assembly); }

private:
    u32 Count() const { return assembly.parts.GetSize(); }

    AssemblyMaker& Add(u32 designID, const Matrix3D& placement, u32 on, u32 colour)
    {
        AssemblyPart part;
        part.designID = designID;
        part.placement = placement;
        part.placedOn = on;
        part.ldrawColour = colour;
        assembly.parts.Append(part);
        return *this;
    }

    const BrickCatalog& catalog;
    BrickAssembly assembly;
};

// Field types the figure, the joints and the window's pane meet by.
constexpr u32 BodyUnder = 4;
constexpr u32 BodyOver = 5;
constexpr u32 HandSocket = 6;
constexpr u32 WristPin = 7;
constexpr u32 ArmShoulder = 200;
constexpr u32 BodyShoulder = 201;
constexpr u32 WindowSlot = 42;
constexpr u32 WindowPane = 43;

void AddJoints(BrickCatalog& catalog)
{
    catalog.AddAssembly(AssemblyMaker(catalog, 73983, "Hinge Plate 1x4 Swivel", "2429c01")
                            .Base(2429, LightGrey)
                            .OnField(2430, LightGrey, {"Hinge", 3}, 0, {"Hinge", 2})
                            .Take());
    catalog.AddAssembly(AssemblyMaker(catalog, 75101, "Hinge Brick 1x4 Swivel", "3830c01")
                            .Base(3831, LightGrey)
                            .OnField(3830, LightGrey, {"Hinge", 7}, 0, {"Hinge", 6})
                            .Take());
    catalog.AddAssembly(AssemblyMaker(catalog, 75102, "Hinge Brick 1x2", "3937c01")
                            .Base(3937, LightGrey)
                            .OnField(3938, LightGrey, {"Hinge", 5}, 0, {"Hinge", 4})
                            .Take());
    catalog.AddAssembly(AssemblyMaker(catalog, 73587, "Lever Small", "73587")
                            .Base(4592, Black)
                            .OnField(4593, Black, {"Hinge", 13}, 0, {"Hinge", 12})
                            .Take());
    catalog.AddAssembly(AssemblyMaker(catalog, 73081, "Steering Column with Wheel", "3829c01")
                            .Base(3829, Red)
                            .OnField(3828, Black, {"Hinge", 17}, 0, {"Hinge", 16})
                            .Take());
    catalog.AddAssembly(AssemblyMaker(catalog, 74340, "Turntable 2x2", "3680c01")
                            .Base(3680, Black)
                            .OnField(3679, LightGrey, {"Hinge", 9}, 0, {"Hinge", 8})
                            .Take());
    // The rod stands out to its full length, where the spring leaves it.
    catalog.AddAssembly(AssemblyMaker(catalog, 75103, "Shock Absorber 6.5L", "731c01")
                            .Base(4255, LightGrey)
                            .MovedFrom(731, LightGrey, 0, Vector3(0.0f, 5.2f, 0.0f))
                            .Take());
}

void AddWheelsAndWindows(BrickCatalog& catalog)
{
    catalog.AddAssembly(AssemblyMaker(catalog, 75104, "Wheel 30.4x20 with Tyre", "56145c01")
                            .Base(56145, LightGrey)
                            .MovedFrom(44309, Black, 0, Vector3())
                            .Take());
    catalog.AddAssembly(AssemblyMaker(catalog, 75105, "Wheel 8x6 with Tyre", "4624c01")
                            .Base(4624, White)
                            .MovedFrom(3641, Black, 0, Vector3())
                            .Take());
    catalog.AddAssembly(AssemblyMaker(catalog, 75106, "Window 1x2x2 with Glass", "60592c01")
                            .Base(60592, White)
                            .OnField(60601, ClearGlass, {"Fixed", WindowPane}, 0, {"Fixed", WindowSlot})
                            .Take());
}

// The figure's halves, and the whole figure from its parts. The right side of the figure
// is its -x side.
void AddFigures(BrickCatalog& catalog)
{
    catalog.AddAssembly(AssemblyMaker(catalog, 73200, "Figure Hips and Legs", "970c00")
                            .Base(3815, Blue)
                            .OnField(3816, Blue, {"Fixed", BodyUnder}, 0, {"Fixed", BodyOver, 1})
                            .OnField(3817, Blue, {"Fixed", BodyUnder}, 0, {"Fixed", BodyOver, 2})
                            .Take());
    catalog.AddAssembly(AssemblyMaker(catalog, 76382, "Figure Torso with Arms and Hands", "973c00")
                            .Base(3814, Red)
                            .OnField(3818, Red, {"Hinge", ArmShoulder}, 0, {"Hinge", BodyShoulder, 1})
                            .OnField(3819, Red, {"Hinge", ArmShoulder}, 0, {"Hinge", BodyShoulder, 0})
                            .OnField(3820, Yellow, {"Fixed", HandSocket}, 1, {"Fixed", WristPin})
                            .OnField(3820, Yellow, {"Fixed", HandSocket}, 2, {"Fixed", WristPin})
                            .Take());
    // The whole figure below the neck, the torso on the hips' top. The head stays a brick of
    // its own (a part of an assembly is offered only within it), so that it also goes on
    // the skeleton torso.
    catalog.AddAssembly(AssemblyMaker(catalog, 75107, "Figure without Head", "75107")
                            .Base(3815, Blue)
                            .OnField(3816, Blue, {"Fixed", BodyUnder}, 0, {"Fixed", BodyOver, 1})
                            .OnField(3817, Blue, {"Fixed", BodyUnder}, 0, {"Fixed", BodyOver, 2})
                            .OnField(3814, Red, {"Fixed", BodyUnder}, 0, {"Fixed", BodyOver, 0})
                            .OnField(3818, Red, {"Hinge", ArmShoulder}, 3, {"Hinge", BodyShoulder, 1})
                            .OnField(3819, Red, {"Hinge", ArmShoulder}, 3, {"Hinge", BodyShoulder, 0})
                            .OnField(3820, Yellow, {"Fixed", HandSocket}, 4, {"Fixed", WristPin})
                            .OnField(3820, Yellow, {"Fixed", HandSocket}, 5, {"Fixed", WristPin})
                            .Take());
}

// An electric wire: the cable goes into the side of a plug at either end.
void AddWire(BrickCatalog& catalog)
{
    const u32 pinHole = AxleFieldType::PinHole;
    const u32 pin = AxleFieldType::Pin;
    char parts[32];
    std::snprintf(parts, sizeof parts, "%u,%u", FlexibleFamilies::WirePlug, FlexibleFamilies::WireCable);
    catalog.AddAssembly(
        AssemblyMaker(catalog, AssemblyFamilies::Wire, "Wire 4L with Plugs", "kivmaker-900200")
            .Base(FlexibleFamilies::WireCable, Black)
            .OnField(FlexibleFamilies::WirePlug, DarkGrey, {"Axel", pinHole, 1}, 0, {"Axel", pin, 0})
            .OnField(FlexibleFamilies::WirePlug, DarkGrey, {"Axel", pinHole, 0}, 0, {"Axel", pin, 1})
            .Wire(parts)
            .Take());
}

} // namespace

void AssemblyFamilies::AddTo(BrickCatalog& catalog)
{
    AddJoints(catalog);
    AddWheelsAndWindows(catalog);
    AddFigures(catalog);
    AddWire(catalog);
}

} // namespace VARO
