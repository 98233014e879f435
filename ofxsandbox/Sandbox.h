#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <string>

class QTimer;

namespace kesp::zelk {
class PluginManager;
}

namespace kesp::ofxsandbox {

/// What the command line sets: the host edition ("-HostEdition" N; 2200 unless a valid value
/// was given, the last valid one winning) and whether a bad value was seen ("Invalid argument"
/// is then printed once per bad value).
struct CommandLine {
    int hostEdition = 2200;
    int invalidValues = 0;
};

/// Reads the arguments from the first (the program's own path included). "-HostEdition" must
/// match exactly; its value is read like `std::stoi` (leading blanks and a sign allowed,
/// trailing characters ignored); a value that is no number or does not fit in 32 bits counts as
/// invalid and keeps the edition. "-HostEdition" as the last argument is ignored.
CommandLine ScanCommandLine(int argc, char** argv);

/// "Zavora Dazezov OFX Sandbox" for host edition 2500, "Corvel OFX Sandbox" for any other.
QString ApplicationName(int hostEdition);

/// The program: prepares the application and a current OpenGL context, creates the effect
/// runtime's manager on the first tick of a 500 ms poll timer and ends once loading has finished
/// without being cancelled, or when standard input brings the line "quit". Returns the event
/// loop's exit code; 0 without a valid OpenGL context; -1 when a std::exception escapes.
int Main(int argc, char** argv);

/// The poll tick (main thread): quits once the manager's loading has ended uncancelled;
/// otherwise creates the manager on the first call (once, even when it comes back empty).
void OnPollTimer(std::shared_ptr<zelk::PluginManager>& manager, bool& managerCreated, int hostEdition,
                 const QString& applicationName);

/// Reads what standard input holds, once the main loop has seen input there, without waiting for
/// more: each whole line is taken, and at the end of input the last one without its line end;
/// `pending` keeps the start of a line that has not ended yet. "quit" stops `timer` and asks the
/// application to quit; returns false then, and at the end of input, when no more lines will be
/// read.
bool OnStdinInput(QTimer& timer, std::string& pending);

} // namespace kesp::ofxsandbox
