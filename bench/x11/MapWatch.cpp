// Starts a program and tells when each of its windows first appears on the
// X display: mapped by the server, and painted by the program.
//
//   map_watch COUNT TIMEOUT_MS PROGRAM [ARGUMENTS...]
//
// Before the program starts, the watcher asks the server for the creation
// and mapping of every top-level window, and puts a damage monitor on each
// window as soon as it is created, so no drawing can slip past. The clock
// starts just before the fork. For each window that is mapped and then
// drawn into, one line goes to standard output:
//
//   window 0x200004 mapped 142.31 painted 148.97 cpu 61.20 pid 4242
//
// (milliseconds since the start; cpu is the time the program's threads,
// ended ones included, had been on a processor when the drawing was seen,
// read from its CPU clock; pid is the program's). After COUNT
// windows the watcher prints "pid N" and leaves the program running until
// its own standard input closes; then it ends the program and exits. After
// TIMEOUT_MS without the windows it kills the program and fails. Meant for a private display, such
// as one of Xvfb, where the program's are the only windows.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Milliseconds on a processor of every thread of a process so far, those
// that have ended included: the process's CPU clock.
double cpuOf(pid_t pid)
{
    clockid_t clock{};
    timespec t{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0)
        return -1;
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Window
{
    xcb_damage_damage_t damage = 0;
    double mapped = -1;
    bool reported = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s COUNT TIMEOUT_MS PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const int wanted = std::atoi(argv[1]);
    const double timeout = std::atof(argv[2]);

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "map_watch: cannot open the display\n");
        return 2;
    }
    const xcb_query_extension_reply_t *damageExtension = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!damageExtension || !damageExtension->present) {
        std::fprintf(stderr, "map_watch: the display has no DAMAGE extension\n");
        return 2;
    }
    std::free(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    const auto damageNotify = static_cast<std::uint8_t>(damageExtension->first_event + XCB_DAMAGE_NOTIFY);

    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    // A round trip: the server has taken the request before the program starts.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    // The program gets a connection of its own, not the watcher's.
    fcntl(xcb_get_file_descriptor(connection), F_SETFD, FD_CLOEXEC);
    const double start = now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[3], argv + 3);
        std::perror("map_watch: exec");
        _exit(127);
    }

    std::map<xcb_window_t, Window> windows;
    int reported = 0;
    pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (reported < wanted) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "map_watch: the program ended first\n");
            return 1;
        }
        const double left = timeout - (now() - start);
        if (left <= 0) {
            std::fprintf(stderr, "map_watch: %d of %d windows in %.0f ms\n", reported, wanted, timeout);
            kill(child, SIGKILL);
            return 1;
        }
        xcb_generic_event_t *event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection))
                return 1;
            poll(&watched, 1, left < 100 ? int(left) + 1 : 100);
            continue;
        }
        const double at = now() - start;
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            Window &w = windows[created->window];
            w.damage = xcb_generate_id(connection);
            xcb_damage_create(connection, w.damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(connection);
        } else if (type == XCB_MAP_NOTIFY) {
            const auto *mapped = reinterpret_cast<xcb_map_notify_event_t *>(event);
            windows[mapped->window].mapped = at;
        } else if (type == damageNotify) {
            const auto *damaged = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            auto found = windows.find(damaged->drawable);
            if (found != windows.end() && found->second.mapped >= 0 && !found->second.reported) {
                found->second.reported = true;
                ++reported;
                std::printf("window 0x%x mapped %.2f painted %.2f cpu %.2f pid %d\n", unsigned(found->first),
                            found->second.mapped, at, cpuOf(child), int(child));
                std::fflush(stdout);
            }
            if (found != windows.end())
                xcb_damage_subtract(connection, damaged->damage, XCB_NONE, XCB_NONE);
            xcb_flush(connection);
        }
        std::free(event);
    }
    std::printf("pid %d\n", int(child));
    std::fflush(stdout);
    xcb_disconnect(connection);

    char buffer[256];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    return 0;
}
