#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingView/BrickMeshSource.h"
#include "Render/OpenGLRender/Mesh.h"

namespace VARO {

class Material;
class Part;
class PrimitiveElementBrick;
class RenderQueue;

// The render meshes of a few bricks drawn outside the scene (dragged bricks,
// palette items, thumbnails), each at its own transformation, with the union
// of their bounds. Entries are only appended; a failed add leaves the set as
// it was.
class BrickMeshSet
{
public:
    struct Entry
    {
        BasicArray<RefPointer<Mesh>> meshes;
        Matrix3D transformation;
    };

    explicit BrickMeshSet(BrickMeshSource* source);

    // The meshes of one design; false, and nothing appended, when the design is unknown or
    // a slot gets no mesh. A flexible design shows its default shape.
    static bool CollectDesignMeshes(BrickMeshSource& source, u32 designID, const BasicArray<u32>& materials,
                                    const BasicArray<u32>& decorations, u32 kind,
                                    BasicArray<RefPointer<Mesh>>& meshes, BoundingBox& box);
    // The meshes of a flexible design placed by its bones: none given means each bone's
    // default, one given places the default shape, otherwise one per bone. False, and
    // nothing appended, for any other count or a slot without a material.
    static bool CollectFlexDesignMeshes(BrickMeshSource& source, u32 designID,
                                        const BasicArray<Matrix3D>& bones, const BasicArray<u32>& materials,
                                        const BasicArray<u32>& decorations, u32 kind,
                                        BasicArray<RefPointer<Mesh>>& meshes, BoundingBox& box);

    bool AddDesign(u32 designID, const Matrix3D& transformation, const BasicArray<u32>& materials,
                   const BasicArray<u32>& decorations, u32 kind);
    // The meshes stand where their bones put them; the entry's transformation stays the identity.
    bool AddFlexDesign(u32 designID, const BasicArray<Matrix3D>& bones, const BasicArray<u32>& materials,
                       const BasicArray<u32>& decorations, u32 kind);
    // A scene part as its elements place it.
    bool AddPart(Part& part, u32 kind);
    // A stored part as its bones place it.
    bool AddStoredPart(const StorageScene2::Part& part, u32 kind);
    // Part `index` (below the brick's part count) of a brick record.
    bool AddBrickPart(const PrimitiveElementBrick& brick, u32 index, u32 kind);

    // Every mesh draws with this material from now on.
    void SetMaterial(Material* material);

    void Render(RenderQueue& queue, const Matrix3D& eye) const;
    // A picture drawn in slices: the opaque meshes of entries [first, end), then, once all
    // of them are drawn, every entry's meshes that are not opaque, which blend over them.
    void RenderOpaque(RenderQueue& queue, const Matrix3D& eye, u32 first, u32 end) const;
    void RenderSeeThrough(RenderQueue& queue, const Matrix3D& eye) const;
    void RenderAt(RenderQueue& queue, const Matrix3D& eye, const Matrix3D& move) const;
    void RenderAtTranslucent(RenderQueue& queue, const Matrix3D& eye, const Matrix3D& move) const;

    void Clear();
    bool IsEmpty() const { return entries.IsEmpty(); }
    const BasicArray<Entry>& GetEntries() const { return entries; }
    const BoundingBox& GetBounds() const { return bounds; }

private:
    enum class MeshChoice
    {
        All,
        Opaque,
        SeeThrough,
    };
    // The chosen meshes of entries [first, end), each keyed by its distance from the eye.
    void QueueEntries(RenderQueue& queue, const Matrix3D& eye, u32 first, u32 end, MeshChoice choice) const;

    static bool CollectRigidMeshes(BrickMeshSource& source, const BrickMeshSource::Design& design,
                                   u32 designID, const BasicArray<u32>& materials,
                                   const BasicArray<u32>& decorations, u32 kind,
                                   BasicArray<RefPointer<Mesh>>& meshes, BoundingBox& box);
    static bool CollectFlexMeshes(BrickMeshSource& source, const BrickMeshSource::Design& design,
                                  u32 designID, const BasicArray<Matrix3D>& bones,
                                  const BasicArray<u32>& materials, const BasicArray<u32>& decorations,
                                  u32 kind, BasicArray<RefPointer<Mesh>>& meshes, BoundingBox& box);
    static bool PlaceBones(const BrickMeshSource::Design& design, const BasicArray<Matrix3D>& bones,
                           BasicArray<Matrix3D>& placed);
    void AddEntry(const Entry& entry, const BoundingBox& box);

    BrickMeshSource* source;
    BasicArray<Entry> entries;
    BoundingBox bounds;
};

} // namespace VARO
