#include "KIVLib/BuildingView/ModelFraming.h"

#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "Render/OpenGLRender/CameraFit.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

// Placing a point and its element's reach rounds each a little differently; the reach is
// grown by this share of the element's size and of its distance from the origin.
constexpr float kRoundingShare = 1.0e-5f;

// The box of an element's drawn geometry, which may be zero.
const BoundingBox& DrawnBox(const Primitive& primitive, u32 bone)
{
    // A flexible part's bones each carry their own box; a rigid one has the geometry's.
    return primitive.GetBoneCount() > 1 ? primitive.GetBone(bone).boundingBox : primitive.GetBoundingBox();
}

template <class Sink>
void VisitDrawnCorners(const PrimitiveElement& element, const Matrix3D& world, Sink&& sink)
{
    const Primitive* primitive = element.GetPrimitive();
    if (!primitive)
        return;
    const BoundingBox& box = DrawnBox(*primitive, element.GetBone());
    if (box.IsZero())
        return;
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3 local((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                            (corner & 4) ? box.max.z : box.min.z);
        sink(Sphere(local * world, 0.0f));
    }
}

} // namespace

bool ModelFraming::Fit(const Scene& scene, CameraFit& fit)
{
    placedElements.clear();
    volumePoints = 0;
    visitedElements = 0;
    scene.VisitPlacedElements([&](const PrimitiveElement& element, const Matrix3D& world) {
        const Sphere& local = GetLocalReach(element);
        if (local.radius < 0.0f)
            return;
        const Vector3 center = local.center * world;
        const float rounding = kRoundingShare * (1.0f + local.radius + world.GetTranslation().GetLength());
        placedElements.push_back(Placed{&element, Sphere(center, local.radius + rounding), false});
    });
    // The outermost element towards each side first: they push the sides nearly as far as
    // they go, and most others then lie within.
    for (u32 side = 0; side < CameraFit::kSides && !placedElements.empty(); ++side)
    {
        const auto outermost = std::max_element(
            placedElements.begin(), placedElements.end(), [&](const Placed& a, const Placed& b) {
                return fit.GetOverhang(a.reach, side) < fit.GetOverhang(b.reach, side);
            });
        Visit(*outermost, fit);
    }
    for (Placed& placed : placedElements)
    {
        if (fit.WouldMove(placed.reach))
            Visit(placed, fit);
    }
    if (volumePoints > 0)
        return true;
    // Only elements without volumes were visited: whether any other shows one decides
    // whether there is anything to frame.
    for (Placed& placed : placedElements)
        Visit(placed, fit);
    return volumePoints > 0;
}

const Sphere& ModelFraming::GetLocalReach(const PrimitiveElement& element)
{
    const auto key = std::make_pair(static_cast<const Primitive*>(element.GetPrimitive()), element.GetBone());
    if (lastReach && key == lastKey)
        return *lastReach;
    auto found = localReaches.find(key);
    if (found == localReaches.end())
        found = localReaches.emplace(key, MeasureLocalReach(element)).first;
    lastKey = key;
    lastReach = &found->second;
    return found->second;
}

Sphere ModelFraming::MeasureLocalReach(const PrimitiveElement& element) const
{
    std::vector<Sphere> points;
    const auto collect = [&points](const Sphere& sphere) { points.push_back(sphere); };
    Scene::VisitElementVolumePoints(element, Matrix3D::GetIdentity(), margin, collect, true);
    VisitDrawnCorners(element, Matrix3D::GetIdentity(), collect);
    if (points.empty())
        return Sphere(-1.0f);
    Vector3 lowest = points.front().center;
    Vector3 highest = lowest;
    for (const Sphere& point : points)
    {
        const Vector3 reach(point.radius, point.radius, point.radius);
        const Vector3 low = point.center - reach;
        const Vector3 high = point.center + reach;
        lowest = Vector3(std::min(lowest.x, low.x), std::min(lowest.y, low.y), std::min(lowest.z, low.z));
        highest =
            Vector3(std::max(highest.x, high.x), std::max(highest.y, high.y), std::max(highest.z, high.z));
    }
    const Vector3 center = (lowest + highest) * 0.5f;
    float radius = 0.0f;
    for (const Sphere& point : points)
        radius = std::max(radius, Distance(center, point.center) + point.radius);
    return Sphere(center, radius);
}

void ModelFraming::Visit(Placed& placed, CameraFit& fit)
{
    if (placed.visited)
        return;
    placed.visited = true;
    ++visitedElements;
    // Placing an element again is cheaper than keeping every element's placement.
    Matrix3D world;
    placed.element->GetWorldTransformation(world);
    Scene::VisitElementVolumePoints(*placed.element, world, margin, [&](const Sphere& sphere) {
        fit.Add(sphere);
        ++volumePoints;
    });
    VisitDrawnCorners(*placed.element, world, [&fit](const Sphere& corner) { fit.Add(corner); });
}

} // namespace VARO
