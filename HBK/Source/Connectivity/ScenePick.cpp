#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/RigidElementIndex.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneHideAwareFrustumPicker.h"
#include "Connectivity/SceneHideAwareRayPicker.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VARO {

namespace {

Sphere Moved(const Sphere& sphere, const Matrix3D& transformation)
{
    return Sphere(sphere.center * transformation, sphere.radius);
}

// Whether the transformation keeps distances (to rounding), so that a sphere keeps its
// radius in the primitive rigid element's own frame.
bool KeepsDistances(const Matrix3D& transformation)
{
    constexpr float tolerance = 1.0e-5f;
    const float* m = transformation.m;
    const Vector3 axes[3] = {Vector3(m[0], m[1], m[2]), Vector3(m[4], m[5], m[6]),
                             Vector3(m[8], m[9], m[10])};
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(axes[i].GetSquaredLength() - 1.0f) > tolerance)
            return false;
        if (std::fabs(Dot(axes[i], axes[(i + 1) % 3])) > tolerance)
            return false;
    }
    return true;
}

// The picker's bounds in the group's own frame, a little wider so that rounding between the
// two frames never loses an element the world test would take.
bool BoundsInGroup(const Sphere& worldBounds, const Matrix3D& groupWorld, Sphere& local)
{
    if (!KeepsDistances(groupWorld))
        return false;
    Matrix3D inverse;
    if (!inverse.Invert(groupWorld))
        return false;
    const Vector3 center = worldBounds.center * inverse;
    const float slack = 1.0e-3f * (1.0f + worldBounds.radius) +
                        1.0e-4f * (worldBounds.center.GetLength() + center.GetLength());
    local = Sphere(center, worldBounds.radius + slack);
    return true;
}

void Visit(PrimitiveElement* element, const Matrix3D& groupWorld, Scene::Picker& picker)
{
    const Matrix3D elementWorld = groupWorld * element->GetStoredTransformation();
    const Sphere sphere = Moved(element->GetBoundingSphere(), elementWorld);
    if (picker.IntersectsSphere(sphere))
        picker.AddElement(element, elementWorld, sphere);
}

// Culls at the rigid element, the primitive rigid element and the element. A picker with
// bounds meets only the elements its group's grid finds near them, in the same list order.
void PickIn(RigidElement* rigid, Scene::Picker& picker)
{
    Matrix3D rigidWorld;
    rigid->GetWorldTransformation(rigidWorld);
    if (!picker.IntersectsSphere(Moved(rigid->GetBoundingSphere(), rigidWorld)))
        return;
    Sphere bounds;
    const bool bounded = picker.GetBounds(bounds);
    std::vector<u32> near;
    for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
    {
        const Matrix3D groupWorld = rigidWorld * group->GetTransformation();
        if (!picker.IntersectsSphere(Moved(group->GetBoundingSphere(), groupWorld)))
            continue;
        const BasicArray<RefPointer<PrimitiveElement>>& elements = group->GetPrimitiveElements();
        Sphere localBounds;
        if (bounded && BoundsInGroup(bounds, groupWorld, localBounds) &&
            group->FindElementsNear(localBounds, near))
        {
            for (u32 position : near)
                Visit(elements[position].Get(), groupWorld, picker);
            continue;
        }
        for (const RefPointer<PrimitiveElement>& element : elements)
            Visit(element.Get(), groupWorld, picker);
    }
}

// A rigid element with where the walk over the scene's lists meets it.
struct WalkPosition
{
    u32 hinged = 0;
    u32 rigid = 0;
    RigidElement* element = nullptr;

    bool operator<(const WalkPosition& other) const
    {
        return hinged != other.hinged ? hinged < other.hinged : rigid < other.rigid;
    }
};

// The rigid elements of the structure the index finds near bounds, in the order a walk
// over the lists would meet them, so that a pick through the index finds what the walk
// finds, in the same order.
std::vector<WalkPosition> NearInWalkOrder(Scene& scene, const Sphere& bounds)
{
    BasicArray<RigidElement*> near;
    scene.GetRigidElementIndex().FindNear(bounds, near);
    std::vector<WalkPosition> positions;
    positions.reserve(near.GetSize());
    for (RigidElement* rigid : near)
    {
        HingedElement* hinged = rigid->GetHingedElement();
        if (!hinged)
            continue;
        const u32 hingedPosition = scene.FindHingedElement(hinged);
        if (hingedPosition == BasicArray<RefPointer<HingedElement>>::npos)
            continue;
        const u32 rigidPosition = hinged->FindRigidElement(rigid);
        if (rigidPosition == BasicArray<RefPointer<RigidElement>>::npos)
            continue;
        positions.push_back({hingedPosition, rigidPosition, rigid});
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

} // namespace

void Scene::Pick(Picker& picker)
{
    Sphere bounds;
    if (picker.GetBounds(bounds))
    {
        for (const WalkPosition& near : NearInWalkOrder(*this, bounds))
            PickIn(near.element, picker);
        return;
    }
    for (const RefPointer<HingedElement>& hinged : hingedElements)
    {
        for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
            PickIn(rigid.Get(), picker);
    }
}

void Scene::PickExcluding(Picker& picker, const BasicArray<RigidElement*>& excluded)
{
    Sphere bounds;
    if (picker.GetBounds(bounds))
    {
        for (const WalkPosition& near : NearInWalkOrder(*this, bounds))
        {
            if (!excluded.Contains(near.element))
                PickIn(near.element, picker);
        }
        return;
    }
    for (const RefPointer<HingedElement>& hinged : hingedElements)
    {
        for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
        {
            if (!excluded.Contains(rigid.Get()))
                PickIn(rigid.Get(), picker);
        }
    }
}

void Scene::PickRay(const Vector3& origin, const Vector3& direction, ElementsByDistance* result)
{
    HideAwareRayPicker picker(origin, direction, result);
    Pick(picker);
}

void Scene::PickFrustum(const Frustum& frustum, ElementsByDistance* result)
{
    HideAwareFrustumPicker picker(frustum, result);
    Pick(picker);
}

} // namespace VARO
