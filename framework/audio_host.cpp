/*
 * Builds the names users see from host hints and resolves a stored name back to a device.
 * name_devices counts how often each first description line occurs and appends the id to those
 * that clash; find_device first matches full names, then names with that suffix removed, so names
 * stored before the suffix existed still find a device.
 */
#include "framework/audio_host.hpp"

#include <map>

namespace ostrel::fw {
namespace {

std::string first_line(const DeviceHint& h) {
    if (h.id == kDefaultDeviceId) return kDefaultDeviceName;
    if (!h.description || h.description->empty()) return h.id;
    // With no newline, find returns npos and substr keeps the whole description.
    return h.description->substr(0, h.description->find('\n'));
}

// The name before any " (id)" suffix of `name_devices`.
std::string bare_name(const AudioDevice& d) {
    const std::string suffix = " (" + d.id + ")";
    const std::string& n = d.display_name;
    // Strictly longer: a name that is only the suffix is not stripped to empty. "USB Audio (hw:1)"
    // with id hw:1 gives "USB Audio".
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        return n.substr(0, n.size() - suffix.size());
    return n;
}

bool direction_fits(const AudioDevice& d, bool want_capture, bool want_play) {
    return (!want_capture || d.can_capture) && (!want_play || d.can_play);
}

}  // namespace

std::vector<AudioDevice> name_devices(const std::vector<DeviceHint>& hints) {
    // Counted in a first pass so the second knows which names clash.
    std::map<std::string, int> uses;
    for (const auto& h : hints) ++uses[first_line(h)];
    std::vector<AudioDevice> out;
    out.reserve(hints.size());
    for (const auto& h : hints) {
        std::string name = first_line(h);
        if (uses[name] > 1) name += " (" + h.id + ")";
        out.push_back({h.id, std::move(name), h.can_capture, h.can_play});
    }
    return out;
}

std::optional<AudioDevice> find_device(const std::vector<AudioDevice>& devices,
                                       const std::string& name, bool want_capture, bool want_play) {
    for (const auto& d : devices)
        if (d.display_name == name && direction_fits(d, want_capture, want_play)) return d;
    for (const auto& d : devices)
        if (bare_name(d) == name && direction_fits(d, want_capture, want_play)) return d;
    return std::nullopt;
}

// 88200 to 192000 holds neither preferred rate and gives 192000; 22050 to 32000 gives 32000.
std::uint32_t choose_default_rate(std::uint32_t min_rate, std::uint32_t max_rate) {
    for (std::uint32_t r : {48000u, 44100u})
        if (min_rate <= r && r <= max_rate) return r;
    return max_rate;
}

}  // namespace ostrel::fw
