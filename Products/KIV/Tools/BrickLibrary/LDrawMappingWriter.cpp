#include "BrickLibrary/LDrawMappingWriter.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/LDrawColours.h"
#include "BrickLibrary/LDrawFrames.h"
#include "BrickLibrary/LibraryXML.h"
#include "ModelIO/LDrawUnits.h"
#include "Resources/XMLDOM.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <numbers>
#include <set>
#include <string>

namespace VARO {

namespace {

using LibraryXML::AddElement;
using LibraryXML::Number;

// Our numbers whose LDraw file has another name today.
const struct
{
    u32 designID;
    const char* name;
} LDrawRenames[] = {
    {3040, "3040b"},
    {3665, "3665a"},
    {4073, "6141"},
    {3070, "3070b"},
    {3069, "3069b"},
    {3068, "3068b"},
    {3062, "3062b"},
    {3794, "3794b"},
    {3626, "3626b"},
    {60616, "60616a"},
    {2412, "2412a"},
    {2436, "2436a"},
    {2453, "2453a"},
    {3023, "3023b"},
    {3044, "3044b"},
    {3048, "3048b"},
    {32064, "32064a"},
    {32123, "32123a"},
    {3648, "3648b"},
    {3650, "3650c"},
    {3660, "3660a"},
    {3678, "3678a"},
    {3709, "3709b"},
    {3747, "3747a"},
    {3755, "3755a"},
    {3839, "3839b"},
    {4032, "4032a"},
    {4081, "4081b"},
    {4085, "4085c"},
    {4185, "4185a"},
    {41879, "41879a"},
    {4275, "4275b"},
    {4276, "4276b"},
    {4864, "4864b"},
    {4865, "4865a"},
    {48729, "48729a"},
    {60481, "60481a"},
    {73590, "73590b"},
    // Numbers the LDraw library files under another part: the 1x2x2 brick's current mould,
    // the figure's torso and the string with its end studs, complete.
    {3245, "3245c"},
    {3814, "973"},
    {63141, "76384"},
    // The steering column's stand alone: under its bare number that library holds the stand
    // with its wheel.
    {3829, "3829a"},
};

// Files the LDraw library keeps as stubs whose first line is "0 ~Moved to <current>": an
// editor of an older library wrote the part under the first name. A name moved to a design's
// or an assembly's current name reads as that design or assembly.
const struct
{
    const char* moved;
    const char* current;
} LDrawMovedNames[] = {
    {"3040", "3040b"},    {"3665", "3665a"},     {"4073", "6141"},    {"3069", "3069b"},
    {"3068", "3068b"},    {"3062", "3062b"},     {"3626", "3626b"},   {"2412", "2412a"},
    {"2436", "2436a"},    {"2453", "2453a"},     {"3023", "3023b"},   {"3044", "3044b"},
    {"3048", "3048b"},    {"32064", "32064a"},   {"32123", "32123a"}, {"3648", "3648b"},
    {"3650", "3650c"},    {"3660", "3660a"},     {"3678", "3678a"},   {"3709", "3709b"},
    {"3747", "3747a"},    {"3755", "3755a"},     {"3839", "3839b"},   {"4032", "4032a"},
    {"4081", "4081b"},    {"4085", "4085c"},     {"4185", "4185a"},   {"41879", "41879a"},
    {"4275", "4275b"},    {"4276", "4276b"},     {"4864", "4864b"},   {"4865", "4865a"},
    {"48729", "48729a"},  {"60481", "60481a"},   {"73590", "73590b"}, {"3829", "3829c01"},
    {"2429c01", "73983"}, {"970c00", "3815c01"},
};

// Assemblies that the LDraw library names otherwise than our first name for them: the
// hinge plate's and the figure's hips' shortcuts were renamed there, and the torso with its
// arms and hands, first named here after its parts, has a shortcut of its own.
const struct
{
    const char* ours;
    const char* current;
} AssemblyLDrawNames[] = {{"2429c01", "73983"}, {"970c00", "3815c01"}, {"973c00", "76382"}};

// Designs numbered like real parts that they are not: the play ball's launcher and shooter,
// the ball itself, the robot's neck and arm, and the flexible rod; and the electric wire's
// parts, which have numbers of our own. The skeleton's arm and legs and the robot's torso
// and legs are the LDraw library's parts of those numbers and go by them.
const struct
{
    u32 designID;
    const char* name;
} OwnNames[] = {{3, "kivmaker-3"},           {41533, "kivmaker-41533"},  {43121, "kivmaker-43121"},
                {30377, "kivmaker-30377"},   {30529, "kivmaker-30529"},  {58124, "kivmaker-58124"},
                {900201, "kivmaker-900201"}, {900202, "kivmaker-900202"}};

// Names earlier libraries exported these designs under: files written then still read
// back. Under their own names the figure parts took the frame of a design without a
// measured one. The stand's bare number is also the whole steering column's today (LDraw
// moved it there): beside the wheel's line it reads as the stand, alone as the whole.
const struct
{
    u32 designID;
    const char* name;
    bool unmeasured;
} FormerNames[] = {{63141, "14226c11", false},      {6265, "kivmaker-6265", true},
                   {6266, "kivmaker-6266", true},   {30375, "kivmaker-30375", true},
                   {30376, "kivmaker-30376", true}, {3829, "3829", false}};

AString FileName(const char* stem)
{
    AString name(stem);
    name.Append(".dat");
    return name;
}

// The rows of the mapping file: every name has one transformation row, names compared
// without case as LDraw's file names are.
class MappingRows
{
public:
    explicit MappingRows(XMLDOMNode& document) : mapping(document) {}

    XMLDOMNode& Document() { return mapping; }
    void AddTransformation(const AString& name, const Matrix3D& correction);

private:
    XMLDOMNode& mapping;
    std::set<std::string> transformed;
};

std::string Lowered(const AString& name)
{
    std::string text(name.GetData(), name.GetLength());
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The names LDraw's stubs move to `current`, with ".dat".
BasicArray<AString> NamesMovedTo(const AString& current)
{
    BasicArray<AString> names;
    for (const auto& moved : LDrawMovedNames)
    {
        if (Lowered(FileName(moved.current)) == Lowered(current))
            names.Append(FileName(moved.moved));
    }
    return names;
}

void MappingRows::AddTransformation(const AString& name, const Matrix3D& correction)
{
    if (!transformed.insert(Lowered(name)).second)
        return;
    Vector3 axis(0.0f, 1.0f, 0.0f);
    float angle = 0.0f;
    correction.GetAxisAngle(axis, angle);
    const Vector3 move = correction.GetTranslation();
    XMLDOMNode& row = AddElement(mapping, "Transformation");
    row.SetAttribute(String("ldraw"), LibraryXML::FromUTF8(name));
    row.SetAttribute(String("tx"), LibraryXML::ExactNumber(move.x));
    row.SetAttribute(String("ty"), LibraryXML::ExactNumber(move.y));
    row.SetAttribute(String("tz"), LibraryXML::ExactNumber(move.z));
    row.SetAttribute(String("ax"), LibraryXML::ExactNumber(axis.x));
    row.SetAttribute(String("ay"), LibraryXML::ExactNumber(axis.y));
    row.SetAttribute(String("az"), LibraryXML::ExactNumber(axis.z));
    row.SetAttribute(String("angle"), LibraryXML::ExactNumber(angle));
}

// The correction from a measured frame: q = 25 F C(p) = R (25 p) + t gives C(p) = F R p + F t / 25.
Matrix3D CorrectionFromFrame(const LDrawFrames::Frame& frame)
{
    Matrix3D correction;
    for (u32 row = 0; row < 3; ++row)
    {
        const float flip = LDrawUnits::AxisFlip[row];
        for (u32 column = 0; column < 3; ++column)
            correction.m[4 * column + row] = flip * static_cast<float>(frame.rotation[3 * row + column]);
    }
    correction.SetTranslation(
        LDrawUnits::FromLDraw(Vector3(frame.translation[0], frame.translation[1], frame.translation[2])));
    return correction;
}

void AddBrickRow(MappingRows& rows, const AString& name, u32 designID, const Matrix3D& correction)
{
    XMLDOMNode& brick = AddElement(rows.Document(), "Brick");
    brick.SetAttribute(String("ldraw"), LibraryXML::FromUTF8(name));
    brick.SetAttribute(String("varo"), Number(designID));
    rows.AddTransformation(name, correction);
}

// A design's former names and the names LDraw moved to its current one come first: reading
// the file, the last row of a design is the name it is written under.
void AddDesign(MappingRows& rows, const BrickDesign& design)
{
    for (const auto& former : FormerNames)
    {
        if (former.designID != design.designID)
            continue;
        AddBrickRow(rows, FileName(former.name), design.designID,
                    former.unmeasured ? LDrawMappingWriter::GetUnmeasuredCorrection(design)
                                      : LDrawMappingWriter::GetCorrection(design));
    }
    const AString current = LDrawMappingWriter::GetLDrawName(design.designID);
    for (const AString& moved : NamesMovedTo(current))
        AddBrickRow(rows, moved, design.designID, LDrawMappingWriter::GetCorrection(design));
    AddBrickRow(rows, current, design.designID, LDrawMappingWriter::GetCorrection(design));
}

// The twelve numbers of a placement in the order of an LDraw part line: the translation,
// then the three columns.
void SetPlacement(XMLDOMNode& row, const Matrix3D& placement)
{
    for (u32 i = 0; i < 12; ++i)
    {
        char name[8];
        std::snprintf(name, sizeof(name), "m%u", i);
        row.SetAttribute(String(name), Number(placement.m[LDrawUnits::PartLineElements[i]]));
    }
}

// How the part hangs on an earlier one, for the import to keep a pose within the joint:
// "on" the part's index, "jx jy jz" the joint's point, "ax ay az" the axis it turns about
// with "min" "max" its limits (only for a joint that turns).
void SetJoint(XMLDOMNode& row, const AssemblyPart& part)
{
    if (!part.joint.present)
        return;
    row.SetAttribute(String("on"), Number(part.placedOn));
    const Vector3& point = part.joint.point;
    row.SetAttribute(String("jx"), LibraryXML::ExactNumber(point.x));
    row.SetAttribute(String("jy"), LibraryXML::ExactNumber(point.y));
    row.SetAttribute(String("jz"), LibraryXML::ExactNumber(point.z));
    if (!part.joint.turns)
        return;
    const Vector3& axis = part.joint.axis;
    row.SetAttribute(String("ax"), LibraryXML::ExactNumber(axis.x));
    row.SetAttribute(String("ay"), LibraryXML::ExactNumber(axis.y));
    row.SetAttribute(String("az"), LibraryXML::ExactNumber(axis.z));
    row.SetAttribute(String("min"), LibraryXML::ExactNumber(part.joint.minimum));
    row.SetAttribute(String("max"), LibraryXML::ExactNumber(part.joint.maximum));
}

// Every name an LDraw file may give the assembly: ours, the LDraw library's current one, and
// the names that library moved to either.
BasicArray<AString> AssemblyNames(const BrickAssembly& assembly)
{
    BasicArray<AString> names;
    const auto add = [&names](const AString& name) {
        for (const AString& known : names)
        {
            if (Lowered(known) == Lowered(name))
                return;
        }
        names.Append(name);
    };
    add(FileName(assembly.ldrawName.GetData()));
    for (const auto& renamed : AssemblyLDrawNames)
    {
        if (assembly.ldrawName == AString(renamed.ours))
            add(FileName(renamed.current));
    }
    for (u32 index = 0; index < names.GetSize(); ++index)
    {
        for (const AString& moved : NamesMovedTo(names[index]))
            add(moved);
    }
    return names;
}

// One assembly row with its parts under one of the assembly's names. The assembly's
// coordinates are those of its first part, so it takes that part's correction.
void AddAssemblyRow(MappingRows& rows, const BrickCatalog& catalog, const BrickAssembly& assembly,
                    const AString& name)
{
    const BrickDesign* base = catalog.Find(assembly.parts[0].designID);
    rows.AddTransformation(name, base != nullptr ? LDrawMappingWriter::GetCorrection(*base) : Matrix3D());
    XMLDOMNode& row = AddElement(rows.Document(), "Assembly");
    row.SetAttribute(String("ldraw"), LibraryXML::FromUTF8(name));
    row.SetAttribute(String("varo"), Number(assembly.designID));
    for (const char* axis : {"tx", "ty", "tz"})
        row.SetAttribute(String(axis), Number(0.0f));
    for (const AssemblyPart& part : assembly.parts)
    {
        XMLDOMNode& partRow = AddElement(row, "Part");
        partRow.SetAttribute(String("ldraw"),
                             LibraryXML::FromUTF8(LDrawMappingWriter::GetLDrawName(part.designID)));
        partRow.SetAttribute(String("color"), Number(part.ldrawColour));
        SetPlacement(partRow, part.placement);
        SetJoint(partRow, part);
    }
}

void AddAssembly(MappingRows& rows, const BrickCatalog& catalog, const BrickAssembly& assembly)
{
    for (const AString& name : AssemblyNames(assembly))
        AddAssemblyRow(rows, catalog, assembly, name);
}

} // namespace

AString LDrawMappingWriter::GetLDrawName(u32 designID)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%u.dat", designID);
    for (const auto& rename : LDrawRenames)
        if (rename.designID == designID)
            std::snprintf(name, sizeof(name), "%s.dat", rename.name);
    for (const auto& own : OwnNames)
        if (own.designID == designID)
            std::snprintf(name, sizeof(name), "%s.dat", own.name);
    return AString(name);
}

Vector3 LDrawMappingWriter::GetLDrawOrigin(const BrickDesign& design)
{
    const Vector3 middle = (design.outline.min + design.outline.max) * 0.5f;
    return Vector3(middle.x, design.outline.max.y, middle.z);
}

float LDrawMappingWriter::GetLDrawTurn(const BrickDesign& design)
{
    const Vector3 size = design.outline.max - design.outline.min;
    return size.z > size.x + 0.01f ? std::numbers::pi_v<float> / 2 : 0.0f;
}

Matrix3D LDrawMappingWriter::GetCorrection(const BrickDesign& design)
{
    if (const LDrawFrames::Frame* frame = LDrawFrames::Find(design.designID))
        return CorrectionFromFrame(*frame);
    return GetUnmeasuredCorrection(design);
}

Matrix3D LDrawMappingWriter::GetUnmeasuredCorrection(const BrickDesign& design)
{
    // A point p of the design goes to turn(p - origin) in the LDraw part's frame.
    Matrix3D correction;
    const float turn = GetLDrawTurn(design);
    if (turn != 0.0f)
        correction.SetRotation(Vector3(0.0f, 1.0f, 0.0f), turn);
    Matrix3D rotation = correction;
    const Vector3 origin = GetLDrawOrigin(design);
    correction.SetTranslation(Vector3() - origin * rotation);
    return correction;
}

bool LDrawMappingWriter::Write(const BrickCatalog& catalog, AString& text)
{
    XMLDOM document(String("LDrawMapping"));
    document.SetAttribute(String("versionMajor"), String("1"));
    document.SetAttribute(String("versionMinor"), String("0"));
    for (const LDrawColours::Row& colour : LDrawColours::MapMaterials())
    {
        XMLDOMNode& row = AddElement(document, "Material");
        row.SetAttribute(String("ldraw"), Number(colour.colour));
        row.SetAttribute(String("varo"), Number(colour.materialID));
    }
    MappingRows rows(document);
    for (const BrickDesign& design : catalog.GetDesigns())
        AddDesign(rows, design);
    for (const BrickAssembly& assembly : catalog.GetAssemblies())
        AddAssembly(rows, catalog, assembly);
    return document.ToUTF8(text);
}

} // namespace VARO
