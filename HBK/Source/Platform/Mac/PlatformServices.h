#pragma once

namespace VARO {

// Connects the platform layer's services (the special folders) to
// VARO::Platform of the core library. Safe to call more than once.
void InstallPlatformServices();

} // namespace VARO
