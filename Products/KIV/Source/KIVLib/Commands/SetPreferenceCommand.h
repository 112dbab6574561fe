#pragma once

#include "Base/Command.h"
#include "Base/String.h"

namespace VARO {

// Stores one fixed text under one preference key when run; always enabled. The text is
// stored as given, whatever type the key is read as later, and observers hear of every run.
class SetPreferenceCommand : public Command
{
public:
    SetPreferenceCommand(const String& key, const String& value);

    void Do() override;

    const String& GetKey() const { return key; }
    const String& GetValue() const { return value; }

private:
    const String key;
    const String value;
};

} // namespace VARO
