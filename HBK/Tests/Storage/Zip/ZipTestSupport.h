/*
 * Helpers shared by the zip tests. Some make input bytes, some pick little-endian fields out of
 * raw archive bytes, and some read or write one member through a Directory. The Python and unzip
 * checks both go through RunTool, so an archive is judged by an independent reader as well as by
 * the storage code. HasTool lets a test ask beforehand whether such a program is present.
 */
#pragma once

#include "../StorageTestSupport.h"
#include "Storage/Zip/ZipStorageDirectory.h"
#include "Storage/Zip/ZipStorageFactory.h"
#include "Storage/Zip/ZipStorageFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <sys/stat.h>

namespace VARO {
namespace ZipTest {

using namespace StorageTest;

// The zip factory joins the process-wide registration once; when the start-up
// registration already holds it, the second attempt fails harmlessly.
inline RefPointer<Directory> ZipRoot()
{
    // The comma expression runs both registrations in order and drops their results, so the
    // variable becomes true either way. As a function-local static it is evaluated on the first
    // call alone.
    static const bool registered =
        (StorageTest::EnsureStorageFactoriesRegistered(), RegisterZipStorageFactory(), true);
    (void)registered;
    return RootDirectory::Get();
}

inline u16 Read16(const std::string& bytes, size_t at)
{
    // The casts to u8 keep a char of 0x80 or more from spreading its sign into the high byte.
    // Bytes 34 12 give 0x1234. The caller must make sure that at + 1 still lies inside the string.
    return static_cast<u16>(static_cast<u8>(bytes[at]) | (static_cast<u8>(bytes[at + 1]) << 8));
}

inline u32 Read32(const std::string& bytes, size_t at)
{
    // The upper half is widened before the shift, because a u16 would be promoted to int and could
    // overflow it. Bytes 01 02 03 04 give 0x04030201.
    return Read16(bytes, at) | (static_cast<u32>(Read16(bytes, at + 2)) << 16);
}

inline std::string RandomBytes(size_t count, unsigned seed)
{
    // The standard fixes this generator's sequence, so a seed gives the same bytes on each run and
    // a failing test can be repeated.
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

inline std::string Repeated(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

inline bool HasTool(const char* name)
{
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs a fixed command line; its standard output, and whether it exited 0.
inline bool RunTool(const std::string& command, std::string* output = nullptr)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::string text;
    char buffer[4096];
    size_t count = 0;
    // The pipe is read to its end before pclose, so a tool with much output can finish and its
    // exit status means something.
    while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        text.append(buffer, count);
    const int status = pclose(pipe);
    // The text is handed over on failure too, which lets PythonListing show Python's error
    // message.
    if (output != nullptr)
        *output = text;
    return status == 0;
}

// Python's zipfile view of an archive: "name:size:hex of data" per member,
// after its own CRC test of every member.
inline std::string PythonListing(const std::string& archive)
{
    std::string output;
    // The archive path follows the closing quote and so becomes sys.argv[1]. The shell sees it
    // unquoted, so it must hold no spaces or shell characters. A failed assert ends Python with a
    // non-zero status, which RunTool reports as false.
    const bool ok =
        RunTool("python3 -c 'import sys, zipfile\n"
                "z = zipfile.ZipFile(sys.argv[1])\n"
                "assert z.testzip() is None\n"
                "for i in z.infolist(): print(\"%s:%d:%s\" % (i.filename, i.file_size, z.read(i).hex()))' " +
                    archive,
                &output);
    return ok ? output : "<python failed> " + output;
}

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (char byte : bytes)
    {
        // High digit first: the byte 0xAB becomes "ab", the same form as Python's hex().
        text += digits[(static_cast<u8>(byte) >> 4) & 0xF];
        text += digits[static_cast<u8>(byte) & 0xF];
    }
    return text;
}

inline bool UnzipTest(const std::string& archive, std::string* output = nullptr)
{
    return RunTool("unzip -t " + archive, output);
}

inline std::string ReadMember(Directory* directory, const char* path)
{
    RefPointer<File> file = directory->OpenFile(String(path), ModeRead | ModeShareRead, false, nullptr);
    // A marker instead of an empty string keeps a failed open apart from an empty member.
    if (!file)
        return "<open failed>";
    return ReadAll(file.Get());
}

inline bool WriteMember(Directory* directory, const char* path, const std::string& bytes)
{
    // OpenFile gets the address of this local, so the final size is known to it before the first
    // byte is written.
    const u64 size = bytes.size();
    RefPointer<File> file = directory->OpenFile(String(path), ModeRead | ModeWrite, true, &size);
    return file && WriteAll(file.Get(), bytes);
}

} // namespace ZipTest
} // namespace VARO
