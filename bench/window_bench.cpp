// bench_window: (1) editor frame time at the default editor size, the GUI pass
// with the editor's frame plus the render into an offscreen target on a
// surfaceless display, median and 99th percentile over 1000 frames, against
// the same loop painting an empty frame; (2) the whole program's CPU use over
// OSTREL_BENCH_SECONDS (default 30) with its window open under a private Xvfb
// and the dummy backend, beside the X server's own.
#include <GLES3/gl3.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ostrel-plugin/editor.hpp"
#include "ostrel-plugin/editor_frame.hpp"
#include "ostrel-plugin/plugin_object.hpp"
#include "window-bridge/gui_pass.hpp"
#include "window-bridge/renderer.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace ostrel;

struct NullSetter final : fw::GuiContext {
    void begin_set_parameter(fw::Param&) override {}
    void set_parameter_normalized(fw::Param&, float) override {}
    void end_set_parameter(fw::Param&) override {}
    bool request_resize() override { return true; }
};

struct Stats {
    double median_ms, p99_ms;
};

Stats frame_times(WindowRenderer& r, UiContext& ui, const std::function<void(UiContext&)>& draw) {
    constexpr int kWarmup = 50, kFrames = 1000;
    constexpr auto kWidth = kEditorDefaultSize.first, kHeight = kEditorDefaultSize.second;
    std::vector<double> ms;
    double t = 0;
    for (int i = 0; i < kWarmup + kFrames; ++i) {
        GuiInput input;
        input.screen_size = ImVec2(float(kWidth), float(kHeight));
        input.time = (t += 1.0 / 60.0);
        const auto start = Clock::now();
        PassOutput out = ui_run_pass(ui, std::move(input), draw);
        window_renderer_render(r, {0, 0, 0, 1}, kWidth, kHeight, out.pixels_per_point,
                               std::move(out.frame));
        glFinish();
        const double elapsed =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (i >= kWarmup) ms.push_back(elapsed);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 99 / 100]};
}

double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), {});
    const auto close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& env,
            posix_spawn_file_actions_t* fa) {
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> envs = env;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], fa, nullptr, args.data(), envp.data()) != 0) return -1;
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

int cpu_use(const fs::path& home) {
    const int seconds =
        std::getenv("OSTREL_BENCH_SECONDS") ? std::atoi(std::getenv("OSTREL_BENCH_SECONDS")) : 30;
    int fds[2];
    if (pipe(fds) != 0) return 1;
    std::vector<std::string> base_env;
    for (char** e = environ; *e; ++e) base_env.emplace_back(*e);
    const pid_t xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                              "1920x1200x24", "-nolisten", "tcp"},
                             base_env, nullptr);
    close(fds[1]);
    char buf[32] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (xvfb <= 0 || n <= 0) {
        std::printf("cpu: Xvfb did not start\n");
        stop(xvfb);
        return 1;
    }
    const std::string display = ":" + std::string(buf, buf + std::strcspn(buf, "\n"));
    std::vector<std::string> env;
    for (const auto& e : base_env) {
        if (!e.starts_with("DISPLAY=") && !e.starts_with("HOME=") &&
            !e.starts_with("XDG_CONFIG_HOME=")) {
            env.push_back(e);
        }
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + home.string());
    env.push_back("OSTREL_NO_UPDATE_CHECK=1");
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const pid_t app = spawn({OSTREL_BIN, "--backend", "dummy"}, env, &fa);
    posix_spawn_file_actions_destroy(&fa);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // start-up is not counted
    const double app0 = cpu_seconds(app), x0 = cpu_seconds(xvfb);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double app1 = cpu_seconds(app), x1 = cpu_seconds(xvfb);
    stop(app);
    stop(xvfb);
    std::printf("cpu over %d s, window open, dummy backend: ostrel %.1f %%, Xvfb %.1f %%\n",
                seconds, 100.0 * (app1 - app0) / seconds, 100.0 * (x1 - x0) / seconds);
    return 0;
}

}  // namespace

int main() {
    const fs::path home =
        fs::temp_directory_path() / ("ostrel-bench-window-" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);

    WindowGraphicsOptions graphics = editor_graphics_options();
    graphics.present_mode = PresentMode::auto_no_vsync;
    auto renderer = window_renderer_new(Offscreen{}, graphics);
    if (!renderer) {
        std::printf("no renderer: %s\n", renderer.error().c_str());
        return 1;
    }
    PluginObject object = plugin_default();
    PendingSize pending;
    EditorShell shell;
    NullSetter setter;
    UiContext* ui = ui_context_new();
    editor_open_hook(*ui, *object.params->editor_window, pending);
    const Stats editor = frame_times(*renderer.value(), *ui, [&](UiContext& c) {
        editor_frame(c, setter, *object.editor_state, shell,
                     EditorFrameShared{*object.params->editor_window, pending, *object.params});
    });
    const Stats empty = frame_times(*renderer.value(), *ui, [](UiContext&) {});
    ui_context_free(ui);

    const int cpu = cpu_use(home);
    fs::remove_all(home);
    std::printf(
        "frame %ux%u (pass + render, llvmpipe): editor median %.3f ms p99 %.3f ms; "
        "empty frame median %.3f ms p99 %.3f ms; ratio %.2f\n",
        kEditorDefaultSize.first, kEditorDefaultSize.second, editor.median_ms, editor.p99_ms,
        empty.median_ms, empty.p99_ms, editor.median_ms / empty.median_ms);
    return cpu;
}
