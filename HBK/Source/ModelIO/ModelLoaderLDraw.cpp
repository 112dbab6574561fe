#include "ModelIO/ModelLoaderLDraw.h"

#include "Base/CString.h"
#include "Base/TextEncoding.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "ModelIO/LDrawBagGrouping.h"
#include "ModelIO/LDrawPartError.h"
#include "ModelIO/LDrawUnits.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/StoredPartCompletion.h"
#include "Storage/Path.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

void ModelLoaderLDraw::GroupBag()
{
    LDrawBagGrouping grouping(bag, assemblyPartIndex);
    for (u32 item = 0; item < bag.GetSize(); ++item)
    {
        const LdrawMapXMLLoader::Assembly* assembly = nullptr;
        BasicArray<u32> group = grouping.GroupOf(item, assembly);
        if (assembly == nullptr)
            continue;
        CountReposed(grouping.PoseGroup(*assembly, group));
        std::sort(group.begin(), group.end());
        RefPointer<Old::Assembly> record = Make<Old::Assembly>(assembly->designID);
        for (u32 member : group)
        {
            grouping.Take(member);
            AssemblyBagItem& taken = bag[member];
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
