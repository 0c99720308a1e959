#pragma once
// The options the entry point adds to the command line from the saved audio
// preferences, each only when the user did not give it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "framework/audio_host.hpp"
#include "ostrel-core/audio_prefs.hpp"

namespace ostrel {

using HostOpener = std::function<Result<std::unique_ptr<fw::AudioHost>, std::string>()>;

// `args` with "--sample-rate" (the default output rate of the stored output
// device, else of the host's default device), "--input-device" (the stored
// one; "@default" becomes the default device's display name) and
// "--output-device" (the stored one, unchanged) appended in that order. The
// host is opened only when needed; when it cannot be, the error is the text
// the program stops with.
Result<std::vector<std::string>, std::string> standalone_args(std::vector<std::string> args,
                                                              const AudioPrefs& prefs,
                                                              const HostOpener& open_host);

}  // namespace ostrel
