#pragma once

#include "Base/BasicArray.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/Part.h"

namespace VARO {

class BrickConnectSceneControl;
class Matrix3D;
class Render;
class RenderQueue;
class StorageScene2;
struct ControlRenderContext;

// Hears of the building view's changes; attached to one view at a time. Every callback
// does nothing unless overridden.
class BrickConnectSceneControlObserver
    : public Observer<BrickConnectSceneControl, BrickConnectSceneControlObserver>
{
public:
    ~BrickConnectSceneControlObserver() override = default;

    // The 3D pass, after the bricks are queued and before the queues are drawn: tools add
    // their feedback meshes to the overlay or the scene queue.
    virtual void OnRender(const Matrix3D& /*world*/, Render* /*render*/, RenderQueue* /*overlayQueue*/,
                          RenderQueue* /*sceneQueue*/)
    {
    }
    virtual void OnRenderOverlay(Render* /*render*/) {}
    virtual void OnRender2D(Render* /*render*/, ControlRenderContext* /*context*/) {}
    virtual void OnSceneChanged() {}
    virtual void OnModelLoadStarted(StorageScene2* /*model*/) {}
    virtual void OnModelLoaded(StorageScene2* /*model*/, bool /*success*/) {}
    virtual void OnCleared() {}
    virtual void OnModifiedChanged(bool /*modified*/) {}
    virtual void OnSelectionEmptyChanged(bool /*empty*/) {}
    virtual void OnSelectionChanged(const BasicArray<RefPointer<Part>>& /*selection*/) {}
    virtual void OnUsedBricksChanged() {}
    virtual void OnPartsChanged(const BasicArray<RefPointer<Part>>& /*parts*/) {}
    virtual void OnElementsMoved() {}
    virtual void OnElementsChanged() {}
    virtual void OnBricksChanged() {}
    virtual void OnCursorChanged(u32 /*cursor*/, bool /*flag*/) {}
    virtual void OnHiddenChanged(bool /*hidden*/) {}
};

} // namespace VARO
