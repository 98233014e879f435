/*
 * Passes the command line on and returns EditorEntry's exit code.
 */
#include "app/EditorStartup.h"

int main(int argc, char** argv) { return kesp::ui::common::EditorEntry(argc, argv); }
