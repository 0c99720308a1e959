/*
 * Turns the standalone host's argument vector into StandaloneOptions with CLI11. Each option is
 * bound either to a field of `o` or to a local that is converted only after a successful parse,
 * and validators refuse out-of-range, non-finite or malformed values first. That order lets
 * `parse_timesig` be dereferenced unchecked and keeps `dpi_scale` unset when `--dpi-scale` is
 * absent. A parse error, `--help` or `--version` yields no options and `app.exit`'s status.
 */
#include "framework/standalone_options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include <CLI/CLI.hpp>

namespace ostrel::fw {
namespace {

// Empty pieces are dropped, so "a,,b," gives {"a", "b"} and "" gives nothing. The `<=` reads the
// last piece when there is no trailing comma: for "a,b", "b" is taken at end 3 == size.
std::vector<std::string> split_commas(const std::string& list) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (start <= list.size()) {
        const auto end = std::min(list.find(',', start), list.size());
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A range alone lets NaN through: every comparison with it is false. No
// description: the help shows the range's.
const CLI::Validator kFinite(
    [](std::string& input) -> std::string {
        double value = 0.0;
        // Input that does not parse as a double is not refused here; only a parsed NaN or infinity
        // is. The empty string means accepted.
        if (!CLI::detail::lexical_cast(input, value) || std::isfinite(value)) return {};
        return "Value " + input + " is not a finite number";
    },
    "");

// "NUM/DENOM", both positive decimal integers without a sign.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_timesig(const std::string& s) {
    const auto slash = s.find('/');
    if (slash == std::string::npos) return std::nullopt;
    auto whole = [](const char* first, const char* last) -> std::optional<std::uint32_t> {
        std::uint32_t v = 0;
        const auto [end, ec] = std::from_chars(first, last, v);
        // `from_chars` on an unsigned type takes no sign, so "-3" and "+3" fail. Overflow sets
        // `ec`, trailing text leaves `end != last`, and zero is refused. Traces: "7/8" gives {7,
        // 8}; "4/" has an empty denominator; "3/4/4" stops at the second slash.
        if (ec != std::errc{} || end != last || first == last || v == 0) return std::nullopt;
        return v;
    };
    const auto num = whole(s.data(), s.data() + slash);
    const auto denom = whole(s.data() + slash + 1, s.data() + s.size());
    if (!num || !denom) return std::nullopt;
    return std::pair{*num, *denom};
}

}  // namespace

ParsedOptions parse_standalone_options(const std::vector<std::string>& args,
                                       const std::string& app_name, const std::string& version) {
    CLI::App app{app_name + " standalone", app_name};
    app.set_version_flag("--version", app_name + " " + version, "Print the version and exit");
    // Applies only to options added after it, so it must stay before the `add_option` calls. It is
    // what makes a repeated option keep its last value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    StandaloneOptions o;
    // `CheckedTransformer` with `ignore_case` maps "JACK" to Jack and refuses any name not in the
    // map rather than passing it through.
    const std::map<std::string, BackendChoice> backends{{"auto", BackendChoice::Automatic},
                                                        {"jack", BackendChoice::Jack},
                                                        {"alsa", BackendChoice::Alsa},
                                                        {"dummy", BackendChoice::Dummy}};
    std::string timesig = "4/4";
    std::string jack_inputs, jack_outputs;
    // A local, not the field, so that `o.dpi_scale` stays nullopt unless the option was given.
    float dpi = 0.0f;
    app.add_option("--backend", o.backend, "Audio backend: auto tries jack, alsa, then dummy")
        ->transform(CLI::CheckedTransformer(backends, CLI::ignore_case));
    app.add_option("--sample-rate", o.sample_rate, "Sample rate of the stream")
        ->check(CLI::Range(1u, 768000u));
    app.add_option("--period-size", o.period_size, "Frames per block")
        ->check(CLI::Range(16u, 8192u));
    app.add_option("--input-device", o.input_device, "Capture device by display name");
    app.add_option("--output-device", o.output_device, "Playback device by display name");
    // Zero is refused here; the upper bound, the plug-in's layout count, is checked by
    // `run_standalone`.
    app.add_option("--audio-layout", o.audio_layout, "Audio port layout, 1-based")
        ->check(CLI::PositiveNumber);
    auto* dpi_opt = app.add_option("--dpi-scale", dpi, "Fixed scale factor of the window")
                        ->check(CLI::Range(0.25f, 8.0f) & kFinite);
    app.add_option("--tempo", o.tempo, "Transport tempo in beats per minute")
        ->check(CLI::Range(1.0, 999.0) & kFinite);
    app.add_option("--timesig", timesig, "Transport time signature, e.g. 4/4")
        ->check([](const std::string& s) -> std::string {
            return parse_timesig(s) ? "" : "expected NUM/DENOM";
        });
    app.add_option("--connect-jack-inputs", jack_inputs,
                   "Comma-separated JACK ports to connect to the main inputs");
    app.add_option("--connect-jack-outputs", jack_outputs,
                   "Comma-separated JACK ports to connect to the main outputs");

    // With an empty `args` both iterators are `end()`, so `rest` is empty instead of starting past
    // the end.
    std::vector<std::string> rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
    std::reverse(rest.begin(), rest.end());  // CLI11 takes the vector reversed
    try {
        app.parse(rest);
    } catch (const CLI::ParseError& e) {
        // `app.exit` prints the help, the version or the error and returns the status: 0 for the
        // first two, non-zero for an error.
        return {std::nullopt, app.exit(e)};
    }
    if (dpi_opt->count() > 0) o.dpi_scale = dpi;
    // Holds a value: the string is either the default "4/4" or one the `--timesig` check already
    // accepted.
    std::tie(o.timesig_num, o.timesig_denom) = *parse_timesig(timesig);
    o.connect_jack_inputs = split_commas(jack_inputs);
    o.connect_jack_outputs = split_commas(jack_outputs);
    return {o, 0};
}

}  // namespace ostrel::fw
