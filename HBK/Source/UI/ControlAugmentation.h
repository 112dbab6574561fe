#pragma once

#include "Base/Object.h"
#include "Base/String.h"

namespace VARO {

class Control;

// A named add-on of one control; the control's map holds it counted.
class ControlAugmentation : public virtual Object
{
public:
    explicit ControlAugmentation(const String& name);
    ~ControlAugmentation() override;

    const String& GetName() const { return name; }
    Control* GetControl() const { return control; }

    // False, unattached, when the control holds another augmentation of the name.
    bool Attach(Control* target);
    // Attaches under another name; false, and nothing changed, when the control
    // holds another augmentation of that name.
    bool Attach(Control* target, const String& newName);
    // Leaves the control, which drops its reference: this may be the last one.
    void Detach();

private:
    Control* control = nullptr;
    String name;
};

} // namespace VARO
