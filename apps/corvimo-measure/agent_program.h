#pragma once

#include <functional>

// The whole agent program: connect to the bus, make the host's classes
// available, serve "Corvimo.Measure" and run until the hosts are done.
// `started` runs once the class is served, before the event loop (a test
// build starts its scripted operator there).
namespace corvimo::measure_app {

int RunAgentProgram(int argc, char** argv, const std::function<void()>& started = {});

}  // namespace corvimo::measure_app
