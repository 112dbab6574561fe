/*
 * Refits the ground grid to the model and the viewing distance. Update picks the line step from
 * the squared eye distance, takes the height from the bottom of the box and rounds the covered
 * area outward to whole steps. It compares each result with the last one and raises dirty for a
 * new height or area and stepChanged for a new step; it clears neither flag.
 */
#include "Render/OpenGLRender/DynamicGrid.h"

#include <cmath>

namespace VARO {

namespace {

constexpr float kSnapTolerance = 0.00001f;

// The remainder keeps the value's sign, so a negative value moves down to the next line: -25 with
// a cell of 10 has remainder -5 and becomes -25 - 5 = -30. The tolerance keeps a value just off a
// line from gaining a whole cell.
float SnapDown(float value, float cell)
{
    const float remainder = std::fmod(value, cell);
    return remainder < -kSnapTolerance ? value - (remainder + cell) : value;
}

float SnapUp(float value, float cell)
{
    // For a positive value the missing part of the cell is added: 23 with a cell of 10 becomes 23
    // + (10 - 3) = 30.
    const float remainder = std::fmod(value, cell);
    return remainder > kSnapTolerance ? value + (cell - remainder) : value;
}

// NaN fails both comparisons and lands on the limit.
float AtLeast(float value, float limit)
{
    return value >= limit ? value : limit;
}

float AtMost(float value, float limit)
{
    return value <= limit ? value : limit;
}

bool RectsDiffer(const Rect& a, const Rect& b)
{
    // Negating the comparison makes NaN count as a difference.
    const auto differ = [](float x, float y) { return !(std::fabs(x - y) <= kSnapTolerance); };
    return differ(a.min.x, b.min.x) || differ(a.min.y, b.min.y) || differ(a.max.x, b.max.x) ||
           differ(a.max.y, b.max.y);
}

} // namespace

u32 DynamicGrid::ChooseStep(float squaredDistance)
{
    // Far beyond the last threshold (or not a number): the widest step, without converting.
    if (!(squaredDistance < 4.0f * kStepDistanceUnit))
        return 4;
    const u32 whole = squaredDistance > 0.0f ? static_cast<u32>(squaredDistance) : 0;
    // Whole units decide the step: 59999 gives quotient 1 and step 1, 60000 gives 2 and step 2,
    // and 90000 gives 3 and step 4.
    const u32 quotient = whole / static_cast<u32>(kStepDistanceUnit);
    if (quotient <= 1)
        return 1;
    return quotient == 2 ? 2 : 4;
}

void DynamicGrid::Update(const Vector3& /*eyePosition*/, const Vector3& eyeOffset, BoundingBox& box,
                         const BoundingBox* extraBox, bool /*flag*/)
{
    // The caller's box itself is widened, not a copy.
    if (extraBox)
        box.Union(*extraBox);

    const float squaredDistance =
        eyeOffset.x * eyeOffset.x + eyeOffset.y * eyeOffset.y + eyeOffset.z * eyeOffset.z;
    const u32 newStep = ChooseStep(squaredDistance);
    if (newStep != step)
        stepChanged = true;
    step = newStep;

    const float ground = box.min.y;
    if (ground != height || std::isnan(ground) || std::isnan(height))
        dirty = true;
    height = ground;

    Rect units(defaultArea.min.x * kCellSize, defaultArea.min.y * kCellSize, defaultArea.max.x * kCellSize,
               defaultArea.max.y * kCellSize);
    // The grid lies flat, so the rectangle's y holds the model's z.
    units.Union(Rect(box.min.x, box.min.z, box.max.x, box.max.z));

    // The rounding uses the step chosen above, so a wider step can enlarge the area even when the
    // model has not changed.
    const float cell = static_cast<float>(step) * kCellSize;
    units.min.x = SnapDown(units.min.x, cell);
    units.min.y = SnapDown(units.min.y, cell);
    units.max.x = SnapUp(units.max.x, cell);
    units.max.y = SnapUp(units.max.y, cell);

    area = Rect(AtLeast(units.min.x / kCellSize, -kAreaLimit), AtLeast(units.min.y / kCellSize, -kAreaLimit),
                AtMost(units.max.x / kCellSize, kAreaLimit), AtMost(units.max.y / kCellSize, kAreaLimit));
    if (RectsDiffer(area, builtArea))
    {
        dirty = true;
        builtArea = area;
    }
}

} // namespace VARO
