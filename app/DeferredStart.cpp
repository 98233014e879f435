/*
 * Carries out the last step of start-up: a pending onboarding project first, otherwise the project
 * from the command line, recovery and an optional batch export. The batch restores a queue file
 * into the export manager, runs it in a nested event loop and adds a CSV line as each task ends.
 * Its result becomes the exit code of the application. Helpers read the same command line and
 * queue file without running anything, so that a caller can learn beforehand what a batch would
 * need.
 */
#include "app/DeferredStart.h"

#include "app/StartupReport.h"
#include "common/AsyncTaskQueue.h"
#include "common/TimeFormatUtilities.h"
#include "common/application/ContentInstaller.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlWalk.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "projectio/ProjectIO.h"
#include "qvtl/QvID.h"
#include "shell/MainAppWindow.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace kesp::ui::common {
namespace {

/// Appends the line of its task to the report each time the task ends finished or failed.
void ConnectReport(const std::shared_ptr<exporter::ExportTask>& task, const QString& csvPath, QObject* context)
{
    // The lambda holds a raw pointer: a shared one, stored in a connection of the task itself,
    // would keep the task alive through itself. BatchExport holds the tasks while the signals can
    // arrive.
    exporter::ExportTask* raw = task.get();
    QObject::connect(raw, &AsyncTask::StateHasChanged, context, [raw, csvPath](AsyncTask::State state) {
        if (state != AsyncTask::State_Finished && state != AsyncTask::State_Error)
            return;
        // Opened anew for each line and in append mode, so lines from earlier tasks and earlier
        // runs stay. If the file cannot be opened, the line is dropped and the export goes on.
        QFile file(csvPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        QTextStream stream(&file);
        stream << BatchReportLine(*raw) << '\n';
    });
}

bool HasSuffix(const QString& path, const QString& suffix)
{
    // Only the part after the last dot counts: "q.CVEQ" matches "cveq", "q.cveq.bak" does not.
    return QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
}

bool BatchPathsFit(const QString& queuePath, const QString& csvPath)
{
    // The queue must already be a file, whereas the report may be missing, since appending creates
    // it.
    const QFileInfo queue(queuePath);
    return queue.isFile() && queue.exists() && HasSuffix(queuePath, QStringLiteral("cveq"))
        && HasSuffix(csvPath, QStringLiteral("csv"));
}

struct BatchOptions {
    // The third argument names the option's value, which is what makes the option take one; it is
    // not a default. An option that was not given yields an empty string.
    QCommandLineOption exportOption{QStringLiteral("export"), QStringLiteral("export queue file path."),
                                    QStringLiteral("defaultValue")};
    QCommandLineOption outputOption{QStringLiteral("output"), QStringLiteral("output csv file path."),
                                    QStringLiteral("defaultValue")};
    QCommandLineParser parser;

    explicit BatchOptions(const QStringList& arguments)
    {
        parser.addOption(exportOption);
        parser.addOption(outputOption);
        // parse, unlike process, does not end the application on an unknown option, so other
        // arguments may stand beside these two.
        parser.parse(arguments);
    }
    bool Given() const { return parser.isSet(exportOption) && parser.isSet(outputOption); }
};

/// Whether the snapshot at `path` names a plug-in that is not among `own`. The tree is walked
/// with a list of its own, however deep the file nests.
bool SnapshotUsesOtherPlugins(const QString& path, const std::vector<qvtl::QvID>& own)
{
    ledra::XmlDocument document;
    // A file that cannot be read gives no sign of a plug-in and so counts as using none.
    if (document.ReadFile(path) != ledra::XmlDocument::ReadOk)
        return false;
    // Stopping the walk early is how a hit is reported: the result is false exactly when the
    // visitor has asked to stop.
    const bool walkedToTheEnd =
        ledra::WalkInDocumentOrder(document.RootElementNode(), [&own](const ledra::XmlNode& node) {
            if (node.Name() != QLatin1String("PluginID"))
                return ledra::XmlWalkStep::IntoChildren;
            try {
                // A null identifier names no plug-in and is passed over. One that cannot be parsed
                // throws and counts as foreign.
                const qvtl::QvID id = ledra::XmlHelper::ToQvID(node);
                if (!id.IsNull() && std::find(own.begin(), own.end(), id) == own.end())
                    return ledra::XmlWalkStep::Stop;
            } catch (const std::exception&) {
                return ledra::XmlWalkStep::Stop;
            }
            return ledra::XmlWalkStep::PastChildren;
        });
    return !walkedToTheEnd;
}

} // namespace

QString CsvField(const QString& text)
{
    // One task, one line: the lines of a message run on in the field, joined by a space.
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    QString field = text;
    // A run such as "\r\n\n" becomes a single space, so "a\r\n\nb" turns into "a b".
    field.replace(lineBreaks, QStringLiteral(" "));
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')))
        return field;
    // Inner quotes are doubled before the outer ones are added, which would otherwise be doubled
    // too. The text a,"b" becomes "a,""b""".
    field.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

QString BatchReportLine(const exporter::ExportTask& task)
{
    const QStringList& warnings = task.Warnings();
    // The order here is the column order of the report. The elapsed time is held at 0 or above
    // before the cast, since -1 as an unsigned 64-bit number would be enormous.
    const QStringList fields{
        task.ProjectName(),
        task.Name(),
        task.ExportPath(),
        QString::number(task.ProgressValue()),
        AsyncTask::StateName(task.CurrentState()),
        TimeFormatUtilities::DurationText(3, quint64(std::max<qint64>(0, task.ElapsedTimeMS()))),
        warnings.isEmpty() ? QStringLiteral("no warning") : warnings.first(),
    };
    QStringList line;
    for (const QString& field : fields)
        line << CsvField(field);
    return line.join(QLatin1Char(','));
}

int BatchExitCode(const BatchOutcome& outcome) { return outcome.failed > 0 ? 1 : 0; }

BatchRequest BatchRequestOf(const QStringList& arguments)
{
    const BatchOptions options(arguments);
    BatchRequest request;
    const QString queue = options.parser.value(options.exportOption);
    const QString csv = options.parser.value(options.outputOption);
    // Both paths are filled together or not at all, which is why BatchRequest::Runs needs to look
    // at only one of them.
    if (options.Given() && BatchPathsFit(queue, csv)) {
        request.queuePath = QFileInfo(queue).absoluteFilePath();
        request.csvPath = QFileInfo(csv).absoluteFilePath();
    }
    return request;
}

bool BatchUsesOtherPlugins(const QString& queuePath, const std::vector<qvtl::QvID>& ownPlugins)
{
    ledra::XmlDocument queue;
    if (queue.ReadFile(queuePath) != ledra::XmlDocument::ReadOk)
        return false;
    const ledra::XmlNode root = queue.RootElementNode();
    if (root.IsNull())
        return false;
    for (ledra::XmlNode task = root.FirstChildNode(); !task.IsNull(); task = task.NextSiblingNode()) {
        // Tasks in another state would not run in the batch, so their snapshots are not opened.
        if (task.Name() != QLatin1String("ExportTask")
            || task.ChildNode("State").Text().trimmed() != QLatin1String("0"))
            continue;
        const QString snapshot = task.ChildNode("ProjectFilePath").Text().trimmed();
        // The first foreign plug-in settles the answer; the remaining snapshots are then left
        // unread.
        if (!snapshot.isEmpty() && SnapshotUsesOtherPlugins(snapshot, ownPlugins))
            return true;
    }
    return false;
}

bool BatchExport(exporter::ExportTaskManager& manager, const QString& queuePath, const QString& csvPath,
                 BatchOutcome* outcome)
{
    const QFileInfo queue(queuePath);
    // Checked before the manager is touched, so paths that do not fit leave its settings and tasks
    // as they were.
    if (!BatchPathsFit(queuePath, csvPath))
        return false;
    // The given queue runs on its own: the user's queue file stays as it is.
    manager.SetWritesQueueFile(false);
    // Only the render client reads the tasks' snapshots: the batch never copies a task.
    manager.SetReadsTaskProjects(false);
    if (!manager.RestoreQueue(queue.absoluteFilePath()))
        return false;
    const QString report = QFileInfo(csvPath).absoluteFilePath();
    // Receiver of the report connections: when it goes out of scope they end, and a later state
    // change of a task writes no more lines.
    QObject context;
    std::vector<std::shared_ptr<exporter::ExportTask>> taking;
    for (const exporter::ExportTaskPtr& queued : manager.Tasks()) {
        const auto task = std::dynamic_pointer_cast<exporter::ExportTask>(queued);
        // Only tasks that are ready now take part. Those restored in another state get no report
        // line and do not enter the counts.
        if (task && task->CurrentState() == AsyncTask::State_Inactive) {
            ConnectReport(task, report, &context);
            // Holding the tasks here keeps them alive until their final states are counted,
            // whatever the manager does with its own list.
            taking.push_back(task);
        }
    }
    QEventLoop loop;
    // Connected before the start, because a signal sent earlier than the connection would not
    // reach the loop.
    QObject::connect(&manager.Queue(), &AsyncTaskQueue::AllTasksHaveFinished, &loop, &QEventLoop::quit);
    manager.Start(false);
    // Signals and timers are still handled while the batch runs, but user input waits until the
    // loop has ended.
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    // With three tasks taken and one ending in an error, this gives tasks 3 and failed 1, and
    // BatchExitCode then returns 1.
    if (outcome) {
        outcome->tasks = int(taking.size());
        outcome->failed = int(std::count_if(taking.begin(), taking.end(), [](const auto& task) {
            return task->CurrentState() == AsyncTask::State_Error;
        }));
    }
    return true;
}

bool OpenOnboardingProjectIfPending(const DeferredStartContext& context, KespProductEdition edition)
{
    if (!KespUserPref::OpenOnboardingProject(edition))
        return false;
    QString source = KespApplication::RegistryPath(L"Tutorials");
    // Clearing a path that is not a folder also skips the extraction below, so the archive path
    // built from it goes unused.
    if (!source.isEmpty() && !QFileInfo(source).isDir())
        source.clear();
    const QString archive = source + QStringLiteral("/Onboarding Tutorial.zip");
    bool fontInstalled = false;
    std::vector<QString> installed;
    QString project;
    try {
        QWidget* parent = context.application ? context.application->MainWindow() : nullptr;
        // Extract also returns true when single entries fail, so success is judged by finding the
        // project file among those it lists. Kept files are listed too, so a tutorial unpacked
        // earlier is still found.
        if (!source.isEmpty()
            && ContentInstaller::Extract(archive, KespUserPref::TutorialsPath(), parent, &fontInstalled, &installed)) {
            for (const QString& file : installed) {
                if (file.contains(QLatin1String("My First Project.cvp")))
                    project = file;
            }
        }
    } catch (const std::exception&) {
        // Extract can throw when the time of an existing file cannot be read; start-up then goes
        // on as if no project had been found.
        project.clear();
    }
    // The mark is cleared on this path too, so a missing tutorial is not tried again at the next
    // start.
    if (project.isEmpty() || !context.mainWindow) {
        KespUserPref::SetOpenOnboardingProject(false);
        return false;
    }
    QCoreApplication::processEvents();
    // The result of the load is not looked at: true from this function means that the project was
    // handed over.
    context.mainWindow->LoadProject(project, true, false,
                                    KespApplication::WebPageUrl(kCorvelEdition, QStringLiteral("learn-onboarding")));
    KespUserPref::SetOpenOnboardingProject(false);
    return true;
}

void DeferredStart(const DeferredStartContext& context) { DeferredStart(context, QCoreApplication::arguments()); }

void DeferredStart(const DeferredStartContext& context, const QStringList& arguments)
{
    // A tutorial takes the place of everything below: a project or batch on the same command line
    // is not handled in this run.
    if (OpenOnboardingProjectIfPending(context)) {
        StartupReport::Step(QStringLiteral("deferred start done"));
        return;
    }
    MainAppWindow* window = context.mainWindow;
    const BatchOptions options(arguments);
    const QCommandLineParser& parser = options.parser;
    const QCommandLineOption& exportOption = options.exportOption;
    const QCommandLineOption& outputOption = options.outputOption;
    const bool batch = options.Given();

    // The user's choice is remembered here, because a batch switches the setting on for its own
    // duration; the last line puts it back.
    const bool serializeLayout = KespUserPref::SerializeScreenLayout();
    if (batch)
        KespUserPref::SetSerializeScreenLayout(true);

    // The queue names its own projects: a batch may come without a project, the options first.
    QString file = arguments.size() >= 2 ? arguments.at(1) : QString();
    // For "app --export q.cveq --output r.csv" the first argument is an option, so no project is
    // named and queueFirst becomes true. For "app p.cvp --export ..." the project is loaded before
    // the queue runs.
    if (batch && file.startsWith(QLatin1Char('-')))
        file.clear();
    // A batch without a project runs its queue before the window gets an untitled project,
    // which only an editor that stays open needs: the render client's start-up, answered on
    // this thread, waits for no project and no painting of it.
    const bool queueFirst = batch && file.isEmpty();
    bool opened = false;
    if (window) {
        // A named project that fails to load is replaced by an untitled one, and opened stays
        // false, which keeps the batch from running below.
        opened = !file.isEmpty() && window->LoadProject(file, true, false, QUrl());
        if (!opened && !queueFirst)
            window->NewProject();
        if (window->RefreshRecoveryList() && KespUserPref::AutoSave())
            window->ShowRecoveryDialog();
    }
    StartupReport::Step(QStringLiteral("deferred start done"));

    // The context points to the shared pointer itself, so this takes the document as it stands
    // after the loading above. The local copy keeps it alive during the batch.
    const std::shared_ptr<KespDocument> document = context.document ? *context.document : nullptr;
    bool ran = false;
    if (document && document->ExportTaskManager()) {
        BatchOutcome outcome;
        // The render client offers the OpenFX plug-ins the sandbox has described when it starts:
        // the queue runs once the effect runtime has ended loading.
        if ((opened || file.isEmpty()) && batch)
            ProjectIO::WaitForPluginLoading(document->PluginManager());
        // BatchExport comes last in the condition because it does the work: it is called only when
        // the batch may run, and false from it leaves the editor open.
        if ((opened || file.isEmpty()) && batch
            && BatchExport(*document->ExportTaskManager(), parser.value(exportOption), parser.value(outputOption),
                           &outcome)) {
            ran = true;
            StartupReport::Step(QStringLiteral("batch export done"));
            // exit only tells the event loop to end and then returns, so the lines below still run
            // and the layout setting is restored.
            QCoreApplication::exit(BatchExitCode(outcome));
        }
    }
    // The batch did not run: the editor stays open with an untitled project.
    if (!ran && queueFirst && window)
        window->NewProject();
    KespUserPref::SetSerializeScreenLayout(serializeLayout);
}

} // namespace kesp::ui::common
