/*
 * Converts an element's behaviours to stored records and back, and copies them between elements by
 * the same route.
 */
#include "Connectivity/BehaviorElement.h"

namespace VARO {

void BehaviorElement::StoreBehaviors(BasicArray<StorageScene2::Behavior>& out) const
{
    for (const RefPointer<Behavior>& behavior : behaviors)
        behavior->Store(out);
}

void BehaviorElement::LoadBehaviors(const BasicArray<StorageScene2::Behavior>& records)
{
    for (const StorageScene2::Behavior& record : records)
        behaviors.Append(Make<Behavior>(record));
}

void BehaviorElement::CopyBehaviorsTo(BehaviorElement& target) const
{
    // A separate list, so that copying an element onto itself reads everything before it appends.
    BasicArray<StorageScene2::Behavior> records;
    StoreBehaviors(records);
    target.LoadBehaviors(records);
}

} // namespace VARO
