#include "ModelIO/ModelLoaderLDraw.h"

#include "Base/CString.h"
#include "Base/TextEncoding.h"
#include "ModelIO/LDrawPartError.h"
#include "ModelIO/ModelLoaderError.h"
#include "Storage/Path.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

using Old = StorageScene;

constexpr float LDrawUnitsPerModelUnit = 25.0f;
// LDraw's colour that a placed section's lines take from the line that places it.
constexpr u32 MainColour = 16;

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

Matrix3D InverseOrIdentity(const Matrix3D& matrix)
{
    Matrix3D inverse;
    if (!inverse.Invert(matrix))
        inverse.SetIdentity();
    return inverse;
}

} // namespace

// One line of the text, classified once.
struct ModelLoaderLDraw::Line
{
    u32 kind = OtherLine;
    u32 colour = 0;
    Matrix3D matrix;
    String name;
    String fullName;
};

// The lines of the main model or of one "0 FILE" section, by index.
struct ModelLoaderLDraw::Section
{
    BasicArray<u32> lines;
};

// The lines of one parse, their sections, and the placing of sections inside others.
class ModelLoaderLDraw::Reading
{
public:
    Reading(ModelLoaderLDraw& owner, const String& text) : loader(owner) { text.SplitLines(texts); }

    // Classifies every line, records those that cannot be read, and divides them into
    // sections. False when no line is an LDraw statement.
    bool ReadLines();
    void PlaceMainModel() { PlaceSection(0, Matrix3D(), MainColour, 0); }

private:
    void ReadLine(u32 index);
    void PlaceSection(u32 section, const Matrix3D& placement, u32 colour, u32 depth);
    void RecordOnce(bool& recorded, ModelLoader::Error* record);

    ModelLoaderLDraw& loader;
    BasicArray<String> texts;
    BasicArray<Line> lines;
    // Section 0 is the main model: the lines before the first "0 FILE" and the first section.
    BasicArray<Section> sections;
    BasicMap<String, u32, StringCaseInsensitiveLess<String>> sectionsByName;
    BasicArray<u32> placing;
    u32 statements = 0;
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
    u32 fileCount = 0;
    for (u32 index = 0; index < texts.GetSize(); ++index)
    {
        ReadLine(index);
        const String& text = texts[index];
        u32 position = 0;
        if (text.GetNextToken(&position) == String("0"))
        {
            const String command = text.GetNextToken(&position);
            if (command.EqualsNoCase(String("FILE")))
            {
                String name = text.SubString(position);
                name.Trim();
                ++fileCount;
                inSection = true;
                if (fileCount > 1)
                {
                    sections.Append(Section());
                    current = sections.GetSize() - 1;
                }
                // The first section of a name is the one LDraw uses.
                if (!name.IsEmpty() && !sectionsByName.Contains(name))
                    sectionsByName[name] = current;
                continue;
            }
            if (command.EqualsNoCase(String("NOFILE")))
            {
                inSection = false;
                continue;
            }
        }
        if (inSection)
            sections[current].lines.Append(index);
    }
    return statements != 0;
}

void ModelLoaderLDraw::Reading::ReadLine(u32 index)
{
    Line line;
    String rest;
    GetLineType(texts[index], line.kind, rest);
    if (line.kind == PartLine)
    {
        if (ParsePartLine(rest, line.colour, line.matrix, line.name, line.fullName))
        {
            ++statements;
        }
        else
        {
            loader.lastError = "Error while parsing LDraw part";
            String description("Unparsed LDraw line: ");
            description.Append(index);
            description.Append(" - Wrong part format or unknown part: ");
            description.Append(texts[index]);
            loader.RecordError(new LDrawPartError(description));
            line.kind = OtherLine;
        }
    }
    else
    {
        u32 position = 0;
        if (texts[index].GetNextToken(&position) == String("0"))
            ++statements;
    }
    lines.Append(line);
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
        if (line.kind == ClearLine && depth == 0)
        {
            loader.currentRigid = new Old::Rigid();
            continue;
        }
        if (line.kind != PartLine)
            continue;
        if (placedParts >= MaximumPlacedParts)
        {
            RecordOnce(sizeRecorded,
                       new LDrawPartError(String("Too many LDraw part lines; the rest is left out")));
            break;
        }
        if (depth > 0 && expandedParts >= MaximumExpandedParts)
        {
            RecordOnce(expansionRecorded, new LDrawPartError(String(
                                              "Too many parts placed by sub-models; the rest is left out")));
            break;
        }
        const u32 lineColour = depth > 0 && line.colour == MainColour ? colour : line.colour;
        // Composed where LDraw's placements are proper matrices, stored again as a line.
        const Matrix3D world = placement * TransposeAxes(line.matrix);
        const u32* inner = sectionsByName.Lookup(line.fullName);
        // Sections count too: a few lines can place each other exponentially often.
        ++placedParts;
        if (depth > 0)
            ++expandedParts;
        if (inner == nullptr)
        {
            loader.AcceptPartLine(lineColour, depth == 0 ? line.matrix : TransposeAxes(world), line.name);
            continue;
        }
        if (placing.Contains(*inner) || depth + 1 >= MaximumSubmodelDepth)
        {
            RecordOnce(nestingRecorded,
                       new ModelLoader::ContentError(ModelLoader::ContentError::nestingTooDeep));
            continue;
        }
        PlaceSection(*inner, world, lineColour, depth + 1);
    }
    placing.RemoveLast();
}

ModelLoaderLDraw::ModelLoaderLDraw() = default;

ModelLoaderLDraw::~ModelLoaderLDraw() = default;

bool ModelLoaderLDraw::ReadStorageScene(const AString& data, StorageScene& scene, u32)
{
    lastError.Clear();
    scene.Clear();
    ResetErrors();
    // A zero byte ends the text; the text is UTF-8, as the mapping file's names are.
    const u32 length = StrLen(data.GetData());
    return Parse(DecodeString(TextEncoding::UTF8, data.GetData(), length), scene);
}

bool ModelLoaderLDraw::LoadMapping()
{
    Path file;
    if (!LdrawMapXMLLoader::LocateMappingFile(file, lastError))
        return false;
    LdrawMapXMLLoader mappingLoader;
    if (mappingLoader.LoadForImport(file, brickMap, materialMap, transformationMap, assemblyMap))
        return true;
    lastError = mappingLoader.GetErrorText();
    return false;
}

bool ModelLoaderLDraw::Parse(const String& text, StorageScene& scene)
{
    if (!LoadMapping())
    {
        RecordError(new Error(miscError, lastError));
        return false;
    }
    IndexAssemblyParts();
    currentRigid = new Old::Rigid();
    bag.Clear();

    Reading reading(*this, text);
    const bool isModel = reading.ReadLines();
    if (!isModel)
    {
        RecordError(new ContentError(ContentError::empty));
        currentRigid = nullptr;
        assemblyPartIndex.Clear();
        return false;
    }
    reading.PlaceMainModel();
    GroupBag();

    scene.models.Append(Old::Model());
    scene.models.GetLast().rigids.Append(currentRigid);
    currentRigid = nullptr;
    assemblyPartIndex.Clear();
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

    // x y z, then a b c into the first column, d e f into the second, g h i into the third.
    static constexpr u32 Elements[12] = {12, 13, 14, 0, 1, 2, 4, 5, 6, 8, 9, 10};
    matrix.SetIdentity();
    for (u32 index = 0; index < 12; ++index)
    {
        float value = 0.0f;
        position = 0;
        if (pieces[index + 1].ParseFloat(value, position) && std::isfinite(value))
            matrix.m[Elements[index]] = value;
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
    // LDraw's y and z axes point the other way, and 25 of its units make one of ours.
    Vector3 axis;
    float angle = 0.0f;
    matrix.GetAxisAngle(axis, angle);
    transformation.SetRotation(Vector3(axis.x, -axis.y, -axis.z), -angle);
    const Vector3& translation = matrix.GetTranslation();
    transformation.SetTranslation(Vector3(translation.x / LDrawUnitsPerModelUnit,
                                          -translation.y / LDrawUnitsPerModelUnit,
                                          -translation.z / LDrawUnitsPerModelUnit));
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
    for (const auto& [name, assembly] : assemblyMap)
    {
        for (u32 index = 0; index < assembly.parts.GetSize(); ++index)
        {
            BasicArray<AssemblyPartEntry>& entries = assemblyPartIndex[assembly.parts[index].name];
            if (entries.IsEmpty() || entries.GetLast().assembly != &assembly)
                entries.Append(AssemblyPartEntry{&assembly, index});
        }
    }
}

void ModelLoaderLDraw::AcceptPartLine(u32 colour, const Matrix3D& matrix, const String& name)
{
    if (const LdrawMapXMLLoader::Assembly* assembly = assemblyMap.Lookup(name))
    {
        ExpandAssembly(*assembly, matrix, name);
        return;
    }
    RefPointer<Old::Part> part(new Old::Part());
    if (!FillPart(*part, colour, matrix, name, name))
        return;
    if (assemblyPartIndex.Contains(name))
        bag.Append(AssemblyBagItem{part, name, false});
    else
        currentRigid->parts.Append(part);
}

// The line's own assembly gives the record its design ID; a part the mapping file cannot
// place is left out and the others stay.
void ModelLoaderLDraw::ExpandAssembly(const LdrawMapXMLLoader::Assembly& assembly, const Matrix3D& matrix,
                                      const String& name)
{
    RefPointer<Old::Assembly> record(new Old::Assembly(assembly.designID));
    for (const LdrawMapXMLLoader::AssemblyPart& member : assembly.parts)
    {
        RefPointer<Old::Part> part(new Old::Part());
        if (!FillPart(*part, member.colour, matrix, member.name, name))
            continue;
        part->transformation *= member.transformation;
        part->assembly = record;
        record->parts.Append(part.Get());
        currentRigid->parts.Append(part);
    }
}

bool ModelLoaderLDraw::FitAssembly(const AssemblyBagItem& item, const AssemblyPartEntry& entry,
                                   const BasicMap<String, BasicArray<u32>>& itemsByName, float& score,
                                   BasicArray<u32>& group)
{
    const LdrawMapXMLLoader::Assembly& assembly = *entry.assembly;
    const Matrix3D implied =
        item.part->transformation * InverseOrIdentity(assembly.parts[entry.partIndex].transformation);
    const Vector3 reference = assembly.referencePoint * implied;
    score = 0.0f;
    group.Clear();
    bool fits = true;
    for (const LdrawMapXMLLoader::AssemblyPart& member : assembly.parts)
    {
        const BasicArray<u32>* candidates = itemsByName.Lookup(member.name);
        if (candidates == nullptr)
        {
            fits = false;
            break;
        }
        const Matrix3D inverse = InverseOrIdentity(member.transformation);
        u32 chosen = 0;
        float chosenDistance = 0.0f;
        bool found = false;
        for (u32 candidate : *candidates)
        {
            if (bag[candidate].taken)
                continue;
            const Vector3 point = assembly.referencePoint * (bag[candidate].part->transformation * inverse);
            const float distance = (point - reference).GetSquaredLength();
            if (!found || distance < chosenDistance)
            {
                chosen = candidate;
                chosenDistance = distance;
                found = true;
            }
        }
        if (!found)
        {
            fits = false;
            break;
        }
        bag[chosen].taken = true;
        group.Append(chosen);
        score += chosenDistance;
    }
    for (u32 taken : group)
        bag[taken].taken = false;
    return fits;
}

void ModelLoaderLDraw::GroupBag()
{
    while (!bag.IsEmpty())
    {
        // The waiting items of each name, in bag order.
        BasicMap<String, BasicArray<u32>> itemsByName;
        for (u32 index = 0; index < bag.GetSize(); ++index)
            itemsByName[bag[index].name].Append(index);

        const LdrawMapXMLLoader::Assembly* best = nullptr;
        float bestScore = 1e9f;
        BasicArray<u32> bestGroup;
        BasicArray<u32> group;
        for (const AssemblyBagItem& item : bag)
        {
            const BasicArray<AssemblyPartEntry>* entries = assemblyPartIndex.Lookup(item.name);
            if (entries == nullptr)
                continue;
            for (const AssemblyPartEntry& entry : *entries)
            {
                float score = 0.0f;
                if (FitAssembly(item, entry, itemsByName, score, group) && bestScore > score)
                {
                    best = entry.assembly;
                    bestScore = score;
                    bestGroup = group;
                }
                // No later fit can score below 0, so the first perfect one stands.
                if (best != nullptr && bestScore == 0.0f)
                    break;
            }
            if (best != nullptr && bestScore == 0.0f)
                break;
        }
        if (best == nullptr)
        {
            // Parts of no complete assembly are left out.
            bag.Clear();
            return;
        }

        std::sort(bestGroup.begin(), bestGroup.end());
        RefPointer<Old::Assembly> record(new Old::Assembly(best->designID));
        for (u32 index : bestGroup)
        {
            const RefPointer<Old::Part>& part = bag[index].part;
            part->assembly = record;
            record->parts.Append(part.Get());
            currentRigid->parts.Append(part);
        }
        for (u32 remaining = bestGroup.GetSize(); remaining > 0; --remaining)
            bag.Erase(bestGroup[remaining - 1]);
    }
}

} // namespace VARO
