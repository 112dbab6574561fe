/*
 * Encodes six samples as a two-channel wave and checks the bytes: the 44-byte header field by
 * field, then each sample read back from behind it.
 */
#include "SoundSynthesizer/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Takes the highest byte first, so the byte at offset ends lowest: 0x44, 0xAC gives 0xAC44, or
// 44100.
std::uint32_t WaveLittleEndian(const std::string& bytes, std::size_t offset, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return value;
}

TEST(WaveFileWriterTest, WritesAPcmWaveOfTheSamples)
{
    const std::vector<std::int16_t> samples = {0, -1, 32767, -32767, 256, 1};
    const std::string wave = WaveFileWriter::Encode(samples, 2, 44100);
    // An assertion that ends the test on a wrong size, since the reads below index the bytes
    // unchecked.
    ASSERT_EQ(wave.size(), 44u + 12u);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(WaveLittleEndian(wave, 4, 4), 36u + 12u);
    EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(WaveLittleEndian(wave, 16, 4), 16u);
    EXPECT_EQ(WaveLittleEndian(wave, 20, 2), 1u);
    EXPECT_EQ(WaveLittleEndian(wave, 22, 2), 2u);
    EXPECT_EQ(WaveLittleEndian(wave, 24, 4), 44100u);
    EXPECT_EQ(WaveLittleEndian(wave, 28, 4), 44100u * 4);
    EXPECT_EQ(WaveLittleEndian(wave, 32, 2), 4u);
    EXPECT_EQ(WaveLittleEndian(wave, 34, 2), 16u);
    EXPECT_EQ(wave.substr(36, 4), "data");
    EXPECT_EQ(WaveLittleEndian(wave, 40, 4), 12u);
    // The cast restores the sign: -1 reads back as 65535 and narrows to -1.
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(static_cast<std::int16_t>(WaveLittleEndian(wave, 44 + 2 * i, 2)), samples[i]);
}

} // namespace
