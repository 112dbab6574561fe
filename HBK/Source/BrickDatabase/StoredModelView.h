#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// The bricks and meta records of a stored model, as far as the brick database reads and
// changes them. The model tree itself lives above the database, so readers copy what is
// needed into this view and copy the database's changes back.
struct StoredModelView
{
    struct Part
    {
        u32 designID = 0;
        // One material ID per surface.
        BasicArray<u32> materials;
        // One decoration ID per decoration surface.
        BasicArray<u32> decorations;
        // One per bone, in bone order; identity where the model lacks a bone.
        BasicArray<Matrix3D> boneTransforms;
        // Where the part stood in its brick's part list when it was copied.
        u32 storedIndex = 0;
    };

    struct Brick
    {
        u32 designID = 0;
        BasicArray<Part> parts;
    };

    struct Attribute
    {
        String key;
        String value;
    };

    struct Meta
    {
        String name;
        BasicArray<Attribute> attributes;
    };

    void Clear()
    {
        bricks.Clear();
        metas.Clear();
    }

    BasicArray<Brick> bricks;
    BasicArray<Meta> metas;
};

} // namespace VARO
