/*
 * Tests the samples that SoundSynthesizer::Render makes from short description texts.
 * SynthDescription reads a text into the description to render, and simple measures such as peak,
 * zero crossings and movement between samples replace listening. The expected sizes correspond to
 * 44100 samples a second for each channel, and stereo samples alternate between left and right.
 */
#include "SoundSynthesizer/SoundSynthesizer.h"
#include "SoundSynthesizer/SoundDescriptionReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// A refused text is recorded as a failure without ending the test, because the fatal assertions of
// the test library cannot be used in a function that returns a value.
SoundDescription SynthDescription(const std::string& text)
{
    SoundDescription sound;
    std::string error;
    EXPECT_TRUE(SoundDescriptionReader::Read(text, sound, error)) << error;
    return sound;
}

int SynthPeak(const std::vector<std::int16_t>& samples)
{
    int peak = 0;
    // The magnitude is taken as int, since 32768 does not fit into 16 bits. No samples give a peak
    // of 0.
    for (const std::int16_t sample : samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
}

// How far a signal moves from one sample to the next for its size: high for bright sounds.
double SynthRoughness(const std::vector<std::int16_t>& samples)
{
    double steps = 0;
    double size = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
    {
        steps += std::abs(samples[i] - samples[i - 1]);
        size += std::abs(samples[i]);
    }
    // The callers pass noise; for silence or fewer than two samples size would be 0 and the
    // quotient meaningless.
    return steps / size;
}

TEST(SoundSynthesizerTest, RendersTheLengthAndScalesTheLoudestSampleToThePeak)
{
    const std::vector<std::int16_t> mono = SoundSynthesizer::Render(SynthDescription(
        "duration 0.25\npeak -6\nreverb 0.5 2\nvoice sine\nfrequency 440\nvoice noise\ngain -12"));
    // 0.25 seconds at 44100 samples a second are 11025 samples; the reverberation does not
    // lengthen the sound.
    ASSERT_EQ(mono.size(), 11025u);
    // -6 decibels are a factor of about 0.501, so the loudest sample should be near 16422, with
    // one step allowed for rounding.
    EXPECT_NEAR(SynthPeak(mono), std::lround(32767 * std::pow(10.0, -6.0 / 20)), 1);
    // A sound that is no loop fades to silence at its end, its reverberation too.
    EXPECT_EQ(mono.back(), 0);

    const std::vector<std::int16_t> stereo =
        SoundSynthesizer::Render(SynthDescription("duration 0.1\nchannels 2\nvoice sine\nfrequency 440"));
    EXPECT_EQ(stereo.size(), 2 * 4410u);
}

TEST(SoundSynthesizerTest, ToneHasItsFrequency)
{
    // A 1 kHz sine crosses zero 2000 times a second; a glide to 2 kHz about 3000 times.
    const auto crossings = [](const std::vector<std::int16_t>& samples) {
        // Zero counts as not negative, so 5, 0, -5 is one crossing and not two.
        int count = 0;
        for (std::size_t i = 1; i < samples.size(); ++i)
            count += (samples[i - 1] < 0) != (samples[i] < 0);
        return count;
    };
    EXPECT_NEAR(
        crossings(SoundSynthesizer::Render(SynthDescription("duration 1\nvoice sine\nfrequency 1000"))), 2000,
        4);
    const int glide = crossings(
        SoundSynthesizer::Render(SynthDescription("duration 1\nvoice triangle\nfrequency 1000 2000")));
    // An exponential glide spends longer low: 2000 / ln 2 crossings.
    EXPECT_NEAR(glide, 2000 / std::log(2.0), 10);
}

TEST(SoundSynthesizerTest, FiltersShapeTheNoise)
{
    // The three renderings share this text and its seed, so they differ by the filter alone.
    const std::string noise = "duration 0.5\nseed 3\nvoice noise\n";
    const double white = SynthRoughness(SoundSynthesizer::Render(SynthDescription(noise)));
    const double lowpassed =
        SynthRoughness(SoundSynthesizer::Render(SynthDescription(noise + "lowpass 500")));
    const double highpassed =
        SynthRoughness(SoundSynthesizer::Render(SynthDescription(noise + "highpass 8000")));
    EXPECT_LT(lowpassed * 5, white);
    EXPECT_GT(highpassed, white);
}

TEST(SoundSynthesizerTest, SameDescriptionGivesTheSameSamplesAndTheSeedChoosesTheNoise)
{
    const std::string text =
        "duration 0.3\nchannels 2\nseed 9\nreverb 0.3 0.5\nvoice noise\nlowpass 2000 200\n"
        "pan 0.5\nvoice sine\nfrequency 300 200\ntremolo 5 0.5";
    const std::vector<std::int16_t> first = SoundSynthesizer::Render(SynthDescription(text));
    EXPECT_EQ(first, SoundSynthesizer::Render(SynthDescription(text)));
    std::string reseeded = text;
    // The replacement has the same length as the text it replaces, and only the digit of the seed
    // changes.
    reseeded.replace(reseeded.find("seed 9"), 6, "seed 8");
    EXPECT_NE(first, SoundSynthesizer::Render(SynthDescription(reseeded)));
}

TEST(SoundSynthesizerTest, PanPlacesAVoiceBetweenTheChannels)
{
    const std::vector<std::int16_t> left = SoundSynthesizer::Render(
        SynthDescription("duration 0.1\nchannels 2\nvoice sine\nfrequency 440\npan -1"));
    // Right samples have the odd indexes. Once they are known to be 0, the peak over the whole
    // vector below is that of the left channel.
    int rightPeak = 0;
    for (std::size_t i = 1; i < left.size(); i += 2)
        rightPeak = std::max(rightPeak, std::abs(static_cast<int>(left[i])));
    EXPECT_EQ(rightPeak, 0);
    EXPECT_GT(SynthPeak(left), 16000);
}

TEST(SoundSynthesizerTest, LoopEndRunsOnIntoItsStart)
{
    // Noise, so the two ends have nothing in common but the crossfade.
    const std::vector<std::int16_t> loop =
        SoundSynthesizer::Render(SynthDescription("duration 2\nloop 0.5\nseed 4\nvoice noise\nlowpass 200"));
    ASSERT_EQ(loop.size(), 88200u);
    // When the loop repeats, the last sample is followed by the first. That step may be no larger
    // than the largest one inside the sound, so the seam does not stand out as a jump.
    double largestStep = 0;
    for (std::size_t i = 1; i < loop.size(); ++i)
        largestStep = std::max(largestStep, std::abs(static_cast<double>(loop[i] - loop[i - 1])));
    EXPECT_LE(std::abs(loop.back() - loop.front()), largestStep);
    // A fade to silence would also bring the ends together; an end other than 0 rules that out.
    EXPECT_NE(loop.back(), 0);
}

} // namespace
