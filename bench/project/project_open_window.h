#pragma once
// bench_project_open's figures of the running program (project_open_window.cpp):
// needs an X display. Returns the exit status (0, or 2 when a run failed).
int RunWindowFigures(int rounds);
