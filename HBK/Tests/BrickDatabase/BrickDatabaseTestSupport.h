#pragma once

#include "Base/AString.h"
#include "Base/Platform.h"
#include "Base/String.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"
#include "Support/TestText.h"
#include "Support/TraceLines.h"
#include "Support/StringPrinter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace VARO {

namespace BrickDatabaseTest {

inline RefPointer<Directory> Root()
{
    // Refused when they are there already; a preferences scope empties the registry.
    RegisterStorageFactories();
    return RootDirectory::Get();
}

// A fresh native folder, removed with everything in it at the end of the test.
class TemporaryFolder
{
public:
    TemporaryFolder() : native(folder.Native()) {}

    const std::filesystem::path& Native() const { return native; }

    void Write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path path = native / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string Read(const std::string& relative) const
    {
        std::ifstream in(native / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void Remove(const std::string& relative) const { std::filesystem::remove_all(native / relative); }

    RefPointer<Directory> Open() const
    {
        return Root()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
    }

private:
    Testing::TemporaryFolder folder{"brickdb"};
    std::filesystem::path native;
};

// The fixture database copied into a temporary folder, so a test may add or break files.
class FixtureCopy : public TemporaryFolder
{
public:
    FixtureCopy()
    {
        std::filesystem::copy(std::filesystem::path(KIVMAKER_TEST_DATA) / "BrickDatabase", Native(),
                              std::filesystem::copy_options::recursive);
    }
};

// The bytes of a brick geometry file, built field by field (little-endian).
class GeometryBytes
{
public:
    GeometryBytes& Magic(const char* magic = "10GB")
    {
        bytes.append(magic, 4);
        return *this;
    }
    GeometryBytes& Word(u32 value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
        return *this;
    }
    GeometryBytes& Words(std::initializer_list<u32> values)
    {
        for (u32 value : values)
            Word(value);
        return *this;
    }
    GeometryBytes& Float(float value)
    {
        u32 word = 0;
        std::memcpy(&word, &value, 4);
        return Word(word);
    }
    GeometryBytes& Floats(std::initializer_list<float> values)
    {
        for (float value : values)
            Float(value);
        return *this;
    }
    GeometryBytes& Bytes(const std::string& raw)
    {
        bytes += raw;
        return *this;
    }
    const std::string& Get() const { return bytes; }

private:
    std::string bytes;
};

// A triangle (V = 3, I = 3) with every block of flags 63.
inline std::string MakeFullTriangle()
{
    GeometryBytes g;
    g.Magic().Words({3, 3, 63});
    g.Floats({0, 0, 0, 1, 0, 0, 0, 0, 1});              // positions
    g.Floats({0, 1, 0, 0, 1, 0, 0, 1, 0});              // normals
    g.Floats({0, 0, 1, 0, 0, 1});                       // texture coordinates
    g.Words({0, 1, 2});                                 // indices
    g.Words({2, 7, 8}).Words({0, 1, 0});                // round-edge data, per index
    g.Word(1).Floats({0.5f, 0.5f, 0}).Words({0, 0, 0}); // round-edge vectors, per index
    g.Word(6).Bytes("abcdef").Words({0, 2, 4});         // vertex block and offsets
    g.Words({0xCAFE, 3}).Bytes("xyz");                  // extra block
    return g.Get();
}

inline std::string MakePlainTriangle()
{
    GeometryBytes g;
    g.Magic().Words({3, 3, 0});
    g.Floats({0, 0, 0, 1, 0, 0, 0, 0, 1});
    g.Words({0, 1, 2});
    return g.Get();
}

} // namespace BrickDatabaseTest

} // namespace VARO
