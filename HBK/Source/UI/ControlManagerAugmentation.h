#pragma once

#include "Base/Object.h"
#include "Base/String.h"

namespace VARO {

class ControlManager;

// A named add-on of a whole control manager; the manager's map holds it
// counted under its name.
class ControlManagerAugmentation : public virtual Object
{
public:
    explicit ControlManagerAugmentation(const String& name);

    void FinalRelease() override;

    const String& GetName() const { return name; }
    ControlManager* GetManager() const { return manager; }

    // False, unattached, when the manager holds another augmentation of the name.
    bool Attach(ControlManager* target);
    // Leaves the manager, which drops its reference: this may be the last one.
    void Detach();

    virtual void OnAttached(ControlManager* /*manager*/) {}
    virtual void OnDetached(ControlManager* /*manager*/) {}

private:
    friend class ControlManager;
    // The manager forgets this augmentation without asking it to leave.
    void ClearManager() { manager = nullptr; }

    String name;
    ControlManager* manager = nullptr;
};

} // namespace VARO
