// The least a program can do for a click: a bare xcb window that puts one square per click.
//
// bench/click-time.py times the game's click-to-repaint against it: a fixed 672 x 544 window
// whose every left release below the top 20-pixel band puts a 42 x 42 square, in the next of
// two greys, on the board square under the pointer, straight from the event to the server.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

int main() {
    constexpr int width = 672, height = 544, top = 20, square = 42;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen->white_pixel,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                        XCB_EVENT_MASK_BUTTON_RELEASE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);
    xcb_map_window(connection, window);
    xcb_flush(connection);

    // Four bytes a pixel, as a 24-bit screen holds them.
    std::vector<std::uint32_t> pixels(square * square);
    bool dark = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_BUTTON_RELEASE) {
            const auto* release = reinterpret_cast<xcb_button_release_event_t*>(event);
            if (release->detail == 1 && release->event_y >= top && release->event_x >= 0 &&
                release->event_x < width && release->event_y < height) {
                dark = !dark;
                std::fill(pixels.begin(), pixels.end(), dark ? 0x404040u : 0xc0c0c0u);
                xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, square, square,
                              static_cast<std::int16_t>(release->event_x / square * square),
                              static_cast<std::int16_t>(
                                  top + (release->event_y - top) / square * square),
                              0, screen->root_depth, square * square * 4,
                              reinterpret_cast<const std::uint8_t*>(pixels.data()));
                xcb_flush(connection);
            }
        }
        std::free(event);
    }
    xcb_disconnect(connection);
    return 0;
}
