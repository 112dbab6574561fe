/*
 * Turns the physics joint behind the selected connection and keeps track of what moves with it.
 * SetConnection stores the selection and has the scene fill both lists; the hinge and ball calls
 * then query the joint afresh each time, so a connection without physics simply yields none.
 * Choosing the next connection and undoing a manipulation are left to derived classes through
 * Search and End.
 */
#include "Connectivity/ConnectionManipulator.h"

#include "Connectivity/RigidConnection.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsBallConnection.h"
#include "PhysicsInterfaces/PhysicsHingeConnection.h"

namespace VARO {

namespace {

// The interface of the connection's physics joint, with a reference of its own, or null.
template <class Interface> InterfacePointer<Interface> QueryJoint(RigidConnection* connection)
{
    if (!connection || !connection->GetPhysicsConnection())
        return {};
    void* found = nullptr;
    if (connection->GetPhysicsConnection()->QueryInterface(Interface::GetInterfaceId(), &found) !=
        InterfaceResult::Ok)
        return {};
    // Adopt takes over the reference that came with the query, so none is added here.
    return InterfacePointer<Interface>::Adopt(static_cast<Interface*>(found));
}

} // namespace

void ConnectionManipulator::FinalRelease()
{
    // End is answered by a derived class, so it must run before the base release, while the object
    // is still whole.
    End();
    Object::FinalRelease();
}

bool ConnectionManipulator::Update(bool* selectionChanged)
{
    if (!rigidConnection)
    {
        if (selectionChanged)
            *selectionChanged = false;
        return false;
    }
    return Search(selectionChanged);
}

bool ConnectionManipulator::ChangeHinge(bool side, float delta)
{
    InterfacePointer<PhysicsHingeConnection> hinge = QueryJoint<PhysicsHingeConnection>(rigidConnection);
    if (!hinge)
        return false;
    const bool changed = hinge->Change(side, delta);
    // Only an accepted turn counts: from 30, an accepted delta of 15 gives 45, while a refused one
    // leaves 30.
    if (changed)
        totalAngle += delta;
    // Even a refused turn may have moved bodies on the way.
    if (scene)
        scene->NotifyElementsMoved();
    return changed;
}

float ConnectionManipulator::GetHingeAngle()
{
    InterfacePointer<PhysicsHingeConnection> hinge = QueryJoint<PhysicsHingeConnection>(rigidConnection);
    return hinge ? hinge->GetAngle() : 0.0f;
}

bool ConnectionManipulator::ChangeBall(bool side, float angle, const Vector3& axis)
{
    InterfacePointer<PhysicsBallConnection> ball = QueryJoint<PhysicsBallConnection>(rigidConnection);
    if (!ball)
        return false;
    const bool changed = ball->Rotate(side, angle, &axis);
    if (scene)
        scene->NotifyElementsMoved();
    return changed;
}

void ConnectionManipulator::GetBallAngles(float* x, float* y, float* z)
{
    InterfacePointer<PhysicsBallConnection> ball = QueryJoint<PhysicsBallConnection>(rigidConnection);
    if (ball)
        ball->GetAngles(x, y, z);
}

void ConnectionManipulator::SetConnection(RigidConnection* connection, RigidElement* anchorElement)
{
    rigidConnection = connection;
    anchor = anchorElement;
    // GetHingeAngle reads the member, not the parameter, so rigidConnection must be set by now.
    // The total starts at the hinge's present angle and later deltas add to it.
    if (connection && connection->GetPhysicsType() == PhysicsConnectionType::Hinge)
        totalAngle = GetHingeAngle();
    connections.Clear();
    activeRigidElements.Clear();
    if (connection && anchorElement && scene)
        scene->CollectRigidElementsBeyond(connection, anchorElement, connections, activeRigidElements);
}

void ConnectionManipulator::ClearSelection()
{
    rigidConnection = nullptr;
    anchor = nullptr;
    connections.Clear();
    activeRigidElements.Clear();
}

void ConnectionManipulator::BecomeActive()
{
    // The old manipulator is ended before the slot is filled, so that its leaving cannot disturb
    // the new entry. The scene must not be null here.
    scene->EndActiveManipulator();
    scene->SetActiveManipulator(this);
}

void ConnectionManipulator::LeaveActive()
{
    // The comparison keeps a manipulator that has already been replaced from emptying its
    // successor's slot.
    if (scene && scene->GetActiveManipulator() == this)
        scene->SetActiveManipulator(nullptr);
}

} // namespace VARO
