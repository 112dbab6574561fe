#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "KIVLib/Core/KIVApplicationObserver.h"
#include "KIVLib/Palettes/StorageSceneControl.h"
#include "Storage/Path.h"
#include "UI/ControlObserver.h"
#include "UI/MatrixLayoutControl.h"
#include "UI/RenderControl.h"

namespace VARO {

class BrickConnectSceneControl;
class BrickConnectSceneManager;
class Texture;

// The start screen's grid of the model files opened last, newest first: a framed picture of
// each model with its file name below. A click with the primary button opens the model.
// Filled from the application's list once; then follows every model the application opens.
class RecentModelsControl : public MatrixLayoutControl, public KIVApplicationObserver
{
public:
    static constexpr u32 kMaximumItems = 6;

    // One model file of the list.
    class RecentModelControl : public RenderControl, public ControlObserver
    {
    public:
        static constexpr float kNameBand = 20.0f;
        static constexpr float kTextInset = 6.0f;

        explicit RecentModelControl(ControlManager* owner);
        ~RecentModelControl() override;
        RecentModelControl(const RecentModelControl&) = delete;
        RecentModelControl& operator=(const RecentModelControl&) = delete;

        void FinalRelease() override;

        // False when the item or its picture cannot be made.
        bool Create(RecentModelsControl* list, const Path& modelPath);
        virtual void Highlight();
        virtual void Unhighlight();

        void OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize) override;
        void OnMouseEnter(const Vector2& point) override;
        void OnMouseLeave(const Vector2& point) override;
        void OnMouseClicked(const Vector2& point, int button) override;

        // ControlObserver: the picture's mouse.
        void OnMouseEnter(Control* sender, const Vector2& point) override;
        void OnMouseLeave(Control* sender, const Vector2& point) override;
        void OnMouseClicked(Control* sender, const Vector2& point, int button) override;

        const Path& GetPath() const { return path; }
        StorageSceneControl* GetPicture() const { return picture.Get(); }

    private:
        bool CreatePicture(RecentModelsControl& list);
        void CreateFrameAndName(RecentModelsControl& list);
        void OpenModel();

        RefPointer<StorageSceneControl> picture;
        Path path;
    };

    using Items = BasicArray<RefPointer<RecentModelControl>>;

    RecentModelsControl(ControlManager* owner, BrickConnectSceneControl* view);
    ~RecentModelsControl() override;
    RecentModelsControl(const RecentModelsControl&) = delete;
    RecentModelsControl& operator=(const RecentModelsControl&) = delete;

    void FinalRelease() override;

    // False when the skin cannot be loaded.
    virtual bool Create();
    // Puts the file at the front, once; the oldest item goes beyond six.
    virtual void AddRecentModel(const Path& path);

    // KIVApplicationObserver.
    void OnRecentModelsChanged(const Path& path) override;

    const Items& GetItems() const { return items; }
    BrickConnectSceneManager* GetSceneManager() const { return sceneManager; }
    Texture* GetSkin() const { return skin.Get(); }

private:
    void Fill();
    // An item for the file, or null (with the reason written to the trace) when it cannot be shown.
    RefPointer<RecentModelControl> MakeItem(const String& entry);
    RefPointer<RecentModelControl> MakeItem(const Path& path);
    void ShowItems();
    // Dropped items may be handling the click that opened their model: they go at the end
    // of the update.
    void DropItem(u32 index);

    BrickConnectSceneManager* sceneManager;
    Items items;
    RefPointer<Texture> skin;
};

} // namespace VARO
