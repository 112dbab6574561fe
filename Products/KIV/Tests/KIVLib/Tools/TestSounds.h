#pragma once

#include "Base/Types.h"

#include <fstream>
#include <string>

namespace VARO::Testing {

// A silent sound of `samples` samples (44100 a second) in the form the mixer reads.
inline void WriteWave(const std::string& native, u32 samples = 441)
{
    const u32 dataSize = samples * 2;
    std::ofstream file(native, std::ios::binary);
    auto word = [&file](u32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    file << "RIFF";
    word(36 + dataSize, 4);
    file << "WAVEfmt ";
    word(16, 4);
    word(1, 2);
    word(1, 2);
    word(44100, 4);
    word(88200, 4);
    word(2, 2);
    word(16, 2);
    file << "data";
    word(dataSize, 4);
    for (u32 i = 0; i < samples; ++i)
        word(0, 2);
}

} // namespace VARO::Testing
