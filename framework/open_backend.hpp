#pragma once
// The backend choice of the standalone host: the one the command line
// names, or with "auto" JACK, then ALSA, then the dummy backend. A server
// or device that does not answer in time counts as not available.
#include <chrono>
#include <string>

#include "framework/open_in_time.hpp"
#include "framework/plugin.hpp"
#include "framework/standalone_options.hpp"
#include "framework/stop_request.hpp"

namespace ostrel::fw {

// How long connecting to JACK or opening an ALSA device may take.
inline constexpr std::chrono::milliseconds kBackendOpenLimit{2500};

// `client_name` names the JACK client. Names each backend it tries in
// `stop`'s state (and logs it) and gives up early once `stop` is set.
BackendResult open_backend(const std::string& client_name, const StandaloneOptions& options,
                           const AudioIoLayout& layout, StopRequest& stop);

}  // namespace ostrel::fw
