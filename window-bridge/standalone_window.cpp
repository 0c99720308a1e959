/*
 * Runs an editor in its own SDL window on X11 and records the exit status in the loop context.
 * run_window starts SDL's video subsystem with its hints, and run_on_display picks the scale,
 * opens the window and guards it. run_on_display then opens the editor into the window and hands
 * it to run_events. run_events waits for events until the next tick and feeds visibility and
 * translated events to the editor. It draws a frame at each tick until a quit, a close or a stop
 * request. Order matters: drops are refused before the window is made, sent events are filtered
 * after, and the host's resize handler is cleared before the window is destroyed.
 */
#include "window-bridge/standalone_window.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/saturate.hpp"
#include "framework/editor_window_state.hpp"
#include "framework/logger.hpp"
#include "window-bridge/button_position.hpp"
#include "window-bridge/desktop_scale.hpp"
#include "window-bridge/display_loss.hpp"
#include "window-bridge/sdl_window.hpp"
#include "window-bridge/sent_events.hpp"
#include "window-bridge/window_placement.hpp"
#include "window-bridge/window_sight.hpp"

namespace ostrel {
namespace {

// The shortest interval between frames, about 66 frames per second at most.
constexpr auto kTick = std::chrono::milliseconds(15);

const auto& log() {
    static const auto kLogger = fw::log_target("window");
    return kLogger;
}

// Without an X11 display SDL would pick a driver whose windows the renderer
// cannot draw on; the user needs to hear where the program can run.
std::string no_display_text(const std::string& program) {
    // When DISPLAY is set, the message names it together with SDL's error; when it is unset or
    // empty, the message says so.
    const char* display = std::getenv("DISPLAY");
    const std::string where = display != nullptr && *display != '\0'
                                  ? fmt::format("at DISPLAY={} ({})", display, SDL_GetError())
                                  : std::string("(DISPLAY is not set)");
    return fmt::format(
        "cannot open the editor window: no X11 display was found {}; run {} in a desktop "
        "session, or under xvfb-run -a",
        where, program);
}

// Logical size to pixels, never below 1: 800 at scale 1.25 gives 1000, and 0 gives 1.
int pixels(std::uint32_t logical, float scale) {
    return std::max(1, saturating_round<int>(double(logical) * scale));
}

// What the window's events are followed for as they are polled.
struct Followers {
    WindowSight sight;
    ButtonPosition buttons;
};

// Collects what arrived before the next tick (waiting at most until then).
// System events are followed as they come and not kept: their messages last
// only until the next poll.
std::vector<SDL_Event> next_events(Clock::time_point tick, Followers& f) {
    std::vector<SDL_Event> batch;
    auto take = [&](SDL_Event& e) {
        window_sight_follow(f.sight, e);
        button_position_follow(f.buttons, e);
        if (e.type != SDL_SYSWMEVENT) batch.push_back(e);
    };
    // A tick already past gives a wait of 0, so SDL only checks the queue once.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(tick - Clock::now());
    SDL_Event e;
    // When the wait times out with nothing queued, the batch is empty; otherwise the first event
    // is taken and the rest of the queue is drained without waiting.
    if (SDL_WaitEventTimeout(&e, std::max<int>(0, static_cast<int>(wait.count())))) {
        take(e);
        while (SDL_PollEvent(&e)) take(e);
    }
    return batch;
}

// A tick per frame of the display, and none sooner than kTick apart:
// painting faster than the screen shows frames only burns CPU.
Clock::duration tick_interval(SDL_Window* window) {
    SDL_DisplayMode mode;
    // When the refresh rate is unknown, the interval is kTick.
    if (SDL_GetWindowDisplayMode(window, &mode) != 0 || mode.refresh_rate <= 0) return kTick;
    const auto frame = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / mode.refresh_rate));
    // 60 Hz gives about 16.7 ms, which is kept; 144 Hz gives about 6.9 ms, which is raised to 15
    // ms.
    return std::max<Clock::duration>(kTick, frame);
}

// The command line's factor, else the desktop's, read once as the window
// opens.
float window_scale(std::optional<float> dpi_scale) {
    // An explicit factor wins, and the desktop is not consulted at all.
    if (dpi_scale) {
        log()->info("window scale factor {} (from --dpi-scale)", *dpi_scale);
        return *dpi_scale;
    }
    const DesktopScale desktop = desktop_scale(std::getenv("GDK_SCALE"), x11_resources());
    for (const std::string& w : desktop.warnings) log()->warn("{}", w);
    log()->info("window scale factor {} (from {})", desktop.factor, desktop.source);
    return desktop.factor;
}

void run_events(SDL_Window* window, const fw::StopRequest& stop) {
    const Uint32 id = SDL_GetWindowID(window);
    SdlEditorWindow* w = sdl_lookup(id);
    // A window with no editor registered for it returns at once.
    if (!w) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const float scale = w->ops->scale();
    // Gives the editor the window's pixel and logical size before any SDL event arrives.
    handle_event(*w->editor, WinResized{ImVec2(width / scale, height / scale), std::uint32_t(width),
                                        std::uint32_t(height), scale});
    const Clock::duration interval = tick_interval(window);
    Followers followers{window_sight_watch(window), button_position_watch(window)};
    Clock::time_point tick = Clock::now();
    bool closed = false;
    while (!closed && !stop.stopping()) {
        const std::vector<SDL_Event> batch = next_events(tick, followers);
        // Visibility is updated on every pass, even when the batch is empty.
        set_window_visible(*w->editor, window_seen(followers.sight));
        // A quit still lets the batch's events reach the editor before the loop ends.
        closed = std::any_of(batch.begin(), batch.end(),
                             [](const SDL_Event& e) { return e.type == SDL_QUIT; });
        for (const WindowEvent& e : translate_sdl_events(batch, scale)) {
            handle_event(*w->editor, e);
            if (std::holds_alternative<WinWillClose>(e)) closed = true;
        }
        if (closed || w->ops->close_requested()) break;
        const auto now = Clock::now();
        // Events that arrive before the tick are handled without drawing; the next wait covers the
        // time left.
        if (now < tick) continue;
        draw_frame(*w->editor);
        tick += interval;
        // After a stall, ticks are not caught up: with a 16 ms interval, a tick at 100 drawn at
        // 150 becomes 166 rather than 116.
        if (tick < now) tick = now + interval;
        // A close asked for while drawing ends the loop before another wait.
        if (w->ops->close_requested()) break;
    }
}

// The window at the editor's size, where the display's usable area holds it.
SDL_Window* open_window(const std::string& title, fw::WindowSize size, float scale) {
    const int width = pixels(size.first, scale), height = pixels(size.second, scale);
    ScreenRect at{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
    // Only display 0's area is used; without it, the window opens centred at its full size.
    if (const auto area = sdl_usable_area(0)) {
        at = place_new_window(width, height, *area);
        if (at.width != width || at.height != height)
            log()->info(
                "the window opens at {} x {} pixels, inside the display's usable area of {} x {} "
                "at ({}, {}), instead of {} x {}",
                at.width, at.height, area->width, area->height, area->x, area->y, width, height);
    }
    return SDL_CreateWindow(title.c_str(), at.x, at.y, at.width, at.height, SDL_WINDOW_SHOWN);
}

// With the video subsystem running; the exit status.
int run_on_display(fw::WindowLoopContext& c) {
    fw::StopRequest& stop = *c.stop;
    DisplayLossGuard display_loss(c.before_forced_exit);
    const float scale = window_scale(c.dpi_scale);
    c.editor->set_scale(scale);
    // Has to come before the window is made so the window never offers to take drops.
    announce_no_drops();
    SDL_Window* window = open_window(c.title, c.editor->size(), scale);
    if (!window) {
        log()->error("cannot open a window: {}", SDL_GetError());
        return 1;
    }
    drop_untrusted_events(window);
    if (const auto x11 = sdl_x11_handles(window)) display_loss.watch(x11.value().display);
    fw::Editor* editor = c.editor;
    if (c.host) {
        // The handler captures the window, so it is cleared below before the window is destroyed.
        c.host->set_resize_handler([editor, window, scale] {
            const auto [ew, eh] = editor->size();
            sdl_resize_inside(window, pixels(ew, scale), pixels(eh, scale));
            return true;
        });
    }
    stop.enter("opening the editor");
    // A stop already requested skips opening the editor and still gives status 0.
    auto handle = stop.stopping()
                      ? nullptr
                      : editor->open(fw::ParentWindow{SDL_GetWindowID(window)}, c.context);
    // Status 1 only when opening the editor failed without a stop request.
    const int status = handle || stop.stopping() ? 0 : 1;
    stop.enter("running");
    if (handle) run_events(window, stop);
    if (c.host) c.host->set_resize_handler(nullptr);
    // The editor is released before the window it drew into is destroyed.
    handle.reset();
    SDL_DestroyWindow(window);
    return status;
}

int run_window(fw::WindowLoopContext& c) {
    fw::StopRequest& stop = *c.stop;
    if (!c.editor) {
        stop.enter("running");
        // With no editor, this only blocks until `requested` stops being false.
        stop.requested.wait(false);
        return 0;
    }
    stop.enter("opening the window");
    // The runner owns SIGINT, SIGTERM and SIGHUP.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Hints are set before the subsystem starts: the compositor is left on, and a click that
    // focuses the window also reaches it.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");  // SDL_VIDEODRIVER still wins
    // Failure here is reported as a missing X11 display, with how to run the program.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log()->error("{}", no_display_text(c.title));
        return 1;
    }
    const int status = stop.stopping() ? 0 : run_on_display(c);
    // Video is shut down whatever run_on_display returned.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return status;
}
}  // namespace

void standalone_window_loop(fw::WindowLoopContext& c) { c.exit_status = run_window(c); }

// The last argument 0 keeps any value the user already set.
void set_window_environment() { setenv("MESA_SHADER_CACHE_DISABLE", "true", 0); }

}  // namespace ostrel
