/*
 * Fills in what a stored part lacks from its design's primitive, and recovers a single placement
 * from a part's bones. CompleteFlexibleBones multiplies the placement by each design bone's
 * transformation; GetRestPlacement undoes that product for the first bone.
 */
#include "ModelIO/StoredPartCompletion.h"

#include "BrickDatabase/Primitive.h"

namespace VARO {

void StoredPartCompletion::CompleteMaterials(StorageScene2::Part& part, const Primitive& primitive)
{
    if (part.materials.IsEmpty())
        return;
    // With three surfaces, materials {5} become {5, 0, 0}; a list that is already longer is not
    // cut.
    while (part.materials.GetSize() < primitive.GetDecorationFaceCount())
        part.materials.Append(0u);
}

void StoredPartCompletion::CompleteFlexibleBones(StorageScene2::Part& part, const Primitive& primitive)
{
    if (part.bones.GetSize() != 1 || !part.bones[0] || primitive.GetBoneCount() < 2)
        return;
    // Copied before bone 0 is overwritten, as every later bone is placed from this same value.
    const Matrix3D placement = part.bones[0]->transformation;
    part.bones[0]->transformation = placement * primitive.GetBone(0).transformation;
    for (u32 index = 1; index < primitive.GetBoneCount(); ++index)
    {
        RefPointer<StorageScene2::Bone> bone = Make<StorageScene2::Bone>();
        bone->transformation = placement * primitive.GetBone(index).transformation;
        bone->part = &part;
        part.bones.Append(bone);
    }
}

bool StoredPartCompletion::GetRestPlacement(const StorageScene2::Part& part, const Primitive& primitive,
                                            Matrix3D& placement)
{
    if (part.bones.IsEmpty() || !part.bones[0])
        return false;
    placement = part.bones[0]->transformation;
    if (primitive.GetBoneCount() == 0)
        return true;
    // Bone 0 holds placement * rest, so multiplying by the inverse of rest on the right leaves the
    // placement. A rest matrix that can't be inverted counts as identity, and the bone's own
    // transformation is returned.
    Matrix3D inverse;
    if (!inverse.Invert(primitive.GetBone(0).transformation))
        inverse.SetIdentity();
    placement *= inverse;
    return true;
}

} // namespace VARO
