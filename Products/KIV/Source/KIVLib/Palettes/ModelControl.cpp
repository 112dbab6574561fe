#include "KIVLib/Palettes/ModelControl.h"

#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlKitServices.h"
#include "UI/ControlRenderContext.h"
#include "UI/RenderControlManager.h"

#include <algorithm>

namespace VARO {

namespace {

const char* const kPlaceholderPicture = "Graphics/EditScreen/ModelCaching.png";
constexpr int kTurningButton = 1;

} // namespace

ModelControl::ModelControl(ControlManager* owner, BrickConnectSceneManager* scenes)
    : RenderControl(owner), sceneManager(scenes), meshSource(scenes), meshes(&meshSource)
{
}

ModelControl::~ModelControl() = default;

void ModelControl::FinalRelease()
{
    CancelRequest();
    RenderControl::FinalRelease();
}

void ModelControl::OnMouseEnter(const Vector2& point)
{
    SetCursorShape(GetCursorShape(), false);
    RenderControl::OnMouseEnter(point);
}

void ModelControl::OnMousePressed(const Vector2& point, int button)
{
    if (button == kTurningButton)
        lastMousePosition = point;
    RenderControl::OnMousePressed(point, button);
}

void ModelControl::OnMouseMoved(const Vector2& point)
{
    const bool turning = (GetPressedButtons() & (1u << kTurningButton)) != 0;
    if (turning && point != lastMousePosition)
    {
        Vector2 angles = viewAngles;
        angles.y += (lastMousePosition.x - point.x) * kTurnPerPixel;
        angles.x += (lastMousePosition.y - point.y) * kTurnPerPixel;
        angles.x = std::clamp(angles.x, -kMaximumPitch, kMaximumPitch);
        SetViewAngles(angles);
    }
    lastMousePosition = point;
    RenderControl::OnMouseMoved(point);
}

void ModelControl::Show()
{
    SetInteractionFlags(GetInteractionFlags() | InteractionMouse);
    SetActive(true);
    SetEnable(true);
    SetVisible(true);
    SetTransparent(true);
    if (!GetImageTexture())
        Invalidate(false);
}

void ModelControl::SetViewAngles(const Vector2& angles)
{
    if (angles == viewAngles)
        return;
    viewAngles = angles;
    Invalidate(false);
}

void ModelControl::Clear()
{
    CancelRequest();
    meshes.Clear();
    Invalidate(false);
}

void ModelControl::CancelRequest()
{
    if (lazyLoadId != 0 && sceneManager)
        sceneManager->CancelLazyLoad(lazyLoadId);
    lazyLoadId = 0;
}

void ModelControl::RequestLazyLoad(BrickConnectSceneManager::LazyLoadData& data)
{
    CancelRequest();
    loadFailed = false;
    if (!sceneManager)
        return;
    data.callback = this;
    lazyLoadId = sceneManager->AddLazyLoad(data);
    if (meshes.IsEmpty() && lazyLoadId != 0)
        LoadPlaceholder();
}

void ModelControl::LoadPlaceholder()
{
    if (placeholder)
        return;
    ControlKitServices* services = ControlKitServices::Get();
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    if (services && renderManager)
        placeholder = services->LoadTexture(String(kPlaceholderPicture), renderManager->GetRender());
}

bool ModelControl::OnGeometryLoaded()
{
    InvalidateUnlessRequesting();
    return true;
}

void ModelControl::OnGeometryLoadFailed()
{
    lazyLoadId = 0;
    meshes.Clear();
    loadFailed = true;
    InvalidateUnlessRequesting();
}

bool ModelControl::OnLazyLoaded(BrickConnectSceneManager::LazyLoadData&)
{
    return OnGeometryLoaded();
}

void ModelControl::OnLazyLoadFailed(BrickConnectSceneManager::LazyLoadData&)
{
    OnGeometryLoadFailed();
}

void ModelControl::InvalidateUnlessRequesting()
{
    if (!requestingGeometry)
        Invalidate(false);
}

bool ModelControl::GetPlaceholderPiece(Rect& piece) const
{
    if (!meshes.IsEmpty() || !placeholder || (lazyLoadId == 0 && !loadFailed))
        return false;
    const float x = loadFailed ? kPlaceholderPiece : 0.0f;
    piece = Rect(x, 0.0f, x + kPlaceholderPiece, kPlaceholderPiece);
    return true;
}

void ModelControl::Draw(ControlRenderContext& context)
{
    RenderControl::Draw(context);
    if (meshes.IsEmpty() && lazyLoadId == 0 && !loadFailed)
    {
        requestingGeometry = true;
        RequestGeometry();
        requestingGeometry = false;
    }
}

} // namespace VARO
