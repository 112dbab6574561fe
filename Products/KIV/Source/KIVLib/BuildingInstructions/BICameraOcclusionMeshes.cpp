/*
 * Keeps each brick's occlusion mesh with its corner points and projects those corners into a view
 * the first time an extent is asked for; later requests reuse the stored result. GetViewIndex
 * turns a matrix into the number that GetExtent and the cover cells use as an array index, so it
 * has to come first. CanCover then compares two extents and answers true whenever covering can't
 * be ruled out. Clear drops meshes, views and cells together, so view indices handed out before it
 * must not be used afterwards.
 */
#include "KIVLib/BuildingInstructions/BICameraOcclusionMeshes.h"

#include "KIVLib/BuildingInstructions/BICameraCoverCells.h"
#include "Render/OpenGLRender/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VARO {

namespace {

// A corner this close to the eye plane (or behind it) projects anywhere.
constexpr float kSmallestProjectedDepth = 0.001f;
// A mesh counts as lying behind another only with this much room, far above what a depth
// buffer of 24 bits tells apart at the cameras' farthest reach.
constexpr float kCoverDepthShare = 0.005f;
constexpr float kCoverDepthMargin = 0.01f;

// Whether a sample centre (at k + 0.5 pixels from the picture's edge) can lie in both
// spans, each given from low to high in normalised device coordinates; false for a span
// that can hold none, and when a bound is not a number.
bool ShareASample(float lowA, float highA, float lowB, float highB, float pixel)
{
    // Centre k lies at (k + 0.5) * pixel - 1, solved here for k. With pixel 0.5, the span -0.6 to
    // 0.1 gives first = ceil(0.05) = 1 and last = floor(1.95) = 1, so it holds only centre 1, at
    // -0.25.
    const auto firstSample = [pixel](float low) {
        return std::ceil((low + 1.0f) / pixel - 0.5f - BICameraOcclusionMeshes::SampleTolerance);
    };
    const auto lastSample = [pixel](float high) {
        return std::floor((high + 1.0f) / pixel - 0.5f + BICameraOcclusionMeshes::SampleTolerance);
    };
    const float firstA = firstSample(lowA);
    const float lastA = lastSample(highA);
    const float firstB = firstSample(lowB);
    const float lastB = lastSample(highB);
    // The first two tests are needed because a span between centres has first above last: 3 to 2
    // would still seem to overlap 0 to 9.
    return firstA <= lastA && firstB <= lastB && firstA <= lastB && firstB <= lastA;
}

} // namespace

BICameraOcclusionMeshes::BICameraOcclusionMeshes() = default;
BICameraOcclusionMeshes::BICameraOcclusionMeshes(BICameraOcclusionMeshes&& other) noexcept = default;
BICameraOcclusionMeshes& BICameraOcclusionMeshes::operator=(BICameraOcclusionMeshes&& other) noexcept = default;
BICameraOcclusionMeshes::~BICameraOcclusionMeshes() = default;

SingleMesh* BICameraOcclusionMeshes::Find(u32 serial) const
{
    const auto found = entries.find(serial);
    return found == entries.end() ? nullptr : found->second.mesh.Get();
}

void BICameraOcclusionMeshes::Insert(u32 serial, const RefPointer<SingleMesh>& mesh, BasicArray<Vector3> corners)
{
    Entry& entry = entries[serial];
    entry.mesh = mesh;
    entry.corners = std::move(corners);
    // A serial inserted again reuses its entry, so extents measured from the old corners must go,
    // or GetExtent would keep returning them.
    entry.extents.Clear();
    entry.measured.Clear();
}

void BICameraOcclusionMeshes::Clear()
{
    entries.clear();
    views.Clear();
    coverCells.clear();
    joinedMesh = nullptr;
}

SingleMesh* BICameraOcclusionMeshes::GetJoinedMesh() const
{
    return joinedMesh.Get();
}

void BICameraOcclusionMeshes::SetJoinedMesh(const RefPointer<SingleMesh>& mesh)
{
    joinedMesh = mesh;
}

BICameraCoverCells* BICameraOcclusionMeshes::FindCoverCells(u32 viewIndex, const void* set, u32 size)
{
    // A slot can be missing or null, since StartCoverCells grows the array up to the view it needs
    // and fills only that one.
    if (viewIndex >= coverCells.size() || !coverCells[viewIndex] || !coverCells[viewIndex]->IsOf(set, size))
        return nullptr;
    return coverCells[viewIndex].get();
}

BICameraCoverCells& BICameraOcclusionMeshes::StartCoverCells(u32 viewIndex, const void* set, u32 size)
{
    if (coverCells.size() <= viewIndex)
        coverCells.resize(viewIndex + 1);
    // This destroys the view's earlier cells, so pointers to them end here; cells of other views
    // stay where they are even when the array grows.
    coverCells[viewIndex] = std::make_unique<BICameraCoverCells>(set, size);
    return *coverCells[viewIndex];
}

u32 BICameraOcclusionMeshes::GetViewIndex(const Matrix3D& viewProjection)
{
    // The 16 floats are compared exactly, so a matrix that differs in the last bit counts as a new
    // view with its own extents.
    for (u32 i = 0; i < views.GetSize(); ++i)
        if (std::equal(static_cast<const float*>(views[i]), static_cast<const float*>(views[i]) + 16,
                       static_cast<const float*>(viewProjection)))
            return i;
    views.Append(viewProjection);
    return views.GetSize() - 1;
}

const BICameraOcclusionMeshes::Extent* BICameraOcclusionMeshes::GetExtent(u32 serial, u32 viewIndex)
{
    const auto found = entries.find(serial);
    if (found == entries.end() || viewIndex >= views.GetSize())
        return nullptr;
    Entry& entry = found->second;
    // Views may be asked for in any order; the slots skipped on the way are marked unmeasured. The
    // returned pointer leads into this array, which Insert empties and a higher view index
    // extends, so it should not be kept.
    while (entry.extents.GetSize() <= viewIndex)
    {
        entry.extents.Append(Extent());
        entry.measured.Append(false);
    }
    if (!entry.measured[viewIndex])
    {
        entry.extents[viewIndex] = Measure(entry.corners, views[viewIndex]);
        entry.measured[viewIndex] = true;
    }
    return &entry.extents[viewIndex];
}

bool BICameraOcclusionMeshes::CanCover(const Extent& covering, const Extent& covered, float pixelWidth,
                                       float pixelHeight)
{
    // The rectangle of an unbounded extent leaves out the corners that couldn't be projected, so
    // it can't prove that two meshes are apart.
    if (!covering.bounded || !covered.bounded)
        return true;
    // The room grows with distance: for a farthest depth of 100 the limit is 100.51, so a mesh
    // starting at 100.4 may still cover and one at 100.6 may not.
    if (covering.nearest > covered.farthest * (1.0f + kCoverDepthShare) + kCoverDepthMargin)
        return false;
    return ShareASample(covering.left, covering.right, covered.left, covered.right, pixelWidth) &&
           ShareASample(covering.bottom, covering.top, covered.bottom, covered.top, pixelHeight);
}

BICameraOcclusionMeshes::Extent BICameraOcclusionMeshes::Measure(const BasicArray<Vector3>& corners,
                                                                 const Matrix3D& viewProjection)
{
    const float* m = viewProjection;
    Extent extent;
    // The ranges start inverted so that the first corner sets both ends; without corners they stay
    // inverted and bounded is false.
    extent.left = extent.bottom = extent.nearest = std::numeric_limits<float>::max();
    extent.right = extent.top = extent.farthest = -std::numeric_limits<float>::max();
    extent.bounded = !corners.IsEmpty();
    for (const Vector3& p : corners)
    {
        // Column-major, as the renderer takes it; w is the distance along the view axis.
        const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        extent.nearest = std::min(extent.nearest, w);
        extent.farthest = std::max(extent.farthest, w);
        // Depth is taken before this test, so nearest and farthest span corners behind the eye
        // too. The negated comparison also catches a w that is not a number.
        if (!(w > kSmallestProjectedDepth))
        {
            extent.bounded = false;
            continue;
        }
        extent.left = std::min(extent.left, x / w);
        extent.right = std::max(extent.right, x / w);
        extent.bottom = std::min(extent.bottom, y / w);
        extent.top = std::max(extent.top, y / w);
    }
    return extent;
}

} // namespace VARO
