#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Render/OpenGLRender/InstanceGroups.h"
#include "Render/OpenGLRender/Mesh.h"

namespace VARO {

class Render;

// One queued draw.
struct RenderEntry
{
    RefPointer<Mesh> mesh;
    Matrix3D world;
    // Larger is farther; also handed to the mesh's Draw.
    float depth = 0.0f;
    s32 layer = 0;
    // The render alpha for the draw.
    float alpha = 1.0f;
};

// The meshes of one pass, sorted so that opaque geometry draws front to back
// and blended geometry back to front, each list with the blend, depth-write
// and colour-write state it needs.
class RenderQueue : public virtual Object
{
public:
    static constexpr u32 kDefaultReserve = 2000;

    // Room for `reserve` entries in the opaque and transparent lists.
    RenderQueue(Render* render, u32 reserve);
    ~RenderQueue() override;
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    virtual void Add(Mesh* mesh, const Matrix3D& world, float depth, s32 layer, float alpha);
    // Faded meshes draw first into the depth buffer, then blended against it.
    virtual void AddFaded(Mesh* mesh, const Matrix3D& world, float depth, s32 layer, float alpha,
                          bool forceTransparent);
    virtual void AddTransparent(Mesh* mesh, const Matrix3D& world, float depth, s32 layer, float alpha);
    // Releases every mesh; the lists keep their capacity.
    virtual void Clear();
    // The entries stay queued. The first argument is not used.
    virtual void Draw(float unused, bool sort, bool useMaterials);

    enum ListKind
    {
        kOpaque = 0,
        kDecal,
        kTransparent,
        kFadedOpaque,
        kFadedDecal,
        kFadedTransparent,
        kListCount,
    };
    const BasicArray<RenderEntry>& GetList(ListKind kind) const { return lists[kind]; }

private:
    void Append(ListKind kind, Mesh* mesh, const Matrix3D& world, float depth, s32 layer, float alpha);
    void Sort();
    void DrawEntry(const RenderEntry& entry, bool useMaterials);
    // The first copy's mesh and material, every copy placed by its own world matrix.
    void DrawCopies(const RenderEntry& first, const BasicArray<Matrix3D>& placements);
    void DrawEntries(const BasicArray<RenderEntry>& list, bool useMaterials);
    // Opaque entries that draw at full alpha skip blending, which would change nothing of
    // them but still read every pixel under them; the others draw as the state stands.
    // Copies of one buffer draw together where the first of them stands.
    void DrawOpaque(const BasicArray<RenderEntry>& list, bool useMaterials);
    void DrawBlended(const BasicArray<RenderEntry>& list, bool useMaterials);
    void DrawFaded(const BasicArray<RenderEntry>& list, bool useMaterials);

    BasicArray<RenderEntry> lists[kListCount];
    Render* render;
    // The copies in the opaque list drawn last.
    InstanceGroups copies;
};

} // namespace VARO
