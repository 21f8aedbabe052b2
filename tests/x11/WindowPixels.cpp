// Writes the pixels of an X window, as the X server holds them, to standard
// output: window-pixels WINDOW_ID. Two pictures of a window are the same
// when their outputs are.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: window-pixels WINDOW_ID\n");
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "window-pixels: no X display\n");
        return 1;
    }
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr), &std::free);
    if (!geometry) {
        std::fprintf(stderr, "window-pixels: no window %s\n", argv[1]);
        return 1;
    }
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(x,
                            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width,
                                          geometry->height, ~0u),
                            nullptr),
        &std::free);
    if (!image) {
        std::fprintf(stderr, "window-pixels: the X server gave no pixels of %s\n", argv[1]);
        return 1;
    }
    std::printf("%ux%u\n", unsigned(geometry->width), unsigned(geometry->height));
    std::fwrite(xcb_get_image_data(image.get()), 1, size_t(xcb_get_image_data_length(image.get())), stdout);
    xcb_disconnect(x);
    return 0;
}
