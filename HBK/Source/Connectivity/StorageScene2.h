#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Connectivity/ModelLoadCounts.h"

namespace VARO {

// The in-memory form of one model file: readers fill it, writers write it, and the scene
// is built from it and saved into it. Plain data without reference IDs: every reference
// is a counted pointer, except the back pointers from a part to its brick and from a bone
// to its part, which are plain so that counted references never form a cycle.
class StorageScene2 : public Object
{
public:
    struct Attribute
    {
        String key;
        String value;
    };

    // A behaviour as stored: its name and its attributes in order (keys may repeat).
    struct Behavior
    {
        String name;
        BasicArray<Attribute> attributes;
    };

    // A named record of key-value attributes that a saved model carries beside its bricks.
    struct Meta
    {
        using Attribute = StorageScene2::Attribute;

        Meta() = default;
        // An empty value text and the one attribute.
        Meta(const String& metaName, const String& key, const String& attributeValue)
            : attributes{Attribute{key, attributeValue}}, name(metaName)
        {
        }

        void AddAttribute(const String& key, const String& attributeValue)
        {
            attributes.Append(Attribute{key, attributeValue});
        }
        // The number in decimal.
        void AddAttribute(const String& key, u32 number);

        BasicArray<Attribute> attributes;
        String name;
        // The element's content text: its trimmed lines joined by line feeds.
        String value;
    };

    class Part;

    class Brick : public Object
    {
    public:
        u32 designID = 0;
        String itemNos;
        BasicArray<RefPointer<Part>> parts;
        BasicArray<Behavior> behaviors;
    };

    class Bone : public Object
    {
    public:
        Matrix3D transformation;
        // The part whose bones hold this bone; not counted.
        Part* part = nullptr;
        BasicArray<Behavior> behaviors;
    };

    class Part : public Object
    {
    public:
        explicit Part(u32 design) : designID(design) {}

        u32 designID;
        BasicArray<u32> materials;
        // One decoration number per surface, 0 for none.
        BasicArray<u32> decorations;
        // The brick whose parts hold this part; not counted.
        Brick* brick = nullptr;
        // An entry may be null where an older file lacked a control point.
        BasicArray<RefPointer<Bone>> bones;
        BasicArray<Behavior> behaviors;
    };

    class Rigid : public Object
    {
    public:
        Matrix3D transformation;
        // Bones held by parts that move with this body; entries may be null.
        BasicArray<RefPointer<Bone>> bones;
    };

    struct Joint
    {
        static constexpr u32 Hinge = 0;
        static constexpr u32 Ball = 1;

        String name;
        // Either side may be null.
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

    struct RigidSystem
    {
        BasicArray<RefPointer<Rigid>> rigids;
        BasicArray<Joint> joints;
    };

    class Group : public Object
    {
    public:
        String name;
        Matrix3D transformation;
        Vector3 pivot;
        // Parts held by bricks; an entry may be null where a file named no existing part.
        BasicArray<RefPointer<Part>> parts;
        BasicArray<Behavior> behaviors;
        BasicArray<RefPointer<Group>> groups;
    };

    struct GroupSystem
    {
        BasicArray<RefPointer<Group>> groups;
    };

    class Camera : public Object
    {
    public:
        String name;
        float distance = 0.0f;
        // The inverse of the camera's view matrix.
        Matrix3D transformation;
        float fieldOfView = 80.0f;
        bool orthographic = false;
    };

    // An event of a building instruction; consumers dispatch on `kind`.
    class BIEvent : public Object
    {
    public:
        static constexpr u32 StepKind = 0;
        static constexpr u32 CameraKind = 1;
        static constexpr u32 PartKind = 2;

        const u32 kind;

    protected:
        explicit BIEvent(u32 eventKind) : kind(eventKind) {}
    };

    class BIStep : public BIEvent
    {
    public:
        BIStep() : BIEvent(StepKind) {}

        String name;
        BasicArray<RefPointer<BIEvent>> events;
        bool exploded = false;
        Vector3 explodeDirection;
    };

    class BIPart : public BIEvent
    {
    public:
        explicit BIPart(Part* shownPart) : BIEvent(PartKind), part(shownPart) {}

        RefPointer<Part> part;
        bool exploded = false;
        Matrix3D transformation;
    };

    class BICamera : public BIEvent
    {
    public:
        explicit BICamera(Camera* shownCamera) : BIEvent(CameraKind), camera(shownCamera) {}

        // One of the tree's cameras, or null.
        RefPointer<Camera> camera;
    };

    // A stored building instruction.
    struct BI
    {
        String name;
        BasicArray<RefPointer<BIEvent>> events;
    };

    StorageScene2() = default;
    StorageScene2(const StorageScene2&) = delete;
    StorageScene2& operator=(const StorageScene2&) = delete;

    // Makes the tree as a newly made one, releasing every record it held.
    void Clear();
    bool IsEmpty() const;

    String name;
    BasicArray<RefPointer<Camera>> cameras;
    BasicArray<RefPointer<Brick>> bricks;
    BasicArray<RigidSystem> rigidSystems;
    BasicArray<GroupSystem> groupSystems;
    BasicArray<BI> buildingInstructions;
    BasicArray<Meta> metas;
    // The building view's camera when the model was saved; one of `cameras` when set.
    RefPointer<Camera> camera;
    // Behaviours of the model as a whole.
    BasicArray<Behavior> behaviors;
    // What the reader of the file left out or changed without failing the read, for the
    // load's report.
    ModelLoadCounts loadCounts;
};

} // namespace VARO
