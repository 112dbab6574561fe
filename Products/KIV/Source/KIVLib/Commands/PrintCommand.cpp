/*
 * Prints the model in one pass: a side is worked out from the root layer's size, the print dialog
 * is shown, the picture is rendered into memory and then drawn on a single page. Buffer, surface
 * and printed image share that side and must agree on 3 bytes a pixel without row padding. The
 * observed view is what gets rendered, while sizeSource only leads to the window's size.
 */
#include "KIVLib/Commands/PrintCommand.h"

#include "Base/Geometry/IntRect.h"
#include "Base/Geometry/IntVector2.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Commands/CommandAlerts.h"
#include "Platform/Qt/PrintJob.h"
#include "Platform/Qt/Window.h"
#include "UI/ControlManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VARO {

namespace {

// Must stay a power of two, because GetPictureSide rounds with a bit mask made from it.
constexpr u32 kSideStep = 16;
constexpr u32 kBytesPerPixel = 3;

} // namespace

PrintCommand::PrintCommand(Window* mainWindow, BrickConnectSceneControl* view)
    : Command(true, false), window(mainWindow), sizeSource(view)
{
    if (view)
        BrickConnectSceneControlObserver::Connect(view);
    UpdateCommandEnable();
}

void PrintCommand::FinalRelease()
{
    BrickConnectSceneControlObserver::Disconnect();
    Command::FinalRelease();
}

u32 PrintCommand::GetPictureSide(float width, float height)
{
    const float shorter = std::min(std::min(width, height), kMaximumSide);
    // The negated comparison also returns 0 when the shorter side is NaN, which must not reach the
    // integer cast.
    if (!(shorter >= static_cast<float>(kSideStep)))
        return 0;
    const u32 side = static_cast<u32>(std::trunc(shorter));
    // Clearing the low four bits rounds down: 1000 by 700 gives 700 and then 688, while 3000 by
    // 2500 is capped at 2048.
    return side & ~(kSideStep - 1);
}

bool PrintCommand::RenderPicture(BrickConnectSceneControl& view, u32 side, std::vector<u8>& pixels)
{
    // Widened before multiplying; the largest side, 2048, takes 12,582,912 bytes.
    pixels.assign(static_cast<std::size_t>(side) * side * kBytesPerPixel, 0);
    BrickConnectSceneControl::ImageSurface surface;
    surface.width = side;
    surface.height = side;
    surface.format = PixelFormats::R8G8B8;
    surface.pixels = pixels.data();
    return view.RenderImage(surface, nullptr, true, false);
}

void PrintCommand::Do()
{
    BrickConnectSceneControl* view = BrickConnectSceneControlObserver::GetSubject();
    if (!view || !sizeSource || RefuseWhileModelLoads(view))
        return;
    const ControlManager* controls = sizeSource->GetManager();
    const Control* root = controls ? controls->GetRootLayer() : nullptr;
    if (!root)
        return;
    // A window too small for one step of 16 pixels gives no picture to print.
    const u32 side = GetPictureSide(root->GetSize().x, root->GetSize().y);
    if (side == 0)
        return;

    const RefPointer<PrintJob> job = Make<PrintJob>();
    bool accepted = false;
    // Neither a failed dialog nor a declined one has begun a document yet, so there is nothing to
    // cancel.
    if (!job->ShowPrintDialog(window.Get(), accepted) || !accepted)
        return;
    if (!job->BeginDocument(String("KIV Print Screenshot")))
        return;
    IntVector2 page;
    job->GetPageSize(page);
    const s32 square = std::min(page.x, page.y);

    std::vector<u8> pixels;
    // A picture that was not rendered is never printed.
    if (!RenderPicture(*view, side, pixels))
    {
        // The document has begun by now, so leaving takes a Cancel, as after a failed draw below.
        job->Cancel();
        return;
    }
    job->BeginPage();
    PrintJob::Image image;
    image.width = side;
    image.height = side;
    image.bytesPerRow = side * kBytesPerPixel;
    image.pixels = pixels.data();
    if (job->DrawImage(IntRect(0, 0, square, square), image))
    {
        job->EndPage();
        job->EndDocument();
    }
    else
    {
        job->Cancel();
    }
}

void PrintCommand::UpdateCommandEnable()
{
    const BrickConnectSceneControl* view = BrickConnectSceneControlObserver::GetSubject();
    SetEnable(view && !view->Empty());
}

void PrintCommand::OnElementsChanged()
{
    UpdateCommandEnable();
}

} // namespace VARO
