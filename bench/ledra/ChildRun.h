#pragma once

// Measures that need a process of their own. The benchmark program runs itself again as
// `bench_ledra <measure> <what> <project file> <result file>`, does that one thing first and
// writes its figure to the result file:
// - `--peak-rss`: the peak resident size (VmHWM, in KiB) after the work;
// - `--first-open`: the wall time of the work, in milliseconds, as the first thing the process does.

namespace zdbench {

/// What a peak-memory run does: "nothing", "pugixml" (parse the file), "open" (read the project
/// and free the document), "project" (build the same project in memory).
int RunPeakRssChild(const char* what, const char* projectPath, const char* resultPath);
/// The same work for a timed run; the growth table times "pugixml" and "open".
int RunFirstOpenChild(const char* what, const char* projectPath, const char* resultPath);
/// The benchmark program's own path, for the child runs.
void SetProgram(const char* program);

} // namespace zdbench
