// soundsynth <description.txt> <output.wav>
//
// Synthesises one sound from its description (grammar in
// Products/KIV/Assets/SoundSources/README.md) into a 44.1 kHz 16-bit WAVE file.

#include "SoundSynthesizer/SoundDescriptionReader.h"
#include "SoundSynthesizer/SoundSynthesizer.h"
#include "SoundSynthesizer/WaveFileWriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// At most one byte past the reader's limit, so a huge file is refused without being read whole.
bool ReadDescriptionText(const char* path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.resize(SoundDescriptionReader::MaximumTextSize + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    return !file.bad();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: soundsynth <description.txt> <output.wav>\n");
        return 2;
    }
    std::string text;
    if (!ReadDescriptionText(argv[1], text))
    {
        std::fprintf(stderr, "soundsynth: cannot read %s\n", argv[1]);
        return 1;
    }
    SoundDescription description;
    std::string error;
    if (!SoundDescriptionReader::Read(text, description, error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string wave = WaveFileWriter::Encode(SoundSynthesizer::Render(description),
                                                    description.channels, SoundDescription::SampleRate);
    if (!WaveFileWriter::Write(argv[2], wave))
    {
        std::fprintf(stderr, "soundsynth: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
