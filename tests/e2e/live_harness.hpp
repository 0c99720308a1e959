#pragma once
// Runs the real entry point, runner and backend in this process and hands
// the window loop the editor side's ends (snapshot reader, sample ring
// consumer, cells) in place of an editor.
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ostrel-plugin/ostrel_plugin.hpp"
#include "standalone/standalone_main.hpp"
#include "tests/support/temp_home.hpp"
#include "tests/support/text_file.hpp"

namespace ostrel::e2e {

struct LiveRun {
    OstrelPlugin* plugin = nullptr;
    std::optional<EditorUiState> editor;  // taken before the framework asks for an editor
    fw::WindowLoopContext* ctx = nullptr;

    // Pulls the newest snapshot and drains the ring, as an editor frame does.
    MeterSnapshot snapshot() { return editor->snapshot_reader.read(); }
    std::size_t drain(std::vector<StereoFrame>* keep = nullptr) {
        std::size_t n = 0;
        StereoFrame f;
        while (editor->sample_consumer.pop(f)) {
            ++n;
            if (keep) keep->push_back(f);
        }
        return n;
    }
    // Sets a parameter the way the editor does, through the host context.
    void set_param(fw::Param& p, float normalized) {
        ctx->context->begin_set_parameter(p);
        ctx->context->set_parameter_normalized(p, normalized);
        ctx->context->end_set_parameter(p);
    }
};

// `body` runs as the window loop; when it returns the runner stops.
inline int run_live(std::vector<std::string> args, const std::function<void(LiveRun&)>& body) {
    LiveRun run;
    auto factory = [&run] {
        auto p = std::make_unique<OstrelPlugin>();
        run.plugin = p.get();
        run.editor = std::move(p->object().editor_state);
        p->object().editor_state.reset();
        return p;
    };
    args.insert(args.begin(), "ostrel");
    return standalone_run(std::move(args), factory, [&](fw::WindowLoopContext& ctx) {
        run.ctx = &ctx;
        body(run);
    });
}

}  // namespace ostrel::e2e
