#pragma once

#include "Storage/Directory.h"

namespace VARO {
namespace Fuzz {

// Walks a directory tree the way a browser of its files would: lists each
// folder, enters each sub-folder and reads every file to its end. Reading
// stops early only at the depth cap, which keeps a looping archive finite.
class FuzzTreeReader
{
public:
    static constexpr u32 MaximumDepth = 64;

    // The files read, for a check that a tree was walked at all.
    static u32 ReadTree(Directory* root);

private:
    static u32 ReadFolder(Directory* folder, u32 depth);
    static void ReadFile(Directory* folder, const String& name);
};

} // namespace Fuzz
} // namespace VARO
