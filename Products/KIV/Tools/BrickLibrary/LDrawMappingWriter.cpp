#include "BrickLibrary/LDrawMappingWriter.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/LDrawColours.h"
#include "BrickLibrary/LDrawFrames.h"
#include "BrickLibrary/LibraryXML.h"
#include "Resources/XMLDOM.h"

#include <cstdio>
#include <numbers>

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
    {3040, "3040b"}, {3665, "3665a"}, {4073, "6141"},  {3070, "3070b"}, {3069, "3069b"},
    {3068, "3068b"}, {3062, "3062b"}, {3794, "3794b"}, {3626, "3626b"}, {60616, "60616a"},
    // Numbers the LDraw library files under another part: the 1x2x2 brick's current mould,
    // the figure's torso and the string with its end studs, complete.
    {3245, "3245c"}, {3814, "973"},     {63141, "76384"},
    // The steering column's stand alone: under its bare number that library holds the stand
    // with its wheel.
    {3829, "3829a"},
};

// Designs numbered like real parts that they are not: the play ball's launcher and shooter,
// the ball itself, the robot's neck and arm, and the flexible rod; and the electric wire's
// parts, which have numbers of our own. The skeleton's arm and legs and the robot's torso
// and legs are the LDraw library's parts of those numbers and go by them.
const struct
{
    u32 designID;
    const char* name;
} OwnNames[] = {{3, "kivmaker-3"},         {41533, "kivmaker-41533"},   {43121, "kivmaker-43121"},
                {30377, "kivmaker-30377"}, {30529, "kivmaker-30529"},   {58124, "kivmaker-58124"},
                {900201, "kivmaker-900201"}, {900202, "kivmaker-900202"}};

// Names earlier libraries exported these designs under: files written then still read
// back. Under their own names the figure parts took the frame of a design without a
// measured one.
const struct
{
    u32 designID;
    const char* name;
    bool unmeasured;
} FormerNames[] = {{63141, "14226c11", false},      {6265, "kivmaker-6265", true},
                   {6266, "kivmaker-6266", true},   {30375, "kivmaker-30375", true},
                   {30376, "kivmaker-30376", true}, {3829, "3829", false}};

constexpr float LDrawUnitsPerModelUnit = 25.0f;

void AddTransformation(XMLDOMNode& mapping, const AString& name, const Matrix3D& correction)
{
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
    const float flip[3] = {1.0f, -1.0f, -1.0f};
    Matrix3D correction;
    for (u32 row = 0; row < 3; ++row)
    {
        for (u32 column = 0; column < 3; ++column)
            correction.m[4 * column + row] = flip[row] * static_cast<float>(frame.rotation[3 * row + column]);
        correction.m[12 + row] = flip[row] * frame.translation[row] / LDrawUnitsPerModelUnit;
    }
    return correction;
}

void AddBrickRow(XMLDOMNode& mapping, const AString& name, u32 designID, const Matrix3D& correction)
{
    XMLDOMNode& brick = AddElement(mapping, "Brick");
    brick.SetAttribute(String("ldraw"), LibraryXML::FromUTF8(name));
    brick.SetAttribute(String("varo"), Number(designID));
    AddTransformation(mapping, name, correction);
}

// A design's former names come first: reading the file, the last row of a design is the
// name it is written under.
void AddDesign(XMLDOMNode& mapping, const BrickDesign& design)
{
    for (const auto& former : FormerNames)
    {
        if (former.designID != design.designID)
            continue;
        AString name(former.name);
        name.Append(".dat");
        AddBrickRow(mapping, name, design.designID,
                    former.unmeasured ? LDrawMappingWriter::GetUnmeasuredCorrection(design)
                                      : LDrawMappingWriter::GetCorrection(design));
    }
    AddBrickRow(mapping, LDrawMappingWriter::GetLDrawName(design.designID), design.designID,
                LDrawMappingWriter::GetCorrection(design));
}

// The twelve numbers of a placement in the order of an LDraw part line: the translation,
// then the three columns.
void SetPlacement(XMLDOMNode& row, const Matrix3D& placement)
{
    static constexpr u32 Elements[] = {12, 13, 14, 0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (u32 i = 0; i < 12; ++i)
    {
        char name[8];
        std::snprintf(name, sizeof(name), "m%u", i);
        row.SetAttribute(String(name), Number(placement.m[Elements[i]]));
    }
}

// The assembly's coordinates are those of its first part, so it takes that part's
// correction.
void AddAssembly(XMLDOMNode& mapping, const BrickCatalog& catalog, const BrickAssembly& assembly)
{
    AString name = assembly.ldrawName;
    name.Append(".dat");
    const BrickDesign* base = catalog.Find(assembly.parts[0].designID);
    AddTransformation(mapping, name, base != nullptr ? LDrawMappingWriter::GetCorrection(*base) : Matrix3D());
    XMLDOMNode& row = AddElement(mapping, "Assembly");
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
    }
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
    for (const BrickDesign& design : catalog.GetDesigns())
        AddDesign(document, design);
    for (const BrickAssembly& assembly : catalog.GetAssemblies())
        AddAssembly(document, catalog, assembly);
    return document.ToUTF8(text);
}

} // namespace VARO
