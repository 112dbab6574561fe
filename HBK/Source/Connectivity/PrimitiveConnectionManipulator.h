#pragma once

#include "Connectivity/ConnectionManipulator.h"

namespace VARO {

class PrimitiveConnection;
class PrimitiveElement;

// Turns the connections of one primitive element, one at a time. A connection the
// structure holds rigid because of its brick's design is unlocked into a real hinge while
// it is selected and welded again when the selection moves on or the manipulation ends.
class PrimitiveConnectionManipulator : public ConnectionManipulator
{
public:
    // The scene's new active manipulator on the element's first connection that can be
    // turned; null (and no active manipulator) when there is none.
    static RefPointer<PrimitiveConnectionManipulator> Create(PrimitiveElement* element);

    void End() override;
    void Reset() override;

    PrimitiveElement* GetElement() const { return element; }
    PrimitiveConnection* GetCurrentConnection() const { return current; }
    bool IsUnlocked() const { return unlocked; }

private:
    PrimitiveConnectionManipulator(Scene* owner, PrimitiveElement* target, PrimitiveConnection* first);

    // Tries to select the current connection.
    bool Refresh();
    // Steps through the element's connections after the current one until one can be turned.
    bool Search(bool* selectionChanged) override;
    // Drops the selection and welds an unlocked connection again.
    void Restore();
    void PutLockBack();
    // Welds the current connection's two sides into one again.
    void Reweld();
    void AnnounceChanges();

    PrimitiveElement* element = nullptr;
    PrimitiveConnection* current = nullptr;
    u32 savedLockState = 0;
    bool unlocked = false;
    bool changed = false;
};

} // namespace VARO
