#pragma once
// The editor side of a plug-in: the interface the framework drives, and the
// host context the editor uses to change parameters, ask for a new size, ask
// the standalone host for a restart and learn that the audio has stopped.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/param.hpp"

namespace ostrel::fw {

// The host's window the editor draws into. The standalone host's window is
// an SDL window: this is its SDL window id (SDL_GetWindowID), not an X11
// window id.
struct ParentWindow {
    std::uint32_t sdl_window_id = 0;
};

// Given to the editor when it opens; any thread the editor runs on may use it.
class GuiContext {
  public:
    virtual ~GuiContext() = default;
    // A gesture: begin, any number of sets, end. The change reaches the audio
    // side at the next block boundary.
    virtual void begin_set_parameter(Param& param) = 0;
    virtual void set_parameter_normalized(Param& param, float normalized) = 0;
    virtual void end_set_parameter(Param& param) = 0;
    // Asks the host to resize the editor to the editor's `size()`; true when
    // the host did.
    virtual bool request_resize() = 0;
    // Asks the host to end in order (the editor closed, the audio stopped)
    // and then start the given program without arguments in this process's
    // place; false when the host cannot, as a plug-in host never can.
    virtual bool request_restart(const std::filesystem::path&) { return false; }
    // Why the host's audio stream ended by itself while the editor runs on
    // (a server that went away); nothing while it runs or once it was
    // stopped on request.
    virtual std::optional<std::string> audio_stopped() { return std::nullopt; }
};

struct SizeHints {
    std::uint32_t aspect_ratio_width = 1;
    std::uint32_t aspect_ratio_height = 1;
    bool can_resize = false;
    bool horizontal = false;
    bool vertical = false;
    bool preserve_aspect_ratio = false;
};

// While an editor's window is open it holds one of these; dropping it closes
// the window.
class EditorHandle {
  public:
    virtual ~EditorHandle() = default;
};

class Editor {
  public:
    virtual ~Editor() = default;
    virtual std::unique_ptr<EditorHandle> open(ParentWindow parent,
                                               std::shared_ptr<GuiContext> context) = 0;
    // Logical size in pixels.
    virtual std::pair<std::uint32_t, std::uint32_t> size() = 0;
    // False when the editor ignores the host's scale factor.
    virtual bool set_scale(float factor) = 0;
    virtual void parameter_changed(const std::string& id, float normalized) = 0;
    virtual void modulation_changed(const std::string& id, float offset) = 0;
    virtual void all_parameters_changed() = 0;
    // Whether the editor offers the host's optional extension; none do yet.
    virtual bool capability() { return false; }
    virtual bool request_size(std::uint32_t width, std::uint32_t height) = 0;
    virtual SizeHints size_hints() = 0;
};

}  // namespace ostrel::fw
