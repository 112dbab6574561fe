/*
 * Turns rigid elements into coloured lines and triangles that show collision volumes, connection
 * fields, bounds and axes. The two Create functions start an info object for one rigid element or
 * for the whole scene, and AddRigidElementDebugInfo fills it by carrying the transformation down
 * from rigid element to primitive element. The flags choose what is drawn on the way, and the
 * shape helpers all append to that same object. Neither Create function keeps a pointer to the
 * object it made with new, so the caller has to take care of it.
 */
#include "Base/Color.h"
#include "Base/Geometry/BoundingBox.h"
#include "BrickDatabase/Primitive.h"
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldFixed.h"
#include "ConnectionFields/ConnectionFieldHinge.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionFieldLineHelper.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/ConnectionPoint.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsGeometryCapsule.h"
#include "PhysicsInterfaces/PhysicsGeometrySphere.h"
#include "PhysicsInterfaces/SimplePhysicsSceneDebugInfo.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace VARO {

namespace {

constexpr float kPi = 3.14159265358979f;
const Color kDebugYellow(1.0f, 1.0f, 0.0f, 1.0f);
const Color kDebugMagenta(1.0f, 0.0f, 1.0f, 1.0f);
const Color kDebugCyan(0.0f, 1.0f, 1.0f, 1.0f);
const Color kDebugRed(1.0f, 0.0f, 0.0f, 1.0f);
const Color kDebugGreen(0.0f, 1.0f, 0.0f, 1.0f);
const Color kDebugBlue(0.0f, 0.0f, 1.0f, 1.0f);
const Color kDebugBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Color kDebugFaintBlack(0.0f, 0.0f, 0.0f, 0.125f);

// Subtracting the transformed origin cancels the translation. With a pure shift by (5, 0, 0), the
// direction (1, 0, 0) becomes (6, 0, 0) less (5, 0, 0), which is (1, 0, 0) again. A scale would
// remain in the result.
Vector3 RotateOnly(const Vector3& direction, const Matrix3D& transformation)
{
    return direction * transformation - Vector3() * transformation;
}

// Takes references to arrays of exactly three, which lets callers pass braced lists and makes a
// wrong count a compile error.
void AddSolidTriangle(SimplePhysicsSceneDebugInfo* info, const Vector3 (&corners)[3], const Vector3 (&normals)[3],
                      const Color& colour)
{
    PhysicsDebugTriangle triangle;
    for (int i = 0; i < 3; ++i)
    {
        triangle.corners[i] = corners[i];
        triangle.normals[i] = normals[i];
    }
    triangle.color = colour;
    info->AddTriangle(triangle);
}

// The ring counts of a tessellated sphere of radius r: E bands, O vertices per ring.
struct SphereSteps
{
    explicit SphereSteps(float radius)
    {
        // Grows with the radius and is at least 17 before rounding for radius zero. Radius 1 gives
        // 4 + 16 = 20, so even is 20 and odd is 21; radius 0.5 gives 2 + 16 = 18, so 18 and 19.
        // Clearing or setting the lowest bit makes odd equal to even + 1 in both cases, and the
        // ring loops rely on that.
        const u32 grown = static_cast<u32>((1.0f + radius) * (1.0f + radius)) + 16;
        even = grown & ~1u;
        odd = grown | 1u;
    }
    u32 even;
    u32 odd;
};

// A sphere tessellated around its local y axis, placed by the transformation; solid normals
// point away from normalOrigin.
void AddTessellatedSphere(const Vector3& centre, float radius, const Matrix3D& transformation, const Color& colour,
                          const Vector3& normalOrigin, SimplePhysicsSceneDebugInfo* info, bool solid)
{
    const SphereSteps steps(radius);
    const auto place = [&](const Vector3& offset) { return (centre + offset) * transformation; };
    const Vector3 top = place(Vector3(0.0f, radius, 0.0f));
    const Vector3 bottom = place(Vector3(0.0f, -radius, 0.0f));
    // The poles are single points, so the bands between them need one ring fewer than there are
    // bands: 20 bands have 19 rings, and ring i is stored at i - 1.
    std::vector<std::vector<Vector3>> rings(steps.even - 1);
    for (u32 i = 1; i < steps.even; ++i)
    {
        // Measured from the top pole. Because the band count is even, the middle ring lies exactly
        // on the equator: i = 10 of 20 gives half of pi.
        const float phi = static_cast<float>(i) * kPi / static_cast<float>(steps.even);
        for (u32 j = 0; j < steps.odd; ++j)
        {
            // Divides by even although the ring has odd vertices, so the last vertex falls on the
            // first after a full turn. That closes the ring and keeps the index j + 1 valid in the
            // loops below.
            const float theta = static_cast<float>(j) * 2.0f * kPi / static_cast<float>(steps.even);
            rings[i - 1].push_back(place(Vector3(radius * std::sin(phi) * std::cos(theta), radius * std::cos(phi),
                                                 radius * std::sin(phi) * std::sin(theta))));
        }
    }
    const auto normal = [&](const Vector3& corner) {
        // Dividing by the radius gives unit length when normalOrigin is the placed centre and the
        // transformation does not scale. A sphere of radius zero gets zero normals instead of a
        // division by zero.
        return radius > 0.0f ? (corner - normalOrigin) * (1.0f / radius) : Vector3();
    };
    const auto triangle = [&](const Vector3& a, const Vector3& b, const Vector3& c) {
        AddSolidTriangle(info, {a, b, c}, {normal(a), normal(b), normal(c)}, colour);
    };
    const std::vector<Vector3>& first = rings.front();
    const std::vector<Vector3>& last = rings.back();
    for (u32 j = 0; j < steps.even; ++j)
    {
        if (solid)
        {
            // The triangles of caps and bands all list their corners counter-clockwise as seen
            // from outside, in a right-handed frame. Keep that order when changing any of them, or
            // some faces will point inward.
            triangle(top, first[j + 1], first[j]);
            for (size_t r = 0; r + 1 < rings.size(); ++r)
            {
                triangle(rings[r][j], rings[r][j + 1], rings[r + 1][j]);
                triangle(rings[r][j + 1], rings[r + 1][j + 1], rings[r + 1][j]);
            }
            triangle(last[j], last[j + 1], bottom);
            continue;
        }
        info->AddLine(top, first[j + 1], colour);
        // The loop below draws the ring under each band, so the first ring has to be drawn here.
        info->AddLine(first[j], first[j + 1], colour);
        for (size_t r = 0; r + 1 < rings.size(); ++r)
        {
            info->AddLine(rings[r][j], rings[r + 1][j], colour);
            info->AddLine(rings[r + 1][j], rings[r + 1][j + 1], colour);
        }
        info->AddLine(bottom, last[j + 1], colour);
    }
}

// A capsule along its local x axis from 0 to height: a sphere at each end and the
// tube between their equators.
void AddCapsule(float radius, float height, const Matrix3D& world, const Color& colour,
                SimplePhysicsSceneDebugInfo* info, bool solid)
{
    // Turns the tessellation's y axis onto the capsule's x axis.
    Matrix3D alongX;
    alongX.SetRotationZ(-kPi / 2.0f);
    // The turn stands on the right, so it acts on a point first and the world placement follows.
    const Matrix3D placed = world * alongX;
    // World positions of the two ends of the axis, from which the normals are measured.
    const Vector3 ends[2] = {Vector3() * world, Vector3(height, 0.0f, 0.0f) * world};
    AddTessellatedSphere(Vector3(), radius, placed, colour, ends[0], info, solid);
    AddTessellatedSphere(Vector3(0.0f, -height, 0.0f), radius, placed, colour, ends[1], info, solid);
    const SphereSteps steps(radius);
    for (u32 j = 0; j < steps.even; ++j)
    {
        const auto rim = [&](u32 index, float x) {
            // The step count comes from the same SphereSteps as the rings, so the tube has as many
            // sides as an equator has steps.
            const float theta = static_cast<float>(index) * 2.0f * kPi / static_cast<float>(steps.even);
            return Vector3(x, radius * std::cos(theta), radius * std::sin(theta)) * world;
        };
        const Vector3 a = rim(j, 0.0f), b = rim(j + 1, 0.0f), c = rim(j, height), d = rim(j + 1, height);
        if (!solid)
        {
            // The long edges are enough here, since the spheres draw their own rings.
            info->AddLine(a, c, colour);
            continue;
        }
        const auto normal = [&](const Vector3& corner, const Vector3& end) {
            return radius > 0.0f ? (corner - end) * (1.0f / radius) : Vector3();
        };
        // Each normal is measured from the end its corner belongs to, so it stands square to the
        // axis. Using one end for all four corners would tilt the normals at the other.
        AddSolidTriangle(info, {a, b, c}, {normal(a, ends[0]), normal(b, ends[0]), normal(c, ends[1])}, colour);
        AddSolidTriangle(info, {b, d, c}, {normal(b, ends[0]), normal(d, ends[1]), normal(c, ends[1])}, colour);
    }
}

// Draws the volumes an element shows it, grown by a fixed amount, as solid faces or as lines. With
// a null colour, every volume gets a random one of its own.
class DebugVolumeVisitor : public PrimitiveElement::CollisionVolumeVisitor
{
public:
    DebugVolumeVisitor(const Color* volumeColour, float grownBy, bool solidVolumes, SimplePhysicsSceneDebugInfo* target)
        : colour(volumeColour), grow(grownBy), solid(solidVolumes), info(target)
    {
    }

    void VisitSphere(PhysicsGeometrySphere* sphere, const Matrix3D& world) override
    {
        Scene::AddDebugSphere(Sphere(Vector3(), sphere->GetRadius() + grow), world, colour, info, solid);
    }

    void VisitBox(PhysicsGeometryBox* box, const Matrix3D& world) override
    {
        // The growth goes on the half extents, so a value of 0.01 makes a full edge 0.02 longer.
        const Vector3 half = box->GetHalfExtents() + grow;
        Scene::AddDebugBox(BoundingBox(-half.x, -half.y, -half.z, half.x, half.y, half.z), world, colour, info, solid);
    }

    void VisitCapsule(PhysicsGeometryCapsule* capsule, const Matrix3D& world) override
    {
        // Settled once before the call, so that both spheres and the tube share the colour even
        // when it is random.
        const Color used = colour ? *colour : Color::Random();
        AddCapsule(capsule->GetRadius() + grow, capsule->GetHeight(), world, used, info, solid);
    }

private:
    // Not owned; when set, the colour must live as long as the visitor.
    const Color* colour;
    float grow;
    bool solid;
    SimplePhysicsSceneDebugInfo* info;
};

// Draws the glyph of one field kind as lines from the field's origin.
class FieldGlyph
{
public:
    FieldGlyph(const Matrix3D& fieldFrame, bool fieldEmpty, SimplePhysicsSceneDebugInfo* target)
        : frame(fieldFrame), empty(fieldEmpty), info(target)
    {
    }

    // Both points are in the frame of the field. The first colour is used for a field that counts
    // as empty, the second for any other.
    void Line(const Vector3& from, const Vector3& to, const Color& whenEmpty, const Color& otherwise)
    {
        info->AddLine(from * frame, to * frame, empty ? whenEmpty : otherwise);
    }
    void Spoke(const Vector3& to, const Color& whenEmpty, const Color& otherwise)
    {
        Line(Vector3(), to, whenEmpty, otherwise);
    }
    void Cross(const Vector3& centre, const Color& whenEmpty, const Color& otherwise)
    {
        // Two diagonals in the local xz plane, reaching 0.1 to each side of the centre on both
        // axes.
        Line(centre + Vector3(-0.1f, 0.0f, -0.1f), centre + Vector3(0.1f, 0.0f, 0.1f), whenEmpty, otherwise);
        Line(centre + Vector3(-0.1f, 0.0f, 0.1f), centre + Vector3(0.1f, 0.0f, -0.1f), whenEmpty, otherwise);
    }

    void Draw(const ConnectionField& field)
    {
        switch (field.GetKind())
        {
        case ConnectionFieldKind::Planar:
            DrawPlanar(static_cast<const ConnectionFieldPlanar&>(field));
            break;
        case ConnectionFieldKind::Hinge: {
            const auto* hinge = ConnectionField::As<ConnectionFieldHinge>(&field);
            // Shows which way the hinge faces: the spoke along y points down when flipped, and up
            // when it is not or when the cast yields null.
            const float sign = hinge && hinge->IsFlipped() ? -1.0f : 1.0f;
            Cross(Vector3(), kDebugYellow, kDebugGreen);
            Spoke(Vector3(0.0f, sign, 0.0f), kDebugYellow, kDebugGreen);
            Spoke(Vector3(-1.0f, 0.0f, 0.0f), kDebugYellow, kDebugGreen);
            break;
        }
        case ConnectionFieldKind::Axle:
        case ConnectionFieldKind::Slider:
            Spoke(Vector3(0.1f, 0.0f, 0.0f), kDebugMagenta, kDebugRed);
            // The long spoke along y carries the real length of the field; the short ones at 0.1
            // just mark the other two axes. A rail does the same with z as its long axis.
            Spoke(Vector3(0.0f, LengthOf(field), 0.0f), kDebugYellow, kDebugGreen);
            Spoke(Vector3(0.0f, 0.0f, 0.1f), kDebugCyan, kDebugBlue);
            break;
        case ConnectionFieldKind::Ball:
            Spoke(Vector3(0.8f, 0.0f, 0.0f), kDebugMagenta, kDebugRed);
            Spoke(Vector3(0.0f, 0.8f, 0.0f), kDebugYellow, kDebugGreen);
            Spoke(Vector3(0.0f, 0.0f, 0.8f), kDebugCyan, kDebugBlue);
            break;
        case ConnectionFieldKind::Fixed:
            DrawFixed(field);
            break;
        case ConnectionFieldKind::Rail:
            Spoke(Vector3(0.1f, 0.0f, 0.0f), kDebugMagenta, kDebugRed);
            Spoke(Vector3(0.0f, 0.1f, 0.0f), kDebugYellow, kDebugGreen);
            Spoke(Vector3(0.0f, 0.0f, LengthOf(field)), kDebugCyan, kDebugBlue);
            break;
        default:
            break;
        }
    }

private:
    static float LengthOf(const ConnectionField& field)
    {
        // A field that is no line helper counts as length zero, so its long spoke shrinks to a
        // point instead of failing.
        const auto* line = dynamic_cast<const ConnectionFieldLineHelper*>(&field);
        return line ? line->GetLength() : 0.0f;
    }

    void DrawPlanar(const ConnectionFieldPlanar& grid)
    {
        const float step = ConnectionFieldPlanar::GridStep;
        const float width = step * static_cast<float>(grid.GetWidth());
        const float height = step * static_cast<float>(grid.GetHeight());
        const Vector3 corners[4] = {Vector3(), Vector3(width, 0.0f, 0.0f), Vector3(width, 0.0f, height),
                                    Vector3(0.0f, 0.0f, height)};
        for (int i = 0; i < 4; ++i)
            Line(corners[i], corners[(i + 1) % 4], kDebugBlack, kDebugBlack);
        Spoke(Vector3(0.0f, 1.0f, 0.0f), kDebugBlack, kDebugBlack);
        // Both loops include the upper bound, because points sit on the corners of the cells: a
        // grid 4 wide and 2 high is visited at 5 by 3, or 15, places.
        for (u32 z = 0; z <= grid.GetHeight(); ++z)
        {
            for (u32 x = 0; x <= grid.GetWidth(); ++x)
            {
                const u32 index = grid.GetPointIndex(x, z);
                // Skips places the field holds no point for, which keeps the GetPoint call below
                // in range.
                if (index >= grid.GetPointCount())
                    continue;
                const ConnectionPoint& point = grid.GetPoint(index);
                // The filler test comes first, so a filler point stays faint even when it is full.
                const Color& colour = point.type == ConnectionPoint::FillerType ? kDebugFaintBlack
                                      : point.IsFull()                          ? kDebugRed
                                                                                : kDebugGreen;
                // The same colour goes in twice, so a point shows its own state and not that of
                // the whole field.
                Cross(Vector3(step * static_cast<float>(x), 0.0f, step * static_cast<float>(z)), colour, colour);
            }
        }
    }

    void DrawFixed(const ConnectionField& field)
    {
        Spoke(Vector3(0.8f, 0.0f, 0.0f), kDebugMagenta, kDebugRed);
        Spoke(Vector3(0.0f, 0.8f, 0.0f), kDebugYellow, kDebugGreen);
        const auto* fixed = ConnectionField::As<ConnectionFieldFixed>(&field);
        // The circle marks fields with exactly one axis; all others end with the two spokes.
        if (!fixed || fixed->GetAxes() != 1)
            return;
        constexpr int kCircleSteps = 24;
        for (int i = 0; i < kCircleSteps; ++i)
        {
            // Each of the 24 steps covers 15 degrees. The first runs from 0 to 15, that is from
            // (0.4, 0, 0) to about (0.386, 0, 0.104), and the last ends at 360, which closes the
            // circle.
            const float a = static_cast<float>(i) * 2.0f * kPi / kCircleSteps;
            const float b = static_cast<float>(i + 1) * 2.0f * kPi / kCircleSteps;
            Line(Vector3(0.4f * std::cos(a), 0.0f, 0.4f * std::sin(a)),
                 Vector3(0.4f * std::cos(b), 0.0f, 0.4f * std::sin(b)), kDebugGreen, kDebugGreen);
        }
    }

    Matrix3D frame;
    bool empty;
    SimplePhysicsSceneDebugInfo* info;
};

bool IsPartListed(const BasicArray<RefPointer<Part>>* parts, const Part* part)
{
    // A null list means no filter, while an empty list lets no part through.
    if (!parts)
        return true;
    for (const RefPointer<Part>& listed : *parts)
    {
        if (listed.Get() == part)
            return true;
    }
    return false;
}

Sphere SphereAroundBox(const BoundingBox& box)
{
    // Half the diagonal reaches all eight corners: a box of size 2 by 4 by 4 has the diagonal 6
    // and gets radius 3.
    return Sphere(box.GetCenter(), box.GetSize().GetLength() * 0.5f);
}

void AddBoundsLines(const BoundingBox& box, u32 flags, u32 boxBit, u32 sphereBit, const Matrix3D& transformation,
                    const Color& colour, SimplePhysicsSceneDebugInfo* info)
{
    // A minimum above the maximum marks a box that encloses nothing, so there is nothing to draw.
    // The x axis stands for all three.
    if (box.min.x > box.max.x)
        return;
    if (flags & boxBit)
        Scene::AddDebugBox(box, transformation, &colour, info, false);
    if (flags & sphereBit)
        Scene::AddDebugSphere(SphereAroundBox(box), transformation, &colour, info, false);
}

void AddElementDebugInfo(PrimitiveElement* element, const Matrix3D& placed, u32 flags,
                         SimplePhysicsSceneDebugInfo* info)
{
    if (flags & Scene::DebugConnectionFields)
    {
        for (const RefPointer<ConnectionField>& field : element->GetFields())
        {
            // The field's transformation is relative to the element, so it goes on the right of
            // the element's placement.
            FieldGlyph glyph(placed * field->GetTransformation(), element->IsFieldEmpty(field.Get()), info);
            glyph.Draw(*field);
        }
    }
    if (flags & (Scene::DebugCollisionVolumesEach | Scene::DebugCollisionVolumesPerElement))
    {
        Color elementColour;
        // When both volume flags are set, this one wins: a single random colour for the element
        // instead of one for each volume.
        const bool oneColour = (flags & Scene::DebugCollisionVolumesPerElement) != 0;
        if (oneColour)
            elementColour = Color::Random();
        DebugVolumeVisitor visitor(oneColour ? &elementColour : nullptr,
                                   (flags & Scene::DebugGrowVolumes) ? 0.01f : 0.0f,
                                   (flags & Scene::DebugVolumesAsLines) == 0, info);
        element->VisitCollisionVolumes(visitor, placed);
    }
    Part* part = element->GetPart();
    // Axes are drawn for parts with two or more element slots, at the origin of each element. The
    // part is tested for null before its elements are asked for.
    if ((flags & Scene::DebugFlexAxes) && part && part->GetElements().GetSize() >= 2)
    {
        const Vector3 origin = Vector3() * placed;
        info->AddLine(origin, Vector3(0.5f, 0.0f, 0.0f) * placed, kDebugRed);
        info->AddLine(origin, Vector3(0.0f, 0.5f, 0.0f) * placed, kDebugGreen);
        info->AddLine(origin, Vector3(0.0f, 0.0f, 0.5f) * placed, kDebugBlue);
    }
    Primitive* primitive = element->GetPrimitive();
    // The bone number is checked against the primitive's own count before it is used as an index.
    if ((flags & Scene::DebugBoneBox) && primitive && element->GetBone() < primitive->GetBoneCount())
        Scene::AddDebugBox(primitive->GetBone(element->GetBone()).boundingBox, placed, &kDebugCyan, info, false);
    if (flags & Scene::DebugElementSphere)
    {
        BoundingBox box;
        element->GetBoundingBox(box, false);
        // Leaves out an element whose box is empty, by the same test as AddBoundsLines.
        if (box.min.x <= box.max.x)
            Scene::AddDebugSphere(SphereAroundBox(box), placed, &kDebugCyan, info, false);
    }
}

} // namespace

void Scene::AddDebugBox(const BoundingBox& box, const Matrix3D& transformation, const Color* colour,
                        SimplePhysicsSceneDebugInfo* info, bool solid)
{
    const Color used = colour ? *colour : Color::Random();
    const Vector3& a = box.min;
    const Vector3& b = box.max;
    // Corners 0 to 3 go round the face at the largest z, and 4 to 7 repeat them in the same order
    // at the smallest z, so corner i + 4 lies straight behind corner i. Both index tables below
    // depend on this order.
    const Vector3 local[8] = {Vector3(a.x, a.y, b.z), Vector3(b.x, a.y, b.z), Vector3(b.x, b.y, b.z),
                              Vector3(a.x, b.y, b.z), Vector3(a.x, a.y, a.z), Vector3(b.x, a.y, a.z),
                              Vector3(b.x, b.y, a.z), Vector3(a.x, b.y, a.z)};
    Vector3 c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = local[i] * transformation;
    if (!solid)
    {
        // Four edges round the front face, four round the back, and four that join corner i to i +
        // 4.
        static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& edge : kEdges)
            info->AddLine(c[edge[0]], c[edge[1]], used);
        return;
    }
    // The faces in the order of their normals +z, -z, -x, +x, -y, +y; each as a quad.
    static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                                         {1, 5, 6, 2}, {4, 5, 1, 0}, {3, 2, 6, 7}};
    const Vector3 normals[6] = {Vector3(0, 0, 1),  Vector3(0, 0, -1), Vector3(-1, 0, 0),
                                Vector3(1, 0, 0),  Vector3(0, -1, 0), Vector3(0, 1, 0)};
    for (int face = 0; face < 6; ++face)
    {
        // The translation must not reach a normal, or faces far from the origin would be lit
        // wrongly.
        const Vector3 n = RotateOnly(normals[face], transformation);
        const int* q = kFaces[face];
        // Splits the quad along the diagonal from its first to its third corner: face 0 becomes 0,
        // 1, 2 and 0, 2, 3. The corners run counter-clockwise seen from outside, and the shared
        // flat normal keeps the edges of the box sharp.
        AddSolidTriangle(info, {c[q[0]], c[q[1]], c[q[2]]}, {n, n, n}, used);
        AddSolidTriangle(info, {c[q[0]], c[q[2]], c[q[3]]}, {n, n, n}, used);
    }
}

void Scene::AddDebugSphere(const Sphere& sphere, const Matrix3D& transformation, const Color* colour,
                           SimplePhysicsSceneDebugInfo* info, bool solid)
{
    const Color used = colour ? *colour : Color::Random();
    // Normals are measured from the origin of the transformation, so a solid sphere has to be
    // centred on the local origin, as DebugVolumeVisitor does it. For lines the centre is free,
    // since they carry no normals.
    AddTessellatedSphere(sphere.center, sphere.radius, transformation, used, transformation.GetTranslation(), info,
                         solid);
}

SimplePhysicsSceneDebugInfo* Scene::CreatePhysicsDebugInfo(RigidElement* rigid, u32 flags,
                                                          const BasicArray<RefPointer<Part>>* parts,
                                                          const Matrix3D& transformation)
{
    auto* info = new SimplePhysicsSceneDebugInfo();
    AddRigidElementDebugInfo(rigid, transformation, flags, parts, info);
    return info;
}

SimplePhysicsSceneDebugInfo* Scene::CreateCastDebugInfo(u32 flags, const Matrix3D& move)
{
    // Restarts the C library's rand sequence for the whole program, so whatever draws on it next
    // gets the same numbers at each call.
    std::srand(1);
    auto* info = new SimplePhysicsSceneDebugInfo();
    for (const RefPointer<HingedElement>& hinged : hingedElements)
    {
        for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
        {
            Matrix3D world;
            rigid->GetWorldTransformation(world);
            // The world placement acts first and move shifts the result, so the scene is drawn
            // where the move would take it. The null list lets all parts through.
            AddRigidElementDebugInfo(rigid.Get(), move * world, flags, nullptr, info);
        }
    }
    return info;
}

void Scene::AddRigidElementDebugInfo(RigidElement* rigid, const Matrix3D& transformation, u32 flags,
                                     const BasicArray<RefPointer<Part>>* parts, SimplePhysicsSceneDebugInfo* info)
{
    // A null rigid element draws nothing, so CreatePhysicsDebugInfo still returns an info object
    // for it, just an empty one.
    if (!rigid || !info)
        return;
    BoundingBox rigidBox;
    rigid->GetBoundingBox(rigidBox, false);
    // The box is in the rigid element's own frame; the transformation passed in places it, and the
    // rigid element's stored position is not consulted.
    AddBoundsLines(rigidBox, flags, DebugRigidBox, DebugRigidSphere, transformation, kDebugYellow, info);
    for (const RefPointer<PrimitiveRigidElement>& primitiveRigid : rigid->GetPrimitiveRigidElements())
    {
        const Matrix3D atPrimitiveRigid = transformation * primitiveRigid->GetTransformation();
        BoundingBox box;
        primitiveRigid->GetBoundingBox(box, false);
        AddBoundsLines(box, flags, DebugPrimitiveRigidBox, DebugPrimitiveRigidSphere, atPrimitiveRigid,
                       kDebugMagenta, info);
        for (const RefPointer<PrimitiveElement>& element : primitiveRigid->GetPrimitiveElements())
        {
            // The part list filters elements alone; the boxes and spheres of the levels above are
            // drawn whether or not their parts are listed.
            if (!IsPartListed(parts, element->GetPart()))
                continue;
            AddElementDebugInfo(element.Get(), atPrimitiveRigid * element->GetStoredTransformation(), flags, info);
        }
    }
}

} // namespace VARO
