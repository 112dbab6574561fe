#pragma once

#include "Connectivity/ConnectionManipulator.h"

namespace VARO {

// Turns the connections of one rigid element, one at a time.
class RigidConnectionManipulator : public ConnectionManipulator
{
public:
    // The scene's new active manipulator on the element's first connection that can be
    // turned; null (and no active manipulator) when there is none.
    static RefPointer<RigidConnectionManipulator> Create(RigidElement* rigid);

    void End() override;
    void Reset() override;

    // Whether a rigid connection can be turned: one of its field pairs is of a type the
    // tools offer, and its physics joint is not free.
    static bool IsOffered(RigidConnection* connection);
    // Whether the first field of one of the connection's pairs is of a type the tools offer.
    static bool HasManipulableField(const PrimitiveConnection* connection);

    RigidElement* GetElement() const { return element; }
    RigidConnection* GetCurrentConnection() const { return current; }

private:
    RigidConnectionManipulator(Scene* owner, RigidElement* target, RigidConnection* first);

    bool Search(bool* selectionChanged) override;

    RigidElement* element = nullptr;
    RigidConnection* current = nullptr;
};

} // namespace VARO
