#pragma once
// bench_project_open's figures of the running program (project_open_window.cpp):
// needs an X display. Returns the exit status (0, or 2 when a run failed).
// heldOnly: only the case of the model and pictures held back by the server;
// warmOnly: every case but that one.
int RunWindowFigures(int rounds, bool heldOnly = false, bool warmOnly = false);
