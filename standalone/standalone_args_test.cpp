// The entry point's argument rules against a fake audio host.
#include <gtest/gtest.h>

#include "standalone/standalone_args.hpp"

namespace ostrel {
namespace {

// Serves fixed data set by the opener below: a default device, a device list and default output
// rates.
struct FakeHost final : fw::AudioHost {
    std::optional<fw::AudioDevice> def;
    std::vector<fw::AudioDevice> list;
    // A device whose id is missing here has no default output config, and then no --sample-rate is
    // added.
    std::map<std::string, std::uint32_t> rates;  // default output rate by device id
    int* opened = nullptr;

    std::optional<fw::AudioDevice> default_device() override { return def; }
    std::vector<fw::AudioDevice> devices() override { return list; }
    std::optional<fw::OutputConfig> default_output_config(const fw::AudioDevice& d) override {
        const auto it = rates.find(d.id);
        if (it == rates.end()) return std::nullopt;
        return fw::OutputConfig{it->second, 2};
    }
};

using Args = std::vector<std::string>;

// An empty input or output means nothing is stored for it. host_opens is 0 only when the user gave
// --sample-rate and no stored "@default" input needs the host.
struct Case {
    const char* name;
    Args user;  // after the program name
    std::optional<std::string> input, output;
    bool host_fails;
    Args added;      // what must follow the user's arguments
    int host_opens;  // how often the host is opened
    bool fails;
};

// clang-format off
const Case kCases[] = {
    {"nothing stored: the default device's rate", {}, {}, {}, false,
     {"--sample-rate", "44100"}, 1, false},
    {"rate given with = is not asked for", {"--sample-rate=96000"}, {}, {}, false,
     {}, 0, false},
    {"rate given separately", {"--sample-rate", "96000"}, {}, {}, false, {}, 0, false},
    {"user's input device wins, stored output still added", {"--input-device", "Mine"}, "USB Mic", "Speakers", false,
     {"--sample-rate", "96000", "--output-device", "Speakers"}, 1, false},
    {"stored @default input becomes the default's display name", {"--sample-rate=48000"}, "@default", {}, false,
     {"--input-device", "Default Audio Device"}, 1, false},
    {"names match byte for byte only", {}, {}, "speakers", false,
     {"--output-device", "speakers"}, 1, false},
    {"a capture-only device of that name is not played on", {}, {}, "USB Mic", false,
     {"--output-device", "USB Mic"}, 1, false},
    {"a bare stored name takes the rate of the device the backend opens", {}, {}, "HDMI", false,
     {"--sample-rate", "88200", "--output-device", "HDMI"}, 1, false},
    {"stored @default output is passed on, no rate", {}, {}, "@default", false,
     {"--output-device", "@default"}, 1, false},
    {"short option is not recognised", {"-r", "96000"}, {}, {}, false,
     {"--sample-rate", "44100"}, 1, false},
    {"full order: rate, input, output", {}, "USB Mic", "Speakers", false,
     {"--sample-rate", "96000", "--input-device", "USB Mic", "--output-device", "Speakers"}, 1, false},
    {"host failure stops the program", {}, {}, {}, true, {}, 1, true},
    {"host failure does not matter when not needed", {"--sample-rate=1"}, "Mic", {}, true,
     {"--input-device", "Mic"}, 0, false},
    {"host failure for @default input", {"--sample-rate=1"}, "@default", {}, true, {}, 1, true},
};
// clang-format on

class EntryArgs : public ::testing::TestWithParam<Case> {};

// Tracing the "user's input device wins" row: no rate was given, so the host opens once. The
// stored output "Speakers" is hw:2, which gives 96000. The user's --input-device keeps the stored
// "USB Mic" out, and --output-device Speakers follows. The lower-case "speakers" and the
// capture-only "USB Mic" rows expect no rate at all.
TEST_P(EntryArgs, Rule) {
    const Case& k = GetParam();
    int opens = 0;
    // Counts every call, so a second opening inside standalone_args would fail the host_opens
    // check.
    HostOpener opener = [&]() -> Result<std::unique_ptr<fw::AudioHost>, std::string> {
        ++opens;
        if (k.host_fails) return Err{std::string("no host")};
        auto h = std::make_unique<FakeHost>();
        h->def = fw::AudioDevice{"default", "Default Audio Device", true, true};
        h->list = {{"default", "Default Audio Device", true, true},
                   {"hw:1", "USB Mic", true, false},
                   {"hw:2", "Speakers", false, true},
                   {"hw:3", "HDMI (hw:3)", false, true},
                   {"hw:4", "HDMI (hw:4)", false, true}};
        // USB Mic (hw:1) and hw:4 have rates that no row expects, so a lookup that picked either
        // would show up as a wrong --sample-rate.
        h->rates = {
            {"default", 44100}, {"hw:2", 96000}, {"hw:1", 32000}, {"hw:3", 88200}, {"hw:4", 22050}};
        return std::unique_ptr<fw::AudioHost>(std::move(h));
    };
    // The program name goes first because has_option skips the first argument. The "short option"
    // row relies on this: "-r" is not taken as the rate.
    Args args{"ostrel"};
    args.insert(args.end(), k.user.begin(), k.user.end());
    AudioPrefs prefs;
    prefs.input_device = k.input;
    prefs.output_device = k.output;
    // args is passed by copy, so it stays available as the base of the expected result.
    const auto out = standalone_args(args, prefs, opener);
    EXPECT_EQ(opens, k.host_opens);
    if (k.fails) {
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error(), "the default host should always be available: no host");
        return;
    }
    ASSERT_TRUE(out);
    // The user's arguments must come back unchanged and in place, with exactly the expected
    // options appended after them in order.
    Args want = args;
    want.insert(want.end(), k.added.begin(), k.added.end());
    EXPECT_EQ(out.value(), want);
}

// Test names may hold only letters, digits and underscores, so every other character of a row's
// label becomes '_'.
INSTANTIATE_TEST_SUITE_P(Table, EntryArgs, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// A host with no default device and no device list: the rate lookup finds no device, and the
// stored "@default" input resolves to nothing. Neither option is added, and the call still
// succeeds.
TEST(EntryArgsHost, NoDefaultDeviceMeansNoRate) {
    HostOpener opener = []() -> Result<std::unique_ptr<fw::AudioHost>, std::string> {
        return std::unique_ptr<fw::AudioHost>(std::make_unique<FakeHost>());
    };
    AudioPrefs prefs;
    prefs.input_device = "@default";
    const auto out = standalone_args({"ostrel"}, prefs, opener);
    ASSERT_TRUE(out);
    EXPECT_EQ(out.value(), Args{"ostrel"});
}

}  // namespace
}  // namespace ostrel
