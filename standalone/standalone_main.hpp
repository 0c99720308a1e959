#pragma once
// The standalone application's entry point: marks the process standalone,
// completes the command line from "audio.json" and runs the framework's
// standalone host until the window closes (or, without a window loop, until
// SIGINT, SIGTERM or SIGHUP). Returns the process's exit status.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/standalone_runner.hpp"
#include "ostrel-plugin/ostrel_plugin.hpp"

namespace ostrel {

// The exit status when the audio host that completes the command line cannot
// be opened; the reason is on standard error.
inline constexpr int kExitNoAudioHost = 101;

int standalone_main(int argc, char** argv, const fw::WindowLoop& window_loop = {});

using OstrelPluginFactory = std::function<std::unique_ptr<OstrelPlugin>()>;

// The same with the argument list (program name first) and the plug-in's
// construction given; in-process tests build the plug-in themselves.
int standalone_run(std::vector<std::string> args, const OstrelPluginFactory& make_plugin,
                   const fw::WindowLoop& window_loop);

}  // namespace ostrel
