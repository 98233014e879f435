#pragma once

namespace kesp::ui::common {

/// The editor program's entry: sets up crash reporting, runs `EditorMain` and shuts the media
/// library down; returns `EditorMain`'s result as the process exit code.
int EditorEntry(int argc, char** argv);

/// Brings the editor up in its fixed order, runs the event loop and tears everything down in
/// the reverse order. Every early end of start-up (another instance, no usable OpenGL context,
/// no audio output, Exit in a GPU warning, a relaunch) shows its message, releases what exists
/// and returns 0; otherwise the event loop's exit code.
int EditorMain(int argc, char** argv);

} // namespace kesp::ui::common
