#pragma once

#include <QString>

class QMessageBox;

namespace kesp::ui::common {

/// The one way start-up shows its message boxes and marks its steps.
///
/// When the environment variable "ZD_STARTUP_RECORD" is set (test programs that start the
/// editor as a child process), a box is not shown: its title and text are written to standard
/// error as one line "MESSAGE: <title>|<text>" (line breaks written as "\n") and it is answered
/// with the button whose text equals "ZD_STARTUP_ANSWER" when that is set, else with its default
/// button. Steps are written as "STEP: <name>" lines then, and nothing otherwise.
class StartupReport {
public:
    static bool Recording();
    /// `exec()` of the box, or the recorded answer: the standard button, or the index of the
    /// added button, as `exec()` would return it.
    static int Exec(QMessageBox& box);
    static void Step(const QString& name);
};

} // namespace kesp::ui::common
