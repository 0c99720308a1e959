// The windowed reference of the whole-program benchmarks: Dear ImGui's own
// SDL2 and OpenGL ES 3 backends painting the toolkit's demo window at the
// pace of Ostrel's window, while a thread meters silence through libebur128
// in 256-frame stereo blocks at 48 kHz and real-time pace, as the dummy
// backend feeds the program. What Ostrel's process uses beyond this is what
// its own panels, meter and renderer cost.
//
//   window_reference WIDTH HEIGHT PAINTED
//
// Opens a WIDTH x HEIGHT window and creates the file PAINTED once its first
// frame is swapped. Runs until SIGTERM or SIGINT, then exits 0; exits 1 with
// a line on standard error when anything fails.
#include <SDL.h>
#include <ebur128.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <signal.h>

#include <GLES3/gl3.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/reference_meter_mode.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kBlock = 256;
constexpr unsigned kRate = 48000;
constexpr auto kTick = std::chrono::milliseconds(15);

std::atomic<bool> stopping{false};

void request_stop(int) { stopping = true; }

int fail(const std::string& what) {
    std::fprintf(stderr, "window_reference: %s\n", what.c_str());
    return 1;
}

// Silence through libebur128, one block per block's duration from the start;
// false when libebur128 refuses one.
bool meter_silence() {
    ebur128_state* st = ebur128_init(2, kRate, ostrel::bench::kReferenceMode);
    if (!st) return false;
    const std::vector<float> block(2 * kBlock, 0.0f);
    const auto period = std::chrono::duration<double>(double(kBlock) / kRate);
    const auto start = Clock::now();
    bool fed = true;
    for (std::uint64_t n = 1; fed && !stopping; ++n) {
        fed = ebur128_add_frames_float(st, block.data(), kBlock) == EBUR128_SUCCESS;
        std::this_thread::sleep_until(start +
                                      std::chrono::duration_cast<Clock::duration>(period * n));
    }
    ebur128_destroy(&st);
    return fed;
}

// One tick per frame of the display, none sooner than kTick apart: the pace
// of Ostrel's window.
Clock::duration tick_interval(SDL_Window* window) {
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window, &mode) != 0 || mode.refresh_rate <= 0) return kTick;
    return std::max<Clock::duration>(kTick,
                                     std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(1.0 / mode.refresh_rate)));
}

// Takes what arrives before the next tick, waiting at most until then; false
// once the window is closed.
bool take_events(Clock::time_point tick) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(tick - Clock::now());
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, std::max<int>(0, int(wait.count())))) return true;
    bool open = true;
    do {
        ImGui_ImplSDL2_ProcessEvent(&e);
        open = open && e.type != SDL_QUIT;
    } while (SDL_PollEvent(&e));
    return open;
}

void paint(SDL_Window* window) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::ShowDemoWindow();
    ImGui::Render();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window);
}

// Paints on every tick until asked to stop or closed; the first swap creates
// `painted`.
int run_window(SDL_Window* window, const std::string& painted) {
    const Clock::duration interval = tick_interval(window);
    Clock::time_point tick = Clock::now();
    bool first = true;
    while (!stopping && take_events(tick)) {
        const auto now = Clock::now();
        if (now < tick) continue;
        paint(window);
        {
            static int n = 0;
            static auto t0 = Clock::now();
            if (++n % 200 == 0)
                std::fprintf(stderr, "%d frames %.2f s\n", n,
                             std::chrono::duration<double>(Clock::now() - t0).count());
        }
        if (first && !std::ofstream(painted)) return fail("cannot create " + painted);
        first = false;
        tick += interval;
        if (tick < now) tick = now + interval;
    }
    return 0;
}

// The context Ostrel's renderer asks for: OpenGL ES 3 through EGL, 8-bit
// colour, no depth or stencil, swaps tied to the display's frames.
SDL_GLContext open_context(SDL_Window* window) {
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (gl) SDL_GL_SetSwapInterval(1);
    return gl;
}

void ask_for_gles3() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// The toolkit and its two backends around the painting loop; each backend
// is shut down only once it started.
int run_toolkit(SDL_Window* window, SDL_GLContext gl, const std::string& painted) {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    int status = 1;
    if (!ImGui_ImplSDL2_InitForOpenGL(window, gl)) {
        fail("the toolkit's SDL2 backend did not start");
    } else {
        if (ImGui_ImplOpenGL3_Init("#version 300 es")) {
            status = run_window(window, painted);
            ImGui_ImplOpenGL3_Shutdown();
        } else {
            fail("the toolkit's OpenGL ES 3 backend did not start");
        }
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext();
    return status;
}

int run(int width, int height, const std::string& painted) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL_Init: ") + SDL_GetError());
    ask_for_gles3();
    SDL_Window* window =
        SDL_CreateWindow("window_reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext gl = window ? open_context(window) : nullptr;
    const int status = gl ? run_toolkit(window, gl, painted)
                          : fail(std::string("no OpenGL ES 3 window: ") + SDL_GetError());
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const int width = argc == 4 ? std::atoi(argv[1]) : 0;
    const int height = argc == 4 ? std::atoi(argv[2]) : 0;
    if (width <= 0 || height <= 0) return fail("usage: window_reference WIDTH HEIGHT PAINTED");
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);  // as Ostrel's window does
    signal(SIGTERM, request_stop);
    signal(SIGINT, request_stop);
    bool fed = true;
    std::thread meter([&fed] { fed = meter_silence(); });
    int status = run(width, height, argv[3]);
    stopping = true;
    meter.join();
    if (!fed) status = fail("libebur128 refused a block");
    return status;
}
