#include "BrickLibrary/LDrawMappingWriter.h"

#include "BrickLibrary/AssemblyFamilies.h"
#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/FlexibleFamilies.h"
#include "BrickLibrary/LDrawColours.h"
#include "BrickLibrary/LDrawFrames.h"
#include "BrickLibrary/LibraryXML.h"
#include "ModelIO/LDrawUnits.h"
#include "Resources/XMLDOM.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace VARO {

namespace {

using LibraryXML::AddElement;
using LibraryXML::Number;

// What the LDraw library keeps under the bare number of a design it names otherwise.
enum BareNumber
{
    // A stub "0 ~Moved to <the design's name>": older editors wrote the design under it.
    MovedToTheName,
    // Another file; where it reads as the design, the tables below say so.
    KeptOtherwise,
};

// Our numbers whose LDraw file has another name today.
const struct
{
    u32 designID;
    const char* name;
    BareNumber number;
} LDrawRenames[] = {
    {3040, "3040b", MovedToTheName},
    {3665, "3665a", MovedToTheName},
    {4073, "6141", MovedToTheName},
    {3070, "3070b", KeptOtherwise},
    {3069, "3069b", MovedToTheName},
    {3068, "3068b", MovedToTheName},
    {3062, "3062b", MovedToTheName},
    {3794, "3794b", KeptOtherwise},
    {3626, "3626b", MovedToTheName},
    {60616, "60616a", KeptOtherwise},
    {2412, "2412a", MovedToTheName},
    {2436, "2436a", MovedToTheName},
    {2453, "2453a", MovedToTheName},
    {3023, "3023b", MovedToTheName},
    {3044, "3044b", MovedToTheName},
    {3048, "3048b", MovedToTheName},
    {32064, "32064a", MovedToTheName},
    {32123, "32123a", MovedToTheName},
    {3648, "3648b", MovedToTheName},
    {3650, "3650c", MovedToTheName},
    {3678, "3678a", MovedToTheName},
    {3709, "3709b", MovedToTheName},
    {3747, "3747a", MovedToTheName},
    {3755, "3755a", MovedToTheName},
    {3839, "3839b", MovedToTheName},
    {4032, "4032a", MovedToTheName},
    {4081, "4081b", MovedToTheName},
    {4085, "4085c", MovedToTheName},
    {4185, "4185a", MovedToTheName},
    {41879, "41879a", MovedToTheName},
    {4275, "4275b", MovedToTheName},
    {4276, "4276b", MovedToTheName},
    {4864, "4864b", MovedToTheName},
    {4865, "4865a", MovedToTheName},
    {48729, "48729a", MovedToTheName},
    {60481, "60481a", MovedToTheName},
    {73590, "73590b", MovedToTheName},
    // Numbers the LDraw library files under another part: the 1x2x2 brick's current mould,
    // the figure's torso and the string with its end studs, complete.
    {3245, "3245c", KeptOtherwise},
    {3814, "973", KeptOtherwise},
    {63141, "76384", KeptOtherwise},
    // The steering column's stand alone: under its bare number that library holds the stand
    // with its wheel.
    {3829, "3829a", KeptOtherwise},
    // Designs whose own LDraw file that library now marks obsolete: the part it holds today
    // carries a letter.
    {3660, "3660b", KeptOtherwise},
    {3815, "3815b", KeptOtherwise},
    {3816, "3816c", KeptOtherwise},
    {3817, "3817c", KeptOtherwise},
    {2454, "2454b", KeptOtherwise},
};

// Other stubs of the LDraw library ("0 ~Moved to <target>"), as its files have them: an
// editor of an older library wrote the part under the first name. A stub reads as what its
// target reads as, through any chain of stubs, and where its line also moves or turns the
// target (the twelve numbers of that line), it stands where that line puts it.
const struct
{
    const char* moved;
    const char* target;
    const char* line = nullptr;
} LDrawMovedNames[] = {
    // clang-format off
    {"3829", "3829c01"}, {"2429c01", "73983"}, {"970c00", "3815c01"}, {"3660", "3660a"},  {"3070", "3070a"},
    {"3794", "3794a"},   {"2431b", "2431"},    {"57", "3045"},        {"40", "3046"},     {"238", "3048b"},
    {"28", "3062b"},     {"205", "32073"},     {"924", "32192"},      {"151", "32316"},   {"153", "32526"},
    {"9", "3460"},       {"101", "3623"},      {"19", "3624"},        {"123", "3641"},    {"47", "3659"},
    {"199", "3675"},     {"248", "3676"},      {"262", "3811"},       {"970", "3815"},    {"971", "3816"},
    {"972", "3817"},     {"982", "3818"},      {"981", "3819"},       {"983", "3820"},    {"3829b", "3828"},
    {"97", "3830"},      {"96", "3831"},       {"3945", "3839b"},     {"2748", "3857"},   {"293", "3867"},
    {"120", "40490"},    {"157", "4070"},      {"174", "4081b"},      {"161", "4085c"},   {"178", "4175"},
    {"234", "4286"},     {"300", "44294"},     {"299", "4589"},       {"298", "4592"},    {"297", "4593"},
    {"4601", "4624"},    {"376", "4733"},      {"373", "6019"},       {"404", "6541"},    {"391", "6558"},
    {"9326", "973"},     {"321", "2412"},      {"4265c", "32123"},    {"56", "3660"},     {"100", "3665"},
    {"2455", "3755"},    {"95", "2748"},       {"179", "4073"},
    // Stubs that lead to another mould of a design, directly or through another stub.
    {"18", "3626a"},     {"708", "3062a"},     {"550", "3245b"},      {"134", "3794"},
    // A stub whose line also moves its part.
    {"732", "4255", "0 -55 0 1 0 0 0 1 0 0 0 1"},
    // clang-format on
};

// Other moulds of our designs in the LDraw library: a builder does not tell them apart, so
// they read as the design, which is written under its one name.
const struct
{
    u32 designID;
    const char* name;
} OtherMoulds[] = {
    {2412, "2412b"},   {2436, "2436b"},   {2453, "2453b"},   {2454, "2454a"},   {3040, "3040a"},
    {3044, "3044a"},   {3044, "3044c"},   {3048, "3048a"},   {3062, "3062a"},   {3068, "3068a"},
    {3069, "3069a"},   {3070, "3070a"},   {32064, "32064b"}, {32064, "32064c"}, {32064, "32064d"},
    {32123, "32123b"}, {3245, "3245a"},   {3245, "3245b"},   {3626, "3626a"},   {3626, "3626c"},
    {3648, "3648a"},   {3650, "3650a"},   {3650, "3650b"},   {3665, "3665b"},   {3678, "3678b"},
    {3747, "3747b"},   {3755, "3755b"},   {3794, "3794a"},   {3816, "3816b"},   {3817, "3817b"},
    {3839, "3839a"},   {4032, "4032b"},   {4081, "4081a"},   {4085, "4085a"},   {4085, "4085b"},
    {4185, "4185b"},   {41879, "41879b"}, {4275, "4275a"},   {4276, "4276a"},   {4864, "4864a"},
    {4865, "4865b"},   {48729, "48729b"}, {60481, "60481b"}, {60616, "60616b"}, {73590, "73590a"},
};

// Assemblies that the LDraw library names otherwise than our first name for them: the
// hinge plate's, the figure's hips' and the lever's shortcuts were renamed there (the hips'
// also have a second name), and the torso with its arms and hands, first named here after
// its parts, has a shortcut of its own.
const struct
{
    const char* ours;
    const char* current;
} AssemblyLDrawNames[] = {{"2429c01", "73983"},
                          {"970c00", "3815c01"},
                          {"970c00", "73200b"},
                          {"973c00", "76382"},
                          {"73587", "73587a"}};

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
// moved it there): beside the wheel's line it reads as the stand, alone as the whole. The
// other names with numbers are LDraw's files of the part that it now marks obsolete.
const struct
{
    u32 designID;
    const char* name;
    bool unmeasured;
} FormerNames[] = {{63141, "14226c11", false},
                   {6265, "kivmaker-6265", true},
                   {6266, "kivmaker-6266", true},
                   {30375, "kivmaker-30375", true},
                   {30376, "kivmaker-30376", true},
                   {3829, "3829", false},
                   {3660, "3660a", false},
                   {3815, "3815", false},
                   {3816, "3816", false},
                   {3817, "3817", false},
                   {2454, "2454", false}};

// The colours LDraw's shortcut files give the parts of our assemblies: a part in the main
// colour takes the colour of the line that places the shortcut, one in a colour of its own
// keeps it (the steering wheel, the turntable's top, tyres, the window's glass). A part not
// listed here is in the main colour; the wire, which has no LDraw file, keeps its plugs'.
const struct
{
    u32 assemblyID;
    u32 partDesignID;
    u32 colour;
} FixedPartColours[] = {
    {73081, 3828, 0},   {74340, 3679, 7},   {75104, 44309, 256},
    {75105, 3641, 256}, {75106, 60601, 47}, {AssemblyFamilies::Wire, FlexibleFamilies::WirePlug, 72},
};

u32 MappingColour(const BrickAssembly& assembly, const AssemblyPart& part)
{
    for (const auto& fixed : FixedPartColours)
    {
        if (fixed.assemblyID == assembly.designID && fixed.partDesignID == part.designID)
            return fixed.colour;
    }
    return LDrawUnits::MainColour;
}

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

// A stub of the LDraw library as lowered file names, and where its line puts its target,
// in our units and axes.
struct Stub
{
    std::string name;
    std::string target;
    Matrix3D placement;
};

// An LDraw line's twelve numbers (x y z a b c d e f g h i) as a placement in our units and
// axes: F L F, its move made ours.
Matrix3D PlacementOfLine(const char* numbers)
{
    float values[12] = {};
    char* end = const_cast<char*>(numbers);
    for (float& value : values)
        value = std::strtof(end, &end);
    Matrix3D placement;
    for (u32 row = 0; row < 3; ++row)
    {
        for (u32 column = 0; column < 3; ++column)
            placement.m[4 * column + row] =
                LDrawUnits::AxisFlip[row] * LDrawUnits::AxisFlip[column] * values[3 + 3 * row + column];
    }
    placement.SetTranslation(LDrawUnits::FromLDraw(Vector3(values[0], values[1], values[2])));
    return placement;
}

// Every stub of the LDraw library, the renames' and the others.
std::vector<Stub> LDrawStubs()
{
    std::vector<Stub> stubs;
    for (const auto& rename : LDrawRenames)
    {
        if (rename.number == MovedToTheName)
            stubs.push_back(Stub{Lowered(FileName(std::to_string(rename.designID).c_str())),
                                 Lowered(FileName(rename.name)), Matrix3D()});
    }
    for (const auto& moved : LDrawMovedNames)
    {
        stubs.push_back(Stub{Lowered(FileName(moved.moved)), Lowered(FileName(moved.target)),
                             moved.line != nullptr ? PlacementOfLine(moved.line) : Matrix3D()});
    }
    return stubs;
}

// A name a stub leads from, and where the stubs on the way put the name they lead to.
struct MovedName
{
    AString name;
    Matrix3D placement;
};

// The names whose stubs lead, directly or through other stubs, to one of `names`; none of
// `names` itself.
BasicArray<MovedName> NamesMovedTo(const BasicArray<AString>& names)
{
    static const std::vector<Stub> stubs = LDrawStubs();
    std::set<std::string> reached;
    std::vector<std::pair<std::string, Matrix3D>> pending;
    for (const AString& name : names)
    {
        if (reached.insert(Lowered(name)).second)
            pending.emplace_back(Lowered(name), Matrix3D());
    }
    BasicArray<MovedName> moved;
    while (!pending.empty())
    {
        const auto [target, placement] = pending.back();
        pending.pop_back();
        for (const Stub& stub : stubs)
        {
            if (stub.target != target || !reached.insert(stub.name).second)
                continue;
            const Matrix3D composed = stub.placement * placement;
            pending.emplace_back(stub.name, composed);
            moved.Append(MovedName{AString(stub.name.c_str()), composed});
        }
    }
    return moved;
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

// A design's other names come first, each of them read as the design: the names earlier
// libraries wrote it under, other moulds of it, and the names LDraw's stubs lead from to any
// of its names. Reading the file, the last row of a design is the name it is written under.
void AddDesign(MappingRows& rows, const BrickDesign& design)
{
    const Matrix3D correction = LDrawMappingWriter::GetCorrection(design);
    BasicArray<AString> names;
    for (const auto& former : FormerNames)
    {
        if (former.designID != design.designID)
            continue;
        names.Append(FileName(former.name));
        AddBrickRow(rows, names.GetLast(), design.designID,
                    former.unmeasured ? LDrawMappingWriter::GetUnmeasuredCorrection(design) : correction);
    }
    for (const auto& mould : OtherMoulds)
    {
        if (mould.designID != design.designID)
            continue;
        names.Append(FileName(mould.name));
        AddBrickRow(rows, names.GetLast(), design.designID, correction);
    }
    const AString current = LDrawMappingWriter::GetLDrawName(design.designID);
    names.Append(current);
    for (const MovedName& moved : NamesMovedTo(names))
        AddBrickRow(rows, moved.name, design.designID, moved.placement * correction);
    AddBrickRow(rows, current, design.designID, correction);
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
    row.SetAttribute(String("on"), Number(part.joint.on));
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

// Every name an LDraw file may give the assembly: ours, the LDraw library's current ones, and
// the names that library's stubs lead from to any of them, with where they put the assembly.
BasicArray<MovedName> AssemblyNames(const BrickAssembly& assembly)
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
    BasicArray<MovedName> all;
    for (const AString& name : names)
        all.Append(MovedName{name, Matrix3D()});
    for (const MovedName& moved : NamesMovedTo(names))
        all.Append(moved);
    return all;
}

// One assembly row with its parts under one of the assembly's names. The assembly's
// coordinates are those of its first part, so it takes that part's correction.
void AddAssemblyRow(MappingRows& rows, const BrickCatalog& catalog, const BrickAssembly& assembly,
                    const MovedName& named)
{
    const AString& name = named.name;
    const BrickDesign* base = catalog.Find(assembly.parts[0].designID);
    rows.AddTransformation(
        name, named.placement * (base != nullptr ? LDrawMappingWriter::GetCorrection(*base) : Matrix3D()));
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
        partRow.SetAttribute(String("color"), Number(MappingColour(assembly, part)));
        SetPlacement(partRow, part.placement);
        SetJoint(partRow, part);
    }
}

void AddAssembly(MappingRows& rows, const BrickCatalog& catalog, const BrickAssembly& assembly)
{
    for (const MovedName& named : AssemblyNames(assembly))
        AddAssemblyRow(rows, catalog, assembly, named);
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
    // LDraw's rubber black, which its tyres are in, reads as black. It comes before the
    // materials' own rows, whose colours the export therefore keeps writing.
    XMLDOMNode& rubberBlack = AddElement(document, "Material");
    rubberBlack.SetAttribute(String("ldraw"), Number(256u));
    rubberBlack.SetAttribute(String("varo"), Number(LDrawColours::MaterialOf(0)));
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
