#pragma once

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/Platform.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"
#include "UI/ControlKitTestSupport.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

namespace VARO::Testing {

// The dialog's controls on the recording renderer, with the two skin pictures in the fake asset
// folder and a real preferences store whose user file lies in a temporary folder.
class PreferencesDialogFixture : public ControlKitFixture
{
protected:
    PreferencesDialogFixture()
    {
        assets.Write("Graphics/General/Popup Final.png");
        assets.Write("Graphics/KIVgraphics01.png");
        // A fresh registry for the store; the storage factories live in it too.
        ObjectRegistry::Get()->RemoveAll();
        RegisterStorageFactories();
        std::filesystem::create_directories(userFolder.Child("support"));
        const RefPointer<Directory> support = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(userFolder.Child("support").c_str())), false);
        assetProvider = Platform::Get().GetSpecialDirectoryProvider();
        const Platform::SpecialDirectoryProvider assetsOnly = assetProvider;
        Platform::Get().SetSpecialDirectoryProvider([support, assetsOnly](u32 id, bool userDomain) {
            return id == PreferencesStore::kApplicationSupportFolder ? support : assetsOnly(id, userDomain);
        });
        store = new PreferencesStore();
        ObjectRegistry::Get()->Register(FourCharCode("PREF"), store.Get());
    }

    ~PreferencesDialogFixture() override
    {
        store = nullptr;
        // The store saves as it goes, while its folder still exists.
        ObjectRegistry::Get()->RemoveAll();
        Platform::Get().SetSpecialDirectoryProvider(assetProvider);
    }

    // Starts the store with these built-in defaults and nothing else.
    void StartStore(std::initializer_list<std::pair<const char*, const char*>> defaultValues)
    {
        PreferenceValueMap defaults;
        for (const auto& [key, value] : defaultValues)
            defaults[String(key)] = String(value);
        BasicArray<String> arguments;
        store->Initialize(String("Dialog Test"), arguments, defaults);
    }

    std::string Value(const char* key) const
    {
        String text;
        if (!store->GetPreference(String(key), text))
            return "<none>";
        return text.ToUTF8().GetData();
    }

    std::string UserFileText() const
    {
        std::ifstream in(userFolder.Child("support/VARO Company/Dialog Test/preferences.ini"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TemporaryFolder userFolder{"dialog-preferences"};
    Platform::SpecialDirectoryProvider assetProvider;
    RefPointer<PreferencesStore> store;
};

// Counts the preference changes it hears, by key.
class PreferenceChangeCounter : public PreferencesObserver
{
public:
    void OnPreferenceChanged(const String& key) override
    {
        keys += std::string(key.ToUTF8().GetData()) + ";";
    }
    std::string keys;
};

} // namespace VARO::Testing
