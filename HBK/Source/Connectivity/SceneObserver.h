#pragma once

#include "Base/BasicArray.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"

namespace VARO {

class BrickGroup;
class RigidElement;
class Scene;

// What a scene's watchers hear. Only the outermost EndUpdate sends the change
// notifications, in the order elements, rigid elements, groups.
class SceneObserver : public Observer<Scene, SceneObserver>
{
public:
    // Transformations changed, the structure did not.
    virtual void OnElementsMoved() {}
    virtual void OnElementsChanged() {}
    // An element of the removed list names something the observer built for it; it is
    // still alive during the call.
    virtual void OnRigidElementsChanged(const BasicArray<RigidElement*>& /*newElements*/,
                                        const BasicArray<RigidElement*>& /*changedElements*/,
                                        const BasicArray<RigidElement*>& /*removedElements*/)
    {
    }
    virtual void OnBrickGroupsChanged(const BasicArray<RefPointer<BrickGroup>>& /*added*/,
                                      const BasicArray<RefPointer<BrickGroup>>& /*changed*/,
                                      const BasicArray<RefPointer<BrickGroup>>& /*topLevelChanged*/,
                                      const BasicArray<RefPointer<BrickGroup>>& /*removed*/)
    {
    }
};

} // namespace VARO
