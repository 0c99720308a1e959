/*
 * Runs one desktop-portal open-file request to its end on the calling thread, on a GLib main
 * context private to the request. file_dialog_job makes the handle's context the thread default,
 * gets the session bus, and, unless a stop has already been asked for, hands it to run_request,
 * which starts the portal request and turns the context until on_open_file_done has set the
 * outcome. The callbacks share one Request on the stack of run_request, touched only on that
 * thread. file_dialog_stop works from any other thread by setting a flag and posting the
 * cancellation onto the context. Exactly one DialogChoice is then sent on the channel.
 */
#include "ostrel-plugin/file-road/file_dialog.hpp"

#include <libportal/portal.h>

#include <array>
#include <atomic>

namespace ostrel {
namespace {

// The name watched for, so that a portal that leaves mid-request ends it.
constexpr const char* kPortalBusName = "org.freedesktop.portal.Desktop";
constexpr std::array kAudioExtensions = {"wav", "flac", "mp3", "m4a", "aac",
                                         "ogg", "aiff", "aif", "caf"};

// Deleter that drops the reference a GObject pointer owns instead of deleting it.
template <class T>
struct GFree {
    void operator()(T* p) const { g_object_unref(p); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GFree<T>>;

// Frees a GError set through `&error` when the scope ends; message() falls back to a fixed text
// when no error was set.
struct GErrorPtr {
    GError* error = nullptr;
    ~GErrorPtr() { g_clear_error(&error); }
    std::string message() const { return error ? error->message : "unknown error"; }
};

// a(sa(us)): one filter "Audio" of glob patterns, in the dialog's order.
GVariant* audio_filters() {
    GVariantBuilder patterns;
    g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
    for (const char* ext : kAudioExtensions) {
        const std::string glob = std::string("*.") + ext;
        g_variant_builder_add(&patterns, "(us)", 0u, glob.c_str());
    }
    GVariantBuilder filters;
    g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
    // "@a(us)" embeds the finished pattern array as a single value; g_variant_builder_end returns
    // a floating reference.
    g_variant_builder_add(&filters, "(s@a(us))", "Audio", g_variant_builder_end(&patterns));
    return g_variant_builder_end(&filters);
}

// The request's state, touched only on the dialog thread.
struct Request {
    // Borrowed from the handle, which outlives the request.
    GCancellable* cancellable;
    bool portal_seen = false;
    bool portal_gone = false;
    bool finished = false;
    DialogChoice choice{DialogChoice::Dismissed{}};
};

void on_portal_appeared(GDBusConnection*, const char*, const char*, gpointer data) {
    static_cast<Request*>(data)->portal_seen = true;
}

// A portal that is not running yet counts only once it has appeared: it is
// started by the request itself.
void on_portal_vanished(GDBusConnection*, const char*, gpointer data) {
    auto* r = static_cast<Request*>(data);
    // The watcher can report the name as absent before the request has started the portal, and
    // once the result is in, a vanish changes nothing.
    if (!r->portal_seen || r->finished) return;
    r->portal_gone = true;
    g_cancellable_cancel(r->cancellable);
}

DialogChoice choice_from_results(GVariant* results) {
    const char** uris = nullptr;
    // "^a&s" gives a newly allocated array of strings that point into `results`, so only the array
    // is freed; a missing key, null or empty list counts as a dismissal, and only the first URI is
    // used.
    if (!g_variant_lookup(results, "uris", "^a&s", &uris) || !uris || !uris[0]) {
        g_free(uris);
        return {DialogChoice::Dismissed{}};
    }
    GErrorPtr error;
    // Fails for a URI that is not a file URI, and that becomes a Failed text.
    char* path = g_filename_from_uri(uris[0], nullptr, &error.error);
    g_free(uris);
    if (!path)
        return {DialogChoice::Failed{"the chosen file is not a local file: " + error.message()}};
    DialogChoice chosen{DialogChoice::Chosen{path}};
    g_free(path);
    return chosen;
}

void on_open_file_done(GObject* source, GAsyncResult* result, gpointer data) {
    auto* r = static_cast<Request*>(data);
    GErrorPtr error;
    GVariant* results = xdp_portal_open_file_finish(XDP_PORTAL(source), result, &error.error);
    // Set before anything else because it is what ends the loop in run_request.
    r->finished = true;
    if (results) {
        r->choice = choice_from_results(results);
        g_variant_unref(results);
    } else if (r->portal_gone) {
        r->choice = {DialogChoice::Failed{"the desktop portal went away"}};
    } else if (g_error_matches(error.error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        r->choice = {DialogChoice::Dismissed{}};
    } else {
        r->choice = {DialogChoice::Failed{error.message()}};
    }
}

gboolean cancel_in_context(gpointer cancellable) {
    g_cancellable_cancel(G_CANCELLABLE(cancellable));
    // Runs once, then the idle source is removed.
    return G_SOURCE_REMOVE;
}

DialogChoice run_request(GDBusConnection* bus, GCancellable* cancellable, GMainContext* context) {
    Request request{cancellable};
    const guint watch =
        g_bus_watch_name_on_connection(bus, kPortalBusName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       on_portal_appeared, on_portal_vanished, &request, nullptr);
    GObjectPtr<XdpPortal> portal(xdp_portal_new());
    xdp_portal_open_file(portal.get(), nullptr, "", audio_filters(), nullptr, nullptr,
                         XDP_OPEN_FILE_FLAG_NONE, cancellable, on_open_file_done, &request);
    while (!request.finished) g_main_context_iteration(context, TRUE);
    g_bus_unwatch_name(watch);
    // Let the request's own clean-up run before the context goes.
    while (g_main_context_iteration(context, FALSE)) {
    }
    // Dismissed unless a callback set something else.
    return request.choice;
}

}  // namespace

struct FileDialogHandle {
    // Both are created with the handle and released in its destructor; the shared pointer keeps
    // them alive for whichever of editor and thread lets go last.
    GMainContext* context = g_main_context_new();
    GCancellable* cancellable = g_cancellable_new();
    std::atomic<bool> stopping{false};
    ~FileDialogHandle() {
        g_object_unref(cancellable);
        g_main_context_unref(context);
    }
};

std::shared_ptr<FileDialogHandle> file_dialog_handle_new() {
    return std::make_shared<FileDialogHandle>();
}

void file_dialog_stop(const std::shared_ptr<FileDialogHandle>& handle) {
    // Seen by file_dialog_job before it starts a request, for a stop that comes before the request
    // exists.
    handle->stopping.store(true);
    // Cancelled on the dialog thread, where the request's callbacks run.
    GSource* source = g_idle_source_new();
    // The source holds its own reference to the cancellable, released by g_object_unref when the
    // source goes.
    g_source_set_callback(source, cancel_in_context, g_object_ref(handle->cancellable),
                          g_object_unref);
    g_source_attach(source, handle->context);
    g_source_unref(source);
}

void file_dialog_job(FileDialogHandle& handle, Sender<DialogChoice>& choice_tx) {
    // Async callbacks from the bus watch and libportal are dispatched on this thread's default
    // context, so pushing the handle's context is what brings them into run_request's loop.
    g_main_context_push_thread_default(handle.context);
    GErrorPtr error;
    GObjectPtr<GDBusConnection> bus(
        g_bus_get_sync(G_BUS_TYPE_SESSION, handle.cancellable, &error.error));
    DialogChoice choice{DialogChoice::Dismissed{}};
    if (!bus) {
        choice = {DialogChoice::Failed{"no session bus: " + error.message()}};
    } else if (!handle.stopping.load()) {
        // The shared connection would otherwise end the process when the
        // bus goes away.
        g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
        choice = run_request(bus.get(), handle.cancellable, handle.context);
    }
    g_main_context_pop_thread_default(handle.context);
    // Sent on every path, once; a send after the editor has dropped its receiver is dropped.
    choice_tx.send(std::move(choice));
}

}  // namespace ostrel
