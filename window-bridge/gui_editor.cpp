/*
 * Provides the framework's editor for the GUI toolkit, drawn inside an SDL window the host already
 * has. open finds that window by id and gets its X11 handles. It then builds an SdlEditorWindow
 * with window ops and an editor, and wraps it in an OpenWindow. For as long as an OpenWindow
 * lives, its window is registered under its SDL id and the shared state reports it open. The frame
 * callback handed to the editor first passes any size the editor asked for to the host, then runs
 * the program's frame.
 */
#include "window-bridge/gui_editor.hpp"

#include <cstdio>

#include "common/saturate.hpp"

#include "window-bridge/sdl_window.hpp"

namespace ostrel {
namespace {

class OpenWindow final : public fw::EditorHandle {
  public:
    OpenWindow(std::unique_ptr<SdlEditorWindow> w, std::shared_ptr<fw::EditorWindowState> state)
        : window_(std::move(w)), state_(std::move(state)) {
        // Registration and set_open(true) are paired here and undone together in the destructor,
        // so the state reports open exactly while this handle lives.
        sdl_register(SDL_GetWindowID(window_->window), window_.get());
        state_->set_open(true);
    }
    ~OpenWindow() override {
        sdl_unregister(SDL_GetWindowID(window_->window));
        state_->set_open(false);
    }

  private:
    std::unique_ptr<SdlEditorWindow> window_;
    std::shared_ptr<fw::EditorWindowState> state_;
};

class GuiEditor final : public fw::Editor {
  public:
    GuiEditor(std::shared_ptr<fw::EditorWindowState> state, WindowGraphicsOptions graphics,
              GuiOpenCallback open, GuiFrameCallback frame)
        : state_(std::move(state)),
          graphics_(graphics),
          open_(std::move(open)),
          frame_(std::move(frame)) {}

    std::unique_ptr<fw::EditorHandle> open(fw::ParentWindow parent,
                                           std::shared_ptr<fw::GuiContext> context) override {
        SDL_Window* sdl = SDL_GetWindowFromID(parent.sdl_window_id);
        // An unknown id gives no handle and prints nothing.
        if (!sdl) return nullptr;
        auto handles = sdl_x11_handles(sdl);
        if (!handles) {
            std::fprintf(stderr, "cannot open the editor window: %s\n", handles.error().c_str());
            return nullptr;
        }
        auto w = std::make_unique<SdlEditorWindow>();
        w->window = sdl;
        // Without a scale from set_scale, the ops get 1.0 while the options keep the empty
        // optional.
        w->ops = std::make_unique<SdlWindowOps>(sdl, scale_.value_or(1.0f));
        const auto [width, height] = state_->size();
        EditorWindowOptions options{scale_, double(width), double(height), graphics_, {}};
        auto editor = editor_window_new(*w->ops, handles.value(), options, open_,
                                        frame_with_resizes(std::move(context)));
        if (!editor) {
            std::fprintf(stderr, "%s\n", editor.error().c_str());
            return nullptr;
        }
        w->editor = std::move(editor).value();
        // The handle shares the state with this editor, so a later open or size() sees the same
        // size and open flag.
        return std::make_unique<OpenWindow>(std::move(w), state_);
    }

    fw::WindowSize size() override { return state_->size(); }
    bool set_scale(float factor) override {
        // Always accepted, but it only reaches windows opened after this call, since open reads
        // scale_.
        scale_ = factor;
        return true;
    }
    void parameter_changed(const std::string&, float) override {}
    void modulation_changed(const std::string&, float) override {}
    void all_parameters_changed() override {}
    bool request_size(std::uint32_t, std::uint32_t) override { return false; }
    fw::SizeHints size_hints() override { return {}; }

  private:
    // Before the program's frame: a size the editor asked for goes to the
    // host; when the host grants it, the window follows.
    WindowCallback frame_with_resizes(std::shared_ptr<fw::GuiContext> context) {
        // The lambda captures this, so the GuiEditor must outlive every editor window it opened.
        return [this, context](UiContext& ui, WindowQueue& queue) {
            if (auto size = state_->take_requested_size()) {
                // When the host refuses, neither the window nor the shared size changes.
                if (context->request_resize()) {
                    // A size in points becomes the physical size: 400 by 300 points at 1.5 pixels
                    // per point gives 600 by 450 pixels.
                    const float ppp = ui_pixels_per_point(ui);
                    queue.physical_size = {saturating_round_u32(size->first * ppp),
                                           saturating_round_u32(size->second * ppp)};
                    ui_send_viewport(ui,
                                     ViewportInnerSize{float(size->first), float(size->second)});
                    state_->set_size(*size);
                }
            }
            // The program's frame is optional, but resize handling runs either way.
            if (frame_) frame_(ui, queue, *context);
        };
    }
    static std::uint32_t saturating_round_u32(float v) {
        // Rounds and clamps to the uint32 range, so a huge or negative product cannot wrap.
        return saturating_round<std::uint32_t>(static_cast<double>(v));
    }

    std::shared_ptr<fw::EditorWindowState> state_;
    WindowGraphicsOptions graphics_;
    GuiOpenCallback open_;
    GuiFrameCallback frame_;
    std::optional<float> scale_;
};

}  // namespace

std::unique_ptr<fw::Editor> create_gui_editor(std::shared_ptr<fw::EditorWindowState> state,
                                              WindowGraphicsOptions graphics, GuiOpenCallback open,
                                              GuiFrameCallback frame) {
    return std::make_unique<GuiEditor>(std::move(state), graphics, std::move(open),
                                       std::move(frame));
}

}  // namespace ostrel
