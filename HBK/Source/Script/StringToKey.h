#pragma once

#include "Base/BasicMap.h"
#include "Base/Key.h"
#include "Base/Less.h"

namespace VARO {

// The names by which scripts and layouts write keys ("Escape", "F5",
// "NumpadEnter", "Command"), in both directions. Names compare without case;
// fourteen keys have a second name, the character they stand for ("-" for
// Minus). "Command" is the Command key (Ctrl on Linux); the keyboard's
// Control key has no name. Built once during static initialisation and only
// read afterwards, from any thread.
class StringToKey
{
public:
    // Orders names without regard to ASCII case.
    struct Pred
    {
        bool operator()(const char* a, const char* b) const;
    };

    // The key of a name; Key::Undefined for a name that is not in the table.
    static Key NameToKey(const char* name);
    // The canonical name of a key (its longest name); null for a key without
    // a name. The text lives as long as the process.
    static const char* KeyToName(Key key);

private:
    StringToKey();
    static const StringToKey& Get();

    static const StringToKey& builtAtStart;

    BasicMap<const char*, Key, Pred> nameToKey;
    BasicMap<Key, const char*, Less<Key>> keyToName;
};

} // namespace VARO
