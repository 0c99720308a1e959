#pragma once
// FFmpeg writes its messages to standard error unless told otherwise; the
// program's messages go through the logger instead.

namespace ostrel {

// Installs the route once per process; later calls do nothing.
void route_av_log_to_logger();

}  // namespace ostrel
