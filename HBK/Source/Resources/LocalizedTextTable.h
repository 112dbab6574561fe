#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/Pair.h"
#include "Base/String.h"

namespace VARO {

// The texts of one "localizedStrings.loc" table by key, without case.
using LocalizedTextMap = BasicMap<String, String, StringCaseInsensitiveLess<String>>;

// The binary table: the format number as ASCII digits up to a NUL, then
// records of key, NUL, value, NUL. Format 1 holds ASCII values, format 2
// UTF-8 values; keys are ASCII in both.
class LocalizedTextTable
{
public:
    // Adds the records of `bytes` to `table`; a key already present keeps
    // its text. False for a format other than 1 and 2 (nothing is added).
    [[nodiscard]] static bool Parse(const void* bytes, u32 size, LocalizedTextMap& table);

    // A format 2 table of the entries in order. False when a key is empty or
    // not ASCII, or a key or text holds a NUL.
    [[nodiscard]] static bool Write(const BasicArray<Pair<String, String>>& entries, AString& out);

private:
    [[nodiscard]] static bool ReadRecords(const char* buffer, u32 size, u32 start, u32 format,
                                          LocalizedTextMap& table);
};

} // namespace VARO
