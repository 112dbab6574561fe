/*
 * Builds a complete WAV file in memory, a 44-byte header followed by the samples, and writes
 * finished bytes to disk as a separate step. Numbers in the file go through AppendLittleEndian, so
 * the result does not depend on the host's byte order.
 */
#include "SoundSynthesizer/WaveFileWriter.h"

#include <fstream>

namespace {

void AppendLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

std::string WaveFileWriter::Encode(const std::vector<std::int16_t>& samples, int channels, int sampleRate)
{
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * 2;
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own tag and size field, eight bytes: 44 - 8 = 36 header bytes
    // plus the samples.
    AppendLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVE";
    out += "fmt ";
    AppendLittleEndian(out, 16, 4);
    AppendLittleEndian(out, 1, 2); // integer PCM
    AppendLittleEndian(out, static_cast<std::uint32_t>(channels), 2);
    AppendLittleEndian(out, static_cast<std::uint32_t>(sampleRate), 4);
    AppendLittleEndian(out, static_cast<std::uint32_t>(sampleRate) * blockAlign, 4);
    AppendLittleEndian(out, blockAlign, 2);
    AppendLittleEndian(out, 16, 2);
    out += "data";
    AppendLittleEndian(out, dataBytes, 4);
    for (const std::int16_t sample : samples)
        AppendLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
    return out;
}

bool WaveFileWriter::Write(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a failure that appears only then still reaches
    // good().
    file.close();
    return file.good();
}
