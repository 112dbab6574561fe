#pragma once

#include "Base/RefPointer.h"

namespace VARO {

class ControlManager;
class Texture;

// A picture of the asset folder for the controls of that manager, through the application's
// control-kit services; null when it does not load.
RefPointer<Texture> LoadSkinPicture(const char* path, ControlManager* owner);

} // namespace VARO
