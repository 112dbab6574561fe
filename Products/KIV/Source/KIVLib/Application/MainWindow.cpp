/*
 * Builds the main window with its renderer, pictures and control manager, and deals with graphics
 * trouble. The window's size and position come from the preferences, are fitted to the desktop,
 * and give way to a fixed fallback if the window refuses them. CreateMainWindow runs in a strict
 * order: image list, window and context, renderer, then the controls that draw with it. After a
 * graphics failure or a crash marker, the preferences are changed so that a later start reads
 * another compatibility level.
 */
#include "KIVLib/Application/MainWindow.h"

#include "Base/AString.h"
#include "Base/Bitmap/BMPBitmapCodec.h"
#include "Base/ErrorRoot.h"
#include "Base/ErrorTree.h"
#include "Base/FourCharCode.h"
#include "Base/ObjectFactory.h"
#include "Base/Preferences.h"
#include "Base/TextEncoding.h"
#include "Base/ValueText.h"
#include "Platform/Qt/AlertPanels.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/KIVWindow.h"
#include "Platform/Qt/SpecialDirectories.h"
#include "Render/OpenGLRender/CompatibilityModeLevel.h"
#include "Render/OpenGLRender/GraphicsCrashMarker.h"
#include "Render/OpenGLRender/ImageFilePrefetch.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLTextureFactory.h"
#include "Resources/LocalizedString.h"
#include "Storage/Directory.h"
#include "Storage/MacOSXDirectory.h"
#include "Storage/Path.h"
#include "UI/BitmapMask.h"
#include "UI/BitmapMaskFactory.h"
#include "UI/Control.h"
#include "UI/ImageLoader.h"
#include "UI/ImageLoaderInstantiator.h"
#include "UI/RenderControlManager.h"
#include "UI/TooltipManager.h"

#include <algorithm>
#include <string>
#include <typeinfo>

namespace VARO {

namespace {

constexpr const char* kTitle = "VARO Kivmaker";
constexpr u32 kWindowAssetFolder = 9;
constexpr u32 kApplicationFacility = FourCharCode(" KIV");
const Vector2 kFallbackSize(1024.0f, 768.0f);
constexpr const char* kCrashMarkerName = "GraphicsCrash.marker";

// Copies by length rather than up to a terminator, so the whole text is kept.
std::string ToNative(const String& text)
{
    const AString utf8 = text.ToUTF8();
    return std::string(utf8.GetData(), utf8.GetLength());
}

// A missing preference, or one that does not read as two numbers, gives a default vector, which
// the clamping then corrects against the minimum size and the desktop.
Vector2 ReadVector(Preferences* preferences, const char* key)
{
    String text;
    if (!preferences || !preferences->GetPreference(String(key), text))
        return Vector2();
    float fields[2] = {0.0f, 0.0f};
    u32 pos = 0;
    const bool read = ReadSeparatedFields(
        2, text, pos, [&](u32 index, u32& at) { return FromString(fields[index], text, at); });
    // A failed read may already have filled the first field, so the pair is taken whole or not at
    // all.
    return read ? Vector2(fields[0], fields[1]) : Vector2();
}

// Always returns false, so a caller can report an error and leave in one statement. The key is
// looked up as localized text.
bool Fail(u16 value, const char* key)
{
    ReportError(MakeErrorCode(errSeverityError, errTypeApplication, kApplicationFacility, value),
                LocalizedString(String(key)).GetText());
    return false;
}

} // namespace

// Enlarges the window to its minimum size, then moves it onto the desktop. On a desktop from 0 to
// 1920, a width of 800 with a minimum of 1024 becomes 1024, the farthest left edge is 896, and a
// position of 1500 moves to 896.
void ClampMainWindowStyle(WindowStyle& style, const Rect& desktop)
{
    style.size.x = std::max(style.size.x, style.minimumSize.x);
    style.size.y = std::max(style.size.y, style.minimumSize.y);
    // Uses the corrected size, so the size has to be settled first.
    const Vector2 farthest = desktop.max - style.size;
    // The lower bound is applied last and wins when the window is larger than the desktop. With a
    // width of 2500 on 0 to 1920 the farthest position is -580, and the result is 0, which keeps
    // the left edge in view.
    style.position.x = std::max(std::min(style.position.x, farthest.x), desktop.min.x);
    style.position.y = std::max(std::min(style.position.y, farthest.y), desktop.min.y);
}

void GetMainWindowStyle(WindowStyle& style)
{
    GetMainWindowStyle(style, Window::GetVirtualDesktopRect());
}

// Taking the desktop as a parameter lets the placement be worked out without asking the window
// system. Null preferences are allowed, since ReadVector handles them.
void GetMainWindowStyle(WindowStyle& style, const Rect& desktop)
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    style.minimumSize = ReadVector(preferences.Get(), "mainWindowMinSize");
    style.size = ReadVector(preferences.Get(), "mainWindowSize");
    style.position = ReadVector(preferences.Get(), "mainWindowOrigin");
    ClampMainWindowStyle(style, desktop);
    style.title = String(kTitle);
    style.hidden = false;
}

// Tries the wanted style once, then the fallback once. The style is changed in place, so after a
// fallback the caller sees the values that were tried last.
bool ApplyMainWindowStyle(Window& window, WindowStyle& style)
{
    if (window.SetStyle(style))
        return true;
    style.position = Vector2();
    style.size = kFallbackSize;
    style.minimumSize = kFallbackSize;
    return window.SetStyle(style);
}

// Returns false at the first step that fails, after reporting it. The references filled up to then
// stay set, so only the return value tells whether they can be used.
bool CreateMainWindow(RefPointer<KIVWindow>& window, RefPointer<OpenGLRender>& render,
                      RefPointer<RenderControlManager>& controlManager)
{
    // The skin's pictures are decoded while the window and its OpenGL context are made.
    ImageLoader* images = ImageLoaderInstantiator::Get();
    const RefPointer<Directory> assets = SpecialDirectories::Get().GetSpecialDirectory(kWindowAssetFolder, true);
    if (!assets)
        return Fail(17, "Could not open Assets directory");
    Path imageList;
    imageList.SetFromElement(assets.Get());
    imageList.Append(String("Graphics/imagedescriptions.xml"));
    if (!images->LoadImageList(imageList))
        return Fail(2, "Could not load image descriptions");
    // Started before the window is made, so that decoding can overlap with that slower work; the
    // paths are known only once the image list is loaded.
    ImageFilePrefetch::Get().Start(images->GetImageFilePaths(), OpenGLTextureFactory::kMaximumImageSide);

    window = Make<KIVWindow>(ReadCompatibilityModeLevel());
    WindowStyle style;
    GetMainWindowStyle(style);
    // The window makes its OpenGL view, and with it the context the renderer runs on.
    if (!ApplyMainWindowStyle(*window, style) || !window->MakeRenderContextCurrent())
        return Fail(0, "Could not create window");

    // The context has been made current just above, and the renderer finds its OpenGL functions
    // through this callback.
    render = Make<OpenGLRender>(window->GetCompatibilityModeLevel(), [](const char* name) {
        return reinterpret_cast<void*>(OpenGLWindow::GetProcAddress(name));
    });
    if (!render->Initialize())
        return Fail(1, "Requires OpenGL version 1.1 or above");
    // The callbacks below capture a plain pointer, which does not keep the window alive, so the
    // window must outlive the renderer's use of them.
    KIVWindow* drawn = window.Get();
    render->SetWindowFramebufferSource([drawn] { return drawn->GetDefaultFramebuffer(); });
    // Menus and dialogs run outside a paint, when the desktop's compositing may have left
    // a context of its own current; pictures drawn then must go to the window's context.
    render->SetContextActivator([drawn] { return drawn->MakeRenderContextCurrent(); });
    render->OnResize(window->GetStyle().size, window->GetContentSize());

    // Handed over only after Initialize has succeeded, so the image loader does not get a renderer
    // that failed to start.
    images->SetRender(render.Get());

    controlManager = Make<RenderControlManager>(window.Get(), render.Get());
    if (!controlManager->Initialize())
        return Fail(5, "Could not create window");
    // Clicks and keys on empty background reach the main layer.
    Control* mainLayer = controlManager->GetBackground();
    // The flags are added to those already set, so the background keeps its other interactions.
    mainLayer->SetInteractionFlags(mainLayer->GetInteractionFlags() | Control::InteractionMouse |
                                   Control::InteractionKeyboardFocus);
    mainLayer->SetHittable(true);
    // The control manager keeps it.
    new TooltipManager(controlManager.Get());

    RegisterBMPBitmapCodec();
    ObjectFactory::Get()->RegisterSpecific(typeid(BitmapMask), Make<BitmapMaskFactory>());
    return true;
}

// Offers to switch to the compatibility level and quit. If that level is already set, there is
// nothing further to switch to and the user only gets a message.
void HandleGraphicsFailure()
{
    const String title = LocalizedString(String("GraphicFailureTitle")).GetText();
    const String text = LocalizedString(String("GraphicFailureText")).GetText();
    // The level stored below, 100, passes this test, so a failure after the switch does not offer
    // it again.
    if (ReadCompatibilityModeLevel() > 99)
    {
        ShowMessage(text, &title);
        return;
    }
    // Cancel goes on running: ending the process here would lose the user's work.
    if (!ShowConfirmation(text, &title))
        return;
    // Stored before the user is asked about quitting, so the new level remains in the preferences
    // even if the program goes on running.
    if (const RefPointer<Preferences> preferences = Preferences::Get())
    {
        preferences->SetPreference(String("CompatibilityModeLevel"), String("100"));
        preferences->RemovePreference(String("ImproperShutDown"));
        preferences->SetPreference(String("ShowCompatibilityModeWarningAtStartup"), String("yes"));
    }
    // The normal way out, so the user is asked to save the model first.
    Application* application = Application::Get();
    // ShouldTerminate can refuse, and then nothing is shut down. WillTerminate must run before
    // Quit.
    if (application && application->ShouldTerminate())
    {
        application->WillTerminate();
        application->Quit(0);
    }
}

} // namespace VARO

namespace VARO {

// Gives an empty string when there is no application, no user data folder, or no native path for
// it.
String GetGraphicsCrashMarkerPath()
{
    Application* application = Application::Get();
    const RefPointer<Directory> folder = application ? application->GetUserDataDirectory() : nullptr;
    const auto* native = dynamic_cast<const MacOSXDirectory*>(folder.Get());
    if (!native || native->GetNativePath().empty())
        return String();
    const std::string path = native->GetNativePath() + "/" + kCrashMarkerName;
    // The native path is taken as UTF-8, matching ToNative, which turns the text back into the
    // same bytes.
    return DecodeString(TextEncoding::UTF8, path.data(), static_cast<u32>(path.size()));
}

// Returns whether a marker was found, and in that case sets the compatibility level without
// asking, unlike HandleGraphicsFailure.
bool HandleGraphicsCrashMarker(const String& nativeMarkerPath)
{
    const std::string marker = ToNative(nativeMarkerPath);
    // Take comes before Install, so the answer concerns a marker left earlier and not the one set
    // up for this run.
    const bool crashed = GraphicsCrashMarker::Take(marker);
    if (crashed)
    {
        if (const RefPointer<Preferences> preferences = Preferences::Get())
        {
            preferences->SetPreference(String("CompatibilityModeLevel"), String("100"));
            preferences->SetPreference(String("ShowCompatibilityModeWarningAtStartup"), String("yes"));
        }
    }
    GraphicsCrashMarker::Install(marker);
    return crashed;
}

} // namespace VARO
