/*
 * Times the matrix and ray routines of the geometry library one at a time. Each benchmark builds
 * its inputs before the timed loop from plain index formulas, so every run works on the same
 * numbers. The results, or for rays the sum of hits, go through DoNotOptimize so that the compiler
 * can't drop the work. The item counts are single operations rather than passes of the loop, which
 * makes the rates comparable between benchmarks.
 */
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/LinearSystem.h"
#include "Base/Geometry/Matrix3D.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace VARO;

namespace {

std::vector<Matrix3D> MakeTransforms(int count)
{
    std::vector<Matrix3D> transforms(count);
    for (int i = 0; i < count; ++i)
    {
        // Every element differs, and the first has zero angles and no translation. Element 10 has
        // angles 1, -0.5 and 0.2 and sits at (10, -10, 5).
        transforms[i].SetEulerRotation(0.1f * i, -0.05f * i, 0.02f * i);
        transforms[i].SetTranslation(Vector3(float(i), float(-i), 0.5f * i));
    }
    return transforms;
}

// Rays from a ring of origins towards the origin, a quarter of them off target.
std::vector<Vector3> MakeRayOrigins(int count)
{
    std::vector<Vector3> origins(count);
    for (int i = 0; i < count; ++i)
    {
        const float angle = 6.2831853f * float(i) / float(count);
        // The ring has radius 10 in the x-z plane, with heights cycling through 0, 0.3, 0.6 and
        // 0.9. The benchmarks aim at the centre, so the height only tilts a ray, by about 5
        // degrees at most.
        origins[i] = Vector3(10.0f * std::cos(angle), 0.3f * float(i % 4), 10.0f * std::sin(angle));
    }
    return origins;
}

// The slab test that pickers run against brick boxes, built from the plane intersections.
bool RayHitsBox(const Vector3& origin, const Vector3& direction, const BoundingBox& box)
{
    // Each plane is an outward normal and a point on it. The minimum corner lies on three of the
    // faces and the maximum corner on the other three, so two points serve all six.
    const Plane faces[6] = {
        Plane(Vector3(-1, 0, 0), box.min), Plane(Vector3(1, 0, 0), box.max),
        Plane(Vector3(0, -1, 0), box.min), Plane(Vector3(0, 1, 0), box.max),
        Plane(Vector3(0, 0, -1), box.min), Plane(Vector3(0, 0, 1), box.max),
    };
    // A computed hit can miss its own face by a rounding error, which an exact comparison would
    // reject. With the box from -0.5 to 0.5, coordinates up to 0.5001 still count.
    constexpr float slack = 1e-4f;
    for (const Plane& face : faces)
    {
        Vector3 hit;
        if (!RayPlaneIntersect(origin, direction, face, hit))
            continue;
        // The first face whose hit lies within the box settles the answer. It need not be the
        // nearest one, as only hit or miss is asked for, and the work for a ray depends on the
        // order of the faces.
        if (hit.x >= box.min.x - slack && hit.x <= box.max.x + slack && hit.y >= box.min.y - slack &&
            hit.y <= box.max.y + slack && hit.z >= box.min.z - slack && hit.z <= box.max.z + slack)
            return true;
    }
    return false;
}

void MatrixMultiply(benchmark::State& state)
{
    const std::vector<Matrix3D> transforms = MakeTransforms(64);
    Matrix3D product;
    for (auto _ : state)
    {
        // Neighbours are multiplied in pairs, so 64 matrices give 63 products, the number used for
        // the item count. Writing the test as i + 1 also avoids an unsigned wrap on an empty list.
        for (std::size_t i = 0; i + 1 < transforms.size(); ++i)
        {
            Matrix3D::Multiply(product, transforms[i], transforms[i + 1]);
            benchmark::DoNotOptimize(product);
        }
    }
    state.SetItemsProcessed(state.iterations() * (transforms.size() - 1));
}
BENCHMARK(MatrixMultiply);

void MatrixInvertAffine(benchmark::State& state)
{
    const std::vector<Matrix3D> transforms = MakeTransforms(64);
    Matrix3D inverse;
    for (auto _ : state)
    {
        for (const Matrix3D& transform : transforms)
            benchmark::DoNotOptimize(inverse.Invert(transform));
    }
    state.SetItemsProcessed(state.iterations() * transforms.size());
}
BENCHMARK(MatrixInvertAffine);

void MatrixInvertProjective(benchmark::State& state)
{
    Matrix3D projection;
    projection.SetPerspective(1.0f, 0.75f, 0.9f, 2500.0f);
    const std::vector<Matrix3D> views = MakeTransforms(64);
    std::vector<Matrix3D> transforms;
    // The perspective factor makes these matrices non-affine, unlike those in MatrixInvertAffine.
    // The products are formed here so that only the inversion is timed.
    for (const Matrix3D& view : views)
        transforms.push_back(projection * view);
    Matrix3D inverse;
    for (auto _ : state)
    {
        for (const Matrix3D& transform : transforms)
            benchmark::DoNotOptimize(inverse.Invert(transform));
    }
    state.SetItemsProcessed(state.iterations() * transforms.size());
}
BENCHMARK(MatrixInvertProjective);

void SolveLinearSystem(benchmark::State& state)
{
    const std::vector<Matrix3D> transforms = MakeTransforms(64);
    for (auto _ : state)
    {
        for (std::size_t i = 0; i + 1 < transforms.size(); ++i)
        {
            // Fresh copies for each call leave the shared inputs untouched, whatever the solver
            // does with its arguments. The copying falls within the timed loop.
            Matrix3D a = transforms[i];
            Matrix3D b = transforms[i + 1];
            benchmark::DoNotOptimize(SolveLinearSystem4x4(a, b));
        }
    }
    state.SetItemsProcessed(state.iterations() * (transforms.size() - 1));
}
BENCHMARK(SolveLinearSystem);

void RayBox(benchmark::State& state)
{
    const std::vector<Vector3> origins = MakeRayOrigins(256);
    const BoundingBox box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    for (auto _ : state)
    {
        int hits = 0;
        // The direction is worked out inside the loop, so a subtraction and a normalization are
        // timed with each box test.
        for (const Vector3& origin : origins)
            hits += RayHitsBox(origin, (Vector3() - origin).Normalize(), box);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * origins.size());
}
BENCHMARK(RayBox);

void RayTriangle(benchmark::State& state)
{
    const std::vector<Vector3> origins = MakeRayOrigins(256);
    // The triangle lies in the plane z = 0. The first origin is (10, 0, 0), so its ray runs within
    // that plane, while the others cross it at varying slants.
    const Vector3 a(-1.0f, -1.0f, 0.0f), b(1.0f, -1.0f, 0.0f), c(0.0f, 1.0f, 0.0f);
    for (auto _ : state)
    {
        int hits = 0;
        for (const Vector3& origin : origins)
        {
            float t, u, v;
            const Vector3 direction = (Vector3(0.0f, 0.0f, 0.0f) - origin).Normalize();
            // Both windings are tested, so each ray meets the triangle once from either side. That
            // makes 512 tests for 256 origins, hence the factor 2 in the item count.
            hits += RayTriangleIntersect(origin, direction, a, b, c, t, u, v);
            hits += RayTriangleIntersect(origin, direction, a, c, b, t, u, v);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * origins.size() * 2);
}
BENCHMARK(RayTriangle);

void RayCylinder(benchmark::State& state)
{
    const std::vector<Vector3> origins = MakeRayOrigins(256);
    for (auto _ : state)
    {
        int hits = 0;
        // The cylinder stands along y while the rays come in from the ring around it, so they meet
        // its side rather than its ends.
        for (const Vector3& origin : origins)
            hits += RayCylinderIntersect(origin, (Vector3() - origin).Normalize(), Vector3(),
                                         Vector3(0, 1, 0), 0.5f, 0.1f);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * origins.size());
}
BENCHMARK(RayCylinder);

} // namespace
