#pragma once

#include <QList>
#include <QSize>

#include <optional>

namespace kesp::ui::common {

/// The screen-size check of start-up over the available sizes of the screens: none when one
/// offers at least 1024 x 728; otherwise the size the warning names, the tallest one (the first
/// on a tie; -1 x -1 without screens).
std::optional<QSize> ScreenTooSmall(const QList<QSize>& availableSizes);

/// The editor program's entry: sets up crash reporting, runs `EditorMain` and shuts the media
/// library down; returns `EditorMain`'s result as the process exit code.
int EditorEntry(int argc, char** argv);

/// Brings the editor up in its fixed order, runs the event loop and tears everything down in
/// the reverse order. Every early end of start-up (another instance, no usable OpenGL context,
/// no audio output, Exit in a GPU warning, a relaunch) shows its message, releases what exists
/// and returns 0; otherwise the event loop's exit code.
int EditorMain(int argc, char** argv);

} // namespace kesp::ui::common
