#pragma once

#include "Base/RefPointer.h"
#include "Base/Updater.h"

namespace VARO {

class Object;

// The application's per-tick work (registry code 'UPDR'). After each tick the
// main thread's kept objects are released.
class MainUpdater : public Updater
{
public:
    static RefPointer<Updater> Get();

    void Update() override;
};

// Keeps the object until the end of the calling thread's current (or next)
// main-updater tick, so an object may hand itself over while it still runs.
void ReleaseAfterUpdate(Object* object);

} // namespace VARO
