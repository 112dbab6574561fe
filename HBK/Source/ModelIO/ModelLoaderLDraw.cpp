#include "ModelIO/ModelLoaderLDraw.h"

#include "Base/CString.h"
#include "Base/TextEncoding.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "ModelIO/LDrawPartError.h"
#include "ModelIO/LDrawUnits.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/StoredPartCompletion.h"
#include "Storage/Path.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

namespace VARO {

namespace {

using Old = StorageScene;

constexpr u32 MainColour = LDrawUnits::MainColour;
constexpr u32 DefaultColour = LDrawUnits::DefaultColour;
// LDraw names a printed part by its plain part's name, "p" and a pattern code of a few
// letters and digits, or letters alone ("973p01", "3626bpa0", "76382p0001", "3626bpaa").
constexpr u32 LongestPatternCode = 5;

bool IsFinite(const Matrix3D& matrix)
{
    for (float element : matrix.m)
    {
        if (!std::isfinite(element))
            return false;
    }
    return true;
}

// The 3x3 part transposed, the translation kept: between the layout in which a line's
// numbers are stored (a, b, c in the first column) and the placement that LDraw means.
Matrix3D TransposeAxes(const Matrix3D& matrix)
{
    Matrix3D result(matrix);
    for (u32 row = 0; row < 3; ++row)
    {
        for (u32 column = 0; column < 3; ++column)
            result.m[4 * column + row] = matrix.m[4 * row + column];
    }
    return result;
}

// Everything from the space-separated field of this index to the end of the line, trimmed.
String TextFromField(const String& text, u32 field)
{
    const u32 length = text.GetLength();
    u32 position = 0;
    for (u32 skipped = 0;; ++skipped)
    {
        while (position < length && text.GetAt(position) == u' ')
            ++position;
        if (skipped == field)
            break;
        while (position < length && text.GetAt(position) != u' ')
            ++position;
    }
    String result = text.SubString(position);
    result.Trim();
    return result;
}

// Whether ParsePartLine reads the fields: at least 14, the first a colour number. Checked
// without taking the line apart, as every line of a file is.
bool IsReadablePartLine(const String& rest)
{
    const u32 length = rest.GetLength();
    u32 fields = 0;
    u32 colourStart = 0;
    u32 colourEnd = 0;
    for (u32 position = 0; position < length && fields < 14;)
    {
        while (position < length && rest.GetAt(position) == u' ')
            ++position;
        if (position == length)
            break;
        const u32 start = position;
        while (position < length && rest.GetAt(position) != u' ')
            ++position;
        if (fields++ == 0)
        {
            colourStart = start;
            colourEnd = position;
        }
    }
    if (fields < 14)
        return false;
    u32 colour = 0;
    u32 position = 0;
    return rest.SubString(colourStart, colourEnd - colourStart).ParseUInt32(colour, position);
}

Matrix3D InverseOrIdentity(const Matrix3D& matrix)
{
    Matrix3D inverse;
    if (!inverse.Invert(matrix))
        inverse.SetIdentity();
    return inverse;
}

// The part of a rotation that turns about `axis` (a unit vector), as an angle in (-pi, pi]:
// the twist of its swing-twist split, measured in the plane across the axis.
float TwistAbout(const Matrix3D& rotation, const Vector3& axis)
{
    const Vector3 across = std::fabs(axis.x) < 0.9f ? Vector3(1.0f, 0.0f, 0.0f) : Vector3(0.0f, 1.0f, 0.0f);
    Vector3 u = Cross(axis, across);
    u.Normalize();
    const Vector3 v = Cross(axis, u);
    const Vector3 turnedU = u.GetRotated(rotation);
    const Vector3 turnedV = v.GetRotated(rotation);
    return std::atan2(Dot(v, turnedU) - Dot(u, turnedV), Dot(u, turnedU) + Dot(v, turnedV));
}

// The angle within the joint's limits nearest to `angle`, going round either way.
float ClampedTurn(float angle, const LdrawMapXMLLoader::AssemblyJoint& joint)
{
    if (angle >= joint.minimum && angle <= joint.maximum)
        return angle;
    constexpr float FullTurn = 2.0f * std::numbers::pi_v<float>;
    const auto around = [FullTurn](float difference) {
        difference = std::fmod(std::fabs(difference), FullTurn);
        return std::min(difference, FullTurn - difference);
    };
    return around(angle - joint.minimum) <= around(angle - joint.maximum) ? joint.minimum : joint.maximum;
}

// Letters and digits, no more than a pattern code holds.
bool IsPatternCode(const String& name, u32 start, u32 end)
{
    if (end <= start || end - start > LongestPatternCode)
        return false;
    for (u32 at = start; at < end; ++at)
    {
        const UniChar unit = name.GetAt(at);
        const bool digit = unit >= u'0' && unit <= u'9';
        const bool letter = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
        if (!digit && !letter)
            return false;
    }
    return true;
}

// Within a hundredth of a unit and half a degree.
bool IsSamePlacement(const Matrix3D& a, const Matrix3D& b)
{
    constexpr float Distance = 0.01f;
    const float minimumCosine = std::cos(0.5f * std::numbers::pi_v<float> / 180.0f);
    if (TranslationDistanceSquared(a, b) > Distance * Distance)
        return false;
    const Matrix3D relative = a * InverseOrIdentity(b);
    const float cosine = (relative.m[0] + relative.m[5] + relative.m[10] - 1.0f) * 0.5f;
    return cosine >= minimumCosine;
}

} // namespace

// A part or clear line, kept as the place of its text: a part line is read again each
// time it is placed, so what a read keeps grows with those lines alone.
struct ModelLoaderLDraw::Line
{
    u32 kind = OtherLine;
    u32 start = 0;
    u32 length = 0;
};

// The kept lines of the main model or of one "0 FILE" section, by index.
struct ModelLoaderLDraw::Section
{
    BasicArray<u32> lines;
};

// The lines of one parse, their sections, and the placing of sections inside others.
class ModelLoaderLDraw::Reading
{
public:
    Reading(ModelLoaderLDraw& owner, String&& original) : loader(owner), text(std::move(original))
    {
        // Every kind of line end becomes a line feed, as String::SplitLines sees them.
        text.ReplaceAll(String("\n\r"), String("\n"));
        text.ReplaceAll(String("\r\n"), String("\n"));
        text.ReplaceAll(String("\r"), String("\n"));
    }

    // Classifies every line, records those that cannot be read, and divides the part and
    // clear lines into sections. False when no line is an LDraw statement.
    bool ReadLines();
    void PlaceMainModel() { PlaceSection(0, Matrix3D(), MainColour, 0); }

private:
    // A "0 FILE" or "0 NOFILE" line: the section the next lines belong to, if any.
    bool ReadFileCommand(const String& line, u32& current, bool& inSection);
    void ReadLine(const String& line, u32 index, u32 start, u32 current, bool inSection);
    void RecordUnreadLine(const String& line, u32 index);
    void PlaceSection(u32 section, const Matrix3D& placement, u32 colour, u32 depth);
    void PlaceLine(const Line& line, const Matrix3D& placement, u32 colour, u32 depth);
    void RecordOnce(bool& recorded, ModelLoader::Error* record);

    ModelLoaderLDraw& loader;
    String text;
    BasicArray<Line> lines;
    // Section 0 is the main model: the lines before the first "0 FILE" and the first section.
    BasicArray<Section> sections;
    BasicMap<String, u32, StringCaseInsensitiveLess<String>> sectionsByName;
    BasicArray<u32> placing;
    u32 statements = 0;
    u32 fileCount = 0;
    u32 unreadLines = 0;
    u32 placedParts = 0;
    u32 expandedParts = 0;
    bool nestingRecorded = false;
    bool sizeRecorded = false;
    bool expansionRecorded = false;
};

bool ModelLoaderLDraw::Reading::ReadLines()
{
    sections.Append(Section());
    // Lines after "0 NOFILE" belong to no section until the next "0 FILE".
    bool inSection = true;
    u32 current = 0;
    const u32 length = text.GetLength();
    u32 index = 0;
    for (u32 start = 0; length != 0 && start <= length; ++index)
    {
        const u32 end = std::min(text.Find(UniChar(u'\n'), start), length);
        const String line = text.SubString(start, end - start);
        if (!ReadFileCommand(line, current, inSection))
            ReadLine(line, index, start, current, inSection);
        start = end + 1;
    }
    if (unreadLines > MaximumLineRecords)
    {
        String description("Unparsed LDraw lines beyond the first ");
        description.Append(MaximumLineRecords);
        description.Append(": ");
        description.Append(unreadLines - MaximumLineRecords);
        loader.RecordError(new LDrawPartError(description));
    }
    return statements != 0;
}

bool ModelLoaderLDraw::Reading::ReadFileCommand(const String& line, u32& current, bool& inSection)
{
    u32 position = 0;
    if (line.GetNextToken(&position) != String("0"))
        return false;
    const String command = line.GetNextToken(&position);
    if (command.EqualsNoCase(String("NOFILE")))
    {
        ++statements;
        inSection = false;
        return true;
    }
    if (!command.EqualsNoCase(String("FILE")))
        return false;
    ++statements;
    ++fileCount;
    inSection = true;
    if (fileCount > 1)
    {
        // Beyond the bound the section's lines are read into none.
        if (sections.GetSize() >= MaximumSections)
        {
            loader.MarkTruncated();
            inSection = false;
            return true;
        }
        sections.Append(Section());
        current = sections.GetSize() - 1;
    }
    String name = line.SubString(position);
    name.Trim();
    // The first section of a name is the one LDraw uses.
    if (!name.IsEmpty() && !sectionsByName.Contains(name))
        sectionsByName[name] = current;
    return true;
}

void ModelLoaderLDraw::Reading::ReadLine(const String& line, u32 index, u32 start, u32 current,
                                         bool inSection)
{
    u32 kind = OtherLine;
    String rest;
    GetLineType(line, kind, rest);
    if (kind == PartLine)
    {
        if (!IsReadablePartLine(rest))
        {
            RecordUnreadLine(line, index);
            return;
        }
    }
    else
    {
        u32 position = 0;
        if (line.GetNextToken(&position) != String("0"))
            return;
    }
    ++statements;
    if (kind == OtherLine || !inSection)
        return;
    lines.Append(Line{kind, start, line.GetLength()});
    sections[current].lines.Append(lines.GetSize() - 1);
}

void ModelLoaderLDraw::Reading::RecordUnreadLine(const String& line, u32 index)
{
    loader.lastError = "Error while parsing LDraw part";
    loader.CountLeftOut();
    if (++unreadLines > MaximumLineRecords)
        return;
    String description("Unparsed LDraw line: ");
    description.Append(index);
    description.Append(" - Wrong part format or unknown part: ");
    description.Append(line);
    loader.RecordError(new LDrawPartError(description));
}

void ModelLoaderLDraw::Reading::RecordOnce(bool& recorded, ModelLoader::Error* record)
{
    RefPointer<ModelLoader::Error> owned(record);
    if (recorded)
        return;
    recorded = true;
    loader.RecordError(record);
}

void ModelLoaderLDraw::Reading::PlaceSection(u32 section, const Matrix3D& placement, u32 colour, u32 depth)
{
    placing.Append(section);
    for (u32 index : sections[section].lines)
    {
        const Line& line = lines[index];
        // Clearing concerns the model being built, not the sections it places.
        if (line.kind == ClearLine)
        {
            if (depth == 0)
                loader.currentRigid = Make<Old::Rigid>();
            continue;
        }
        if (placedParts >= MaximumPlacedParts)
        {
            loader.MarkTruncated();
            RecordOnce(sizeRecorded,
                       new LDrawPartError(String("Too many LDraw part lines; the rest is left out")));
            break;
        }
        if (depth > 0 && expandedParts >= MaximumExpandedParts)
        {
            loader.MarkTruncated();
            RecordOnce(expansionRecorded, new LDrawPartError(String(
                                              "Too many parts placed by sub-models; the rest is left out")));
            break;
        }
        PlaceLine(line, placement, colour, depth);
    }
    placing.RemoveLast();
}

void ModelLoaderLDraw::Reading::PlaceLine(const Line& line, const Matrix3D& placement, u32 colour, u32 depth)
{
    u32 kind = OtherLine;
    String rest;
    GetLineType(text.SubString(line.start, line.length), kind, rest);
    u32 ownColour = 0;
    Matrix3D matrix;
    String name;
    String fullName;
    ParsePartLine(rest, ownColour, matrix, name, fullName);

    const u32 lineColour = depth > 0 && ownColour == MainColour ? colour : ownColour;
    // Composed where LDraw's placements are proper matrices, stored again as a line.
    const Matrix3D world = placement * TransposeAxes(matrix);
    const u32* inner = sectionsByName.Lookup(fullName);
    // Sections count too: a few lines can place each other exponentially often.
    ++placedParts;
    if (depth > 0)
        ++expandedParts;
    if (inner == nullptr)
    {
        loader.AcceptPartLine(lineColour, depth == 0 ? matrix : TransposeAxes(world), name);
        return;
    }
    if (placing.Contains(*inner) || depth + 1 >= MaximumSubmodelDepth)
    {
        loader.CountLeftOut();
        RecordOnce(nestingRecorded, new ModelLoader::ContentError(ModelLoader::ContentError::nestingTooDeep));
        return;
    }
    PlaceSection(*inner, world, lineColour, depth + 1);
}

ModelLoaderLDraw::ModelLoaderLDraw(BrickDatabase* database) : brickDatabase(database) {}

ModelLoaderLDraw::~ModelLoaderLDraw() = default;

bool ModelLoaderLDraw::Read(const AString& data, StorageScene2& target, u32 options)
{
    const u32 firstBrick = target.bricks.GetSize();
    const bool read = ModelLoaderStorageScene::Read(data, target, options);
    CompleteParts(target, firstBrick);
    return read;
}

// Without its other surfaces' materials or its other bones a part does not fit its design,
// and the brick would be missing from the model.
void ModelLoaderLDraw::CompleteParts(StorageScene2& target, u32 firstBrick) const
{
    if (!brickDatabase)
        return;
    for (u32 index = firstBrick; index < target.bricks.GetSize(); ++index)
    {
        if (!target.bricks[index])
            continue;
        for (const RefPointer<StorageScene2::Part>& part : target.bricks[index]->parts)
        {
            const Primitive* primitive = part ? brickDatabase->GetPrimitive(part->designID) : nullptr;
            if (!primitive)
                continue;
            StoredPartCompletion::CompleteMaterials(*part, *primitive);
            StoredPartCompletion::CompleteFlexibleBones(*part, *primitive);
        }
    }
}

bool ModelLoaderLDraw::ReadStorageScene(const AString& data, StorageScene& scene, u32)
{
    lastError.Clear();
    scene.Clear();
    ResetErrors();
    ResetReadCounts();
    // A zero byte ends the text; the text is UTF-8, as the mapping file's names are.
    const u32 length = StrLen(data.GetData());
    return Parse(DecodeString(TextEncoding::UTF8, data.GetData(), length), scene);
}

bool ModelLoaderLDraw::LoadMapping()
{
    Path file;
    Refusal located;
    if (!LdrawMapXMLLoader::LocateMappingFile(file, located))
    {
        lastError = located.GetReason();
        return false;
    }
    LdrawMapXMLLoader mappingLoader;
    if (mappingLoader.LoadForImport(file, brickMap, materialMap, transformationMap, assemblyMap))
        return true;
    lastError = mappingLoader.GetErrorText();
    return false;
}

bool ModelLoaderLDraw::Parse(String text, StorageScene& scene)
{
    if (!LoadMapping())
    {
        RecordError(new Error(miscError, lastError));
        return false;
    }
    IndexAssemblyParts();
    currentRigid = Make<Old::Rigid>();
    bag.Clear();

    Reading reading(*this, std::move(text));
    const bool isModel = reading.ReadLines();
    if (!isModel)
    {
        RecordError(new ContentError(ContentError::empty));
        currentRigid = nullptr;
        assemblyPartIndex.Clear();
        assemblyPartNameByDesign.Clear();
        return false;
    }
    reading.PlaceMainModel();
    GroupBag();

    scene.models.Append(Old::Model());
    scene.models.GetLast().rigids.Append(currentRigid);
    currentRigid = nullptr;
    assemblyPartIndex.Clear();
    assemblyPartNameByDesign.Clear();
    return true;
}

void ModelLoaderLDraw::GetLineType(const String& line, u32& type, String& rest)
{
    u32 position = 0;
    String token = line.GetNextToken(&position);
    token.ToLower();
    if (token == String("0"))
    {
        const String command = line.GetNextToken(&position);
        type = command.EqualsNoCase(String("clear")) ? ClearLine : OtherLine;
    }
    else
    {
        type = token == String("1") ? PartLine : OtherLine;
    }
    rest = line.SubString(position);
}

bool ModelLoaderLDraw::ParsePartLine(const String& rest, u32& colour, Matrix3D& matrix, String& name,
                                     String& fullName)
{
    // Only spaces separate the fields; runs of them count as one.
    BasicArray<String> pieces;
    BasicArray<String> split;
    rest.Split(UniChar(u' '), split);
    for (const String& piece : split)
    {
        if (!piece.IsEmpty())
            pieces.Append(piece);
    }
    if (pieces.GetSize() < 14)
        return false;

    u32 position = 0;
    if (!pieces[0].ParseUInt32(colour, position))
        return false;

    matrix.SetIdentity();
    for (u32 index = 0; index < 12; ++index)
    {
        float value = 0.0f;
        position = 0;
        if (pieces[index + 1].ParseFloat(value, position) && std::isfinite(value))
            matrix.m[LDrawUnits::PartLineElements[index]] = value;
    }
    name = pieces[13];
    fullName = TextFromField(rest, 13);
    matrix.NormalizeAxes();
    return true;
}

bool ModelLoaderLDraw::FillPart(StorageScene::Part& part, u32 colour, const Matrix3D& matrix,
                                const String& idName, const String& transformationName)
{
    const u32* designID = brickMap.Lookup(idName);
    if (designID != nullptr)
    {
        part.designID = *designID;
    }
    else
    {
        // An unmapped name such as "32.dat" names its design by its digits.
        u32 number = 0;
        u32 position = 0;
        if (idName.ParseUInt32(number, position))
            part.designID = number;
    }
    u32 material = 0;
    if (!GetMaterial(colour, material))
        return false;
    part.materials.Append(material);
    return GetTransformation(matrix, part.transformation, transformationName);
}

bool ModelLoaderLDraw::GetMaterial(u32 colour, u32& material)
{
    const u32* found = materialMap.Lookup(colour);
    if (found == nullptr)
    {
        lastError = "Could not find LDraw color: ";
        lastError.Append(colour);
        return false;
    }
    material = *found;
    return true;
}

bool ModelLoaderLDraw::GetTransformation(const Matrix3D& matrix, Matrix3D& transformation, const String& name)
{
    Vector3 axis;
    float angle = 0.0f;
    matrix.GetAxisAngle(axis, angle);
    transformation.SetRotation(LDrawUnits::FlipAxis(axis), -angle);
    transformation.SetTranslation(LDrawUnits::FromLDraw(matrix.GetTranslation()));
    const Matrix3D* correction = transformationMap.Lookup(name);
    if (correction == nullptr)
    {
        lastError = "Could not find transformation for part: ";
        lastError.Append(name);
        return false;
    }
    transformation *= *correction;
    if (!IsFinite(transformation))
    {
        lastError = "Invalid LDraw placement for part: ";
        lastError.Append(name);
        return false;
    }
    return true;
}

void ModelLoaderLDraw::IndexAssemblyParts()
{
    assemblyPartIndex.Clear();
    assemblyPartNameByDesign.Clear();
    for (const auto& [name, assembly] : assemblyMap)
    {
        for (u32 index = 0; index < assembly.parts.GetSize(); ++index)
        {
            const String& partName = assembly.parts[index].name;
            assemblyPartIndex[partName].Append(AssemblyPartEntry{&assembly, index});
            const u32* design = brickMap.Lookup(partName);
            if (design && !assemblyPartNameByDesign.Contains(*design))
                assemblyPartNameByDesign[*design] = partName;
        }
    }
}

// The assembly part name of the design that `name` is a former name of; null when `name`
// names no design of an assembly part, or is that part's own name.
const String* ModelLoaderLDraw::FormerAssemblyPartName(const String& name) const
{
    const u32* design = brickMap.Lookup(name);
    if (design == nullptr || assemblyPartIndex.Contains(name))
        return nullptr;
    return assemblyPartNameByDesign.Lookup(*design);
}

// Whether the mapping names `name` in any of its tables.
bool ModelLoaderLDraw::IsMappingName(const String& name) const
{
    return brickMap.Contains(name) || transformationMap.Contains(name) || assemblyMap.Contains(name) ||
           assemblyPartIndex.Contains(name);
}

// The longest stem wins, so that a name of the mapping that holds a "p" itself stays whole.
bool ModelLoaderLDraw::PlainNameOfPrint(const String& name, String& plain) const
{
    const u32 dot = name.ReverseFind(UniChar(u'.'));
    const u32 end = dot == String::npos ? name.GetLength() : dot;
    const u32 first = end > LongestPatternCode + 1 ? end - LongestPatternCode - 1 : 1;
    for (u32 at = end; at-- > first;)
    {
        const UniChar unit = name.GetAt(at);
        if ((unit != u'p' && unit != u'P') || !IsPatternCode(name, at + 1, end))
            continue;
        String stem = name.SubString(0, at);
        stem += name.SubString(end);
        if (IsMappingName(stem))
        {
            plain = stem;
            return true;
        }
    }
    return false;
}

void ModelLoaderLDraw::CountOpenedWithout(const OpenedWithout& without)
{
    readCounts.printedParts += without.print ? 1 : 0;
    readCounts.defaultColouredParts += without.ownColour ? 1 : 0;
}

// A printed part opens as its plain part would, without its print; a part in the main
// colour opens in the default colour when the mapping gives that colour no material.
void ModelLoaderLDraw::AcceptPartLine(u32 colour, const Matrix3D& matrix, const String& lineName)
{
    OpenedWithout without;
    String name = lineName;
    without.print = !IsMappingName(lineName) && PlainNameOfPrint(lineName, name);
    const LdrawMapXMLLoader::Assembly* assembly = assemblyMap.Lookup(name);
    const String* formerPartName = FormerAssemblyPartName(name);
    // A name that is both an assembly and a former name of one of its parts is the part
    // where it completes an assembly with the lines around it (a file of an older editor,
    // which listed the wheel beside it), else the whole assembly.
    if (assembly != nullptr && formerPartName == nullptr)
    {
        if (ExpandAssembly(*assembly, matrix, name, colour))
            CountOpenedWithout(OpenedWithout{without.print, false});
        return;
    }
    const u32 lineColour = colour;
    without.ownColour = colour == MainColour && !materialMap.Contains(colour);
    if (without.ownColour)
        colour = DefaultColour;
    RefPointer<Old::Part> part = Make<Old::Part>();
    if (!FillPart(*part, colour, matrix, name, name))
    {
        CountLeftOut();
        return;
    }
    if (assemblyPartIndex.Contains(name))
    {
        AssemblyBagItem item;
        item.part = part;
        item.name = name;
        item.without = without;
        bag.Append(item);
    }
    else if (formerPartName != nullptr)
    {
        // A former name of an assembly part's design waits for the assembly too.
        AssemblyBagItem item;
        item.part = part;
        item.name = *formerPartName;
        item.byDesign = true;
        item.shortcut = assembly;
        item.lineMatrix = matrix;
        item.lineName = name;
        item.lineColour = lineColour;
        item.without = without;
        bag.Append(item);
    }
    else
    {
        currentRigid->parts.Append(part);
        CountOpenedWithout(without);
    }
}

u32 ModelLoaderLDraw::AssemblyPartColour(u32 partColour, u32 lineColour, bool& defaulted) const
{
    const u32 colour = partColour == MainColour ? lineColour : partColour;
    defaulted = !materialMap.Contains(colour);
    return defaulted ? DefaultColour : colour;
}

// The line's own assembly gives the record its design ID; a part the mapping file cannot
// place is left out and the others stay.
bool ModelLoaderLDraw::ExpandAssembly(const LdrawMapXMLLoader::Assembly& assembly, const Matrix3D& matrix,
                                      const String& name, u32 lineColour)
{
    RefPointer<Old::Assembly> record = Make<Old::Assembly>(assembly.designID);
    for (const LdrawMapXMLLoader::AssemblyPart& member : assembly.parts)
    {
        bool defaulted = false;
        const u32 colour = AssemblyPartColour(member.colour, lineColour, defaulted);
        RefPointer<Old::Part> part = Make<Old::Part>();
        if (!FillPart(*part, colour, matrix, member.name, name))
        {
            CountLeftOut();
            continue;
        }
        CountOpenedWithout(OpenedWithout{false, defaulted});
        part->transformation *= member.transformation;
        part->assembly = record;
        record->parts.Append(part.Get());
        currentRigid->parts.Append(part);
    }
    return !record->parts.IsEmpty();
}

bool ModelLoaderLDraw::StandsAlone(u32 designID, bool byDesign) const
{
    if (brickDatabase == nullptr)
        return byDesign;
    return brickDatabase->GetBrick(designID) != nullptr;
}

// Joins the bag's items into assemblies: an item, taken in bag order, completes the
// assembly whose other parts stand, each within the tolerance, where the item's placement
// puts them. A part that hangs on another by a joint is looked for by its joint's point,
// which a turn about the joint does not move, seen from where the part it hangs on stands;
// other parts by the assembly's reference point. Each item is filed once under the point it
// implies for every assembly part of its name, in cells of the tolerance's size, so finding
// the others looks at the cells around one point.
class ModelLoaderLDraw::BagGrouping
{
public:
    BagGrouping(BasicArray<AssemblyBagItem>& items, const AssemblyPartIndex& partIndex)
        : bag(items), index(partIndex)
    {
        for (u32 item = 0; item < bag.GetSize(); ++item)
            File(item);
    }

    // The items of the best assembly that this item completes, one for each of its parts in
    // the assembly's order; empty when it completes none.
    BasicArray<u32> GroupOf(u32 item, const LdrawMapXMLLoader::Assembly*& assembly);

private:
    struct CellKey
    {
        const LdrawMapXMLLoader::Assembly* assembly;
        u32 partIndex;
        long long x, y, z;
        bool operator<(const CellKey& other) const
        {
            return std::tie(assembly, partIndex, x, y, z) <
                   std::tie(other.assembly, other.partIndex, other.x, other.y, other.z);
        }
    };
    // The items filed in one cell, in bag order, and the first that may not be taken yet.
    struct Cell
    {
        std::vector<u32> items;
        std::vector<Vector3> points;
        u32 firstFree = 0;
    };

    // Candidates looked at in one cell: items piled on one spot cost no more than this.
    static constexpr u32 MaximumCandidatesPerCell = 16;

    static bool CellOf(const Vector3& point, long long& x, long long& y, long long& z);
    static Vector3 AnchorPoint(const Matrix3D& placement, const LdrawMapXMLLoader::Assembly& assembly,
                               u32 partIndex);
    Vector3 ExpectedAnchor(const LdrawMapXMLLoader::Assembly& assembly, u32 partIndex,
                           const Matrix3D& implied, const BasicArray<u32>& group) const;
    void File(u32 item);
    bool Fit(u32 item, const AssemblyPartEntry& entry, float& score, BasicArray<u32>& group);
    bool FindNear(const AssemblyPartEntry& member, const Vector3& reference, u32& chosen, float& distance);

    BasicArray<AssemblyBagItem>& bag;
    const AssemblyPartIndex& index;
    std::map<CellKey, Cell> cells;
};

bool ModelLoaderLDraw::BagGrouping::CellOf(const Vector3& point, long long& x, long long& y, long long& z)
{
    // Far beyond any model a point has no cell that a long long can name.
    constexpr float Largest = 1.0e12f;
    long long* const cell[] = {&x, &y, &z};
    const float coordinates[] = {point.x, point.y, point.z};
    for (u32 axis = 0; axis < 3; ++axis)
    {
        const float scaled = coordinates[axis] / AssemblyPlacementTolerance;
        if (!std::isfinite(scaled) || std::fabs(scaled) > Largest)
            return false;
        *cell[axis] = static_cast<long long>(std::floor(scaled));
    }
    return true;
}

// Where a part standing at `placement` puts its anchor: its joint's point, or the
// assembly's reference point for a part without a joint.
Vector3 ModelLoaderLDraw::BagGrouping::AnchorPoint(const Matrix3D& placement,
                                                   const LdrawMapXMLLoader::Assembly& assembly, u32 partIndex)
{
    const LdrawMapXMLLoader::AssemblyPart& part = assembly.parts[partIndex];
    const Vector3& local = part.joint.present ? part.joint.point : assembly.referencePoint;
    return local * (placement * InverseOrIdentity(part.transformation));
}

// Where the anchor of a part should stand: its joint where the part it hangs on puts it
// (that part's item is in the group already), else where the implied assembly puts it.
Vector3 ModelLoaderLDraw::BagGrouping::ExpectedAnchor(const LdrawMapXMLLoader::Assembly& assembly,
                                                      u32 partIndex, const Matrix3D& implied,
                                                      const BasicArray<u32>& group) const
{
    const LdrawMapXMLLoader::AssemblyJoint& joint = assembly.parts[partIndex].joint;
    if (!joint.present)
        return assembly.referencePoint * implied;
    const Matrix3D& parent = bag[group[joint.on]].part->transformation;
    return joint.point * (parent * InverseOrIdentity(assembly.parts[joint.on].transformation));
}

void ModelLoaderLDraw::BagGrouping::File(u32 item)
{
    const BasicArray<AssemblyPartEntry>* entries = index.Lookup(bag[item].name);
    if (entries == nullptr)
        return;
    for (const AssemblyPartEntry& entry : *entries)
    {
        const Vector3 point = AnchorPoint(bag[item].part->transformation, *entry.assembly, entry.partIndex);
        CellKey key{entry.assembly, entry.partIndex, 0, 0, 0};
        if (!CellOf(point, key.x, key.y, key.z))
            continue;
        Cell& cell = cells[key];
        cell.items.push_back(item);
        cell.points.push_back(point);
    }
}

bool ModelLoaderLDraw::BagGrouping::FindNear(const AssemblyPartEntry& member, const Vector3& reference,
                                             u32& chosen, float& distance)
{
    CellKey centre{member.assembly, member.partIndex, 0, 0, 0};
    if (!CellOf(reference, centre.x, centre.y, centre.z))
        return false;
    constexpr float Limit = AssemblyPlacementTolerance * AssemblyPlacementTolerance;
    bool found = false;
    for (long long dx = -1; dx <= 1; ++dx)
    {
        for (long long dy = -1; dy <= 1; ++dy)
        {
            for (long long dz = -1; dz <= 1; ++dz)
            {
                const CellKey key{member.assembly, member.partIndex, centre.x + dx, centre.y + dy,
                                  centre.z + dz};
                const auto at = cells.find(key);
                if (at == cells.end())
                    continue;
                Cell& cell = at->second;
                while (cell.firstFree < cell.items.size() && bag[cell.items[cell.firstFree]].taken)
                    ++cell.firstFree;
                u32 looked = 0;
                for (size_t slot = cell.firstFree;
                     slot < cell.items.size() && looked < MaximumCandidatesPerCell; ++slot)
                {
                    const u32 candidate = cell.items[slot];
                    if (bag[candidate].taken)
                        continue;
                    ++looked;
                    const float squared = (cell.points[slot] - reference).GetSquaredLength();
                    if (squared > Limit)
                        continue;
                    if (!found || squared < distance || (squared == distance && candidate < chosen))
                    {
                        chosen = candidate;
                        distance = squared;
                        found = true;
                    }
                }
            }
        }
    }
    return found;
}

// The parts are looked for in the assembly's order, so a part's joint is found from where
// the item chosen for the part it hangs on stands. The item the search starts from must
// itself sit on its joint: a turned one implies a wrong placement for the rest, and the
// group forms later from the item of the part it hangs on.
bool ModelLoaderLDraw::BagGrouping::Fit(u32 item, const AssemblyPartEntry& entry, float& score,
                                        BasicArray<u32>& group)
{
    const LdrawMapXMLLoader::Assembly& assembly = *entry.assembly;
    const Matrix3D implied =
        bag[item].part->transformation * InverseOrIdentity(assembly.parts[entry.partIndex].transformation);
    score = 0.0f;
    group.Clear();
    bag[item].taken = true;
    bool fits = true;
    for (u32 member = 0; member < assembly.parts.GetSize(); ++member)
    {
        u32 chosen = item;
        float distance = 0.0f;
        if (member != entry.partIndex &&
            !FindNear(AssemblyPartEntry{&assembly, member}, ExpectedAnchor(assembly, member, implied, group),
                      chosen, distance))
        {
            fits = false;
            break;
        }
        bag[chosen].taken = true;
        group.Append(chosen);
        score += distance;
    }
    if (fits && assembly.parts[entry.partIndex].joint.present)
    {
        constexpr float Limit = AssemblyPlacementTolerance * AssemblyPlacementTolerance;
        const Vector3 offset = AnchorPoint(bag[item].part->transformation, assembly, entry.partIndex) -
                               ExpectedAnchor(assembly, entry.partIndex, implied, group);
        fits = offset.GetSquaredLength() <= Limit;
    }
    bag[item].taken = false;
    for (u32 taken : group)
        bag[taken].taken = false;
    return fits;
}

BasicArray<u32> ModelLoaderLDraw::BagGrouping::GroupOf(u32 item, const LdrawMapXMLLoader::Assembly*& assembly)
{
    BasicArray<u32> best;
    assembly = nullptr;
    const BasicArray<AssemblyPartEntry>* entries = index.Lookup(bag[item].name);
    if (entries == nullptr || bag[item].taken)
        return best;
    float bestScore = 0.0f;
    BasicArray<u32> group;
    for (u32 at = 0; at < entries->GetSize(); ++at)
    {
        const AssemblyPartEntry& entry = (*entries)[at];
        // The item stands for the first part of its name in each assembly.
        if (at > 0 && (*entries)[at - 1].assembly == entry.assembly)
            continue;
        float score = 0.0f;
        // The assembly that holds more of the parts standing here is the brick they make:
        // a figure's hips and legs are also an assembly of their own.
        if (Fit(item, entry, score, group) && (assembly == nullptr || group.GetSize() > best.GetSize() ||
                                               (group.GetSize() == best.GetSize() && score < bestScore)))
        {
            assembly = entry.assembly;
            bestScore = score;
            best = group;
        }
    }
    return best;
}

// Puts each jointed part of a formed group, in the assembly's order, where its joint lets it
// stand on the part it hangs on: the turn the file gives it about the joint's axis, measured
// against where the file puts that part, is kept (within the limits), any other turn or move
// is dropped, and the part goes along with that part wherever it stands. A part whose pose on
// its own joint changes by more than a little is counted: one that only goes along is not.
void ModelLoaderLDraw::PoseGroup(const LdrawMapXMLLoader::Assembly& assembly, const BasicArray<u32>& group)
{
    BasicArray<Matrix3D> posed;
    for (u32 member = 0; member < group.GetSize(); ++member)
    {
        const Matrix3D& actual = bag[group[member]].part->transformation;
        const LdrawMapXMLLoader::AssemblyJoint& joint = assembly.parts[member].joint;
        if (!joint.present)
        {
            posed.Append(actual);
            continue;
        }
        // The assembly's coordinates as the part hung on stands in the file, and as it is posed.
        const Matrix3D& onPart = assembly.parts[joint.on].transformation;
        const Matrix3D actualParent = bag[group[joint.on]].part->transformation * InverseOrIdentity(onPart);
        const Matrix3D posedParent = posed[joint.on] * InverseOrIdentity(onPart);
        const Matrix3D& rest = assembly.parts[member].transformation;
        const Matrix3D pose = InverseOrIdentity(actualParent) * actual;
        Matrix3D turn;
        if (joint.turns)
        {
            const float angle = ClampedTurn(TwistAbout(pose * InverseOrIdentity(rest), joint.axis), joint);
            turn.SetRotation(joint.axis, angle, Vector3(), joint.point);
        }
        const Matrix3D allowed = turn * rest;
        if (!IsSamePlacement(pose, allowed))
            CountReposed();
        posed.Append(posedParent * allowed);
    }
    for (u32 member = 0; member < group.GetSize(); ++member)
        bag[group[member]].part->transformation = posed[member];
}

void ModelLoaderLDraw::GroupBag()
{
    BagGrouping grouping(bag, assemblyPartIndex);
    for (u32 item = 0; item < bag.GetSize(); ++item)
    {
        const LdrawMapXMLLoader::Assembly* assembly = nullptr;
        BasicArray<u32> group = grouping.GroupOf(item, assembly);
        if (assembly == nullptr)
            continue;
        PoseGroup(*assembly, group);
        std::sort(group.begin(), group.end());
        RefPointer<Old::Assembly> record = Make<Old::Assembly>(assembly->designID);
        for (u32 member : group)
        {
            AssemblyBagItem& taken = bag[member];
            taken.taken = true;
            taken.part->assembly = record;
            record->parts.Append(taken.part.Get());
            currentRigid->parts.Append(taken.part);
            CountOpenedWithout(taken.without);
        }
    }
    // Parts that complete no assembly where they stand are left out, unless their design is
    // a brick of its own.
    for (const AssemblyBagItem& item : bag)
    {
        if (item.taken)
            continue;
        if (item.shortcut != nullptr)
        {
            if (ExpandAssembly(*item.shortcut, item.lineMatrix, item.lineName, item.lineColour))
                CountOpenedWithout(OpenedWithout{item.without.print, false});
        }
        else if (StandsAlone(item.part->designID, item.byDesign))
        {
            currentRigid->parts.Append(item.part);
            CountOpenedWithout(item.without);
        }
        else
        {
            CountAssemblyOnly();
        }
    }
    bag.Clear();
}

} // namespace VARO
