/*
 * Tests the text form of sound descriptions through SoundDescriptionReader::Read, which either
 * fills a SoundDescription and returns true or returns false with a message. One long text
 * exercises the settings and the layout the reader must accept. A table of faulty texts then pins
 * down the messages, and the last test probes the limits on voices, line length and text size.
 */
#include "SoundSynthesizer/SoundDescriptionReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text mixes what the reader must cope with: both kinds of line end, comments on their own
// line and after a value, a blank line, tab and space indents, and a last line without a line end.
// Settings before the first "voice" belong to the sound, later ones to the voice above them.
const char* const ReaderFullDescription = "# a comment line\r\n"
                                          "duration 1.5   # seconds\n"
                                          "channels 2\n"
                                          "seed 4294967295\n"
                                          "peak -9\n"
                                          "loop 0.5\n"
                                          "reverb 0.25 1.2\n"
                                          "\n"
                                          "voice triangle\n"
                                          "\tfrequency 440 220\n"
                                          "  start 0.1\n"
                                          "  length 0.8\n"
                                          "  gain -6\n"
                                          "  attack 0.01\n"
                                          "  decay 0.2\n"
                                          "  release 0.05\n"
                                          "  lowpass 3000 300\n"
                                          "  highpass 50\n"
                                          "  tremolo 4 0.5\n"
                                          "  pan -0.5\n"
                                          "voice noise\n"
                                          "  lowpass 800";

TEST(SoundDescriptionReaderTest, ReadsEverySettingOfTheSoundAndItsVoices)
{
    SoundDescription sound;
    std::string error;
    ASSERT_TRUE(SoundDescriptionReader::Read(ReaderFullDescription, sound, error)) << error;
    // The comparisons are exact, so a number read from the text must equal the literal written
    // here without any tolerance.
    EXPECT_EQ(sound.duration, 1.5);
    EXPECT_EQ(sound.channels, 2);
    // This is 2^32 - 1, the largest 32-bit unsigned value; a reader that went through a signed
    // 32-bit integer could not deliver it.
    EXPECT_EQ(sound.seed, 4294967295u);
    EXPECT_EQ(sound.peakDecibels, -9);
    EXPECT_EQ(sound.loopCrossfade, 0.5);
    EXPECT_EQ(sound.reverbMix, 0.25);
    EXPECT_EQ(sound.reverbTime, 1.2);
    ASSERT_EQ(sound.voices.size(), 2u);
    const VoiceDescription& tone = sound.voices[0];
    EXPECT_EQ(tone.waveform, Waveform::Triangle);
    EXPECT_EQ(tone.startFrequency, 440);
    EXPECT_EQ(tone.endFrequency, 220);
    EXPECT_EQ(tone.start, 0.1);
    EXPECT_EQ(tone.length, 0.8);
    EXPECT_EQ(tone.gainDecibels, -6);
    EXPECT_EQ(tone.attack, 0.01);
    EXPECT_EQ(tone.decay, 0.2);
    EXPECT_EQ(tone.release, 0.05);
    EXPECT_EQ(tone.lowpassStart, 3000);
    EXPECT_EQ(tone.lowpassEnd, 300);
    EXPECT_EQ(tone.highpass, 50);
    EXPECT_EQ(tone.tremoloRate, 4);
    EXPECT_EQ(tone.tremoloDepth, 0.5);
    EXPECT_EQ(tone.pan, -0.5);
    // One value stands for both ends of a glide; unset settings keep their defaults.
    const VoiceDescription& noise = sound.voices[1];
    EXPECT_EQ(noise.waveform, Waveform::Noise);
    EXPECT_EQ(noise.lowpassStart, 800);
    EXPECT_EQ(noise.lowpassEnd, 800);
    EXPECT_EQ(noise.gainDecibels, 0);
    EXPECT_EQ(noise.length, 0);
}

// A text that must be refused, with the beginning of the message expected for it.
struct ReaderRefusal
{
    const char* text;
    const char* message;
};

std::string ReaderVoices(int count)
{
    std::string text = "duration 1\n";
    for (int i = 0; i < count; ++i)
        text += "voice noise\n";
    return text;
}

// Several cases sit on a boundary. A start of 1 in a sound of 1 second already counts as after its
// end, and a loop of 0.6 exceeds half of that second, 0.5. "nan" and "inf" are refused although
// common number parsers take them, and 1e400 is beyond the range of a double.
TEST(SoundDescriptionReaderTest, RefusesBadTextsNamingTheFault)
{
    // Lines count from 1. A fault seen on a line is reported with its number, while one that shows
    // only when settings are taken together, such as a missing duration, has none.
    const ReaderRefusal refusals[] = {
        {"duration 1\nvolume 3\nvoice noise", "line 2: unknown setting \"volume\""},
        {"duration 1\nfrequency 440\nvoice sine", "line 2: unknown setting \"frequency\""},
        {"duration 1\nvoice noise\nchannels 2", "line 3: unknown setting \"channels\" for a voice"},
        {"duration 1\nvoice square", "line 2: \"voice\" takes one of sine, triangle or noise"},
        {"duration 61\nvoice noise", "line 1: \"duration\" needs a number"},
        {"duration 0\nvoice noise", "line 1: \"duration\" needs a number"},
        {"duration nan\nvoice noise", "line 1: \"duration\" needs a number"},
        {"duration inf\nvoice noise", "line 1: \"duration\" needs a number"},
        {"duration 1e400\nvoice noise", "line 1: \"duration\" needs a number"},
        {"duration 0.5s\nvoice noise", "line 1: \"duration\" needs a number"},
        {"duration 1 2\nvoice noise", "line 1: \"duration\" takes 1 value(s)"},
        {"duration 1\nchannels 1.5\nvoice noise", "line 2: \"channels\" needs a whole number"},
        {"duration 1\nchannels 3\nvoice noise", "line 2: \"channels\" needs a whole number"},
        {"duration 1\nvoice sine\nfrequency 10", "line 3: \"frequency\" needs a number"},
        {"duration 1\nvoice sine\nfrequency 100 200 300", "line 3: \"frequency\" takes 1 or 2 value(s)"},
        {"voice noise", "no \"duration\""},
        {"duration 1", "no \"voice\""},
        {"duration 1\nvoice sine\ngain -3", "voice 1 has no \"frequency\""},
        {"duration 1\nvoice noise\nstart 1", "voice 1 starts after the end of the sound"},
        {"duration 1\nloop 0.6\nvoice noise", "the \"loop\" crossfade is longer than half the sound"},
        {"duration 1\nreverb 2 1\nvoice noise", "\"reverb\" needs a share up to 1"},
        {"duration 1\nvoice noise\ntremolo 1 2", "voice 1 has a tremolo depth above 1"},
    };
    for (const ReaderRefusal& refusal : refusals)
    {
        // Both are new for each case, so a message left by an earlier refusal cannot satisfy the
        // check.
        SoundDescription sound;
        std::string error;
        EXPECT_FALSE(SoundDescriptionReader::Read(refusal.text, sound, error)) << refusal.text;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix; the message may go on after it.
        EXPECT_EQ(error.rfind(refusal.message, 0), 0u) << refusal.text << " gave: " << error;
    }
}

TEST(SoundDescriptionReaderTest, BoundsTheVoicesAndTheTextSize)
{
    SoundDescription sound;
    std::string error;
    EXPECT_TRUE(SoundDescriptionReader::Read(ReaderVoices(16), sound, error)) << error;
    EXPECT_FALSE(SoundDescriptionReader::Read(ReaderVoices(17), sound, error));
    EXPECT_EQ(error, "line 18: more than 16 voices");

    std::string longLine = "duration 1\nvoice noise # " + std::string(300, 'x');
    EXPECT_FALSE(SoundDescriptionReader::Read(longLine, sound, error));
    EXPECT_EQ(error, "line 2: longer than 256 characters");

    std::string large = ReaderVoices(1);
    // Padding with short comment lines adds no voice and no long line, so size is the one limit
    // exceeded. Each line has 39 bytes, so the text ends at most 39 bytes over the maximum.
    while (large.size() <= SoundDescriptionReader::MaximumTextSize)
        large += "# padding, well within a line's length\n";
    EXPECT_FALSE(SoundDescriptionReader::Read(large, sound, error));
    EXPECT_EQ(error, "the description is larger than 65536 bytes");
}

} // namespace
