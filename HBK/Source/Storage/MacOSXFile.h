#pragma once

#include "Storage/File.h"

#include <string>

namespace VARO {

// A file of the native volume, open from creation to destruction.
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
    bool DoReadAt(u64 position, u64 size, void* buffer, u64* done) override;
    bool DoWriteAt(u64 position, u64 size, const void* data, u64* done) override;
    bool DoRead(u64 size, void* buffer, u64* done) override;
    bool DoWrite(u64 size, const void* data, u64* done) override;
    u64 DoGetSize() override;
    bool DoSetSize(u64 size) override;
    u64 DoGetPosition() override;
    bool DoSeek(u64 position) override;

private:
    const std::string path;
    int handle;
};

} // namespace VARO
