#pragma once
// The audio host layer: the devices of the system's audio host, their
// display names and their default output configuration.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace ostrel::fw {

struct AudioDevice {
    std::string id;            // what the host opens, e.g. "hw:CARD=PCH,DEV=0"
    std::string display_name;  // unique within one device list
    bool can_capture = false;
    bool can_play = false;
};

struct OutputConfig {
    std::uint32_t sample_rate = 0;
    std::uint32_t channels = 0;
};

class AudioHost {
  public:
    virtual ~AudioHost() = default;
    virtual std::optional<AudioDevice> default_device() = 0;
    virtual std::vector<AudioDevice> devices() = 0;
    virtual std::optional<OutputConfig> default_output_config(const AudioDevice& device) = 0;
};

// The default device of the ALSA host.
inline constexpr const char* kDefaultDeviceId = "default";
inline constexpr const char* kDefaultDeviceName = "Default Audio Device";

// One device as the host describes it, before names are made unique.
struct DeviceHint {
    std::string id;
    std::optional<std::string> description;
    bool can_capture = false;
    bool can_play = false;
};

// Display names: the first line of the description, else the id; the
// default device is always "Default Audio Device". Several devices of one
// card share that first line, so a name given to more than one device gets
// the device id appended in parentheses, which makes every name unique and
// choosing a device by its name open that very device.
std::vector<AudioDevice> name_devices(const std::vector<DeviceHint>& hints);

// The device of `devices` that `name` chooses: the one with that display
// name; else, for names stored before names were made unique, the first
// whose bare description line equals it. `want_capture` / `want_play`
// restrict the choice.
std::optional<AudioDevice> find_device(const std::vector<AudioDevice>& devices,
                                       const std::string& name, bool want_capture, bool want_play);

// The ALSA host.
Result<std::unique_ptr<AudioHost>, std::string> open_default_host();

// The rate rule of the default output configuration: 48000 Hz when the
// device's range holds it, else 44100 Hz when it holds that, else the
// device's highest rate.
std::uint32_t choose_default_rate(std::uint32_t min_rate, std::uint32_t max_rate);

}  // namespace ostrel::fw
