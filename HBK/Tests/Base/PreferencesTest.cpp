#include "Base/AString.h"
#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/ObjectRegistryInstantiator.h"
#include "Base/Preferences.h"
#include "Support/MemoryPreferences.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace VARO;

namespace {

// A test double: values in a map, observers told of every change.
class KeyLog : public PreferencesObserver
{
public:
    void OnPreferenceChanged(const String& key) override { keys.push_back(key); }
    std::vector<String> keys;
};

class FakePreferencesInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override { return Make<Testing::MemoryPreferences>(); }
};

TEST(PreferencesTest, GetReadsTheRegistryAndObserversHearChanges)
{
    ObjectRegistry::Get()->RemoveAll();
    EXPECT_FALSE(Preferences::Get());

    FakePreferencesInstantiator instantiator;
    Preferences::SetInstantiator(&instantiator);
    const RefPointer<Preferences> preferences = Preferences::Get();
    Preferences::SetInstantiator(nullptr);
    ASSERT_TRUE(preferences);
    EXPECT_EQ(Preferences::Get(), preferences);

    RefPointer<KeyLog> log = Make<KeyLog>();
    log->Connect(preferences.Get());
    String value("unchanged");
    EXPECT_FALSE(preferences->GetPreference(String("language"), value));
    EXPECT_EQ(value, String("unchanged"));
    preferences->SetPreference(String("language"), String("en"));
    EXPECT_TRUE(preferences->GetPreference(String("language"), value));
    EXPECT_EQ(value, String("en"));
    ASSERT_EQ(log->keys.size(), 1u);
    EXPECT_EQ(log->keys[0], String("language"));
    log->Disconnect();
    ObjectRegistry::Get()->RemoveAll();
}

} // namespace
