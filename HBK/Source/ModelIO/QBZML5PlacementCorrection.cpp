/*
 * Shifts the first bone of a part whose design had another origin in older brick sets. Apply
 * compares the brick set's version with two limits, each with its own designs, and MoveInOwnFrame
 * multiplies the correction into the bone.
 */
#include "ModelIO/QBZML5PlacementCorrection.h"

#include "Base/Geometry/Matrix3D.h"

namespace VARO {

namespace {

struct PlacementCorrection
{
    u32 designID;
    // In radians: 0.2617994 is 15 degrees and 0.15707964 is 9 degrees.
    float rotationX;
    Vector3 translation;
};

constexpr Version FirstCorrectionVersion{68, 0, 0, 0};
constexpr u32 FirstCorrectionDesigns[] = {32059, 30249};
const Vector3 FirstCorrectionTranslation(0.0f, 0.0f, -0.4f);

constexpr Version SecondCorrectionVersion{279, 0, 0, 0};
const PlacementCorrection SecondCorrections[] = {
    {3896, 0.0f, Vector3(0.0f, 0.96f, 0.0f)},
    {6088, 0.0f, Vector3(0.0f, 0.105f, 0.0f)},
    {6131, 0.2617994f, Vector3(0.0f, 0.367f, 0.097f)},
    {30105, 0.0f, Vector3(0.0f, -0.11f, 0.0f)},
    {30114, 0.0f, Vector3(0.0f, 0.174f, 0.0f)},
    {30124, 0.0f, Vector3(0.0f, 0.1285f, 0.0f)},
    {30138, 0.0f, Vector3(0.0f, 0.204f, 0.0f)},
    {30167, 0.0f, Vector3(0.0f, 0.239f, 0.0f)},
    {30172, 0.15707964f, Vector3(0.0f, 0.193f, 0.05f)},
    {30273, 0.0f, Vector3(0.0f, 0.96f, 0.0f)},
    {30325, 0.0f, Vector3(0.0f, 0.263f, 0.0f)},
    {30408, 0.0f, Vector3(0.0f, 0.27f, 0.0f)},
    {40238, 0.0f, Vector3(0.0f, 0.17f, 0.0f)},
    {71966, 0.0f, Vector3(0.0f, 0.128f, 0.0f)},
    {85945, 0.0f, Vector3(0.0f, 0.14f, 0.002f)},
    {87556, 0.0f, Vector3(0.0f, -0.054f, 0.0f)},
};

// bone := bone · M, so that M acts first, in the bone's own frame.
void MoveInOwnFrame(Matrix3D& bone, float rotationX, const Vector3& translation)
{
    Matrix3D correction;
    if (rotationX != 0.0f)
        correction.RotateX(rotationX);
    correction.SetTranslation(translation);
    bone *= correction;
}

} // namespace

void QBZML5PlacementCorrection::Apply(StorageScene2::Part& part, const Version& brickSetVersion)
{
    if (brickSetVersion.major == 0 || part.bones.IsEmpty() || !part.bones[0])
        return;
    Matrix3D& bone = part.bones[0]->transformation;
    // The two limits are tested independently, so version 68 passes both, version 100 only the
    // second and version 280 neither. No design stands in both tables, so a part is moved at most
    // once; a design added to both would be moved twice, the first correction before the second.
    if (brickSetVersion <= FirstCorrectionVersion)
    {
        for (u32 design : FirstCorrectionDesigns)
        {
            if (part.designID == design)
                MoveInOwnFrame(bone, 0.0f, FirstCorrectionTranslation);
        }
    }
    if (brickSetVersion <= SecondCorrectionVersion)
    {
        for (const PlacementCorrection& correction : SecondCorrections)
        {
            if (part.designID == correction.designID)
                MoveInOwnFrame(bone, correction.rotationX, correction.translation);
        }
    }
}

} // namespace VARO
