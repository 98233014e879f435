/*
 * Passes the process arguments to the sandbox's Main and returns its exit code.
 */
#include "ofxsandbox/Sandbox.h"

int main(int argc, char** argv) { return kesp::ofxsandbox::Main(argc, argv); }
