#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/StorageScene2.h"
#include "Render/OpenGLRender/Mesh.h"

namespace VARO {

class BrickMeshSource;
class Material;
class Part;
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

    // The meshes of one design with one bone; false, and nothing appended,
    // when the design is unknown or a slot gets no mesh.
    static bool CollectDesignMeshes(BrickMeshSource& source, u32 designID, const BasicArray<u32>& materials,
                                    const BasicArray<u32>& decorations, u32 kind,
                                    BasicArray<RefPointer<Mesh>>& meshes, BoundingBox& box);

    bool AddDesign(u32 designID, const Matrix3D& transformation, const BasicArray<u32>& materials,
                   const BasicArray<u32>& decorations, u32 kind);
    // A scene part at the world transformation of its first element.
    bool AddPart(Part& part, u32 kind);
    // A stored part at its bone's transformation.
    bool AddStoredPart(const StorageScene2::Part& part, u32 kind);

    // Every mesh draws with this material from now on.
    void SetMaterial(Material* material);

    void Render(RenderQueue& queue, const Matrix3D& eye) const;
    void RenderAt(RenderQueue& queue, const Matrix3D& eye, const Matrix3D& move) const;
    void RenderAtTranslucent(RenderQueue& queue, const Matrix3D& eye, const Matrix3D& move) const;

    void Clear();
    bool IsEmpty() const { return entries.IsEmpty(); }
    const BasicArray<Entry>& GetEntries() const { return entries; }
    const BoundingBox& GetBounds() const { return bounds; }

private:
    BrickMeshSource* source;
    BasicArray<Entry> entries;
    BoundingBox bounds;
};

} // namespace VARO
