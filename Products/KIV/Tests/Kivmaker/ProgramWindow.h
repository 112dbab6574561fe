#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// The picture of a running program's window, read from outside on the test's X display.

namespace VARO {
namespace Testing {

// Frees an xcb reply when it goes out of scope.
struct XcbReplyFree
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, XcbReplyFree>;

// The mapped top-level window whose _NET_WM_PID is `pid`, or XCB_WINDOW_NONE.
inline xcb_window_t MappedWindowOfProcess(xcb_connection_t* connection, qint64 pid)
{
    const char* pidName = "_NET_WM_PID";
    const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(pidName)), pidName), nullptr));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr));
    if (!atom || !tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t* windows = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
    {
        const XcbReply<xcb_get_property_reply_t> owner(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, windows[i], atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, windows[i]), nullptr));
        const bool ownedByProcess = owner && xcb_get_property_value_length(owner.get()) == 4 &&
                                    *static_cast<const uint32_t*>(xcb_get_property_value(owner.get())) == pid;
        if (ownedByProcess && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            return windows[i];
    }
    return XCB_WINDOW_NONE;
}

// The window's pixels, or a null image when the process shows no window.
inline QImage PictureOfProgramWindow(qint64 pid)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return QImage();
    const xcb_window_t window = MappedWindowOfProcess(x11->connection(), pid);
    if (window == XCB_WINDOW_NONE)
        return QImage();
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace Testing
} // namespace VARO
