#include "standalone/standalone_args.hpp"

#include <algorithm>

namespace ostrel {
namespace {

// An argument equal to `name` or beginning with `name` and "=". Only the
// long form is recognised.
bool has_option(const std::vector<std::string>& args, const std::string& name) {
    return std::any_of(
        args.begin() + (args.empty() ? 0 : 1), args.end(),
        [&](const std::string& a) { return a == name || a.rfind(name + "=", 0) == 0; });
}

// The backend's own lookup, so that the rate is the one of the device that
// will play (a name stored bare before names were made unique included).
std::optional<fw::AudioDevice> output_device(fw::AudioHost& host, const AudioPrefs& prefs) {
    if (!prefs.output_device) return host.default_device();
    return fw::find_device(host.devices(), *prefs.output_device, false, true);
}

}  // namespace

Result<std::vector<std::string>, std::string> standalone_args(std::vector<std::string> args,
                                                              const AudioPrefs& prefs,
                                                              const HostOpener& open_host) {
    std::unique_ptr<fw::AudioHost> host;
    auto need_host = [&]() -> Result<Unit, std::string> {
        if (host) return Unit{};
        auto opened = open_host();
        if (!opened) return Err{"the default host should always be available: " + opened.error()};
        host = std::move(opened).value();
        return Unit{};
    };

    if (!has_option(args, "--sample-rate")) {
        if (auto r = need_host(); !r) return Err{r.error()};
        if (const auto dev = output_device(*host, prefs)) {
            if (const auto cfg = host->default_output_config(*dev)) {
                args.push_back("--sample-rate");
                args.push_back(std::to_string(cfg->sample_rate));
            }
        }
    }
    if (prefs.input_device && !has_option(args, "--input-device")) {
        std::optional<std::string> value = *prefs.input_device;
        if (*prefs.input_device == "@default") {
            if (auto r = need_host(); !r) return Err{r.error()};
            const auto dev = host->default_device();
            value = dev ? std::optional(dev->display_name) : std::nullopt;
        }
        if (value) {
            args.push_back("--input-device");
            args.push_back(*value);
        }
    }
    if (prefs.output_device && !has_option(args, "--output-device")) {
        args.push_back("--output-device");
        args.push_back(*prefs.output_device);
    }
    return args;
}

}  // namespace ostrel
