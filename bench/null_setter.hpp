#pragma once
// The host context of an editor that the benchmarks drive in process: its
// parameter edits and size requests go nowhere.
#include "framework/editor.hpp"

namespace ostrel::bench {

struct NullSetter final : fw::GuiContext {
    void begin_set_parameter(fw::Param&) override {}
    void set_parameter_normalized(fw::Param&, float) override {}
    void end_set_parameter(fw::Param&) override {}
    bool request_resize() override { return true; }
};

}  // namespace ostrel::bench
