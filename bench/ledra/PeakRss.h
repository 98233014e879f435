#pragma once

// Peak memory of one operation, measured in a process of its own: the benchmark program runs
// itself again as `bench_ledra --peak-rss <what> <project file> <result file>`, does that one
// thing and writes its peak resident size (VmHWM, in KiB) to the result file.

namespace zdbench {

/// What a child run does: "nothing", "pugixml" (parse the file), "open" (read the project
/// and free the document), "project" (build the same project in memory).
int RunPeakRssChild(const char* what, const char* projectPath, const char* resultPath);
/// The benchmark program's own path, for the child runs.
void SetProgram(const char* program);

} // namespace zdbench
