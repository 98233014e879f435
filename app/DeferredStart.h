#pragma once

#include "common/settings/EditionConstants.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qvtl {
class QvID;
}

namespace kesp::ui {
class MainAppWindow;
}

namespace kesp::ui::exporter {
class ExportTask;
class ExportTaskManager;
} // namespace kesp::ui::exporter

namespace kesp::ui::common {

class KespApplication;
class KespDocument;
class KespUserPref;

/// What the deferred start step works with; all four live until the start-up sequence ends.
struct DeferredStartContext {
    std::shared_ptr<KespDocument>* document = nullptr;
    KespUserPref* preferences = nullptr;
    KespApplication* application = nullptr;
    MainAppWindow* mainWindow = nullptr;
};

/// Run once, half a second after the main window was made: opens the pending onboarding
/// project, else the project named first on the command line or a new untitled project; offers
/// autosave recovery; runs the batch export when "--export" and "--output" are both given and
/// either no project was named or the named one opened, and quits the application once the
/// batch has run: exit code 1 when a task that took part failed, else 0.
void DeferredStart(const DeferredStartContext& context);
/// The same with a given argument list (program path first) instead of the application's.
void DeferredStart(const DeferredStartContext& context, const QStringList& arguments);

/// Installs and opens the onboarding tutorial project when it is pending (edition 6000 only);
/// true when its project file was found and handed to the main window. The pending mark is
/// cleared whatever happens.
bool OpenOnboardingProjectIfPending(const DeferredStartContext& context, KespProductEdition edition = kZavoraEdition);

/// How many tasks of a batch took part and how many of them ended in an error.
struct BatchOutcome {
    int tasks = 0;
    int failed = 0;
};

/// The batch export a command line asks for: both options given, the queue path naming an
/// existing file with the suffix "cveq" and the report path ending in "csv" (any case). A
/// request that is not `Runs()` runs no batch.
struct BatchRequest {
    QString queuePath;
    QString csvPath;
    bool Runs() const { return !queuePath.isEmpty(); }
};
/// The batch export of `arguments` (program path first), read as the deferred start reads them.
BatchRequest BatchRequestOf(const QStringList& arguments);

/// Whether a task of the queue file `queuePath` that would run (state 0) has a project snapshot
/// that uses a plug-in whose identifier is not among `ownPlugins` (the editor's own effects):
/// an OpenFX plug-in, which only the sandbox describes. A snapshot that cannot be read uses
/// none; a plug-in identifier that cannot be read counts as one not among them. Reads only
/// the XML of each snapshot, without building its project.
bool BatchUsesOtherPlugins(const QString& queuePath, const std::vector<qvtl::QvID>& ownPlugins);

/// The exit code of a batch run: 1 when any task that took part failed, else 0.
int BatchExitCode(const BatchOutcome& outcome);

/// Restores the export-queue file `queuePath` (suffix "cveq", any case) into `manager`, runs
/// its ready tasks and appends one report line per finished or failed task to the CSV file
/// `csvPath` (suffix "csv", any case). Returns once the queue has run, true; false without
/// running anything when a suffix is wrong, the queue file is missing or cannot be restored.
/// `outcome`, when given, receives the count of the tasks that took part and of those that failed.
bool BatchExport(exporter::ExportTaskManager& manager, const QString& queuePath, const QString& csvPath,
                 BatchOutcome* outcome = nullptr);

/// The report line of a task (without the line end): project name, name, output path,
/// progress, state name, elapsed time in whole seconds and the first warning or "no warning".
/// A field's line breaks become one space each run of them, so that the line stays one line;
/// a field holding a comma or a double quote is quoted, its quotes doubled.
QString BatchReportLine(const exporter::ExportTask& task);
/// One CSV field on one line, quoted when it must be.
QString CsvField(const QString& text);

} // namespace kesp::ui::common
