/*
 * Gives the tests model texts, the JSON expected from one of them, a builder for the start of a
 * PNG, and a scratch folder to put them in. A ScratchFiles object has to exist before a test
 * touches the storage layer, because its constructor registers the storage factories. Write and
 * Read go through native streams, while WriteArchive and PathTo turn the same native name into a
 * storage path, so both sides meet at one file on disk.
 */
#pragma once

// Model files authored for the plug-in programs' tests, written into a scratch folder.

#include "Base/Platform.h"
#include "Base/String.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/OpenMode.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace VARO::PluginsTest {

// Three bricks of designs 3001, 3001 and 32; brands, a description without a language.
inline const char* const Version5Model = R"(<?xml version="1.0" encoding="UTF-8"?>
<QBZML versionMajor="5" versionMinor="0">
  <Meta>
    <Application name="Builder" versionMajor="4" versionMinor="3"/>
    <Application name="Other" versionMajor="9"/>
    <Brand name="City"/>
    <Brand name="City"/>
    <Brand name="Space"/>
    <Author name="Ann"/>
    <Description>A small "house"</Description>
    <Description lang="de">Ein Haus</Description>
    <Description>second English text</Description>
  </Meta>
  <Bricks>
    <Brick refID="0" designID="3001"><Part refID="0" designID="3001" materials="21"><Bone refID="0" transformation="1,0,0,0,1,0,0,0,1,0,0,0"/></Part></Brick>
    <Brick refID="1" designID="3001"><Part refID="1" designID="3001" materials="21"><Bone refID="1" transformation="1,0,0,0,1,0,0,0,1,1,0,0"/></Part></Brick>
    <Brick refID="2" designID="32"><Part refID="2" designID="32" materials="21"><Bone refID="2" transformation="1,0,0,0,1,0,0,0,1,2,0,0"/></Part></Brick>
  </Bricks>
</QBZML>
)";

// What the model above comes down to: the first application gives the creator, the repeated City
// is kept once, and the first description without a language stands as "en" while the second is
// dropped. Three bricks are counted but 3001 is listed once, and "3001" precedes "32" because the
// order is that of text.
inline const char* const Version5Json =
    "{\"version\": \"5\", \"creator\": \"Builder 4.3\", \"keywords\": [\"City\", \"Space\"], "
    "\"authors\": [\"Ann\"], \"descriptions\": {\"en\": \"A small \\\"house\\\"\", \"de\": \"Ein Haus\"}, "
    "\"numberOfBricks\": 3, \"listOfBricks\": [\"3001\", \"32\"]}\n";

// A version 4 file whose application has no major version.
inline const char* const Version4Model = R"(<?xml version="1.0" encoding="UTF-8"?>
<QBZML versionMajor="4" versionMinor="0">
  <Meta><Application name="Builder" versionMinor="3"/></Meta>
  <Scene>
    <Model name="house"><Group refID="0"><Part refID="0" designID="3003" materialID="21" ty="1"/></Group></Model>
  </Scene>
</QBZML>
)";

// A 2 x 1 picture: signature, header chunk, and bytes a reader of the picture never sees.
inline std::string PNGBytes(unsigned width = 2, unsigned height = 1)
{
    // The length is passed because the literal holds zero bytes, at which a plain conversion would
    // stop: 8 bytes of signature, 4 of chunk length (13) and 4 of chunk type make 16.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (unsigned side : {width, height})
    {
        // PNG stores numbers with the highest byte first, so a width of 4096 becomes 00 00 10 00.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((side >> shift) & 0xff);
    }
    // These five bytes complete the 13 that the chunk length promises: 4 for the width, 4 for the
    // height and 5 here.
    bytes += std::string("\x08\x06\0\0\0", 5);
    // With these six the string is 35 bytes long; the zero among them shows up a copy that stops
    // at a terminator.
    bytes += std::string("\x01\x02\x03\x04\0\xff", 6);
    return bytes;
}

class ScratchFiles
{
public:
    ScratchFiles() : folder("plugins")
    {
        // Refused when they are there already.
        RegisterStorageFactories();
    }

    std::string Native(const std::string& name) const { return folder.Child(name); }

    void Write(const std::string& name, const std::string& bytes) const
    {
        // Binary mode keeps line ends and picture bytes as given; a file already of this name is
        // replaced.
        std::ofstream out(Native(name), std::ios::binary);
        out << bytes;
    }

    std::string Read(const std::string& name) const
    {
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        std::ifstream in(Native(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A zip container with these members, written through the storage layer.
    void WriteArchive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& members) const
    {
        // An empty file of the archive's name opens as an empty archive.
        Write(name, "");
        RefPointer<Directory> archive = RootDirectory::Get()->OpenDirectory(ProgramPath(name), false);
        // A failed ASSERT leaves only this function, with the test marked as failed; the caller
        // runs on.
        ASSERT_TRUE(archive);
        for (const auto& [memberName, bytes] : members)
        {
            RefPointer<File> member = archive->OpenFile(String(memberName.c_str()), ModeRead | ModeWrite, true, nullptr);
            ASSERT_TRUE(member && member->WriteAt(0, bytes.size(), bytes.data(), nullptr));
        }
    }

    String ProgramPath(const std::string& name) const { return Platform::NativePathToPath(String(Native(name).c_str())); }

    Path PathTo(const std::string& name) const
    {
        Path path;
        path.Append(ProgramPath(name));
        return path;
    }

private:
    Testing::TemporaryFolder folder;
};

} // namespace VARO::PluginsTest
