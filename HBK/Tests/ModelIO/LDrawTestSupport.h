#pragma once

#include "Base/Platform.h"
#include "ModelIO/LdrawMapXMLLoader.h"
#include "ModelIOTestSupport.h"
#include "Support/MemoryPreferencesScope.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO::ModelIOTest {

// A scratch folder that stands for the application's resources folder, with the mapping
// file named by the preference; the previous folder provider comes back at the end.
class LDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        const std::string native = resources.Native();
        Platform::Get().SetSpecialDirectoryProvider([native](u32 id, bool) -> RefPointer<Directory> {
            if (id != LdrawMapXMLLoader::ResourcesFolderId)
                return RefPointer<Directory>();
            return OpenNativeFolder(native);
        });
    }

    void TearDown() override { Platform::Get().SetSpecialDirectoryProvider(previousProvider); }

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

    Testing::MemoryPreferencesScope preferences;
    ScratchFolder resources;

private:
    Platform::SpecialDirectoryProvider previousProvider;
};

} // namespace VARO::ModelIOTest
