#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

// The tree of the older model formats: a model is a set of rigid groups of parts, joints
// connect two groups, the parts of one multi-part element share an assembly record and
// the control points of a flexible element are separate parts sharing a flex record.
// Only the older readers and writers use it; they convert it to and from StorageScene2
// at once. Cameras and meta records are already in their StorageScene2 form.
class StorageScene : public Object
{
public:
    class Part;

    class Rigid : public Object
    {
    public:
        String name;
        // The placement of the group in the model.
        Matrix3D transformation;
        BasicArray<RefPointer<Part>> parts;
    };

    struct Joint
    {
        static constexpr u32 Hinge = 0;
        static constexpr u32 Ball = 1;

        String name;
        RefPointer<Rigid> rigid1;
        RefPointer<Rigid> rigid2;
        Vector3 a1{0.0f, 1.0f, 0.0f};
        Vector3 z1{0.0f, 0.0f, 1.0f};
        Vector3 t1;
        Vector3 a2{0.0f, 1.0f, 0.0f};
        Vector3 z2{0.0f, 0.0f, 1.0f};
        Vector3 t2;
        u32 type = Ball;
    };

    struct Model
    {
        String name;
        BasicArray<RefPointer<Rigid>> rigids;
        BasicArray<Joint> joints;
    };

    struct Decoration
    {
        u32 surfaceID = 0;
        u32 decorationID = 0;
    };

    // A multi-part element; lives as long as one of its member parts.
    class Assembly : public Object
    {
    public:
        explicit Assembly(u32 design) : assemblyID(design) {}

        // The design number of the whole element.
        u32 assemblyID;
        // Members in the order they were attached; not counted.
        BasicArray<Part*> parts;
    };

    // A flexible element; lives as long as one of its control-point parts.
    class Flex : public Object
    {
    public:
        explicit Flex(u32 design) : designID(design) {}

        u32 designID;
        // Entry n is the part that is control point n, null where no part filled it; not
        // counted.
        BasicArray<Part*> parts;
    };

    class Part : public Object
    {
    public:
        String name;
        u32 designID = 0;
        String itemNos;
        BasicArray<Decoration> decorations;
        // Entry 0 is the part's own material, entry n that of surface n (0: none of its own).
        BasicArray<u32> materials;
        // Relative to the rigid that holds the part.
        Matrix3D transformation;
        RefPointer<Assembly> assembly;
        RefPointer<Flex> flex;
    };

    struct Selection
    {
        String name;
        BasicArray<RefPointer<Part>> parts;
    };

    struct BIPart
    {
        RefPointer<Part> part;
        bool exploded = false;
        Matrix3D transformation;
    };

    class BIStep : public Object
    {
    public:
        String name;
        BasicArray<BIPart> parts;
        RefPointer<StorageScene2::Camera> camera;
        BasicArray<RefPointer<BIStep>> steps;
        bool exploded = false;
        Vector3 explodeDirection;
    };

    struct BI
    {
        String name;
        RefPointer<StorageScene2::Camera> camera;
        BasicArray<RefPointer<BIStep>> steps;
    };

    StorageScene() = default;
    StorageScene(const StorageScene&) = delete;
    StorageScene& operator=(const StorageScene&) = delete;

    // Empties everything but the meta records and the scene camera.
    void Clear();

    String name;
    BasicArray<RefPointer<StorageScene2::Camera>> cameras;
    BasicArray<Model> models;
    BasicArray<BI> buildingInstructions;
    BasicArray<StorageScene2::Meta> metas;
    // No reader fills it and neither conversion reads it.
    BasicArray<Selection> selections;
    // The scene's view camera.
    RefPointer<StorageScene2::Camera> camera;
};

} // namespace VARO
