#pragma once

namespace VARO {

// Connects the platform layer's services (special folders, opening URLs and files) to
// VARO::Platform of the core library. Safe to call more than once.
void InstallPlatformServices();

} // namespace VARO
