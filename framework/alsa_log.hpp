#pragma once
// Routes libasound's own error messages into the logger (at debug level)
// instead of letting them reach standard error unasked.
namespace ostrel::fw {

// Idempotent; call before the first ALSA call.
void route_alsa_messages();

}  // namespace ostrel::fw
