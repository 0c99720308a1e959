// What another client sends the program about a window that has gone or a
// value that names nothing: a drag whose source (a file manager) closed
// during it, a drag that offers a type that is no atom, a change of a root
// window's property that is no atom, and a clipboard request whose requestor
// closed before the answer. The program draws on, SIGTERM ends it with
// status 0, and a refusal of its answer is logged. Only the loss of its own
// window or of the connection ends it (abrupt_end_test.cpp).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>

#include "tests/e2e/dummy_window_program.hpp"
#include "tests/e2e/screen_texts.hpp"
#include "tests/e2e/wait_until.hpp"
#include "tests/e2e/x11_screen.hpp"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ostrel::e2e {
namespace {

// A connection of the test's own, as the other client.
class Peer {
  public:
    Peer() : d_(XOpenDisplay(nullptr)) {}
    ~Peer() {
        if (d_) XCloseDisplay(d_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool open() const { return d_ != nullptr; }
    Atom atom(const char* name) { return XInternAtom(d_, name, False); }

    // A value that names no atom: atoms are numbered from 1 up as they are
    // made, and a test's server makes a few hundred.
    static constexpr Atom kNoAtom = 0x1ffffff0;

    Window live_window() {
        return XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    }
    // A window that was made and destroyed again.
    Window gone_window() {
        const Window w = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(d_, w);
        XSync(d_, False);
        return w;
    }

    bool send_client_message(Window to, const char* type, std::initializer_list<long> data) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = to;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        int i = 0;
        for (const long v : data) e.xclient.data.l[i++] = v;
        const bool sent = XSendEvent(d_, to, False, NoEventMask, &e) != 0;
        XSync(d_, False);
        return sent;
    }

    // A drag from `source` that offers the type `offered`, entering
    // `target` and moving to (x, y) on the root window, as a drag source
    // announces it.
    bool drag_over(Window target, Window source, Atom offered, int x, int y) {
        const long version5 = 5L << 24;
        return send_client_message(target, "XdndEnter",
                                   {long(source), version5, long(offered), 0, 0}) &&
               send_client_message(target, "XdndPosition",
                                   {long(source), 0, (long(x) << 16) | y, CurrentTime,
                                    long(atom("XdndActionCopy"))});
    }

    // A change of `property` on the root window, as the X server reports
    // one, sent to `to`.
    bool root_property_changed(Window to, Atom property) {
        XEvent e{};
        e.xproperty.type = PropertyNotify;
        e.xproperty.window = DefaultRootWindow(d_);
        e.xproperty.atom = property;
        e.xproperty.time = CurrentTime;
        e.xproperty.state = PropertyNewValue;
        const bool sent = XSendEvent(d_, to, False, NoEventMask, &e) != 0;
        XSync(d_, False);
        return sent;
    }

    // Takes the clipboard, and while `paste` pastes in the program, waits for
    // its request for the text, which it refuses. The window the program
    // asks on, which its clipboard's answers come from; none when no request
    // came.
    std::optional<Window> clipboard_window_of(
        const std::function<bool(const std::function<bool()>&)>& paste) {
        const Window mine = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d_, atom("CLIPBOARD"), mine, CurrentTime);
        XSync(d_, False);
        XEvent e{};
        const bool asked = paste([&] {
            return wait_until("the program's request for the clipboard", 30s, [&] {
                return XCheckTypedWindowEvent(d_, mine, SelectionRequest, &e) != 0;
            });
        });
        if (!asked) return std::nullopt;
        XEvent no{};
        no.xselection.type = SelectionNotify;
        no.xselection.requestor = e.xselectionrequest.requestor;
        no.xselection.selection = e.xselectionrequest.selection;
        no.xselection.target = e.xselectionrequest.target;
        no.xselection.property = None;
        no.xselection.time = e.xselectionrequest.time;
        XSendEvent(d_, e.xselectionrequest.requestor, False, NoEventMask, &no);
        XSync(d_, False);
        return e.xselectionrequest.requestor;
    }

    // A request to `owner` for the list of forms its clipboard text comes
    // in, to be written on `requestor`.
    bool ask_targets(Window owner, Window requestor) {
        XEvent e{};
        e.xselectionrequest.type = SelectionRequest;
        e.xselectionrequest.owner = owner;
        e.xselectionrequest.requestor = requestor;
        e.xselectionrequest.selection = atom("CLIPBOARD");
        e.xselectionrequest.target = atom("TARGETS");
        e.xselectionrequest.property = atom("OSTREL_TEST_TARGETS");
        e.xselectionrequest.time = CurrentTime;
        const bool sent = XSendEvent(d_, owner, False, NoEventMask, &e) != 0;
        XSync(d_, False);
        return sent;
    }

  private:
    Display* d_;
};

enum class Message { DragSourceGone, DragOfNoAtom, PropertyOfNoAtom, SelectionRequestorGone };

struct Case {
    const char* name;
    Message message;
    const char* logged;  // a regular expression the log then holds, if any
};

const Case kCases[] = {
    {"drag_source_gone", Message::DragSourceGone, nullptr},
    {"drag_of_no_atom", Message::DragOfNoAtom, nullptr},
    {"property_of_no_atom", Message::PropertyOfNoAtom, nullptr},
    {"selection_requestor_gone", Message::SelectionRequestorGone,
     "the X display refused request [0-9.]+ with BadWindow \\(resource 0x[0-9a-f]+\\), which "
     "names nothing of the program's; running on"},
};

class StrayMessages : public ::testing::TestWithParam<Case> {};

TEST_P(StrayMessages, TheProgramDrawsOnAndEndsCleanly) {
    X11Screen screen;
    Peer peer;
    ASSERT_TRUE(screen.open() && peer.open()) << "needs an X server (run under xvfb-run)";
    DummyWindowProgram ostrel;
    const auto window = ostrel.window(screen);
    ASSERT_TRUE(window) << ostrel.output();
    const auto at = screen.geometry(*window);
    ASSERT_TRUE(at);

    const Case& k = GetParam();
    const int x = at->x + at->width / 2, y = at->y + at->height / 2;
    switch (k.message) {
        case Message::DragSourceGone:
            ASSERT_TRUE(
                peer.drag_over(*window, peer.gone_window(), peer.atom("text/uri-list"), x, y));
            break;
        case Message::DragOfNoAtom:
            ASSERT_TRUE(peer.drag_over(*window, peer.live_window(), Peer::kNoAtom, x, y));
            break;
        case Message::PropertyOfNoAtom:
            ASSERT_TRUE(peer.root_property_changed(*window, Peer::kNoAtom));
            break;
        case Message::SelectionRequestorGone: {
            ASSERT_TRUE(pointer_move(x, y));
            const auto asks_on = peer.clipboard_window_of(
                [](const std::function<bool()>& asked) { return key_hold("ctrl+v", asked); });
            ASSERT_TRUE(asks_on) << ostrel.output();
            ASSERT_TRUE(peer.ask_targets(*asks_on, peer.gone_window()));
            break;
        }
    }
    if (k.logged) {
        ASSERT_TRUE(wait_until("the refusal in the log", 30s, [&] {
            return std::regex_search(ostrel.output(), std::regex(k.logged));
        })) << ostrel.output();
    }
    ASSERT_TRUE(dumps_pass(ostrel.dump())) << ostrel.output();
    EXPECT_TRUE(ostrel.ends_cleanly_on_sigterm()) << ostrel.output();
}

INSTANTIATE_TEST_SUITE_P(Table, StrayMessages, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::e2e
