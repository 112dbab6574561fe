#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/Behavior.h"
#include "Connectivity/Element.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

// An element that carries behaviours, in the order they were attached.
class BehaviorElement : public Element
{
public:
    // An ElementType code.
    virtual u32 GetType() = 0;

    void StoreBehaviors(BasicArray<StorageScene2::Behavior>& out) const;
    // Appends a new behaviour per record; existing ones stay.
    void LoadBehaviors(const BasicArray<StorageScene2::Behavior>& records);
    // The target gets new, equal behaviours after its own.
    void CopyBehaviorsTo(BehaviorElement& target) const;

    const BasicArray<RefPointer<Behavior>>& GetBehaviors() const { return behaviors; }

protected:
    void ClearBehaviors() { behaviors.Clear(); }

private:
    BasicArray<RefPointer<Behavior>> behaviors;
};

} // namespace VARO
