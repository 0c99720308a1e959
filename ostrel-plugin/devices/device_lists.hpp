#pragma once
// The device names the audio settings offer, from the audio host layer.
#include <string>
#include <vector>

#include "framework/audio_host.hpp"

namespace ostrel {

struct DeviceLists {
    std::vector<std::string> inputs;   // devices that can record, in the host's order
    std::vector<std::string> outputs;  // devices that can play, in the host's order
};

DeviceLists device_lists_of(const std::vector<fw::AudioDevice>& devices);

// The default host's devices; both lists empty when it cannot be opened.
DeviceLists enumerate_device_lists();

}  // namespace ostrel
