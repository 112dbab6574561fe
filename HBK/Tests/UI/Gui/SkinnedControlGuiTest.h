#pragma once

#include "AssetFolderServices.h"
#include "ControlManagerGuiTest.h"
#include "Storage/RegisterStorageFactories.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace VARO::Testing {

// The shipped skin sheet, relative to the asset folder.
inline const std::string kSkinSheet = "Graphics/KIVgraphics01.png";

// Skinned controls drawn into a framebuffer from the built asset folder's pictures.
template <int Width, int Height> class SkinnedControlGuiTest : public ControlManagerGuiTest<Width, Height>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(kAssetFolder + "/" + kSkinSheet))
            << "the built asset folder holds no " << kSkinSheet;
        RegisterStorageFactories();
        ControlManagerGuiTest<Width, Height>::SetUp();
    }

    AssetFolderServices services;
};

} // namespace VARO::Testing
