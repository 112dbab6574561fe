#pragma once

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/Platform.h"
#include "Base/Preferences.h"
#include "ModelIO/LdrawMapXMLLoader.h"
#include "ModelIOTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace VARO::ModelIOTest {

// Preference values in a map; one registered object per process, emptied by each test.
class LDrawTestPreferences : public Preferences
{
public:
    static LDrawTestPreferences& Get()
    {
        static LDrawTestPreferences* const preferences = [] {
            auto* made = new LDrawTestPreferences();
            EXPECT_TRUE(ObjectRegistry::Get()->Register(FourCharCode("PREF"), made));
            return made;
        }();
        return *preferences;
    }

    bool GetPreference(const String& key, String& value) override
    {
        const auto found = values.find(ToStd(key));
        if (found == values.end())
            return false;
        value = String(found->second.c_str());
        return true;
    }
    void SetPreference(const String& key, const String& value) override { values[ToStd(key)] = ToStd(value); }

    std::map<std::string, std::string> values;
};

// A scratch folder that stands for the application's resources folder, with the mapping
// file named by the preference; the previous folder provider comes back at the end.
class LDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LDrawTestPreferences::Get().values.clear();
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        const std::string native = resources.Native();
        Platform::Get().SetSpecialDirectoryProvider([native](u32 id, bool) -> RefPointer<Directory> {
            if (id != LdrawMapXMLLoader::ResourcesFolderId)
                return RefPointer<Directory>();
            return OpenNativeFolder(native);
        });
    }

    void TearDown() override
    {
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
        LDrawTestPreferences::Get().values.clear();
    }

    // Writes the mapping file under its default name (or `name`).
    Path WriteMapping(const std::string& body, const std::string& name = "ldraw.xml")
    {
        return resources.Write(name, "<?xml version=\"1.0\"?>\n" + body);
    }

    Path WriteMappingRows(const std::string& rows)
    {
        return WriteMapping("<LDrawMapping versionMajor=\"1\" versionMinor=\"0\">" + rows +
                            "</LDrawMapping>");
    }

    // The fixture mapping of the LDraw tests.
    void UseFixtureMapping()
    {
        std::ifstream in(FixtureFolder() + "/LDraw/ldraw.xml", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty());
        resources.Write("ldraw.xml", text);
    }

    ScratchFolder resources;

private:
    Platform::SpecialDirectoryProvider previousProvider;
};

} // namespace VARO::ModelIOTest
