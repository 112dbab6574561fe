#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace VARO {

class BICameraCoverCells;
class SingleMesh;

// The coarse occlusion meshes of one run's bricks, by brick serial (so that a brick freed
// during a run can never lend its mesh to a new one made at the same address), and where
// each lands in the picture of every camera it was looked at through. With that, a brick
// is drawn against only the meshes that can cover one of its samples, which gives the
// same sample counts as drawing them all. Used on the main thread only.
class BICameraOcclusionMeshes
{
public:
    // Where a mesh lands: its rectangle in normalised device coordinates and its depth
    // range as distances along the view axis. A mesh reaching behind the eye has no
    // bounded rectangle.
    struct Extent
    {
        float left = 0.0f;
        float bottom = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float nearest = 0.0f;
        float farthest = 0.0f;
        bool bounded = false;
    };

    // How far, in pixels, a renderer may place a mesh's samples beyond its exact projection:
    // far more than its rounding of vertex positions (a 32nd of a pixel at the coarsest).
    static constexpr float SampleTolerance = 0.25f;
    // Two rectangles further apart than this, in pixels, share no sample.
    static constexpr float CoverPixelMargin = 2.0f * SampleTolerance;

    BICameraOcclusionMeshes();
    BICameraOcclusionMeshes(BICameraOcclusionMeshes&& other) noexcept;
    BICameraOcclusionMeshes& operator=(BICameraOcclusionMeshes&& other) noexcept;
    ~BICameraOcclusionMeshes();

    // Null when the brick has no mesh yet.
    SingleMesh* Find(u32 serial) const;
    // corners: every corner of every box of the mesh, in world coordinates.
    void Insert(u32 serial, const RefPointer<SingleMesh>& mesh, BasicArray<Vector3> corners);
    u32 GetSize() const { return static_cast<u32>(entries.size()); }
    bool IsEmpty() const { return entries.empty(); }
    void Clear();

    // A number for this camera's view and projection, the same for every call with them.
    u32 GetViewIndex(const Matrix3D& viewProjection);
    // Where the brick's mesh lands in that view; null when it has no mesh.
    const Extent* GetExtent(u32 serial, u32 viewIndex);

    // False only when no sample of the covering extent can lie in front of a sample of
    // the covered one: one lies behind the other, or no sample (one at each pixel's centre)
    // can lie in both. A pixel's width and height in normalised device coordinates.
    static bool CanCover(const Extent& covering, const Extent& covered, float pixelWidth, float pixelHeight);
    static Extent Measure(const BasicArray<Vector3>& corners, const Matrix3D& viewProjection);

    // What the occluders of one picture are copied into to be drawn at once; kept from
    // picture to picture.
    SingleMesh* GetJoinedMesh() const;
    void SetJoinedMesh(const RefPointer<SingleMesh>& mesh);

    // The occluders of set where they land in the view, when they were placed there from
    // this set while it was at least as large; null otherwise.
    BICameraCoverCells* FindCoverCells(u32 viewIndex, const void* set, u32 size);
    // Empty cells for the set in the view, in place of any before.
    BICameraCoverCells& StartCoverCells(u32 viewIndex, const void* set, u32 size);

private:
    struct Entry
    {
        RefPointer<SingleMesh> mesh;
        BasicArray<Vector3> corners;
        // By view index; measured on first use.
        BasicArray<Extent> extents;
        BasicArray<bool> measured;
    };

    std::unordered_map<u32, Entry> entries;
    BasicArray<Matrix3D> views;
    // By view index.
    std::vector<std::unique_ptr<BICameraCoverCells>> coverCells;
    RefPointer<SingleMesh> joinedMesh;
};

} // namespace VARO
