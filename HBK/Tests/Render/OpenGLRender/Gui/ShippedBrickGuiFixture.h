#pragma once

#include "BrickDrawSupport.h"
#include "Support/OpenGLGuiFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace VARO::Testing {

// Designs and materials of the shipped library that the drawing tests place.
namespace Shipped {
constexpr u32 kBrick2x4 = 3001;
constexpr u32 kBrick2x2 = 3003;
constexpr u32 kBrick1x2 = 3004;
constexpr u32 kPlate2x4 = 3020;
constexpr u32 kSlope2x2 = 3039;
constexpr u32 kTile2x2 = 3068;
constexpr u32 kPin = 3673;
constexpr u32 kPinHoleBrick1x2 = 3700;
constexpr u32 kBeam5 = 32316;
constexpr u32 kRed = 21;
constexpr u32 kBlue = 23;
constexpr u32 kYellow = 24;
constexpr u32 kTransparentRed = 41;
} // namespace Shipped

// A renderer on an offscreen context and bricks of the shipped library, merged into
// batches that draw with the shipped "ShinyPlastic.sh", as the building view draws them.
class ShippedBrickGuiFixture : public OpenGLGuiFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        library = GetShippedLibrary();
        ASSERT_NE(library, nullptr) << "no db.zok in " << KIVMAKER_ASSETS_FOLDER;
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
        ASSERT_NO_FATAL_FAILURE(StartOver());
    }
    void TearDown() override
    {
        batches.reset();
        placed.reset();
        OpenGLGuiFixture::TearDown();
    }

    // No brick placed and no batch built.
    void StartOver()
    {
        batches = std::make_unique<BrickBatches>(render.Get(), library);
        ASSERT_TRUE(batches->SetShader("ShinyPlastic.sh")) << "no shipped ShinyPlastic.sh";
        placed = std::make_unique<PlacedBricks>(library);
    }

    BrickDatabase* library = nullptr;
    std::unique_ptr<PlacedBricks> placed;
    std::unique_ptr<BrickBatches> batches;
};

} // namespace VARO::Testing
