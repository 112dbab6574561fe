#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSize>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

// The X side of a test that runs the built program as a child process on the test's own
// display: finds the program's top-level window by its process id, reads its pixels, types
// keys into it, moves the pointer and presses its buttons through the X server's test
// extension as a hand on the mouse does, and asks it to close as a window manager would.

namespace VARO {
namespace Testing {

class ProgramWindow
{
public:
    ProgramWindow()
    {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            connection = x11->connection();
    }

    bool HasDisplay() const { return connection != nullptr; }
    bool IsFound() const { return window.has_value(); }
    // For the next run of the program.
    void Forget() { window.reset(); }

    // Looks for the mapped top-level window of the process until one is found, then keeps it.
    bool Find(qint64 pid)
    {
        if (!window)
            window = FindWindowOf(pid);
        return window.has_value();
    }

    QImage Grab() const
    {
        return window ? QGuiApplication::primaryScreen()->grabWindow(*window).toImage() : QImage();
    }

    // Gives the window the keyboard focus, then presses and lets go of the key with the
    // modifiers held, as the X server delivers a typed key.
    void TypeKey(xcb_keycode_t key, uint16_t modifiers)
    {
        if (!window)
            return;
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, *window, XCB_CURRENT_TIME);
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)})
        {
            xcb_key_press_event_t event = {};
            event.response_type = type;
            event.detail = key;
            event.time = XCB_CURRENT_TIME;
            event.root = Root();
            event.event = *window;
            event.child = XCB_NONE;
            event.event_x = 10;
            event.event_y = 10;
            event.state = modifiers;
            event.same_screen = 1;
            const uint32_t mask = type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
            xcb_send_event(connection, false, *window, mask, reinterpret_cast<const char*>(&event));
        }
        xcb_flush(connection);
    }

    // Moves the pointer to the point of the window, as the mouse moves it.
    void MovePointerTo(int x, int y)
    {
        if (!window)
            return;
        const std::pair<int, int> origin = OriginOnScreen();
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Root(),
                            static_cast<int16_t>(origin.first + x), static_cast<int16_t>(origin.second + y), 0);
        xcb_flush(connection);
    }

    // Presses or lets go of a mouse button where the pointer is: 1 primary, 3 secondary.
    void SetButton(uint8_t button, bool down)
    {
        xcb_test_fake_input(connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        xcb_flush(connection);
    }

    // The window's height with its frame's menu bar; 0 before it is found.
    int Height()
    {
        if (!window)
            return 0;
        xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, *window), nullptr);
        const int height = reply ? reply->height : 0;
        free(reply);
        return height;
    }

    void AskToClose()
    {
        if (!window)
            return;
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = *window;
        event.type = Atom("WM_PROTOCOLS");
        event.data.data32[0] = Atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, false, *window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
    }

    // The window's size as the X server has it; empty before it is found.
    QSize Size() const
    {
        if (!window)
            return QSize();
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, *window), nullptr);
        const QSize size = reply ? QSize(reply->width, reply->height) : QSize();
        free(reply);
        return size;
    }

    // Sizes the window as another program may, past the window manager and its size hints.
    void Resize(int width, int height)
    {
        if (!window)
            return;
        const uint32_t values[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
        xcb_configure_window(connection, *window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(connection);
    }

    // The smallest size the window asks the desktop to keep (its normal size hints); empty when
    // it asks for none.
    QSize MinimumSizeHint()
    {
        if (!window)
            return QSize();
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, *window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
            nullptr);
        QSize least;
        constexpr uint32_t kMinimumSizeFlag = 1u << 4;
        if (reply && xcb_get_property_value_length(reply) >= 7 * 4)
        {
            const auto* hints = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            if ((hints[0] & kMinimumSizeFlag) != 0)
                least = QSize(static_cast<int>(hints[5]), static_cast<int>(hints[6]));
        }
        free(reply);
        return least;
    }

    // The title the desktop shows for the window; empty before it is found.
    std::string Title()
    {
        if (!window)
            return std::string();
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, *window, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 0, 1024),
            nullptr);
        std::string title;
        if (reply)
            title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        free(reply);
        return title;
    }

    // The mapped top-level window of the process, if it has one yet.
    std::optional<xcb_window_t> FindWindowOf(qint64 pid)
    {
        const xcb_atom_t pidAtom = Atom("_NET_WM_PID");
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, Root()), nullptr);
        if (!tree)
            return std::nullopt;
        std::optional<xcb_window_t> found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
        {
            if (PidOf(children[i], pidAtom) == pid && IsViewable(children[i]))
                found = children[i];
        }
        free(tree);
        return found;
    }

private:
    std::pair<int, int> OriginOnScreen()
    {
        xcb_translate_coordinates_reply_t* reply =
            xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, *window, Root(), 0, 0), nullptr);
        const std::pair<int, int> origin = reply ? std::pair<int, int>(reply->dst_x, reply->dst_y) : std::pair<int, int>(0, 0);
        free(reply);
        return origin;
    }

    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root; }

    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    qint64 PidOf(xcb_window_t candidate, xcb_atom_t pidAtom)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, candidate, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        free(reply);
        return pid;
    }

    bool IsViewable(xcb_window_t candidate)
    {
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, candidate), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return viewable;
    }

    xcb_connection_t* connection = nullptr;
    std::optional<xcb_window_t> window;
};

// The pixels of the process's window, or a null image while it shows none.
inline QImage PictureOfProgramWindow(qint64 pid)
{
    ProgramWindow window;
    if (!window.HasDisplay() || !window.Find(pid))
        return QImage();
    return window.Grab().convertToFormat(QImage::Format_RGB32);
}

} // namespace Testing
} // namespace VARO
