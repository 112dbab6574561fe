#pragma once

#include "Base/BasicArray.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "BrickDatabase/Primitive.h"

namespace VARO {

// Checks the indices a primitive keeps into its own tables: the redirect table into the
// decoration faces, each bone's join into the bones and their fields, each bone's feature
// table and field-volume table into the fields, their grid points and each other. The
// database refuses a primitive that fails, so that no scene trusts a damaged file.
class PrimitiveIndexCheck
{
public:
    // True when every index lands in the table it names; otherwise false, and `problem`
    // names the table and the entry. A bone left at the default join (bone 0, fields 0
    // and 0) whose fields cannot carry it is set to join none: files of flexible bricks
    // without fields rely on that default.
    static bool Check(Primitive& primitive, String& problem);

    static bool CheckRedirectTable(u32 faceCount, const BasicArray<u32>& table, String& problem);
    static bool CheckJoin(const BasicArray<Primitive::Bone>& bones, u32 boneIndex, String& problem);
    // The bone's lookup must be filled.
    static bool CheckFeatureLookup(const Primitive::Bone& bone, u32 boneIndex, String& problem);

private:
    static bool IsDefaultJoin(const Primitive::Bone& bone);
    static bool CheckFeatures(const Primitive::Bone& bone, u32 boneIndex, String& problem);
    static bool CheckFieldVolumes(const Primitive::Bone& bone, u32 boneIndex, String& problem);
};

} // namespace VARO
