// The program: the toolkit, the one window, the event loop.
#pragma once

#include <functional>

class TForm1;

// Returns the exit code (0). `started`, when given, runs once the window
// is shown, before events are handled.
int run_encoder(int argc, char** argv, const std::function<void(TForm1&)>& started = {});
