#pragma once
// Ending the process at once: the log and the standard streams are flushed,
// then the process ends without running the libraries' finalisers. Those
// only free what the process holds; with close to two hundred libraries
// they took seconds on a busy machine, past the time a stop may take.
namespace ostrel::fw {

[[noreturn]] void end_process(int status);

}  // namespace ostrel::fw
