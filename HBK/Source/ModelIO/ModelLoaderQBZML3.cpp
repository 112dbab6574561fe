/*
 * Reads version 3 text into the old stored tree and brings parts of some designs up to date on the
 * way. The Context gets each part element: one with an assembly ID goes to RebuildAssembly, one of
 * design 3679 or 3680 is held back, and the others join the current group after any fix to their
 * number, placement or materials. Held parts can be paired only when all of them are known, so
 * ReadStorageScene calls MergeHeldParts after the parse and a successful TakeOverRead, and passes
 * on the errors of that step itself.
 */
#include "ModelIO/ModelLoaderQBZML3.h"

#include "BrickDatabase/BrickDatabase.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/QBZMLDocumentReader.h"

namespace VARO {

namespace {

using Old = StorageScene;
using PartList = BasicArray<RefPointer<Old::Part>>;

// Where the reference points of a 3679 part and a 3680 part lie when the two belong
// together, each in its own part's frame, and how close they must come.
const Vector3 TurntableBasePoint(0.4f, 0.0f, -0.4f);
// With equal rotations the two points meet when the origin of the 3680 part lies 0.288046 lower
// along y than that of the 3679 part.
const Vector3 TurntableTopPoint(0.4f, 0.288046002f, -0.4f);
constexpr float TurntableTolerance = 0.01f;

// In radians: this is pi / 8, or 22.5 degrees, and the two below are 90 and 180 degrees.
constexpr float EighthTurn = 0.392699093f;
constexpr float QuarterTurn = 1.57079637f;
constexpr float HalfTurn = 3.14159274f;

Matrix3D Rotation(const Vector3& axis, float angle)
{
    Matrix3D rotation;
    rotation.SetRotation(axis, angle);
    return rotation;
}

Matrix3D RotationThen(const Vector3& axis, float angle, const Vector3& translation)
{
    Matrix3D rotation = Rotation(axis, angle);
    rotation.SetTranslation(translation);
    return rotation;
}

Matrix3D Translation(const Vector3& translation)
{
    Matrix3D matrix;
    matrix.SetTranslationMatrix(translation);
    return matrix;
}

// `base` with `local` acting first, in the frame of `base`.
Matrix3D Within(const Matrix3D& base, const Matrix3D& local)
{
    Matrix3D result = base;
    result *= local;
    return result;
}

// Appends and does not replace, so it relies on BuildAssembly giving out parts without materials.
// Each part of the design gets the material; a design that does not occur is passed over.
void GiveMaterial(const PartList& parts, u32 designID, u32 material)
{
    for (const RefPointer<Old::Part>& part : parts)
    {
        if (part->designID == designID)
            part->materials.Append(material);
    }
}

void GiveDecoration(const PartList& parts, u32 designID, u32 surfaceID, u32 decorationID)
{
    for (const RefPointer<Old::Part>& part : parts)
    {
        if (part->designID == designID)
            part->decorations.Append(Old::Decoration{surfaceID, decorationID});
    }
}

} // namespace

// The state of one read.
class ModelLoaderQBZML3::Context final : public QBZMLDocumentReader
{
public:
    Context(StorageScene& target, u32 loadOptions, BrickDatabase* database)
        : QBZMLDocumentReader(target, loadOptions, Version{3, 0, 0, 0}), brickDatabase(database)
    {
    }

    // Puts the parts of designs 3679 and 3680 into the last group of the document, pairs
    // that belong together as one assembly.
    void MergeHeldParts();

private:
    void ReadPart(const char** attributes) override;
    void ApplyHotFixes(const RefPointer<Old::Part>& part);
    void AddCompanion(u32 designID, const Matrix3D& transformation, const Old::Part& original);
    void RebuildAssembly(const Old::Part& key);
    // The parts of assembly `assemblyID` placed so that the entry of design `reference`
    // lies at `placement`; false, with a PartError, when there is no definition.
    bool BuildAssembly(u32 assemblyID, u32 reference, const Matrix3D& placement, PartList& parts);
    bool MergeHeldPart(const Old::Part& base, Old::Rigid& group);
    Old::Rigid& LastGroup();

    BrickDatabase* brickDatabase;
    PartList held3679;
    PartList held3680;
};

void ModelLoaderQBZML3::Context::ReadPart(const char** attributes)
{
    RefPointer<Old::Part> part = Make<Old::Part>();
    PartAttributes read;
    ReadPartAttributes(attributes, *part, read);

    using PartError = ModelLoader::PartError;
    // The first failed test decides what is recorded. An assembly reference needs an assembly ID,
    // and a flex reference and a control point must come together: one without the other is a flex
    // problem.
    u32 problem = Absent;
    if (read.refID == Absent)
        problem = PartError::missingRefID;
    else if (part->materials.GetSize() != 1)
        problem = PartError::notOneMaterial;
    else if (read.assemblyRefID != Absent && read.assemblyID == 0)
        problem = PartError::assembly;
    else if ((read.flexRefID != Absent) != (read.controlPoint != Absent))
        problem = PartError::flex;
    if (problem != Absent)
    {
        // The dropped part's children reach the group, which skips them.
        Record(new PartError(nullptr, problem));
        return;
    }

    part->transformation = read.placement.ToMatrix();
    // Here the element stands for a whole multi-part element. RebuildAssembly makes the parts that
    // take its place, so the part itself is not appended and its children are skipped.
    if (read.assemblyID != 0)
    {
        RebuildAssembly(*part);
        SkipChildren();
        return;
    }
    ApplyHotFixes(part);
    ReadPartChildren(*part);
}

// Corrects the part by its design and puts it in the current group, unless it is held for
// MergeHeldParts. ReadPart has made sure of exactly one material, which AddCompanion relies on
// when it copies the first.
void ModelLoaderQBZML3::Context::ApplyHotFixes(const RefPointer<Old::Part>& part)
{
    const Matrix3D placement = part->transformation;
    switch (part->designID)
    {
    case 2377:
        part->designID = 60032;
        break;
    case 2865:
        part->designID = 74746;
        break;
    case 2867:
        part->designID = 74747;
        AddCompanion(74747,
                     Within(placement, RotationThen(Vector3(0.0f, -1.0f, 0.0f), EighthTurn,
                                                    Vector3(2.80206585f, 0.0f, -13.2869358f))),
                     *part);
        break;
    case 2920:
        part->transformation =
            Within(placement, Rotation(Vector3(0.0f, 0.707106769f, -0.707106769f), HalfTurn));
        break;
    case 3679:
        held3679.Append(part);
        // Returns instead of breaking, so that the append after the switch is not reached; the
        // part would otherwise end up in a group here and again after the merge.
        return;
    case 3680:
        held3680.Append(part);
        return;
    case 70358:
        part->transformation = Within(placement, Rotation(Vector3(0.0f, 1.0f, 0.0f), QuarterTurn));
        part->materials = BasicArray<u32>{26, 298};
        break;
    // This design and 75542 both get a 74747 and a 74746 part. The 74746 lies at -25.6 along the
    // part's z axis in each; only the turn and place of the 74747 differ.
    case 75541:
        AddCompanion(74747,
                     Within(placement, RotationThen(Vector3(0.0f, 1.0f, 0.0f), HalfTurn,
                                                    Vector3(18.4000015f, 0.0f, -37.6f))),
                     *part);
        AddCompanion(74746, Within(placement, Translation(Vector3(0.0f, 0.0f, -25.6f))), *part);
        break;
    case 75542:
        AddCompanion(74747,
                     Within(placement, RotationThen(Vector3(0.0f, 1.0f, 0.0f), EighthTurn,
                                                    Vector3(-10.30408f, 0.0f, -25.0521698f))),
                     *part);
        AddCompanion(74746, Within(placement, Translation(Vector3(0.0f, 0.0f, -25.6f))), *part);
        break;
    default:
        break;
    }
    CurrentGroup().parts.Append(part);
}

void ModelLoaderQBZML3::Context::AddCompanion(u32 designID, const Matrix3D& transformation,
                                              const Old::Part& original)
{
    RefPointer<Old::Part> companion = Make<Old::Part>();
    companion->designID = designID;
    companion->transformation = transformation;
    companion->materials.Append(original.materials[0]);
    CurrentGroup().parts.Append(companion);
}

// Replaces the key part by the parts its design stands for: either a database assembly, placed so
// that the reference entry lands on the key part, or one new part at the same placement. When
// BuildAssembly fails it has recorded the error, and nothing is appended.
void ModelLoaderQBZML3::Context::RebuildAssembly(const Old::Part& key)
{
    const u32 material = key.materials[0];
    const Matrix3D& placement = key.transformation;
    PartList parts;
    switch (key.designID)
    {
    case 3816:
        if (!BuildAssembly(73200, 3816, placement, parts))
            return;
        GiveMaterial(parts, 3815, material);
        GiveMaterial(parts, 3816, material);
        GiveMaterial(parts, 3817, material);
        break;
    case 3819:
        if (!BuildAssembly(76382, 3814, placement, parts))
            return;
        if (material == 1 || material == 140)
        {
            // Material 1 brings decoration 56288 on surface 1 and material 199 for design 3820;
            // material 140 brings 55660 and 24.
            GiveMaterial(parts, 3814, material);
            GiveDecoration(parts, 3814, 1, material == 1 ? 56288 : 55660);
            GiveMaterial(parts, 3818, material);
            GiveMaterial(parts, 3819, material);
            GiveMaterial(parts, 3820, material == 1 ? 199 : 24);
        }
        break;
    case 3828:
        if (!BuildAssembly(73081, 3829, placement, parts))
            return;
        GiveMaterial(parts, 3828, 26);
        GiveMaterial(parts, 3829, 21);
        break;
    case 4106:
        parts.Append(Make<Old::Part>());
        parts[0]->designID = 73092;
        parts[0]->transformation = placement;
        parts[0]->materials.Append(26);
        break;
    case 4593:
        if (!BuildAssembly(73587, 4592, placement, parts))
            return;
        GiveMaterial(parts, 4592, 26);
        GiveMaterial(parts, 4593, 26);
        break;
    case 57878:
        parts.Append(Make<Old::Part>());
        parts[0]->designID = 74784;
        parts[0]->transformation = placement;
        parts[0]->materials = BasicArray<u32>{26, 26};
        break;
    default:
        // Other multi-part elements of this version have no counterpart.
        return;
    }
    for (const RefPointer<Old::Part>& part : parts)
        CurrentGroup().parts.Append(part);
}

bool ModelLoaderQBZML3::Context::BuildAssembly(u32 assemblyID, u32 reference, const Matrix3D& placement,
                                               PartList& parts)
{
    const BrickDatabase::Brick* definition =
        brickDatabase != nullptr ? brickDatabase->GetBrick(assemblyID) : nullptr;
    if (definition == nullptr || definition->parts.IsEmpty())
    {
        Record(new ModelLoader::PartError(nullptr, ModelLoader::PartError::assembly));
        return false;
    }
    auto entryPlacement = [](const BrickDatabase::Part& entry) {
        return entry.boneTransforms.IsEmpty() ? Matrix3D() : entry.boneTransforms[0];
    };
    // The reference entry's place within the assembly, undone.
    Matrix3D inverse;
    for (const BrickDatabase::Part& entry : definition->parts)
    {
        if (entry.designID == reference)
        {
            // A place that cannot be inverted counts as the identity, so the other parts are still
            // placed, without the reference entry's own offset being undone.
            if (!inverse.Invert(entryPlacement(entry)))
                inverse.SetIdentity();
            break;
        }
    }
    RefPointer<Old::Assembly> assembly = Make<Old::Assembly>(assemblyID);
    for (const BrickDatabase::Part& entry : definition->parts)
    {
        RefPointer<Old::Part> part = Make<Old::Part>();
        part->designID = entry.designID;
        part->transformation = placement;
        // The reference part takes the placement exactly; the others get placement * inverse *
        // entry. With unrotated entries, the reference at x = 2 and another at x = 5, the other
        // ends 3 along the placement's x axis.
        if (entry.designID != reference)
        {
            part->transformation *= inverse;
            part->transformation *= entryPlacement(entry);
        }
        part->assembly = assembly;
        assembly->parts.Append(part.Get());
        parts.Append(part);
    }
    return true;
}

Old::Rigid& ModelLoaderQBZML3::Context::LastGroup()
{
    // A later model without groups gets one, so that the held parts have a place.
    BasicArray<RefPointer<Old::Rigid>>& rigids = GetScene().models.GetLast().rigids;
    if (rigids.IsEmpty())
        rigids.Append(Make<Old::Rigid>());
    return *rigids.GetLast();
}

// Works on complete lists, since a 3679 part may come before or after its partner in the document.
// Parts left without a partner go to the last group as they are.
void ModelLoaderQBZML3::Context::MergeHeldParts()
{
    // Parts are held only after a group was read, so there is a model.
    if (held3679.IsEmpty() && held3680.IsEmpty())
        return;
    Old::Rigid& group = LastGroup();
    // Erase moves the next part to index i, so i advances only when nothing was removed.
    for (u32 i = 0; i < held3679.GetSize();)
    {
        if (MergeHeldPart(*held3679[i], group))
            held3679.Erase(i);
        else
            ++i;
    }
    for (const RefPointer<Old::Part>& part : held3679)
        group.parts.Append(part);
    for (const RefPointer<Old::Part>& part : held3680)
        group.parts.Append(part);
    held3679.Clear();
    held3680.Clear();
}

// Takes the first held 3680 part whose reference point meets that of `base` and puts the joined
// assembly into the group. False when none meets it or the assembly cannot be built; both parts
// then stay held.
bool ModelLoaderQBZML3::Context::MergeHeldPart(const Old::Part& base, Old::Rigid& group)
{
    const Vector3 basePoint = TurntableBasePoint * base.transformation;
    for (u32 i = 0; i < held3680.GetSize(); ++i)
    {
        const Old::Part& top = *held3680[i];
        if (!basePoint.IsEqual(TurntableTopPoint * top.transformation, TurntableTolerance))
            continue;
        PartList parts;
        if (!BuildAssembly(74340, 3680, top.transformation, parts))
            return false;
        for (const RefPointer<Old::Part>& part : parts)
        {
            if (part->designID == 3679)
            {
                part->materials.Append(base.materials[0]);
                // The base keeps its own placement from the document, raised by 0.03 along its y
                // axis, instead of the one BuildAssembly worked out from the top.
                part->transformation = Within(base.transformation, Translation(Vector3(0.0f, 0.03f, 0.0f)));
            }
            else if (part->designID == 3680)
                part->materials.Append(top.materials[0]);
            group.parts.Append(part);
        }
        // A 3680 part serves one base only. The erase comes last because `top` refers to a part
        // this list holds.
        held3680.Erase(i);
        return true;
    }
    return false;
}

ModelLoaderQBZML3::ModelLoaderQBZML3(BrickDatabase* database) : brickDatabase(database) {}

ModelLoaderQBZML3::~ModelLoaderQBZML3() = default;

bool ModelLoaderQBZML3::ReadStorageScene(const AString& text, StorageScene& scene, u32 options)
{
    scene.Clear();
    ResetErrors();
    Context context(scene, options, brickDatabase);
    const bool parsed = context.Parse(text);
    rootMatched = context.IsRootMatched();
    if (!TakeOverRead(context, parsed))
        return false;
    // Only the records added by the merge are passed on below; those of the parse were already
    // there when TakeOverRead got the context.
    const u32 recordsBefore = context.GetRecords().GetSize();
    context.MergeHeldParts();
    for (u32 i = recordsBefore; i < context.GetRecords().GetSize(); ++i)
        RecordError(context.GetRecords()[i].Get());
    return GetErrorFlags() == 0;
}

} // namespace VARO
