#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The RIFF "WAVE" form of 16-bit PCM samples, channels interleaved.
class WaveFileWriter
{
public:
    static std::string Encode(const std::vector<std::int16_t>& samples, int channels, int sampleRate);
    // False when the file cannot be written whole.
    static bool Write(const std::string& path, const std::string& bytes);
};
