#pragma once

#include "KIVLib/Core/PreferenceValueMap.h"
#include "Resources/Config.h"

namespace VARO {

// Copies every key of an enumerated configuration section into a map,
// replacing earlier values.
class ListKeyEnumerator : public Config::KeyEnumerator
{
public:
    explicit ListKeyEnumerator(PreferenceValueMap& targetMap) : target(targetMap) {}

    bool OnKey(const String& name, const String& value) override
    {
        target[name] = value;
        return true;
    }

private:
    PreferenceValueMap& target;
};

} // namespace VARO
