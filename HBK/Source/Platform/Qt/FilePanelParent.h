#pragma once

#include <functional>

class QWidget;

namespace VARO {

class Window;

// How the panels find the native widget of a program window, so that a panel
// with a parent is modal to that window. The window class installs it; without
// it every panel is modal to the application.
using FilePanelParentResolver = std::function<QWidget*(Window* window)>;
void SetFilePanelParentResolver(FilePanelParentResolver resolver);

} // namespace VARO
