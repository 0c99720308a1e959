#pragma once
// The desktop portal's open-file dialog, run to completion on a worker
// thread of its own. The thread runs its own main context (nothing runs the
// default one in this program), so the request's callbacks and its stop
// land there.
#include <memory>
#include <string>
#include <variant>

#include "ostrel-plugin/file-road/job_channel.hpp"

namespace ostrel {

// The one message of a dialog. A chosen path is kept as the raw bytes the
// file system uses; a failure carries the text the user is shown.
struct DialogChoice {
    struct Chosen {
        std::string path;
    };
    struct Dismissed {};
    struct Failed {
        std::string text;
    };
    std::variant<Chosen, Dismissed, Failed> value;
};

// One dialog's main context and cancellation, shared by the editor and the
// dialog thread.
struct FileDialogHandle;
std::shared_ptr<FileDialogHandle> file_dialog_handle_new();

// Ends the request early from any thread; its thread then sends nothing
// that matters and returns.
void file_dialog_stop(const std::shared_ptr<FileDialogHandle>& handle);

// Thread body: checks for a session bus first (without one, libportal
// brings the whole process down), asks the portal for one audio file, and
// cancels the request when the portal leaves the bus after taking it.
void file_dialog_job(FileDialogHandle& handle, Sender<DialogChoice>& choice_tx);

}  // namespace ostrel
