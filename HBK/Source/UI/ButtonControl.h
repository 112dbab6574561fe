#pragma once

#include "Base/BasicArray.h"
#include "Base/Color.h"
#include "Base/Geometry/Rect.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "UI/RenderControl.h"

namespace VARO {

class Font;
class Texture;

// The push button and the base of every button-like control: one appearance
// per visual state, a small state machine driven by the mouse and the
// enabled state, and a hit test over the whole rectangle.
class ButtonControl : public RenderControl
{
public:
    enum State : u32
    {
        StateUp = 0,
        StateOver = 1,
        StateDown = 2,
        StateDisabled = 3,
    };
    static constexpr u32 StateCount = 4;

    // The appearance of one state.
    struct StateDescription
    {
        RefPointer<Texture> texture;
        // In texels.
        Rect imageRect;
        // Straight alpha; the control premultiplies.
        Color color{1.0f, 1.0f, 1.0f, 1.0f};
        bool transparent = true;
        RefPointer<Font> font;
        String text;
        u32 cursorShape = 1;
    };

    explicit ButtonControl(ControlManager* manager);
    ~ButtonControl() override;

    bool OnCreate() override;
    // OnCreate, then Control::Create with the same arguments.
    virtual bool Create(Control* parent, Control* after, u32 style, const Rect& rectangle, u32 interactionFlags,
                        bool hittable);

    void OnHidden() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnMouseEnter(const Vector2& point) override;
    void OnMouseLeave(const Vector2& point) override;
    void OnMousePressed(const Vector2& point, int button) override;
    void OnMouseReleased(const Vector2& point, int button) override;

    // False, and nothing changed, for an index outside the descriptions.
    bool SetStateDescription(int index, const StateDescription& description);
    // Null for an index outside the descriptions.
    StateDescription* GetStateDescription(int index);
    void GetStateDescriptions(BasicArray<StateDescription>& descriptions) const;
    void SetStateDescriptions(const BasicArray<StateDescription>& descriptions);
    u32 GetStateDescriptionCount() const { return stateDescriptions.GetSize(); }
    // False, and nothing changed, for a state or index out of range.
    bool SetStateDescriptionIndex(int state, int index);
    // -1 for a state out of range.
    int GetStateDescriptionIndex(int state) const;

    // The loader's pictures base + ".up", ".over", ".down" and ".disabled" for the four states.
    void SetStateImages(const String& baseName);

    // Every description's text or font.
    void SetText(const String& text) override;
    void SetFont(Font* font) override;

    int GetState() const { return static_cast<int>(state); }
    virtual void UpdateAppearance();

    // Composite buttons show images and texts on child controls; null means the button.
    void SetImageControl(RenderControl* control) { imageControl = control; }
    void SetTextControl(RenderControl* control) { textControl = control; }

private:
    void ChangeState(u32 newState);

    BasicArray<StateDescription> stateDescriptions;
    u32 state = StateDisabled;
    u32 stateToDescription[StateCount] = {0, 1, 2, 3};
    RenderControl* imageControl = nullptr;
    RenderControl* textControl = nullptr;
};

} // namespace VARO
