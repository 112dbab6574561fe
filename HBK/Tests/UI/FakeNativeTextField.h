/*
 * Stands in for the native text field so that controls can be tested without a desktop. While a
 * scope object lives, the factory it installs hands out fake fields and keeps a reference to each.
 * A test reads from the fake what the control has set, and plays the user through Type and
 * PressReturn, which call back into the client.
 */
#pragma once

#include "Platform/Qt/Font.h"
#include "Platform/Qt/NativeTextField.h"
#include "Platform/Qt/NativeTextFieldClient.h"

#include <vector>

namespace VARO::Testing {

// A native text field without a desktop: keeps what it is told, and lets a
// test type into it and press Return.
class FakeNativeTextField : public NativeTextField
{
public:
    explicit FakeNativeTextField(NativeTextFieldClient* textClient) : client(textClient) {}

    // From here on typing still changes the text, but nobody is told.
    void ForgetClient() override { client = nullptr; }
    void SetFrame(const Rect& newFrame) override { frame = newFrame; }
    Rect GetFrame() const override { return frame; }
    void SetHidden(bool isHidden) override { hidden = isHidden; }
    void SetEditable(bool isEditable) override { editable = isEditable; }
    // Does not notify the client; only Type does.
    void SetText(const String& newText) override { text = newText; }
    String GetText() const override { return text; }
    bool SetFont(Font* newFont) override
    {
        // A refused null leaves the previous font in place.
        if (newFont == nullptr)
            return false;
        font = newFont;
        return true;
    }
    float GetFontLineHeight() const override { return 16.0f; }
    void SetInputType(u32 type) override { inputType = type; }
    void TakeFocus() override { ++focusTaken; }

    // What the user does.
    void Type(const String& typed)
    {
        // Replaces the whole text, and does so before the callback, so that a client reading
        // GetText sees the new value.
        text = typed;
        if (client != nullptr)
            client->OnNativeTextChanged();
    }
    void PressReturn()
    {
        if (client != nullptr)
            client->OnNativeTextEntered();
    }

    NativeTextFieldClient* client;
    Rect frame;
    bool hidden = true;
    bool editable = false;
    String text;
    RefPointer<Font> font;
    u32 inputType = 0;
    int focusTaken = 0;
};

// Installs a factory of fake fields for the test's lifetime; `refuse` makes
// every window one without a native side.
class FakeNativeTextFieldScope
{
public:
    explicit FakeNativeTextFieldScope(bool refuseFields = false)
    {
        NativeTextField::SetFactory([this](Window*, NativeTextFieldClient* client) {
            // Read at each call, so a test can change `refuse` midway.
            if (refuse)
                return RefPointer<NativeTextField>();
            RefPointer<FakeNativeTextField> field = Make<FakeNativeTextField>(client);
            made.push_back(field);
            return RefPointer<NativeTextField>(field.Get());
        });
        refuse = refuseFields;
    }
    ~FakeNativeTextFieldScope() { NativeTextField::SetFactory(nullptr); }
    // The factory holds this object's address, and a copy's destructor would remove the factory
    // too early.
    FakeNativeTextFieldScope(const FakeNativeTextFieldScope&) = delete;
    FakeNativeTextFieldScope& operator=(const FakeNativeTextFieldScope&) = delete;

    // Null until a field is made; refused requests add none.
    FakeNativeTextField* Last() const { return made.empty() ? nullptr : made.back().Get(); }

    bool refuse = false;
    std::vector<RefPointer<FakeNativeTextField>> made;
};

} // namespace VARO::Testing
