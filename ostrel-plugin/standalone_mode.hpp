#pragma once
// True in the standalone application: file playback and output muting are
// on. Written once by the entry point before any other thread exists.
namespace ostrel {

extern bool standalone_mode;

}  // namespace ostrel
