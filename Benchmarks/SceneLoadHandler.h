#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Connectivity/Part.h"
#include "Connectivity/Scene.h"
#include "ModelIO/ModelLoaderHandler.h"
#include "ModelIO/ModelLoaderProgressBarThread.h"

namespace VARO {

// Loads a stored model into a scene on the loading thread, as the building view does,
// holding the scene's update bracket for the whole load.
class SceneLoadHandler : public ModelLoaderHandler
{
public:
    explicit SceneLoadHandler(Scene* target) : scene(target) {}

    void OnLoadStarted(StorageScene2* stored) override
    {
        ModelLoaderProgressBarThread& thread = CreateLoadThread();
        scene->BeginUpdate();
        thread.StartLoad(scene, stored, nullptr, &flexibleParts);
    }
    void OnLoadFinished() override { scene->EndUpdate(); }

    Scene* scene;
    BasicArray<RefPointer<Part>> flexibleParts;
};

} // namespace VARO
