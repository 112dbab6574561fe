#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Connectivity/Scene.h"

namespace VARO {

class RigidConnection;
class RigidElement;
struct Vector3;

// The hinge tools' handle on one movable connection: the rigid connection being turned,
// the side that stays, and what moves with it (the loops through it and the bodies that
// hang off them). At most one is active per scene; every structure change ends it first.
class ConnectionManipulator : public Object
{
public:
    // Ends the manipulation before the object goes.
    void FinalRelease() override;

    // Selects the next connection that can be turned; false when none is selected.
    bool Update(bool* selectionChanged);
    // Puts back what the manipulation changed and leaves the scene's active slot.
    virtual void End() = 0;
    // Forgets everything without putting anything back.
    virtual void Reset() = 0;

    // Turns the hinge by delta; false without a hinge or when the physics refuses.
    bool ChangeHinge(bool side, float delta);
    // 0 without a hinge.
    float GetHingeAngle();
    // Turns the ball by angle about axis; false without a ball.
    bool ChangeBall(bool side, float angle, const Vector3& axis);
    // Leaves the three untouched without a ball.
    void GetBallAngles(float* x, float* y, float* z);

    // Selects connection with anchor as the side that stays and collects what moves with
    // it. A null connection or anchor empties the lists without walking.
    void SetConnection(RigidConnection* connection, RigidElement* anchor);

    RigidConnection* GetRigidConnection() const { return rigidConnection; }
    RigidElement* GetAnchor() const { return anchor; }
    Scene* GetScene() const { return scene; }
    double GetTotalAngle() const { return totalAngle; }
    const BasicArray<RigidConnection*>& GetConnections() const { return connections; }
    const BasicArray<Scene::ActiveRigidElement>& GetActiveRigidElements() const { return activeRigidElements; }

protected:
    // Moves the selection to the next connection of the element that can be turned.
    virtual bool Search(bool* selectionChanged) = 0;

    explicit ConnectionManipulator(Scene* owner) : scene(owner) {}
    ~ConnectionManipulator() override = default;

    // Walks the element's connections from the one after current, round to current
    // itself, until take accepts one; current is left on the last one tried.
    template <class Connections, class Connection, class Take>
    static void TryConnectionsAfter(const Connections& map, Connection*& current, Take take)
    {
        u32 start = 0;
        for (u32 i = 0; i < map.GetSize(); ++i)
        {
            if (map.GetConnection(i) == current)
                start = i;
        }
        u32 index = start;
        do
        {
            index = (index + 1) % map.GetSize();
            current = map.GetConnection(index);
        } while (!take(current) && index != start);
    }

    // Forgets the selection: connection, anchor and both lists.
    void ClearSelection();
    // Becomes the scene's active manipulator, ending the one there.
    void BecomeActive();
    // Leaves the scene's active slot when it holds this one.
    void LeaveActive();

    RigidConnection* rigidConnection = nullptr;
    RigidElement* anchor = nullptr;
    Scene* scene = nullptr;
    double totalAngle = 0.0;
    BasicArray<RigidConnection*> connections;
    BasicArray<Scene::ActiveRigidElement> activeRigidElements;
};

} // namespace VARO
