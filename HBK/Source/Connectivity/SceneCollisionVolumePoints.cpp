/*
 * Reduces the collision volumes of a scene to spheres, which go to a sink or are appended to an
 * array. The walk runs from the hinged elements down to the primitive elements, takes the world
 * transformation of each, and lets the element show its volumes to a VolumeSpheres visitor that
 * calls the sink. The last step is static, so a caller can also run it on one element at a
 * transformation of its own choosing.
 */
#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsGeometryCapsule.h"
#include "PhysicsInterfaces/PhysicsGeometrySphere.h"

namespace VARO {

namespace {

// Spheres that together reach every point of the volumes it is shown, each grown by a margin.
class VolumeSpheres : public PrimitiveElement::CollisionVolumeVisitor
{
public:
    VolumeSpheres(const Scene::SphereSink& sink, float grownBy) : out(sink), margin(grownBy) {}

    void VisitBox(PhysicsGeometryBox* box, const Matrix3D& world) override
    {
        const Vector3 half = box->GetHalfExtents() + Vector3(margin, margin, margin);
        for (int corner = 0; corner < 8; ++corner)
        {
            // The three low bits of corner pick the signs: corner 5 is binary 101, so it takes +x,
            // -y and +z.
            const Vector3 local((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                                (corner & 4) ? half.z : -half.z);
            // Radius zero, because the margin is already in the half extents; adding it here would
            // count it twice.
            out(Sphere(local * world, 0.0f));
        }
    }

    void VisitSphere(PhysicsGeometrySphere* sphere, const Matrix3D& world) override
    {
        out(Sphere(Vector3() * world, sphere->GetRadius() + margin));
    }

    void VisitCapsule(PhysicsGeometryCapsule* capsule, const Matrix3D& world) override
    {
        const float radius = capsule->GetRadius() + margin;
        out(Sphere(Vector3() * world, radius));
        // The axis runs along local x from the origin to the height, so spheres at its two ends
        // bound the stretch between them as well.
        out(Sphere(Vector3(capsule->GetHeight(), 0.0f, 0.0f) * world, radius));
    }

private:
    // Held by reference, so the sink must outlive the visitor.
    const Scene::SphereSink& out;
    float margin;
};

} // namespace

void Scene::GetCollisionVolumePoints(BasicArray<Sphere>& out, float margin) const
{
    VisitCollisionVolumePoints(margin, [&out](const Sphere& sphere) { out.Append(sphere); });
}

void Scene::VisitCollisionVolumePoints(float margin, const SphereSink& sink) const
{
    VisitPlacedElements([&](const PrimitiveElement& element, const Matrix3D& world) {
        VisitElementVolumePoints(element, world, margin, sink);
    });
}

void Scene::VisitPlacedElements(const PlacedElementSink& placed) const
{
    for (const RefPointer<HingedElement>& hinged : hingedElements)
    {
        for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
        {
            for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
            {
                for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
                {
                    Matrix3D world;
                    element->GetWorldTransformation(world);
                    placed(*element, world);
                }
            }
        }
    }
}

void Scene::VisitElementVolumePoints(const PrimitiveElement& element, const Matrix3D& world, float margin,
                                     const SphereSink& sink, bool everyConfiguration)
{
    VolumeSpheres visitor(sink, margin);
    if (everyConfiguration)
        element.VisitEveryCollisionVolume(visitor, world);
    else
        element.VisitCollisionVolumes(visitor, world);
}

} // namespace VARO
