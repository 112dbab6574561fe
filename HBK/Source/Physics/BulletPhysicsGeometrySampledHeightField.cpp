/*
 * Turns a grid of height samples into a kit height field and reads it back in the caller's units.
 * Create checks the input before the private constructor runs. The constructor stores heights
 * already multiplied by the cell size's y, and GetHeight divides that factor out again.
 */
#include "Physics/BulletPhysicsGeometrySampledHeightField.h"

#include "Physics/Kit/KitGeometry.h"
#include "Physics/Kit/KitMessages.h"

#include <vector>

namespace VARO {

BulletPhysicsGeometrySampledHeightField* BulletPhysicsGeometrySampledHeightField::Create(const UIntVector2& counts,
                                                                                         const Vector3& size,
                                                                                         bool fieldFlag,
                                                                                         const float* heights)
{
    if (counts.x < 2 || counts.y < 2 || !heights)
    {
        KitMessages::Write(KitMessageChannel::Error,
                           "BulletBrickPhysics::CreateSampledHeightField: a field needs two samples a side\n");
        return nullptr;
    }
    return new BulletPhysicsGeometrySampledHeightField(counts, size, fieldFlag, heights);
}

BulletPhysicsGeometrySampledHeightField::BulletPhysicsGeometrySampledHeightField(const UIntVector2& counts,
                                                                                 const Vector3& size, bool fieldFlag,
                                                                                 const float* heights)
    : cellSize(size), flag(fieldFlag)
{
    // Widened before multiplying, so the product is not formed in 32 bits where size_t is wider;
    // heights must hold this many floats.
    const size_t sampleCount = static_cast<size_t>(counts.x) * counts.y;
    std::vector<double> scaled(sampleCount);
    // With a cell size y of 0.5, a given height of 4 is stored as 2, and GetHeight returns 2 / 0.5
    // = 4.
    for (size_t i = 0; i < sampleCount; ++i)
        scaled[i] = static_cast<double>(heights[i]) * cellSize.y;
    kitGeometry = KitGeometry::MakeHeightField(counts.x, counts.y, cellSize.x, cellSize.z, scaled.data());
}

void BulletPhysicsGeometrySampledHeightField::GetSampleCounts(u32& columns, u32& rows)
{
    kitGeometry->GetSampleCounts(columns, rows);
}

float BulletPhysicsGeometrySampledHeightField::GetHeight(const UIntVector2& sample)
{
    double height = 0.0;
    // A zero y scale flattened the samples to 0, so the given height is lost and the division
    // would be 0 / 0.
    if (!kitGeometry->GetSample(sample.x, sample.y, height) || cellSize.y == 0.0f)
        return 0.0f;
    return static_cast<float>(height / cellSize.y);
}

} // namespace VARO
