#pragma once
// The plug-in object behind the framework's plug-in interface.
#include "framework/plugin.hpp"
#include "ostrel-plugin/plugin_object.hpp"

namespace ostrel {

class OstrelPlugin final : public fw::Plugin {
  public:
    OstrelPlugin() : object_(plugin_default()) {}

    std::shared_ptr<fw::Params> params() const override { return object_.params; }
    std::unique_ptr<fw::Editor> create_editor(fw::TaskExecutor& executor) override;
    bool initialize(const fw::AudioIoLayout& layout, const fw::BufferConfig& config) override;
    void reset() override {}
    fw::ProcessStatus process(fw::ChannelSpans main, std::span<const fw::ChannelSpans> aux,
                              const fw::ProcessContext& context) override;

    PluginObject& object() noexcept { return object_; }

    // Writes the editor's defaults that are still waiting; for an exit that
    // skips closing the editor.
    void write_pending_defaults() const {
        if (write_pending_) write_pending_();
    }

  private:
    PluginObject object_;
    PendingDefaultsWriter write_pending_;
};

}  // namespace ostrel
