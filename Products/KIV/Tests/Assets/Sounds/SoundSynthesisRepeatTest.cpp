/*
 * Runs the sound synthesizer twice on the description of each shipped sound and requires both runs
 * to give byte-identical wave files, equal also to the wave kept from the asset build. Each run is
 * a shell command whose exit status must be zero before its file is read.
 */
#include "ShippedSounds.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace VARO {
namespace {

using Testing::ShippedSound;

int RunSoundSynthesizer(const std::string& description, const std::string& wave)
{
    // Appended rather than added: GCC 12 sees a false bounds fault in the sum when optimising.
    std::string command("'");
    // The single quotes keep a path with spaces as one argument, so no path may itself contain a
    // single quote.
    command.append(KIVMAKER_SOUNDSYNTH).append("' '").append(description);
    command.append("' '").append(wave).append("' 2>&1");
    return std::system(command.c_str());
}

TEST(SoundSynthesisRepeatTest, BuildingTheSoundsAgainGivesTheSameWaveFiles)
{
    const std::vector<ShippedSound> sounds = Testing::ReadShippedSounds();
    ASSERT_FALSE(sounds.empty());
    Testing::TemporaryFolder folder("sounds");
    ASSERT_TRUE(folder.IsCreated());
    for (const ShippedSound& sound : sounds)
    {
        SCOPED_TRACE(sound.name);
        const std::string description = KIVMAKER_SOUND_SOURCES "/" + sound.descriptionFile;
        const std::string first = folder.Child(sound.Stem() + "-1.wav");
        const std::string second = folder.Child(sound.Stem() + "-2.wav");
        ASSERT_EQ(RunSoundSynthesizer(description, first), 0);
        ASSERT_EQ(RunSoundSynthesizer(description, second), 0);
        const std::string bytes = Testing::ReadWholeFile(first);
        // Two equally empty files would pass the comparison below, so the size is checked too.
        EXPECT_GT(bytes.size(), 44u);
        EXPECT_TRUE(bytes == Testing::ReadWholeFile(second));
        // And the same as the asset build made.
        EXPECT_TRUE(bytes == Testing::ReadWholeFile(KIVMAKER_SOUND_WAVES "/" + sound.Stem() + ".wav"));
    }
}

} // namespace
} // namespace VARO
