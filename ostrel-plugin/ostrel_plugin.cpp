/*
 * Forwards the framework's plug-in calls to the free functions that work on the instance's
 * PluginObject.
 */
#include "ostrel-plugin/ostrel_plugin.hpp"

#include "ostrel-plugin/process_block.hpp"

namespace ostrel {

std::unique_ptr<fw::Editor> OstrelPlugin::create_editor(fw::TaskExecutor& executor) {
    auto editor = ostrel::create_editor(object_, executor);
    // Only a non-null editor replaces the writer, so a second request, which returns null, keeps
    // the first editor's writer for write_pending_defaults.
    if (editor) write_pending_ = editor->pending_defaults_writer();
    return editor;
}

bool OstrelPlugin::initialize(const fw::AudioIoLayout& layout, const fw::BufferConfig& config) {
    return plugin_initialize(object_, layout, config);
}

fw::ProcessStatus OstrelPlugin::process(fw::ChannelSpans main,
                                        std::span<const fw::ChannelSpans> aux,
                                        const fw::ProcessContext& context) {
    return process_block(object_, main, aux, context);
}

}  // namespace ostrel
