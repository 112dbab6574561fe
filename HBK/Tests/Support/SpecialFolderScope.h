#pragma once

#include "Base/Platform.h"

#include <utility>

namespace VARO::Testing {

// Answers the platform's special folders through the provider while it lives, and puts
// back the one it found when it goes, however the test ends.
class SpecialFolderScope
{
public:
    explicit SpecialFolderScope(Platform::SpecialDirectoryProvider provider)
        : previous(Platform::Get().GetSpecialDirectoryProvider())
    {
        Platform::Get().SetSpecialDirectoryProvider(std::move(provider));
    }
    ~SpecialFolderScope() { Platform::Get().SetSpecialDirectoryProvider(previous); }
    SpecialFolderScope(const SpecialFolderScope&) = delete;
    SpecialFolderScope& operator=(const SpecialFolderScope&) = delete;

private:
    Platform::SpecialDirectoryProvider previous;
};

} // namespace VARO::Testing
