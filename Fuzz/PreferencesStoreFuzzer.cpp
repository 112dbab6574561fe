// The preferences store's two readers of outside input: the command line and
// the user's "preferences.ini". The first line of the input gives the
// arguments ("|"-separated); the bytes after it are the user's file. What the
// store reads must save and read back to the same effective values, a value
// set must read back after a save, and no option may stay among the arguments.

#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"
#include "Support/FuzzText.h"

#include <cstring>

using namespace VARO;

namespace {

const String kApplicationName("Fuzz App");

bool SameValues(const PreferenceValueMap& a, const PreferenceValueMap& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    auto other = b.begin();
    for (const auto& entry : a)
    {
        if (!entry.first.EqualsNoCase(other->first) || !(entry.second == other->second))
            return false;
        ++other;
    }
    return true;
}

RefPointer<PreferencesStore> Start(BasicArray<String> arguments, const PreferenceValueMap& defaults)
{
    RefPointer<PreferencesStore> store = Make<PreferencesStore>();
    store->Initialize(kApplicationName, arguments, defaults);
    return store;
}

} // namespace

KIVMAKER_FUZZ_TARGET(PreferencesStoreFuzzer)
{
    Fuzz::InitializeProgram();
    Fuzz::FuzzMemoryFolder folder;
    const std::uint8_t* lineEnd = static_cast<const std::uint8_t*>(std::memchr(data, '\n', size));
    const std::size_t lineSize = lineEnd ? static_cast<std::size_t>(lineEnd - data) : size;
    const std::size_t fileOffset = lineEnd ? lineSize + 1 : size;
    if (!folder.WriteFile("VARO Company/Fuzz App/preferences.ini", data + fileOffset, size - fileOffset))
        return;

    RefPointer<Directory> support(folder.Get());
    Platform::Get().SetSpecialDirectoryProvider([support](u32 id, bool) {
        return id == PreferencesStore::kApplicationSupportFolder ? support : RefPointer<Directory>();
    });

    BasicArray<String> parsed;
    Fuzz::FuzzText::FromBytes(data, lineSize, 256).Split(u'|', parsed);
    BasicArray<String> arguments = parsed;
    PreferenceValueMap defaults;
    defaults[String("language")] = String("en");
    {
        RefPointer<PreferencesStore> store = Make<PreferencesStore>();
        store->Initialize(kApplicationName, arguments, defaults);
        for (const String& left : arguments)
            Fuzz::Check(!left.StartsWith(u'-'), "every option is taken out of the arguments");

        PreferenceValueMap read;
        store->GetAllValues(read);
        if (store->Save())
        {
            PreferenceValueMap again;
            Start(parsed, defaults)->GetAllValues(again);
            Fuzz::Check(SameValues(read, again), "saved preferences read back with the same values");
        }

        // The first argument as a key and the last as its value.
        if (!parsed.IsEmpty() && !parsed.GetFirst().IsEmpty())
        {
            const String key = parsed.GetFirst();
            store->SetPreference(key, parsed.GetLast());
            if (store->Save())
            {
                String value;
                const RefPointer<PreferencesStore> reread = Start(BasicArray<String>(), defaults);
                Fuzz::Check(reread->GetPreference(key, value) && value == parsed.GetLast(),
                            "a value set and saved reads back");
            }
        }
    }
    Platform::Get().SetSpecialDirectoryProvider(nullptr);
    SetTraceFlags(0);
}
