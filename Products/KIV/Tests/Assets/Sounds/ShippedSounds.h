#pragma once

#include "SoundSynthesizer/SoundDescriptionReader.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace VARO::Testing {

// One line of SoundSources/SoundFiles.txt: a file of the resources folder's
// "Sound" and the description it is synthesised from.
struct ShippedSound
{
    std::string name;
    std::string descriptionFile;
    SoundDescription description;

    std::string Stem() const { return name.substr(0, name.rfind('.')); }
    bool IsLoop() const { return description.loopCrossfade > 0; }
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Empty when the list or a description cannot be read.
inline std::vector<ShippedSound> ReadShippedSounds()
{
    std::vector<ShippedSound> sounds;
    std::istringstream lines(ReadWholeFile(KIVMAKER_SOUND_SOURCES "/SoundFiles.txt"));
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        ShippedSound sound;
        std::istringstream(line) >> sound.name >> sound.descriptionFile;
        std::string error;
        if (!SoundDescriptionReader::Read(ReadWholeFile(KIVMAKER_SOUND_SOURCES "/" + sound.descriptionFile),
                                          sound.description, error))
            return {};
        sounds.push_back(sound);
    }
    return sounds;
}

} // namespace VARO::Testing
