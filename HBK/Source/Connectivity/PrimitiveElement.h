#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Sphere.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Connectivity/BehaviorElement.h"
#include "Connectivity/ConnectionMap.h"
#include "Connectivity/PrimitiveConnection.h"
#include "ConnectionFields/ConnectionField.h"
#include "ConnectionFields/ConnectionFieldContext.h"
#include "Connectivity/ElementType.h"
#include "PhysicsInterfaces/BaseBrickPhysicsPrimitiveElement.h"
#include "PhysicsInterfaces/InterfacePointer.h"

namespace VARO {

class BrickConnect;
class Part;
class PhysicsGeometry;
class PhysicsGeometryBox;
class PhysicsGeometryCapsule;
class PhysicsGeometrySphere;
class Primitive;
class PrimitiveRigidElement;
struct PrimitiveConnectionInfo;

// One bone of a primitive, placed: its connection fields and its physics volumes. Its
// stored transformation is relative to its primitive rigid element when it is in one,
// its world placement otherwise.
class PrimitiveElement : public BehaviorElement, public ConnectionFieldContext
{
public:
    // Hears of the collision volumes that take part in collisions, each with its world
    // placement.
    class CollisionVolumeVisitor
    {
    public:
        virtual void VisitBox(PhysicsGeometryBox* box, const Matrix3D& world) = 0;
        virtual void VisitSphere(PhysicsGeometrySphere* sphere, const Matrix3D& world) = 0;
        virtual void VisitCapsule(PhysicsGeometryCapsule* capsule, const Matrix3D& world) = 0;

    protected:
        ~CollisionVolumeVisitor() = default;
    };

    // Clones the bone's fields and makes the physics element from the bone's collision
    // volumes with the creator's shared shapes.
    PrimitiveElement(Primitive* primitive, u32 bone, const Matrix3D& transformation, BrickConnect* creator);

    // What AddConnection made: the connection holding the pair (a held reference, so
    // the caller cannot leak it) and whether the structure above must follow.
    struct AddConnectionResult
    {
        RefPointer<PrimitiveConnection> connection;
        bool changed = false;
    };

    u32 GetType() override { return ElementType::PrimitiveElement; }
    // The bone's own box, untransformed, whatever the flag.
    void GetBoundingBox(BoundingBox& box, bool world) override;
    Scene* GetScene() override;
    // The world transformation through the primitive rigid and rigid elements that hold it.
    void GetTransformation(Matrix3D& out) override { GetWorldTransformation(out); }
    void GetWorldTransformation(Matrix3D& out) const;
    bool IsSameRigid(ConnectionFieldContext* other) override;
    // The scene's debugger; null without a scene.
    VisualDebugger* GetVisualDebugger() override;

    // The part's surfaces changed material: the grid points take the new transparency.
    virtual void OnMaterialsChanged(const BasicArray<Pair<bool, u32>>& changes);
    // mark: the scene tracks hidden changes, so the rigid element is marked changed.
    void SetHidden(bool hide, bool mark, Scene* scene);

    // Releases fields and connections; the other ends forget the connections too, so
    // that none keeps pointing at this element.
    void FinalRelease() override;

    // Connects the pair's fields (this is info.elementA, other info.elementB) and adds the
    // pair to the connection between the two, made when there is none. changed is true
    // for a new connection, else what PrimitiveConnection::AddConnection answered.
    AddConnectionResult AddConnection(const PrimitiveConnectionInfo& info, PrimitiveElement* other);
    // Breaks every field link of connection (this is its elementA), lets the two
    // physics elements collide again where a pair had kept them apart, gives the grid
    // points their free shapes back and empties the pair list.
    void DisconnectFields(PrimitiveConnection* connection);
    // Null when the two are not connected.
    PrimitiveConnection* FindConnection(const PrimitiveElement* other) const;
    // Stores connection under other, replacing (and releasing) what stood there.
    void SetConnection(PrimitiveElement* other, PrimitiveConnection* connection);
    // Forgets the connection to other in this element's map only.
    void EraseConnection(const PrimitiveElement* other);
    // Every connection of this element, in the order they were made.
    const ConnectionMap<PrimitiveElement, PrimitiveConnection>& GetConnections() const { return connections; }
    bool AllFieldsFull() const;
    // No connection of this element runs through the field.
    bool IsFieldEmpty(const ConnectionField* field) const;
    bool AllFieldsEmpty() const;
    // Every volume of the physics element that collides (a stud shape showing no
    // configuration does not), placed by placement; the shapes of a configuration are
    // visited one by one.
    void VisitCollisionVolumes(CollisionVolumeVisitor& visitor, const Matrix3D& placement) const;
    // Every volume the physics element may show, whichever configuration each stud shape
    // takes now or later: all the element can reach as its studs are covered and freed.
    void VisitEveryCollisionVolume(CollisionVolumeVisitor& visitor, const Matrix3D& placement) const;
    // The physics shape that stands for a stud point of a grid, or NoFeatureShape.
    static constexpr u32 NoFeatureShape = 0xFFFFFFFFu;
    u32 GetFeatureShape(u32 fieldIndex, u32 pointIndex) const;
    // The grid point a stud shape of the physics element stands for. False for an
    // ordinary collision volume, and for a table entry that names no field or point of
    // this element (the tables come with the database and are not trusted).
    bool GetFieldPointOfShape(u32 shape, u32& fieldIndex, u32& pointIndex) const;
    // Appends (physics element, shape) when the point has a shape of its own.
    void GetFeatureForCollisionVolume(u32 fieldIndex, u32 pointIndex,
                                      BasicArray<Pair<BaseBrickPhysicsPrimitiveElement*, u32>>& out) const;

    Primitive* GetPrimitive() const { return primitive.Get(); }
    u32 GetBone() const { return bone; }
    Part* GetPart() const { return part; }
    void SetPart(Part* owner) { part = owner; }
    const Matrix3D& GetStoredTransformation() const { return transformation; }
    // Its primitive rigid element forgets where it had it, so that its picks stay right.
    void SetStoredTransformation(const Matrix3D& stored);
    PrimitiveRigidElement* GetPrimitiveRigidElement() const { return primitiveRigidElement; }
    void SetPrimitiveRigidElement(PrimitiveRigidElement* owner) { primitiveRigidElement = owner; }
    const BasicArray<RefPointer<ConnectionField>>& GetFields() const { return fields; }
    BaseBrickPhysicsPrimitiveElement* GetPhysicsElement() const { return physicsElement.Get(); }
    bool IsHidden() const { return hidden; }
    // In the element's own frame.
    const Sphere& GetBoundingSphere() const { return boundingSphere; }

private:
    void MakePhysicsElement(BrickConnect* creator);
    void AppendFeatureShapes(BrickConnect* creator, BasicArray<PhysicsShape>& shapes);
    // A configuration of kEveryConfiguration visits each configuration's volumes in turn.
    static constexpr u32 kEveryConfiguration = 0xFFFFFFFFu;
    void VisitShapes(CollisionVolumeVisitor& visitor, const Matrix3D& placement,
                     bool everyConfiguration) const;
    static void VisitCollisionGeometry(CollisionVolumeVisitor& visitor, PhysicsGeometry* geometry, u32 configuration,
                                       const Matrix3D& world);
    // Covered stud points stop colliding, or collide only as the point under them allows.
    static void CoverFeaturePoints(const PrimitiveConnectionInfo& info);
    // The covered stud points of a pair take their free shapes back.
    static void UncoverFeaturePoints(const PrimitiveConnection::Connection& pair, PrimitiveElement* elementA,
                                     PrimitiveElement* elementB);

    RefPointer<Primitive> primitive;
    u32 bone;
    Part* part = nullptr;
    Matrix3D transformation;
    PrimitiveRigidElement* primitiveRigidElement = nullptr;
    BasicArray<RefPointer<ConnectionField>> fields;
    ConnectionMap<PrimitiveElement, PrimitiveConnection> connections;
    Sphere boundingSphere;
    InterfacePointer<BaseBrickPhysicsPrimitiveElement> physicsElement;
    // Where the stud shapes begin among the physics element's shapes; they follow in the
    // order of the bone's feature lookup.
    u32 firstFeatureShape = 0;
    bool hidden = false;
};

} // namespace VARO
