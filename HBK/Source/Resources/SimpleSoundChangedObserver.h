#pragma once

#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Resources/SimpleSound.h"

namespace VARO {

class SimpleSoundChangedNotifier;

// Hears that an ambient sound was replaced; may watch several notifiers.
class SimpleSoundChangedObserver : public ObserverN<SimpleSoundChangedNotifier, SimpleSoundChangedObserver>
{
public:
    // A null sound means there is no sound any more; `loop` says whether the
    // new sound repeats.
    virtual void OnSimpleSoundChanged(const RefPointer<SimpleSound>& /*sound*/, bool /*loop*/) {}
};

} // namespace VARO
