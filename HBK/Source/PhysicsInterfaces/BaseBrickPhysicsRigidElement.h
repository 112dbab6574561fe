#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/PhysicsRigidElement.h"

namespace VARO {

class BaseBrickPhysicsConnectionHelper;
class BaseBrickPhysicsScene;

// The kit-independent part of a physics rigid element: which primitives it holds, which
// scene it stands in, and the dirty flag through which its kit body is rebuilt when the
// scene's outermost bracket ends.
class BaseBrickPhysicsRigidElement : public PhysicsRigidElement
{
public:
    // Told whenever the world transformation changes, whoever changes it, so that what
    // keeps track of where bodies stand need not look at every body.
    class MoveObserver
    {
    public:
        virtual void OnBodyMoved() = 0;

    protected:
        ~MoveObserver() = default;
    };

    // The present pose of an element; identity for none.
    static Matrix3D PoseOf(BaseBrickPhysicsRigidElement* element);

    BaseBrickPhysicsRigidElement() = default;

    u32 QueryInterface(const InterfaceId& id, void** out) override;
    u32 AddRef() override;
    u32 Release() override;
    void GetTransformation(Matrix3D& out) override { out = worldTransformation; }
    Matrix3D* GetFrame() override { return &frame; }
    void* GetOwner() override { return owner; }
    void SetOwner(void* newOwner) override { owner = newOwner; }
    // At most one; null to stop.
    void SetMoveObserver(MoveObserver* observer) { moveObserver = observer; }
    // Must be attached to a scene: marking dirty needs it.
    void AddPrimitiveElement(BaseBrickPhysicsPrimitiveElement* primitive, const Matrix3D& placement) override;
    void RemovePrimitiveElement(BaseBrickPhysicsPrimitiveElement* primitive) override;
    // Each as RemovePrimitiveElement, in order, but the list of the rest is gone through once.
    void RemovePrimitiveElements(const BasicArray<BaseBrickPhysicsPrimitiveElement*>& removed);
    virtual void OnAddPrimitiveElement(BaseBrickPhysicsPrimitiveElement* primitive) = 0;
    virtual void OnRemovePrimitiveElement(BaseBrickPhysicsPrimitiveElement* primitive) = 0;
    // Builds or removes the kit body; here it only clears the dirty flag.
    virtual void Build();
    virtual void DestroyBody() = 0;

    ~BaseBrickPhysicsRigidElement() override = default;

    // Takes the scene and the transformation; dirty in that scene.
    void Attach(BaseBrickPhysicsScene* newScene, const Matrix3D& newTransformation);
    // The body goes and the scene pointer is cleared; the scene updates its lists itself.
    void Detach();

    u32 GetReferenceCount() const { return references.Get(); }
    BaseBrickPhysicsScene* GetScene() const { return attachedScene; }
    bool IsDirty() const { return dirty; }
    const BasicArray<BaseBrickPhysicsPrimitiveElement*>& GetPrimitives() const { return primitives; }
    BasicArray<BaseBrickPhysicsConnectionHelper*>& GetConnections() { return connections; }
    u32 GetMark() const { return mark; }
    void SetMark(u32 newMark) { mark = newMark; }

protected:
    // For the kit's own transformation changes; the move observer hears of them.
    void SetStoredTransformation(const Matrix3D& transformation);

private:
    void MarkDirty();

    u32 mark = 0;
    InterfaceCount references;
    BaseBrickPhysicsScene* attachedScene = nullptr;
    void* owner = nullptr;
    MoveObserver* moveObserver = nullptr;
    Matrix3D frame;
    BasicArray<BaseBrickPhysicsConnectionHelper*> connections;
    BasicArray<BaseBrickPhysicsPrimitiveElement*> primitives;
    Matrix3D worldTransformation;
    bool dirty = false;
};

} // namespace VARO
