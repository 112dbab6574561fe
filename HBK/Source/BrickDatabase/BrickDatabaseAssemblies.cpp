// The assembly part of BrickDatabase: designs made of several parts, each stored as a
// small model file in the folder "Assemblies".

#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/MatchWildcard.h"
#include "Storage/ReadFileToAString.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VARO {

namespace {

// Parts closer than this to their mapped place count as being there.
constexpr float AlignmentTolerance = 0.1f;

String QuotedNumber(u32 number)
{
    String text;
    text.Append(number);
    return String::Quoted(text);
}

// The ending follows the quoted number directly, so it has to bring its own leading space.
String AssemblyLine(u32 designID, const char* ending)
{
    String line("BrickDatabase: Assembly ");
    line += QuotedNumber(designID);
    line += ending;
    return line;
}

// Returns the first match when a key occurs twice, or null. The pointer leads into the attribute
// array and is valid only while that array is unchanged.
const String* FindAttribute(const BasicArray<StoredModelView::Attribute>& attributes, const char* key)
{
    const String wanted(key);
    for (const StoredModelView::Attribute& attribute : attributes)
    {
        if (attribute.key == wanted)
            return &attribute.value;
    }
    return nullptr;
}

// A missing or unreadable value is 0.
u32 GetNumberAttribute(const BasicArray<StoredModelView::Attribute>& attributes, const char* key)
{
    u32 number = 0;
    const String* text = FindAttribute(attributes, key);
    if (text == nullptr || !FromString(number, *text))
        return 0;
    return number;
}

// Three floats with one character between them; a component that is missing or does not
// read is 0.
Vector3 GetVectorAttribute(const BasicArray<StoredModelView::Attribute>& attributes, const char* key)
{
    Vector3 vector;
    const String* text = FindAttribute(attributes, key);
    if (text == nullptr)
        return vector;
    float* const components[] = {&vector.x, &vector.y, &vector.z};
    u32 position = 0;
    ReadSeparatedFields(3, *text, position, [&](u32 index, u32& at) {
        // The component is written only after its text has been read, so a failed field leaves the
        // initial value in place.
        float value = 0.0f;
        if (!FromString(value, *text, at))
            return false;
        *components[index] = value;
        return true;
    });
    return vector;
}

// Leaves the angle untouched when the text is missing, unreadable or not finite, so the default
// camera set by the Brick constructor survives a bad record.
void ReadCameraAngle(const BasicArray<StoredModelView::Attribute>& attributes, const char* key, float& angle)
{
    const String* text = FindAttribute(attributes, key);
    float value = 0.0f;
    if (text != nullptr && FromString(value, *text) && std::isfinite(value))
        angle = value;
}

// Every part of every brick, ordered by design ID; parts of one design keep their order.
BasicArray<StoredModelView::Part> CollectSortedParts(const StoredModelView& model)
{
    BasicArray<StoredModelView::Part> parts;
    for (const StoredModelView::Brick& brick : model.bricks)
    {
        for (const StoredModelView::Part& part : brick.parts)
            parts.Append(part);
    }
    // Sorting puts the parts of one design next to each other, which lets DesignIndex describe
    // them as a start and a count. The sort must be stable because "atIndex" counts parts of a
    // design in their stored order.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const StoredModelView::Part& a, const StoredModelView::Part& b) { return a.designID < b.designID; });
    return parts;
}

// Expects parts sorted by design ID. For the designs 10, 10, 25 it gives 10 the entry first 0,
// next 0, count 2, and 25 the entry first 2, next 2, count 1.
BrickDatabase::DesignIndexTable BuildDesignIndexTable(const BasicArray<StoredModelView::Part>& parts)
{
    BrickDatabase::DesignIndexTable designs;
    for (u32 index = 0; index < parts.GetSize(); ++index)
    {
        BrickDatabase::DesignIndex* entry = designs.Lookup(parts[index].designID);
        if (entry == nullptr)
            designs[parts[index].designID] = BrickDatabase::DesignIndex{index, index, 1};
        else
            ++entry->count;
    }
    return designs;
}

const Matrix3D* GetFirstBoneTransform(const StoredModelView::Part& part)
{
    return part.boneTransforms.IsEmpty() ? nullptr : &part.boneTransforms[0];
}

} // namespace

// A database without the folder is valid and simply has no assemblies. A file that cannot be used
// is skipped without stopping the walk.
bool BrickDatabase::LoadAssemblies(const String& folderName, const ModelReaders& modelReaders,
                                   BasicSet<u32, Less<u32>>& assemblyParts)
{
    RefPointer<Directory> folder = directory->OpenDirectory(folderName, false);
    if (!folder)
        return true;
    folder->BeginIteration();
    for (; !folder->IsAtEnd(); folder->NextFile())
    {
        RefPointer<File> file = folder->OpenCurrentFile(ModeRead, nullptr);
        if (file && MatchWildcard(file->GetName(false), String("*.qbzml")))
            LoadAssembly(*file, modelReaders, assemblyParts);
    }
    folder->EndIteration();
    return true;
}

// Builds the record in a local variable and touches the brick map, the aliases and assemblyParts
// only after the last check, so a refused assembly leaves no trace in the tables.
void BrickDatabase::LoadAssembly(File& file, const ModelReaders& modelReaders, BasicSet<u32, Less<u32>>& assemblyParts)
{
    const String fullName = file.GetName(true);
    Brick record;
    // Design 0 would catch every unknown design in the alias lookup: not a design ID.
    if (!GetNumberInName(file.GetName(false), record.designID) || record.designID == 0)
    {
        String line("BrickDatabase: No design ID in the name of ");
        line += String::Quoted(fullName);
        line += "; skipped.";
        Trace(line);
        return;
    }

    StoredModelView model;
    if (!ReadAssemblyModel(file, modelReaders, model))
        return;

    BasicArray<StoredModelView::Part> parts = CollectSortedParts(model);
    if (parts.IsEmpty())
    {
        TraceVerbose(AssemblyLine(record.designID, " does not contain any parts."));
        return;
    }
    if (!BuildAssemblyRecord(record, parts, model))
        return;

    const u32 designID = record.designID;
    // Collected so that StoreBrickRecords does not list these designs as bricks of their own.
    for (const Part& part : record.parts)
        assemblyParts.Insert(part.designID);
    bricks[designID] = record;
    RegisterAliases(designID, bricks[designID].keyValues);
}

// Offers the text to the readers in order and stops at the first that accepts it. On failure the
// model may hold remains of the last attempt and must not be used.
bool BrickDatabase::ReadAssemblyModel(File& file, const ModelReaders& modelReaders, StoredModelView& model) const
{
    String failure("BrickDatabase: Brick ");
    failure += String::Quoted(file.GetName(true));
    failure += " could not be loaded.";

    AString text;
    if (file.GetSize() > MaximumAssemblyFileSize || !ReadFileToAString(&file, text) || text.IsEmpty())
    {
        failure += " Could not open file";
        Trace(failure);
        return false;
    }
    for (const RefPointer<StoredModelReader>& reader : modelReaders)
    {
        // A reader that refused the text may have filled part of the model, so the next one starts
        // from an empty one.
        model.Clear();
        if (reader && reader->Read(text, model))
            return true;
    }
    Trace(failure);
    return false;
}

// Fills `record` from the sorted parts and the model's meta records; false, with a trace,
// when the parts cannot be aligned or one of them is not in the database.
bool BrickDatabase::BuildAssemblyRecord(Brick& record, BasicArray<StoredModelView::Part>& parts,
                                        const StoredModelView& model) const
{
    DesignIndexTable designs = BuildDesignIndexTable(parts);
    for (const StoredModelView::Meta& meta : model.metas)
    {
        if (meta.name == String("Annotation"))
        {
            // The assembly's own annotations are stored first and so take precedence over those of
            // its parts, added below. Among equal keys the last one wins.
            for (const StoredModelView::Attribute& attribute : meta.attributes)
                record.keyValues[attribute.key] = attribute.value;
        }
        else if (meta.name == String("DefaultCamera"))
        {
            ReadCameraAngle(meta.attributes, "lat", record.defaultCamera.x);
            ReadCameraAngle(meta.attributes, "lon", record.defaultCamera.y);
        }
        else if (meta.name == String("PartMap"))
        {
            // A record that cannot be resolved adds no mapping and does not reject the assembly.
            ReadAssemblyPartMap(meta.attributes, designs, record.assemblyPartMappings);
        }
    }

    // Mappings are applied in the order they were read. Each settles the part at its partIndex,
    // and the next mapping of that design searches only behind it.
    for (const AssemblyPartMapping& mapping : record.assemblyPartMappings)
    {
        if (!IsMappingInside(mapping, parts.GetSize()))
        {
            Trace(AssemblyLine(record.designID, " has a part map that names no part."));
            return false;
        }
        if (!AlignAssemblyPart(parts, mapping))
        {
            TraceVerbose(AssemblyLine(record.designID, " could not be aligned."));
            return false;
        }
    }

    // Runs after the alignment, so the record's parts stand in the order that the indices in
    // assemblyPartMappings refer to.
    for (const StoredModelView::Part& storedPart : parts)
    {
        const Primitive* primitive = GetPrimitive(storedPart.designID);
        if (primitive == nullptr)
        {
            String line = AssemblyLine(record.designID, " is missing part ");
            line += QuotedNumber(storedPart.designID);
            line += ".";
            TraceVerbose(line);
            return false;
        }
        Part part;
        part.designID = storedPart.designID;
        part.boneTransforms = storedPart.boneTransforms;
        // Every record part has a transformation for its first bone.
        if (part.boneTransforms.IsEmpty())
            part.boneTransforms.Append(Matrix3D());
        record.parts.Append(part);
        for (const auto& annotation : primitive->GetAnnotations())
        {
            // The first part that has a key provides it. Part aliases are left out because
            // RegisterAliases would otherwise lead a part's alternative numbers to the whole
            // assembly.
            if (annotation.first != String("aliases") && !record.keyValues.Contains(annotation.first))
                record.keyValues[annotation.first] = annotation.second;
        }
    }
    return true;
}

// With design 10 at indices 0 and 1 and design 25 at 2, a record with part 25, relativeTo 10 and
// atIndex 1 gives referenceIndex 1, partIndex 2 and remaining 1. Design 25 then has count 0, and a
// further record for it is refused.
bool BrickDatabase::ReadAssemblyPartMap(const BasicArray<StoredModelView::Attribute>& attributes,
                                        DesignIndexTable& designs, BasicArray<AssemblyPartMapping>& mappings)
{
    DesignIndex* partDesign = designs.Lookup(GetNumberAttribute(attributes, "part"));
    const DesignIndex* referenceDesign = designs.Lookup(GetNumberAttribute(attributes, "relativeTo"));
    if (partDesign == nullptr || referenceDesign == nullptr || partDesign->count == 0)
        return false;

    // A hostile index must not wrap around into the part list.
    const u64 referenceIndex = u64(referenceDesign->first) + GetNumberAttribute(attributes, "atIndex");
    AssemblyPartMapping mapping;
    // The sum is capped at the largest u32, which is never below a part count, so IsMappingInside
    // rejects it. With first 2 and atIndex 4294967295, a 32-bit sum would have become the
    // valid-looking index 1.
    mapping.referenceIndex = static_cast<u32>(std::min<u64>(referenceIndex, std::numeric_limits<u32>::max()));
    mapping.referenceOffset = GetVectorAttribute(attributes, "relativeToOffset");
    mapping.partIndex = partDesign->next;
    mapping.remaining = partDesign->count;
    mapping.offset = GetVectorAttribute(attributes, "offset");
    mappings.Append(mapping);
    // Next and count change together, so their sum remains the end of the design's range and a
    // later mapping cannot reach into the following design.
    ++partDesign->next;
    --partDesign->count;
    return true;
}

bool BrickDatabase::IsMappingInside(const AssemblyPartMapping& mapping, u32 partCount)
{
    // The sum is formed in 64 bits so that it cannot wrap. With 3 parts, partIndex 2 and remaining
    // 1 fit exactly, while remaining 2 would end at 4 and is refused.
    return mapping.referenceIndex < partCount && mapping.remaining != 0 &&
           u64(mapping.partIndex) + mapping.remaining <= partCount;
}

// Carries both offsets through the first bone transformation of their parts and compares the
// resulting points. Only the parts from partIndex on, remaining in number, are candidates, and the
// first one close enough is taken, not the nearest.
bool BrickDatabase::AlignAssemblyPart(BasicArray<StoredModelView::Part>& parts, const AssemblyPartMapping& mapping)
{
    if (!IsMappingInside(mapping, parts.GetSize()))
        return false;
    const Matrix3D* referenceTransform = GetFirstBoneTransform(parts[mapping.referenceIndex]);
    if (referenceTransform == nullptr)
        return false;
    Vector3 referencePoint = mapping.referenceOffset;
    referencePoint *= *referenceTransform;

    for (u32 j = 0; j < mapping.remaining; ++j)
    {
        const Matrix3D* candidateTransform = GetFirstBoneTransform(parts[mapping.partIndex + j]);
        // A candidate without bones has no place to compare and is passed over, whereas a
        // reference without bones fails the whole mapping.
        if (candidateTransform == nullptr)
            continue;
        Vector3 candidatePoint = mapping.offset;
        candidatePoint *= *candidateTransform;
        // The limit itself is outside: a distance of 0.05 matches, one of exactly the tolerance
        // does not. A distance that is not a number never matches.
        if (Distance(candidatePoint, referencePoint) < AlignmentTolerance)
        {
            // Both positions lie in the range of one design when the mapping comes from
            // ReadAssemblyPartMap, so the list stays sorted by design and the ranges of other
            // mappings still hold. The displaced part remains a candidate for the design's later
            // mappings.
            if (j != 0)
                std::swap(parts[mapping.partIndex], parts[mapping.partIndex + j]);
            return true;
        }
    }
    return false;
}

} // namespace VARO
