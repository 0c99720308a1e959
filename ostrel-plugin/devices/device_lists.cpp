/*
 * Splits the host's devices into two name lists, one for recording and one for playing, keeping
 * the host's order. A device that can do both appears in each list.
 */
#include "ostrel-plugin/devices/device_lists.hpp"

namespace ostrel {

DeviceLists device_lists_of(const std::vector<fw::AudioDevice>& devices) {
    DeviceLists lists;
    for (const fw::AudioDevice& d : devices) {
        if (d.can_capture) lists.inputs.push_back(d.display_name);
        if (d.can_play) lists.outputs.push_back(d.display_name);
    }
    return lists;
}

DeviceLists enumerate_device_lists() {
    auto host = fw::open_default_host();
    if (!host) return {};
    return device_lists_of(host.value()->devices());
}

}  // namespace ostrel
