/*
 * Walks the tables of a filled primitive and stops at the first index that lands nowhere. Check
 * takes the redirect table first, then for each bone its join and its feature lookup, so the
 * lookups have to be filled before it is called. The helpers build their message in `problem`
 * while they test and clear it again when nothing is wrong, which lets a failing step return at
 * once with the text so far. CheckFeatures and CheckFieldVolumes follow the same link from
 * opposite ends, and together they prove that features and grid volumes match one to one.
 */
#include "BrickDatabase/PrimitiveIndexCheck.h"

#include "ConnectionFields/ConnectionField.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"

namespace VARO {

namespace {

using Lookup = Primitive::CollisionVolumeToAndFromFeatureLookup;

// "<what> <index> of <count>", the usual shape of a problem here.
String Names(const char* what, u32 index, u32 count)
{
    // Indices count from 0, so the first bad one equals the count: "face 4 of 4" is one past the
    // last face.
    String text(what);
    text += " ";
    text.Append(index);
    text += " of ";
    text.Append(count);
    return text;
}

String BoneTable(const char* table, u32 boneIndex)
{
    String text("the ");
    text += table;
    text += " of bone ";
    text.Append(boneIndex);
    return text;
}

const ConnectionFieldPlanar* AsGrid(const Primitive::Bone& bone, u32 fieldIndex)
{
    // `fieldIndex` has to be below the bone's field count. CheckFeatures tests that itself,
    // CheckFieldVolumes relies on the size comparison in CheckFeatureLookup. Both treat a null
    // result as a field without grid points.
    return ConnectionField::As<ConnectionFieldPlanar>(bone.connectionFields[fieldIndex].Get());
}

} // namespace

bool PrimitiveIndexCheck::Check(Primitive& primitive, String& problem)
{
    if (!CheckRedirectTable(primitive.decorationFaceCount, primitive.subMaterialRedirectTable, problem))
        return false;
    BasicArray<Primitive::Bone>& bones = primitive.bones;
    for (u32 boneIndex = 0; boneIndex < bones.GetSize(); ++boneIndex)
    {
        Primitive::Bone& bone = bones[boneIndex];
        if (!CheckJoin(bones, boneIndex, problem))
        {
            // Example: bone 1 has no fields and a join of 0, 0, 0. CheckJoin fails because field 0
            // of 0 does not exist, and the bone is then made to name itself, which CheckJoin reads
            // as no join. A failed join with other values is a real error.
            if (!IsDefaultJoin(bone))
                return false;
            bone.flexCheckConnection[0] = boneIndex;
        }
        if (!CheckFeatureLookup(bone, boneIndex, problem))
            return false;
    }
    // CheckRedirectTable leaves `problem` alone on success, so without this a primitive without
    // bones would hand back the caller's old text.
    problem.Clear();
    return true;
}

bool PrimitiveIndexCheck::CheckRedirectTable(u32 faceCount, const BasicArray<u32>& table, String& problem)
{
    // There is exactly one entry per face; no faces and an empty table pass.
    if (table.GetSize() != faceCount)
    {
        problem = "the redirect table (\"subMaterialRedirectLookupTable\") has ";
        problem.Append(table.GetSize());
        problem += " entries for ";
        problem.Append(faceCount);
        problem += " decoration faces";
        return false;
    }
    for (u32 entry = 0; entry < table.GetSize(); ++entry)
    {
        if (table[entry] >= faceCount)
        {
            problem = "entry ";
            problem.Append(entry);
            problem += " of the redirect table (\"subMaterialRedirectLookupTable\") names ";
            problem += Names("face", table[entry], faceCount);
            return false;
        }
    }
    return true;
}

bool PrimitiveIndexCheck::CheckJoin(const BasicArray<Primitive::Bone>& bones, u32 boneIndex, String& problem)
{
    const Primitive::Bone& bone = bones[boneIndex];
    const u32 joined = bone.flexCheckConnection[0];
    // A bone that names itself joins none; its field numbers mean nothing.
    if (joined == boneIndex)
        return true;
    // The start of the message is written before the outcome is known; the success path below has
    // to clear it.
    problem = BoneTable("join (\"flexCheckConnection\")", boneIndex);
    problem += " names ";
    if (joined >= bones.GetSize())
    {
        problem += Names("bone", joined, bones.GetSize());
        return false;
    }
    const u32 joining = bone.flexCheckConnection[1];
    if (joining >= bone.connectionFields.GetSize())
    {
        problem += Names("field", joining, bone.connectionFields.GetSize());
        problem += " of its own bone";
        return false;
    }
    // `joined` was compared with the bone count above, so it can index `bones` here. The third
    // number counts in the joined bone's fields, the second in this bone's own.
    const u32 matching = bone.flexCheckConnection[2];
    if (matching >= bones[joined].connectionFields.GetSize())
    {
        problem += Names("field", matching, bones[joined].connectionFields.GetSize());
        problem += " of bone ";
        problem.Append(joined);
        return false;
    }
    problem.Clear();
    return true;
}

bool PrimitiveIndexCheck::IsDefaultJoin(const Primitive::Bone& bone)
{
    return bone.flexCheckConnection[0] == 0 && bone.flexCheckConnection[1] == 0 &&
           bone.flexCheckConnection[2] == 0;
}

bool PrimitiveIndexCheck::CheckFeatureLookup(const Primitive::Bone& bone, u32 boneIndex, String& problem)
{
    const Lookup& lookup = bone.featureLookup;
    // The base is signed, so a negative one is sorted out before the cast. A bone with 3 collision
    // volumes needs a base of 3, because volumes 0 to 2 are its own.
    if (!lookup.IsFilled() || lookup.featureBase < 0 ||
        static_cast<u32>(lookup.featureBase) != bone.collisionVolumes.GetSize())
    {
        problem = BoneTable("feature table", boneIndex);
        problem += " does not start after the bone's collision volumes";
        return false;
    }
    // The two checks below use one field index for both tables, which needs equal sizes.
    if (lookup.fieldPointVolumes.GetSize() != bone.connectionFields.GetSize())
    {
        problem = BoneTable("field-volume table", boneIndex);
        problem += " has ";
        problem.Append(lookup.fieldPointVolumes.GetSize());
        problem += " fields for ";
        problem.Append(bone.connectionFields.GetSize());
        return false;
    }
    return CheckFeatures(bone, boneIndex, problem) && CheckFieldVolumes(bone, boneIndex, problem);
}

// Every feature names a grid point whose entry in the field-volume table is that feature.
bool PrimitiveIndexCheck::CheckFeatures(const Primitive::Bone& bone, u32 boneIndex, String& problem)
{
    const Lookup& lookup = bone.featureLookup;
    const u32 base = static_cast<u32>(lookup.featureBase);
    for (u32 entry = 0; entry < lookup.features.GetSize(); ++entry)
    {
        const Lookup::Feature& feature = lookup.features[entry];
        problem = "entry ";
        problem.Append(entry);
        problem += " of ";
        problem += BoneTable("feature table", boneIndex);
        if (feature.fieldIndex >= bone.connectionFields.GetSize())
        {
            problem += " names ";
            problem += Names("field", feature.fieldIndex, bone.connectionFields.GetSize());
            return false;
        }
        const ConnectionFieldPlanar* grid = AsGrid(bone, feature.fieldIndex);
        if (!grid || feature.pointIndex >= grid->GetPointCount())
        {
            problem += " names no grid point";
            return false;
        }
        const BasicArray<u32>& volumes = lookup.fieldPointVolumes[feature.fieldIndex];
        // Feature `entry` is volume `base + entry`: with a base of 3, entry 2 has to be found at
        // its point as volume 5.
        if (feature.pointIndex >= volumes.GetSize() || volumes[feature.pointIndex] != base + entry)
        {
            problem += " is not the feature of its grid point";
            return false;
        }
    }
    problem.Clear();
    return true;
}

// Every volume of the field-volume table is a feature that names that point.
bool PrimitiveIndexCheck::CheckFieldVolumes(const Primitive::Bone& bone, u32 boneIndex, String& problem)
{
    const Lookup& lookup = bone.featureLookup;
    const u32 base = static_cast<u32>(lookup.featureBase);
    for (u32 fieldIndex = 0; fieldIndex < lookup.fieldPointVolumes.GetSize(); ++fieldIndex)
    {
        const BasicArray<u32>& volumes = lookup.fieldPointVolumes[fieldIndex];
        // An empty list marks a field without feature points, which need not be a grid.
        if (volumes.IsEmpty())
            continue;
        problem = BoneTable("field-volume table", boneIndex);
        problem += " for field ";
        problem.Append(fieldIndex);
        const ConnectionFieldPlanar* grid = AsGrid(bone, fieldIndex);
        if (!grid || volumes.GetSize() != grid->GetPointCount())
        {
            problem += " does not fit the field's grid points";
            return false;
        }
        for (u32 point = 0; point < volumes.GetSize(); ++point)
        {
            const u32 volume = volumes[point];
            if (volume == Lookup::NoVolume)
                continue;
            // The subtraction wraps around when the volume is below the base; the first test of
            // the condition catches that before `entry` is used as an index. With a base of 3,
            // volume 5 gives entry 2.
            const u32 entry = volume - base;
            if (volume < base || entry >= lookup.features.GetSize() ||
                lookup.features[entry].fieldIndex != fieldIndex || lookup.features[entry].pointIndex != point)
            {
                problem += " gives point ";
                problem.Append(point);
                problem += " a volume that is not its feature";
                return false;
            }
        }
    }
    problem.Clear();
    return true;
}

} // namespace VARO
