/*
 * Finds which elements lie under a point or inside a rectangle of the view. A point becomes a
 * world-space ray, the scene supplies candidates with bounding spheres, and these are sorted by
 * the nearest distance at which the ray could meet them. Triangle tests then run from near to far,
 * rigid elements in their own space and flexible parts in world space. Both kinds share one best
 * distance that shrinks with each hit, which lets the search stop early. Isolate mode and the
 * caller's part lists narrow the candidates, and scene queries are skipped while the scene is
 * being filled.
 */
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Frustum.h"
#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Sphere.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/IntersectRayAABB.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/SceneHideAwareSamePlaceFeaturesPicker.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVPart.h"
#include "Render/OpenGLRender/Camera.h"

#include <cmath>
#include <cstring>

namespace VARO {

namespace {

bool ContainsPart(const BasicArray<RefPointer<Part>>& parts, const Part* part)
{
    for (const RefPointer<Part>& candidate : parts)
    {
        if (candidate.Get() == part)
            return true;
    }
    return false;
}

template <class Drop> void EraseCandidates(Scene::ElementsByDistance& candidates, Drop&& drop)
{
    // Erasing invalidates the iterator, so the loop continues from the one erase returns and only
    // steps forward itself when the entry stays.
    for (auto it = candidates.begin(); it != candidates.end();)
        it = drop(*it) ? candidates.erase(it) : std::next(it);
}

// Takes world-space points and directions into the element's own space, where its mesh and bone
// boxes are defined.
Matrix3D InverseTransformationOf(PrimitiveElement* element)
{
    Matrix3D world;
    element->GetTransformation(world);
    Matrix3D inverse;
    inverse.Invert(world);
    return inverse;
}

// The bone the vertex follows: the first bone of its bone-weight record. False when the
// geometry has no record for the vertex or the record leaves the vertex block.
bool VertexBone(const BrickGeometry* geometry, u32 vertex, u32& bone)
{
    if (!geometry || vertex >= geometry->GetVertexCount())
        return false;
    const u8* block = geometry->GetVertexBlock();
    const u8* const* entries = geometry->GetVertexBlockEntries();
    // An entry that lies before the block would make the subtraction below wrap to a huge offset.
    if (!block || !entries || entries[vertex] < block)
        return false;
    const u64 offset = static_cast<u64>(entries[vertex] - block);
    // The record needs 8 bytes inside the block: in a block of 40 bytes an offset of 32 still
    // passes and 33 does not.
    if (offset + 8 > geometry->GetVertexBlockSize())
        return false;
    // The bone index occupies bytes 4 to 7 of the record. Copying it avoids a misaligned read, as
    // records need not start on a 4-byte boundary.
    std::memcpy(&bone, entries[vertex] + 4, 4);
    return true;
}

} // namespace

// The direction comes back normalized, so distances along the ray are world units. The ray starts
// at the near distance from the eye, measured along the ray itself, and length reaches to the far
// distance. Without a camera all three results are zero.
void BrickConnectSceneControl::GetPickRay(const Vector2& point, Vector3& origin, Vector3& direction,
                                          float& length) const
{
    if (!camera)
    {
        origin = Vector3();
        direction = Vector3();
        length = 0.0f;
        return;
    }
    // Maps view coordinates to the range -1 to 1. In a view of 800 by 600, the point (400, 300)
    // gives (0, 0) and (0, 0) gives (-1, 1); y is flipped because it grows downward in the view
    // and upward in projection space.
    const float nx = 2.0f * point.x / GetSize().x - 1.0f;
    const float ny = 1.0f - 2.0f * point.y / GetSize().y;
    const Matrix3D& projection = camera->GetProjectionMatrix();
    Matrix3D inverseView;
    inverseView.Invert(camera->GetViewMatrix());
    // Dividing by the two projection scales undoes the perspective for a point one unit in front
    // of the camera, which looks along its negative z axis. Only the rotation of the inverse view
    // applies, since this is a direction.
    direction = Vector3(nx / projection.m[0], ny / projection.m[5], -1.0f).GetRotated(inverseView);
    direction.Normalize();
    origin = inverseView.GetTranslation() + direction * camera->GetNear();
    length = std::fabs(camera->GetFar() - camera->GetNear());
}

// Without a camera the frustum keeps whatever the caller put in it.
void BrickConnectSceneControl::GetPickFrustum(const Rect& rect, Frustum& frustum) const
{
    if (!camera)
        return;
    Matrix3D inverseView;
    inverseView.Invert(camera->GetViewMatrix());
    const Vector2 corners[4] = {rect.GetTopLeft(), rect.GetTopRight(), rect.GetBottomRight(), rect.GetBottomLeft()};
    Vector3 points[4];
    for (u32 i = 0; i < 4; ++i)
    {
        Vector3 direction;
        float length = 0.0f;
        GetPickRay(corners[i], points[i], direction, length);
    }
    // The eye is the apex, and each corner point lies at the near distance along its own ray. The
    // corners go round the rectangle in order, so neighbouring points span the side planes.
    frustum.Set(inverseView.GetTranslation(), points[0], points[1], points[2], points[3]);
}

PrimitiveElement* BrickConnectSceneControl::PickElement(const Vector2& point, Vector3* hitPoint,
                                                        bool hitInElementSpace, int* surfaceIndex,
                                                        bool redirectSurface,
                                                        const BasicArray<RefPointer<Part>>& pickableParts,
                                                        const BasicArray<RefPointer<Part>>& additionalParts)
{
    // Before Initialize there is no camera to turn the point into a ray.
    if (!camera)
        return nullptr;
    Vector3 origin;
    Vector3 direction;
    float distance = 0.0f;
    GetPickRay(point, origin, direction, distance);
    PrimitiveElement* element =
        PickElementOnRay(origin, direction, distance, surfaceIndex, redirectSurface, pickableParts, additionalParts);
    // The call has shortened distance from the ray's length to the hit, so the point computed here
    // lies on the hit surface. On a miss hitPoint is not written.
    if (element && hitPoint)
    {
        *hitPoint = origin + direction * distance;
        if (hitInElementSpace)
            *hitPoint = *hitPoint * InverseTransformationOf(element);
    }
    return element;
}

// On entry distance is the farthest hit allowed; on return it is the distance of the hit, or
// unchanged on a miss. The direction must have unit length, because sphere distances and ray
// parameters are compared directly. An empty pickableParts means no restriction, and surfaceIndex
// is written only when something is hit.
PrimitiveElement* BrickConnectSceneControl::PickElementOnRay(const Vector3& origin, const Vector3& direction,
                                                             float& distance, int* surfaceIndex,
                                                             bool redirectSurface,
                                                             const BasicArray<RefPointer<Part>>& pickableParts,
                                                             const BasicArray<RefPointer<Part>>& additionalParts)
{
    Scene::ElementsByDistance candidates;
    // Bricks a loading thread is placing are nobody's to pick yet.
    if (scene && !IsSceneBeingFilled())
        scene->PickRay(origin, direction, &candidates);
    RemoveNonIsolatedPicks(candidates);
    if (!pickableParts.IsEmpty())
        EraseCandidates(candidates, [&](const Scene::PrimitiveElementWithDistance& candidate) {
            return !ContainsPart(pickableParts, candidate.element->GetPart());
        });
    // Parts a tool holds outside the scene: neither culled nor checked for hiding.
    for (const RefPointer<Part>& part : additionalParts)
    {
        if (!part)
            continue;
        for (const RefPointer<PrimitiveElement>& element : part->GetElements())
        {
            Primitive* primitive = element ? element->GetPrimitive() : nullptr;
            // An element may name a bone its primitive does not have; without this check the box
            // lookup below would use a bad index.
            if (!primitive || element->GetBone() >= primitive->GetBoneCount())
                continue;
            // Only the centre is moved to world space and the radius is kept, which holds as long
            // as element transforms do not scale.
            Sphere sphere(primitive->GetBone(element->GetBone()).boundingBox);
            Matrix3D world;
            element->GetTransformation(world);
            sphere.center = sphere.center * world;
            // The squared distance is stored here, as the root taken further down expects.
            candidates.insert({element.Get(), DistanceSquared(sphere.center, origin), sphere});
        }
    }
    // The second pass covers the additional parts, which joined after the first. When the caller
    // passes the view's own isolate list as pickableParts, compared by address, the pass is
    // skipped and additional parts stay pickable in isolate mode.
    if (&pickableParts != &isolateParts)
        RemoveNonIsolatedPicks(candidates);

    // The nearest the ray can meet anything inside each sphere; negative from inside it.
    Scene::ElementsByDistance byBound;
    // Sorting by centre alone would be wrong for spheres of different size. A centre 10 away with
    // radius 3 has the bound 7, while one 12 away with radius 6 has the bound 6 and must be tested
    // first.
    for (const Scene::PrimitiveElementWithDistance& candidate : candidates)
        byBound.insert({candidate.element, std::sqrt(candidate.distance) - candidate.sphere.radius, candidate.sphere});

    float best = distance;
    PrimitiveElement* result = nullptr;
    BasicArray<KIVPart*> testedFlexParts;
    for (const Scene::PrimitiveElementWithDistance& candidate : byBound)
    {
        // Everything after this one lies beyond the best hit.
        if (candidate.distance > best)
            break;
        Part* part = candidate.element->GetPart();
        // A part with a single element is tested as a rigid mesh; two or more elements mean a
        // flexible part whose surfaces span its elements.
        if (!part || part->GetElements().GetSize() < 2)
        {
            if (PickRigidCandidate(candidate.element, origin, direction, best, surfaceIndex))
                result = candidate.element;
            continue;
        }
        auto* flexPart = dynamic_cast<KIVPart*>(part);
        // One test covers all surfaces of a flexible part, so its other elements further down the
        // list would only repeat the work. Parts with several elements that are not a KIVPart
        // cannot be hit.
        if (!flexPart || testedFlexParts.Contains(flexPart))
            continue;
        testedFlexParts.Append(flexPart);
        if (PrimitiveElement* hit = PickFlexibleCandidate(*flexPart, origin, direction, best, surfaceIndex))
            result = hit;
    }

    if (result && surfaceIndex && redirectSurface && result->GetPrimitive())
    {
        // The index found so far is a mesh position, and the table maps it to another one: with a
        // table of 0, 0, 2 the index 1 becomes 0.
        const BasicArray<u32>& redirects = result->GetPrimitive()->GetSubMaterialRedirectTable();
        // An index outside the table stays as it is rather than reading past it.
        if (*surfaceIndex >= 0 && static_cast<u32>(*surfaceIndex) < redirects.GetSize())
            *surfaceIndex = static_cast<int>(redirects[static_cast<u32>(*surfaceIndex)]);
    }
    distance = best;
    return result;
}

// Returns true only when a triangle lies nearer than best, and then lowers best and sets
// surfaceIndex to the mesh group. Otherwise both keep their values, so an earlier hit survives.
bool BrickConnectSceneControl::PickRigidCandidate(PrimitiveElement* element, const Vector3& origin,
                                                  const Vector3& direction, float& best, int* surfaceIndex) const
{
    Primitive* primitive = element->GetPrimitive();
    if (!primitive || !sceneManager || element->GetBone() >= primitive->GetBoneCount())
        return false;
    // Moving the ray into element space costs one inversion, where moving the mesh would cost a
    // transform per vertex. Without scaling, a distance along the local ray equals the world
    // distance, so t can be compared with best.
    const Matrix3D inverse = InverseTransformationOf(element);
    const Vector3 localOrigin = origin * inverse;
    const Vector3 localDirection = direction.GetRotated(inverse);
    Vector3 entry;
    // A cheap rejection before the triangle loop; the entry point itself is not used.
    if (!IntersectRayAABB(primitive->GetBone(element->GetBone()).boundingBox, localOrigin, localDirection, entry))
        return false;
    // A design whose geometry has not been built for drawing cannot be hit.
    const auto& imports = sceneManager->GetRoundEdgePrimitives().imports;
    const auto found = imports.find(primitive->GetDesignID());
    if (found == imports.end())
        return false;

    bool nearer = false;
    const std::vector<GeometryAccum::ImportGeometry>& groups = found->second.meshes;
    for (u32 group = 0; group < groups.size(); ++group)
    {
        const GeometryAccum::ImportGeometry& mesh = groups[group];
        if (!mesh.positions || !mesh.indices)
            continue;
        // Leftover indices that do not fill a triangle are ignored: 7 indices give triangles at 0
        // and 3 only.
        for (u32 i = 0; i + 2 < mesh.indexCount; i += 3)
        {
            const u32 a = mesh.indices[i];
            const u32 b = mesh.indices[i + 1];
            const u32 c = mesh.indices[i + 2];
            if (a >= mesh.vertexCount || b >= mesh.vertexCount || c >= mesh.vertexCount)
                continue;
            float t = 0.0f;
            float u = 0.0f;
            float v = 0.0f;
            if (RayTriangleIntersect(localOrigin, localDirection, mesh.positions[a], mesh.positions[b],
                                     mesh.positions[c], t, u, v) &&
                t < best)
            {
                best = t;
                nearer = true;
                if (surfaceIndex)
                    *surfaceIndex = static_cast<int>(group);
            }
        }
    }
    return nearer;
}

// The vertices of a flexible part are used as they are, already in world space, so the ray is not
// transformed. Returns the element that owns the nearest hit, or null when no surface beats best.
PrimitiveElement* BrickConnectSceneControl::PickFlexibleCandidate(KIVPart& part, const Vector3& origin,
                                                                  const Vector3& direction, float& best,
                                                                  int* surfaceIndex) const
{
    if (part.transformations.IsEmpty() || part.flexSurfaces.IsEmpty())
        return nullptr;
    PrimitiveElement* result = nullptr;
    const BasicArray<RefPointer<PrimitiveElement>>& elements = part.GetElements();
    for (u32 s = 0; s < part.flexSurfaces.GetSize(); ++s)
    {
        const KIVPart::FlexSurface& surface = part.flexSurfaces[s];
        // A surface whose mesh is not a VertexBuffer is passed over. A missing geometry does not
        // prevent a hit; it only means that the bone cannot be looked up.
        auto* buffer = dynamic_cast<VertexBuffer*>(surface.mesh.Get());
        auto* geometry = dynamic_cast<const BrickGeometry*>(surface.geometry.Get());
        if (!buffer)
            continue;
        u32 stride = 0;
        const float* positions = buffer->GetPositions(stride, 0);
        const u32* indices = buffer->GetIndices();
        if (!positions || !indices)
            continue;
        // A stride too small for three floats is treated as tightly packed positions: a stride of
        // 0 becomes 12, so vertex 2 starts at byte 24.
        if (stride < 3 * sizeof(float))
            stride = 3 * sizeof(float);
        const u32 vertexCount = buffer->GetVertexCount();
        const u32 indexCount = buffer->GetIndexCount();
        // The stride counts bytes, hence the step through a byte pointer; widening to 64 bits
        // keeps the product from wrapping on large buffers.
        const auto vertexAt = [&](u32 vertex) {
            const float* at =
                reinterpret_cast<const float*>(reinterpret_cast<const u8*>(positions) + static_cast<u64>(vertex) * stride);
            return Vector3(at[0], at[1], at[2]);
        };
        for (u32 i = 0; i + 2 < indexCount; i += 3)
        {
            const u32 ia = indices[i];
            const u32 ib = indices[i + 1];
            const u32 ic = indices[i + 2];
            if (ia >= vertexCount || ib >= vertexCount || ic >= vertexCount)
                continue;
            const Vector3 a = vertexAt(ia);
            const Vector3 b = vertexAt(ib);
            const Vector3 c = vertexAt(ic);
            float t = 0.0f;
            float u = 0.0f;
            float v = 0.0f;
            // Written as a negated comparison so that a t that is not a number is rejected too.
            if (!RayTriangleIntersect(origin, direction, a, b, c, t, u, v) || !(t < best))
                continue;
            best = t;
            if (surfaceIndex)
                *surfaceIndex = static_cast<int>(s);
            // The hit belongs to the bone of the corner nearest to it; a wins ties with b.
            const Vector3 hit = origin + direction * t;
            const float da = Distance(a, hit);
            const float db = Distance(b, hit);
            const float dc = Distance(c, hit);
            // With distances 2, 3 and 1 for a, b and c, the corner is c; with three equal
            // distances it is a, since c must be strictly nearer to win.
            const u32 corner = da <= db ? (dc < da ? ic : ia) : (dc < db ? ic : ib);
            u32 bone = 0;
            // A vertex without a usable bone record stays with the part's first element.
            if (!VertexBone(geometry, corner, bone) || bone >= elements.GetSize())
                bone = 0;
            // The bone number doubles as the index into the part's elements, which is why it was
            // checked against their count.
            result = elements.IsEmpty() ? nullptr : elements[bone].Get();
        }
    }
    return result;
}

// Entries already in out are not cleared, and in isolate mode the filter applies to them as well.
void BrickConnectSceneControl::PickFrustum(const Frustum& frustum, Scene::ElementsByDistance& out)
{
    if (scene && !IsSceneBeingFilled())
        scene->PickFrustum(frustum, &out);
    RemoveNonIsolatedPicks(out);
}

bool BrickConnectSceneControl::PickSamePlaceFeatures(const Vector2& point, BasicArray<Scene::Feature>& out)
{
    out.Clear();
    if (!scene || !camera || IsSceneBeingFilled())
        return false;
    Vector3 origin;
    Vector3 direction;
    float length = 0.0f;
    GetPickRay(point, origin, direction, length);
    // The picker holds a pointer to out and fills it while the scene runs the pick, so out must
    // outlive that call.
    Scene::HideAwareSamePlaceFeaturesPicker picker(&out, origin, direction, length);
    scene->Pick(picker);
    return !out.IsEmpty();
}

// Does nothing outside isolate mode. Inside it an empty isolate list removes every candidate,
// unlike an empty pickableParts, which lets them all through.
void BrickConnectSceneControl::RemoveNonIsolatedPicks(Scene::ElementsByDistance& candidates) const
{
    if (!isolateMode)
        return;
    EraseCandidates(candidates, [&](const Scene::PrimitiveElementWithDistance& candidate) {
        return !ContainsPart(isolateParts, candidate.element->GetPart());
    });
}

} // namespace VARO
