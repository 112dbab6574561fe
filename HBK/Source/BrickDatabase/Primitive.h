#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

class BrickDatabase;
class ConnectionField;
class PrimitiveIndexCheck;
class PrimitiveReader;

// The definition of one brick design: its box, its bones (one for a rigid brick, several
// for a flexible one) with their collision volumes, connection fields and physics
// attributes, its paths, decoration surfaces and annotations. Filled once by the
// primitive reader, then only read, from any thread.
class Primitive : public Object
{
public:
    struct CollisionVolume
    {
        static constexpr u32 Box = 0;
        static constexpr u32 Sphere = 1;
        static constexpr u32 Capsule = 2;

        u32 type = Box;
        // Box: the three sizes; sphere: the radius in x; capsule: length in x, radius in y.
        Vector3 size;
        // From the bone's coordinates to the volume's.
        Matrix3D transformation;
    };

    struct Path
    {
        u32 type = 1;
        BasicArray<Vector3> points;
    };

    // Which collision volume stands for which stud point of the bone's grids, and back.
    // Collision volumes come first; the feature volumes follow from featureBase on.
    struct CollisionVolumeToAndFromFeatureLookup
    {
        static constexpr s32 Unfilled = 0x7FFFFFFF;
        static constexpr u32 NoVolume = 0x7FFFFFFF;

        struct Feature
        {
            u32 fieldIndex = 0;
            u32 pointIndex = 0;
        };

        bool IsFilled() const { return featureBase != Unfilled; }

        s32 featureBase = Unfilled;
        // Indexed by volume index minus featureBase.
        BasicArray<Feature> features;
        // Per connection field, per grid point: its feature volume or NoVolume. Empty for a
        // field without feature points.
        BasicArray<BasicArray<u32>> fieldPointVolumes;
    };

    struct Bone
    {
        Bone();

        Matrix3D transformation;
        BoundingBox boundingBox;
        BasicArray<CollisionVolume> collisionVolumes;
        BasicArray<RefPointer<ConnectionField>> connectionFields;
        u32 flexCheckConnection[3] = {0, 0, 0};
        CollisionVolumeToAndFromFeatureLookup featureLookup;
        // The tensor's nine values fill the 3 x 3 part (storage positions 0-2, 4-6, 8-10).
        Matrix3D inertiaTensor;
        Vector3 centerOfMass;
        float mass = 1.0f;
        u32 frictionType = 0;
    };

    Primitive(BrickDatabase* database, u32 designID);
    ~Primitive() override;
    Primitive(const Primitive&) = delete;
    Primitive& operator=(const Primitive&) = delete;

    BrickDatabase* GetDatabase() const { return database; }
    u32 GetDesignID() const { return designID; }
    u32 GetDecorationFaceCount() const { return decorationFaceCount; }
    const BasicArray<u32>& GetSubMaterialRedirectTable() const { return subMaterialRedirectTable; }
    const BoundingBox& GetBoundingBox() const { return boundingBox; }
    const BasicArray<Path>& GetPaths() const { return paths; }
    u32 GetBoneCount() const { return bones.GetSize(); }
    const BasicArray<Bone>& GetBones() const { return bones; }
    const Bone& GetBone(u32 index) const { return bones[index]; }
    const BasicArray<Matrix3D>& GetBoneInverseTransformations() const { return boneInverseTransformations; }
    const BasicMap<String, String, Less<String>>& GetAnnotations() const { return annotations; }

    // Fills every bone's feature lookup that is still unfilled. The database does this
    // while the primitive is still private to its loading operation, so that scenes built
    // on several threads later only read the lookups.
    void FillFeatureLookups();

private:
    friend class PrimitiveIndexCheck;
    friend class PrimitiveReader;

    static void FillFeatureLookup(Bone& bone);

    BrickDatabase* database;
    u32 designID;
    u32 decorationFaceCount = 0;
    BasicArray<u32> subMaterialRedirectTable;
    BoundingBox boundingBox;
    BasicArray<Path> paths;
    BasicArray<Bone> bones;
    BasicArray<Matrix3D> boneInverseTransformations;
    BasicMap<String, String, Less<String>> annotations;
};

} // namespace VARO
