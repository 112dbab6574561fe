/*
 * Implements once, for whichever connection interface it is given, the reference counting,
 * interface lookup and frame access of a physics connection. Calls that arrive through the
 * interface are passed on to the helper base, which holds the two elements and their frames and
 * keeps the scene's lists up to date. The constraint itself is left open: BuildConstraint and
 * DestroyConstraint stay pure virtual here, so a class further down has to supply them.
 */
#pragma once

#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"
#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/PhysicsConnection.h"

namespace VARO {

// What the four connection kinds share: the count, QueryInterface (the kind's interface,
// then PhysicsConnection) and the operations common to every connection, answered by the
// helper part.
template <class KindInterface, u32 Type>
class BaseBrickPhysicsConnection : public KindInterface, public BaseBrickPhysicsConnectionHelper
{
public:
    BaseBrickPhysicsConnection(BaseBrickPhysicsRigidElement* first, const Vector3& firstAxis,
                               const Vector3& firstZeroDirection, const Vector3& firstPoint,
                               BaseBrickPhysicsRigidElement* second, const Vector3& secondAxis,
                               const Vector3& secondZeroDirection, const Vector3& secondPoint)
        : BaseBrickPhysicsConnectionHelper(first, firstAxis, firstZeroDirection, firstPoint, second, secondAxis, secondZeroDirection,
                                           secondPoint)
    {
    }

    u32 QueryInterface(const InterfaceId& id, void** out) override
    {
        // The kind's own interface is tried before the general one, and an id that matches neither
        // is refused. The helper base cannot be reached this way; code that needs it works with
        // the helper pointer directly.
        if (AnswerInterface<KindInterface>(id, this, out))
            return InterfaceResult::Ok;
        if (AnswerInterface<PhysicsConnection>(id, this, out))
            return InterfaceResult::Ok;
        return RefuseInterface(out);
    }
    u32 AddRef() override { return references.Increment(); }
    // The last reference detaches the connection before it is destroyed.
    u32 Release() override
    {
        // Kept in a local because the counter is a member and no longer exists once the object has
        // been deleted.
        const u32 remaining = references.Decrement();
        if (remaining == 0)
        {
            // Detaching here, and not only in the helper's destructor, means the scene and its
            // solver hear of the removal while the derived parts still exist, so virtual calls on
            // the helper still reach them. The destructor's second Detach then finds no scene and
            // no elements and changes nothing.
            Detach();
            delete this;
        }
        return remaining;
    }

    u32 GetType() override { return Type; }
    u32 GetHelperType() override { return Type; }
    BaseBrickPhysicsRigidElement* GetElement(bool first) override
    {
        return first ? GetFirstElement() : GetSecondElement();
    }
    void GetLocalFrame(bool first, Vector3* axis, Vector3* zeroDirection, Vector3* point) override
    {
        // The qualification is needed: without it this override would call itself without end,
        // since the helper's function of the same name is not virtual. The same holds for
        // GetWorldFrame and Reconnect below.
        BaseBrickPhysicsConnectionHelper::GetLocalFrame(first, axis, zeroDirection, point);
    }
    void GetWorldFrame(Vector3* axis, Vector3* zeroDirection, Vector3* point) override
    {
        BaseBrickPhysicsConnectionHelper::GetWorldFrame(axis, zeroDirection, point);
    }
    void Reconnect(BaseBrickPhysicsRigidElement* first, const Vector3& firstAxis, const Vector3& firstZeroDirection,
                   const Vector3& firstPoint, BaseBrickPhysicsRigidElement* second, const Vector3& secondAxis,
                   const Vector3& secondZeroDirection, const Vector3& secondPoint) override
    {
        BaseBrickPhysicsConnectionHelper::Reconnect(first, firstAxis, firstZeroDirection, firstPoint, second, secondAxis,
                                                    secondZeroDirection, secondPoint);
    }

    u32 GetReferenceCount() const { return references.Get(); }

    ~BaseBrickPhysicsConnection() override = default;

private:
    InterfaceCount references;
};

} // namespace VARO
