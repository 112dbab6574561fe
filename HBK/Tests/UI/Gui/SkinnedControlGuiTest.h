#pragma once

#include "AssetFolderServices.h"
#include "ControlManagerGuiTest.h"
#include "Storage/RegisterStorageFactories.h"

#include <QColor>
#include <gtest/gtest.h>

#include <cstdlib>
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

// Whether two colours agree within what blending and texture filtering may change.
inline bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

} // namespace VARO::Testing
