#pragma once

#include "Base/ObjectFactoryArgs.h"
#include "Base/Types.h"
#include "Storage/DirectoryElement.h"
#include "Storage/OpenMode.h"

namespace VARO {

// A file of some storage volume, always opened through its directory. The
// public transfer operations hold the file-system mutex around the volume's
// own implementation, so reads and writes of all threads run one at a time.
class File : public DirectoryElement
{
public:
    // Asks the object factory for a read-only file over a block of memory.
    class WrapArgs : public ObjectFactoryArgs
    {
    public:
        const void* data = nullptr;
        u32 size = 0;
        u32 reserved = 0;
    };

    File(const String& name, Directory* parent, const OpenMode& mode);

    Attributes GetAttributes() override;

    // `done`, when given, receives the number of bytes transferred. Read is
    // true only when every requested byte was read.
    [[nodiscard]] bool ReadAt(u64 position, u64 size, void* buffer, u64* done);
    [[nodiscard]] bool WriteAt(u64 position, u64 size, const void* data, u64* done);
    [[nodiscard]] bool Read(u64 size, void* buffer, u64* done);
    [[nodiscard]] bool Write(u64 size, const void* data, u64* done);
    u64 GetSize();
    [[nodiscard]] bool SetSize(u64 size);
    u64 GetPosition();
    bool Seek(u64 position);

    // Moves `count` bytes from `from` to `to` inside this file; overlapping
    // ranges come out right. Grows the file when the target runs past its end.
    [[nodiscard]] bool MoveData(u64 from, u64 to, u64 count);

    const OpenMode& GetMode() const { return mode; }

    // Stores the count of bytes a call moved where its caller asked for one (done may be null).
    static void SetDone(u64* done, u64 value)
    {
        if (done != nullptr)
            *done = value;
    }

protected:
    [[nodiscard]] virtual bool DoReadAt(u64 position, u64 size, void* buffer, u64* done) = 0;
    [[nodiscard]] virtual bool DoWriteAt(u64 position, u64 size, const void* data, u64* done) = 0;
    [[nodiscard]] virtual bool DoRead(u64 size, void* buffer, u64* done) = 0;
    [[nodiscard]] virtual bool DoWrite(u64 size, const void* data, u64* done) = 0;
    virtual u64 DoGetSize() = 0;
    [[nodiscard]] virtual bool DoSetSize(u64 size) = 0;
    virtual u64 DoGetPosition() = 0;
    virtual bool DoSeek(u64 position) = 0;

    OpenMode mode;
};

} // namespace VARO
