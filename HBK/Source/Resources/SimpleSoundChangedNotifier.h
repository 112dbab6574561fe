#pragma once

#include "Base/Notifier.h"
#include "Resources/SimpleSoundChangedObserver.h"

namespace VARO {

// Announces that an ambient sound was replaced.
class SimpleSoundChangedNotifier : public Notifier<SimpleSoundChangedObserver>
{
public:
    // Every attached observer, in attach order, gets a counted copy.
    void Notify(const RefPointer<SimpleSound>& sound, bool loop)
    {
        ForEachObserver([&](SimpleSoundChangedObserver* observer) {
            const RefPointer<SimpleSound> copy(sound);
            observer->OnSimpleSoundChanged(copy, loop);
        });
    }
};

} // namespace VARO
