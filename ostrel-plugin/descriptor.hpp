#pragma once
// The plug-in's constants: descriptor and audio port layouts.
#include "framework/plugin.hpp"

namespace ostrel {

// Layouts in order: stereo with a stereo sidechain (the default), stereo,
// mono.
const fw::PluginInfo& plugin_info();

}  // namespace ostrel
