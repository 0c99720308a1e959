#pragma once
// Test helper: a plug-in object with its editor-side ends taken out, fed
// blocks the way the framework feeds them.
#include <vector>

#include "ostrel-plugin/plugin_object.hpp"
#include "ostrel-plugin/process_block.hpp"

namespace ostrel::test {

struct Rig {
    PluginObject p = plugin_default();
    EditorUiState editor = take_editor_state(p);
    std::vector<std::vector<float>> main, aux;
    std::vector<std::span<float>> main_spans, aux_spans;
    std::vector<fw::ChannelSpans> aux_ports;
    std::uint32_t frames = 0;

    static EditorUiState take_editor_state(PluginObject& obj) {
        EditorUiState s = std::move(*obj.editor_state);
        obj.editor_state.reset();
        return s;
    }

    // Channel buffers of `frames` samples; aux is one stereo port or none.
    void shape(std::size_t main_channels, bool with_aux, std::uint32_t n) {
        frames = n;
        main.assign(main_channels, std::vector<float>(n, 0.0f));
        aux.assign(with_aux ? 2 : 0, std::vector<float>(n, 0.0f));
        main_spans.clear();
        aux_spans.clear();
        for (auto& c : main) main_spans.emplace_back(c);
        for (auto& c : aux) aux_spans.emplace_back(c);
        aux_ports.clear();
        if (with_aux) aux_ports.emplace_back(aux_spans);
    }

    fw::ProcessStatus run(const fw::Transport& t = {}) {
        return process_block(p, main_spans, aux_ports, {t, frames});
    }

    std::vector<StereoFrame> drain_ring() {
        std::vector<StereoFrame> out;
        StereoFrame f;
        while (editor.sample_consumer.pop(f)) out.push_back(f);
        return out;
    }
};

}  // namespace ostrel::test
