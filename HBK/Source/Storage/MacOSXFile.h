#pragma once

#include "Storage/File.h"

#include <string>

namespace VARO {

// A file of the native volume, open from creation to destruction. The file
// keeps its own position and transfers with pread/pwrite, so a positioned
// read or write is one system call.
class MacOSXFile : public File
{
public:
    // Takes over the open descriptor `handle`.
    MacOSXFile(const String& name, Directory* parent, const OpenMode& mode, const std::string& path,
               int handle);
    ~MacOSXFile() override;

    bool SetAttributes(const Attributes& attributes) override;
    Attributes GetAttributes() override;
    bool SetTimes(const Times& times) override;
    Times GetTimes() override;

    const std::string& GetNativePath() const { return path; }

protected:
    bool DoReadAt(u64 at, u64 size, void* buffer, u64* done) override;
    bool DoWriteAt(u64 at, u64 size, const void* data, u64* done) override;
    bool DoRead(u64 size, void* buffer, u64* done) override;
    bool DoWrite(u64 size, const void* data, u64* done) override;
    u64 DoGetSize() override;
    bool DoSetSize(u64 size) override;
    u64 DoGetPosition() override;
    bool DoSeek(u64 to) override;

private:
    bool ReadFrom(u64 from, u64 size, void* buffer, u64& total);
    bool WriteFrom(u64 from, u64 size, const void* data, u64& total);
    // Whether a transfer may start at `from`: not past the end of the file.
    // The size last seen answers when it can; else the file is asked.
    bool MayStartAt(u64 from);
    void NoteWrittenUpTo(u64 end);

    const std::string path;
    int handle;
    u64 position = 0;
    // The size as last seen or made by this handle.
    u64 knownSize = 0;
    bool sizeKnown = false;
};

} // namespace VARO
