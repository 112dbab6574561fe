#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Platform/Qt/WindowStyle.h"

namespace VARO {

class KIVWindow;
class OpenGLRender;
class RenderControlManager;
class Window;

// The application's one main window with its renderer and control manager,
// and what happens when a graphics call fails.

// The stored size, minimum size and origin ("mainWindowSize",
// "mainWindowMinSize", "mainWindowOrigin"), the size at least the minimum and
// the window pulled onto the virtual desktop as far as its size allows.
void GetMainWindowStyle(WindowStyle& style);
// The same against a given desktop rectangle.
void GetMainWindowStyle(WindowStyle& style, const Rect& desktop);
// The size and position rules alone.
void ClampMainWindowStyle(WindowStyle& style, const Rect& desktop);

// Applies the style; when the platform refuses it, tries once more at (0, 0)
// with 1024 x 768 (size and minimum size). False when that fails too.
bool ApplyMainWindowStyle(Window& window, WindowStyle& style);

// Makes the window, its renderer and its control manager, loads the image
// descriptions of the asset folder, attaches the tooltip manager and
// registers the bitmap-mask creator. The out-references hold what was made
// so far, so the caller releases it on failure; false after reporting the
// failure into the thread's error root.
bool CreateMainWindow(RefPointer<KIVWindow>& window, RefPointer<OpenGLRender>& render,
                      RefPointer<RenderControlManager>& controlManager);

// The crash guard's handler after a graphics call failed: tells the user and,
// when the user agrees, makes the next start use the simplest graphics and
// asks the application to quit the normal way (so the save question comes).
void HandleGraphicsFailure();

// Where a run that dies inside a graphics call leaves its marker: in the
// application's user data folder; empty when there is none.
String GetGraphicsCrashMarkerPath();
// Called at start before the window is made. When the last run died inside a
// graphics call, this run uses the simplest graphics and warns the user
// ("CompatibilityModeLevel" 100, "ShowCompatibilityModeWarningAtStartup"
// "yes"); then arms the marker for this run. True when there was a marker.
bool HandleGraphicsCrashMarker(const String& nativeMarkerPath);

} // namespace VARO
