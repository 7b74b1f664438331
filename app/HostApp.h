#pragma once
// Runs the player on the options of the command line until the scripts quit, a limit is
// reached or a stop signal arrives; then tears down in the engine's order.
#include <atomic>

#include "app/CommandLine.h"

namespace app {

// Installs every subsystem: registers each one's component types and fills every hook of the
// core (its script classes among them). The one place that does; a second call changes nothing.
void InstallSubsystems();
// Loads the settings file the options name; returns an error line or "".
std::string LoadSettings(const HostOptions& options);
// Returns the process exit status (see ExitStatus).
int RunHost(const HostOptions& options, const std::atomic<bool>& stopRequested);
// After a run: 1 with a line naming the cause when start-up failed; else one line with the number
// of script errors, and 1 when there were any; 0 for a clean run.
int ExitStatus();

}  // namespace app
