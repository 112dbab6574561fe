/*
 * Checks the declared image names against the picture sheets they are cut from. SetUp reads the
 * declarations into images anew for each test, and a failed read ends the test there. Two tests
 * look up fixed names and the sheet each must come from; the other two walk all declarations and
 * compare pixels, fetching sheets through Sheet.
 */
#include "SkinImagesTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace SkinImagesTest {
namespace {

class ImageDescriptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ReadImageDescriptions(images, error)) << error.toStdString();
    }

    // Loads a sheet on first use and keeps it for the rest of the test, since many names share one
    // sheet. A null image is kept as well, so callers check the result.
    QImage Sheet(const QString& file)
    {
        auto found = sheets.find(file);
        if (found == sheets.end())
            found = sheets.emplace(file, LoadAsset(file)).first;
        return found->second;
    }

    std::map<std::string, DeclaredImage> images;
    std::map<QString, QImage> sheets;
};

// The names that controls and scripts ask the image loader for.
TEST_F(ImageDescriptionsTest, DeclaresTheNamesTheControlsAskFor)
{
    const char* names[] = {
        "KIVgraphics01.templatebox",
        "KIVgraphics01.templateboxover",
        "KIVgraphics01.groupbox",
        "KIVgraphics01.deletebutton.up",
        "KIVgraphics01.deletebutton.over",
        "KIVgraphics01.deletebutton.down",
        "KIVgraphics01.deletebutton.disabled",
        "KIVgraphics01.disclosurebutton.closed.up",
        "KIVgraphics01.disclosurebutton.closed.over",
        "KIVgraphics01.disclosurebutton.closed.down",
        "KIVgraphics01.disclosurebutton.closed.disabled",
        "KIVgraphics01.disclosurebutton.open.up",
        "KIVgraphics01.disclosurebutton.open.over",
        "KIVgraphics01.disclosurebutton.open.down",
        "KIVgraphics01.disclosurebutton.open.disabled",
    };
    for (const char* name : names)
    {
        const auto found = images.find(name);
        ASSERT_NE(found, images.end()) << name;
        EXPECT_EQ(found->second.file, QStringLiteral("Graphics/KIVgraphics01.png")) << name;
    }
}

// The group tree's row buttons, by the names its rows ask for.
TEST_F(ImageDescriptionsTest, DeclaresTheGroupTreeButtons)
{
    for (const char* base :
         {"IconGeneral.createsubgroupbutton", "IconGeneral.addbricksbutton", "IconGeneral.removebricksbutton"})
        for (const char* state : {".up", ".over", ".down", ".disabled"})
        {
            const std::string name = std::string(base) + state;
            const auto found = images.find(name);
            ASSERT_NE(found, images.end()) << name;
            EXPECT_EQ(found->second.file, QStringLiteral("Graphics/Icon_general.png")) << name;
        }
}

TEST_F(ImageDescriptionsTest, EveryNameLiesInsideItsSheetAndIsDrawn)
{
    // With no declarations the loop below would run zero times and the test would pass without
    // checking anything.
    ASSERT_FALSE(images.empty());
    for (const auto& [name, image] : images)
    {
        const QImage sheet = Sheet(image.file);
        ASSERT_FALSE(sheet.isNull()) << name << ": " << image.file.toStdString();
        // Asserted before the pixels are measured, so VisibleShare is given only rectangles that
        // lie within the sheet.
        ASSERT_TRUE(sheet.rect().contains(image.rect)) << name;
        EXPECT_GE(VisibleShare(sheet, image.rect), kDrawnShare) << name;
    }
}

// A button whose states look alike gives no feedback. Buttons without a
// disabled picture name their three looks ".normal", ".hover", ".pressed".
TEST_F(ImageDescriptionsTest, TheStatesOfAButtonDiffer)
{
    const std::vector<std::vector<std::string>> stateSets = {{".up", ".over", ".down", ".disabled"},
                                                             {".normal", ".hover", ".pressed"}};
    // Counts the complete buttons of each state set, by the same index as stateSets.
    std::array<int, 2> buttons = {0, 0};
    for (size_t set = 0; set < stateSets.size(); ++set)
    {
        const std::vector<std::string>& suffixes = stateSets[set];
        for (const auto& [name, image] : images)
        {
            // Only the first suffix of a set starts a check, so each button is handled once and
            // not once for each state.
            if (!name.ends_with(suffixes[0]))
                continue;
            // Cuts the suffix off to get the name the states share:
            // "KIVgraphics01.deletebutton.up" loses its last 3 characters and leaves
            // "KIVgraphics01.deletebutton".
            const std::string base = name.substr(0, name.size() - suffixes[0].size());
            std::vector<QImage> states;
            for (const std::string& suffix : suffixes)
            {
                const auto found = images.find(base + suffix);
                // A name with the first suffix commits the button to the whole set: one missing
                // state ends the test.
                ASSERT_NE(found, images.end()) << base << suffix;
                states.push_back(Sheet(found->second.file).copy(found->second.rect));
            }
            ++buttons[set];
            // Compares each pair of states once, 6 pairs for four states and 3 for three.
            for (size_t a = 0; a < states.size(); ++a)
                for (size_t b = a + 1; b < states.size(); ++b)
                    EXPECT_NE(states[a], states[b]) << base << suffixes[a] << " and " << suffixes[b];
        }
    }
    // Guards the suffix search itself: if the naming changed and few names matched, the loops
    // above would pass with little compared.
    EXPECT_GE(buttons[0], 30);
    EXPECT_GE(buttons[1], 5);
}

} // namespace
} // namespace SkinImagesTest
