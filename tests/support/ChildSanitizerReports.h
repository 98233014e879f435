#pragma once

class QByteArray;

namespace zdtest {

/// In the sanitizer suite, the programs a test program starts (the editor, the render client,
/// the host server, the OpenFX sandbox, the test program itself run as a child) write their
/// sanitizer reports into a folder of this test program's own, whatever becomes of their standard
/// output: under `$ZD_SANITIZER_REPORTS/<process id>/`, one file per process. The test program's
/// own reports still go to its standard error. Nothing is changed when the variable is unset.
/// Call once at start, before any child is started.
void RouteChildSanitizerReports();

/// `result` when no child program reported a fault; else 1, after printing each report whole on
/// standard error, so that the test that started the child fails with its report. A child that
/// ended on a signal (a crash some tests cause on purpose) is no report: the test sees the crash.
int ChildSanitizerVerdict(int result);

/// Whether a sanitizer's report file holds a fault of the program's own (an error, a leak,
/// undefined behaviour, the sanitizer's own failed check) rather than only a fatal signal.
bool SanitizerReportHoldsAFault(const QByteArray& report);

} // namespace zdtest
