#pragma once

#include "Base/AString.h"
#include "Base/String.h"
#include "Base/TextEncoding.h"
#include "Storage/MacOSXStorageFactory.h"
#include "Support/TemporaryFolder.h"
#include "Support/StringPrinter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace VARO {

namespace PlatformTest {

inline String ToString(const std::string& native)
{
    return DecodeString(TextEncoding::UTF8, native.data(), static_cast<u32>(native.size()));
}

// A fresh native folder, removed with everything in it at the end.
class TemporaryFolder : public Testing::TemporaryFolder
{
public:
    TemporaryFolder() : Testing::TemporaryFolder("platform") {}
};

// Sets (or with nullopt removes) an environment variable for one scope.
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char* variable, std::optional<std::string> value) : name(variable)
    {
        if (const char* old = std::getenv(name))
            previous = std::string(old);
        Apply(value);
    }
    ~EnvironmentOverride() { Apply(previous); }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    void Apply(const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    const char* name;
    std::optional<std::string> previous;
};

// Mounts the native volume "file" in the current storage tree for one scope.
// The application releases the tree when it goes, so each test mounts anew.
class NativeVolume
{
public:
    NativeVolume() { mounted = factory.Initialize(); }
    ~NativeVolume() { factory.Shutdown(); }
    NativeVolume(const NativeVolume&) = delete;
    NativeVolume& operator=(const NativeVolume&) = delete;

    bool IsMounted() const { return mounted; }

private:
    MacOSXStorageFactory factory;
    bool mounted = false;
};

} // namespace PlatformTest
} // namespace VARO
