#pragma once

#include "Base/Notifier.h"

namespace VARO {

class Updater;

// Something that works once per tick of an updater.
class UpdateObserver : public Observer<Updater, UpdateObserver>
{
public:
    virtual void Update() = 0;
};

} // namespace VARO
