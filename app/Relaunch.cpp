/*
 * Replaces the running editor with a new copy, by two routes. During start-up,
 * RunDisplayLinkChecks may ask the user and call RelaunchDetached at once. Later, a document's
 * restart signal reaches OnRestartRequested, which marks the document and closes the windows;
 * RelaunchOnQuit then starts the copy when the application is about to quit. Both routes clear the
 * single-instance key before the start and go through StartProgram, which a test can redirect.
 */
#include "app/Relaunch.h"

#include "app/SingleInstance.h"
#include "app/StartupReport.h"
#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/graphics/GpuChecks.h"
#include "common/settings/KespUserPref.h"
#include "platform/SingleInstanceLock.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

namespace kesp::ui::common {
namespace {

// Empty until a test sets it; StartProgram takes an empty function to mean QProcess.
ProgramStarter& Starter()
{
    static ProgramStarter starter;
    return starter;
}

bool StartProgram(const QString& program, const QStringList& arguments)
{
    if (Starter())
        return Starter()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

QStringList ArgumentsWithoutProgram()
{
    // The first entry is the program itself, which startDetached receives separately; left in, it
    // would reach the new copy as an extra argument.
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return arguments;
}

/// The two DisplayLink boxes; true when "Restart %1 Now" was chosen.
bool AskRestartNow(const QString& text)
{
    const QString application = QCoreApplication::applicationName();
    QMessageBox box(QMessageBox::Information, QString(), text.arg(application));
    box.setTextFormat(Qt::PlainText);
    // "Later" is added first and so has index 0, "Now" index 1. The comparison with 1 below
    // depends on this order.
    QPushButton* later = box.addButton(QObject::tr("Restart %1 Later").arg(application), QMessageBox::RejectRole);
    box.addButton(QObject::tr("Restart %1 Now").arg(application), QMessageBox::AcceptRole);
    // Escape or closing the box counts as "Later", so a restart needs an explicit choice.
    box.setEscapeButton(later);
    return StartupReport::Exec(box) == 1;
}

/// The power-saving flow of this system: whether a laptop's lid is present is not known here,
/// so the flow that sets the preference never starts.
bool IsLaptopWithLid() { return false; }

// Held weakly, so that a pending restart does not keep the document alive.
std::weak_ptr<KespDocument>& RestartingDocument()
{
    static std::weak_ptr<KespDocument> document;
    return document;
}

QObject* RelaunchContext()
{
    // The application owns the context and deletes it; the QPointer then turns null, and a later
    // application object gets a fresh context without the "connected" mark.
    static QPointer<QObject> context;
    if (!context)
        context = new QObject(QCoreApplication::instance());
    return context;
}

} // namespace

QString FindProgramFile(const std::wstring& folder, const std::string& namePart)
{
    const QString part = QString::fromStdString(namePart);
    // Sorting by name makes the first match predictable when several files contain the part.
    // Hidden files are searched too.
    const QFileInfoList entries =
        QDir(QString::fromStdWString(folder)).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().contains(part, Qt::CaseInsensitive))
            return QDir::toNativeSeparators(entry.absoluteFilePath());
    }
    return QString();
}

bool SetPowerSavingPreference(const std::wstring&) { return true; }

void ResetPowerSavingPreference(const std::wstring&) { }

bool SetPowerSavingForPrograms(KespProductEdition edition)
{
    const std::wstring folder = QCoreApplication::applicationDirPath().toStdWString();
    const QString client = FindProgramFile(folder, EditionConstants::RenderClientProgramName(edition).toStdString());
    // A program that is not in the folder is skipped and does not affect the result.
    if (!client.isEmpty())
        SetPowerSavingPreference(client.toStdWString());
    if (edition == kZavoraEdition) {
        const QString server =
            FindProgramFile(folder, EditionConstants::IntegrationServerProgramName(edition).toStdString());
        if (!server.isEmpty())
            SetPowerSavingPreference(server.toStdWString());
    }
    return SetPowerSavingPreference(QCoreApplication::applicationFilePath().toStdWString());
}

void ResetPowerSavingForPrograms(KespProductEdition edition)
{
    const std::wstring folder = QCoreApplication::applicationDirPath().toStdWString();
    ResetPowerSavingPreference(QCoreApplication::applicationFilePath().toStdWString());
    const QString client = FindProgramFile(folder, EditionConstants::RenderClientProgramName(edition).toStdString());
    if (!client.isEmpty())
        ResetPowerSavingPreference(client.toStdWString());
    if (edition == kZavoraEdition) {
        const QString server =
            FindProgramFile(folder, EditionConstants::IntegrationServerProgramName(edition).toStdString());
        if (!server.isEmpty())
            ResetPowerSavingPreference(server.toStdWString());
    }
}

bool RunDisplayLinkChecks(KespProductEdition edition)
{
    const QString options = QStringLiteral("Options");
    const QString key = QStringLiteral("DisplayLinkDeviceUsed");
    // The stored flag says that an earlier run used a DisplayLink device. Only when it is set and
    // no such display is present now is the power-saving preference taken back.
    if (KespUserPref::Contains(options, key) && KespUserPref::Value(options, key, false).toBool()
        && !HasDisplayLinkDisplay()) {
        ResetPowerSavingForPrograms(edition);
        // Cleared before the question, so choosing "Later" does not bring the same box back at the
        // next start. Start-up then goes on to the check below.
        KespUserPref::SetValue(options, key, false);
        if (AskRestartNow(QObject::tr("%1 was previously launched with a DisplayLink device attached. %1 will "
                                      "dynamically switch to the high-performance GPU once restarted."))) {
            RelaunchDetached();
            return false;
        }
    }
    // IsLaptopWithLid comes first and returns false, so the other two conditions are not evaluated
    // and the function goes on to return true.
    if (IsLaptopWithLid() && HasHybridGpu() && HasDisplayLinkDisplay()) {
        if (SetPowerSavingForPrograms(edition))
            return true;
        // Stored before the question, so that a later start without the device finds the flag
        // whichever button was chosen.
        KespUserPref::SetValue(options, key, true);
        if (AskRestartNow(QObject::tr("%1 has detected that a DisplayLink device is currently in use on a Laptop with "
                                      "multiple GPUs. %1 will run using power saving mode and requires to restart.")))
            RelaunchDetached();
        // Start-up ends with either answer; "Now" only adds the immediate relaunch.
        return false;
    }
    return true;
}

void RelaunchDetached()
{
    const QStringList arguments = ArgumentsWithoutProgram();
    SingleInstanceSegment().SetKey(QString());
    StartProgram(QCoreApplication::applicationFilePath(), arguments);
    // This system has no graphics settings page to open.
}

void ConnectRestartRequest(const std::shared_ptr<KespDocument>& document)
{
    if (!document || !document->Signals())
        return;
    // The connection lasts as long as the signal hub and the application, so it captures a weak
    // pointer; a shared one would keep the document alive for that time.
    const std::weak_ptr<KespDocument> weak = document;
    QObject::connect(document->Signals().get(), &KespSignals::RequestRestart, QCoreApplication::instance(),
                     [weak] { OnRestartRequested(weak); });
}

void OnRestartRequested(const std::weak_ptr<KespDocument>& document)
{
    // The lock keeps the document alive until this function returns, even while windows close.
    const std::shared_ptr<KespDocument> held = document.lock();
    if (!held)
        return;
    held->SetRestartRequested(true);
    // One relaunch however often the restart is asked for: one connection per application.
    RestartingDocument() = document;
    // The mark on the context stops a second request from adding a second connection, which would
    // start two copies. A repeated request only changes which document is looked at on quitting.
    QObject* context = RelaunchContext();
    if (!context->property("connected").toBool()) {
        context->setProperty("connected", true);
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, context,
                         [] { RelaunchOnQuit(RestartingDocument()); });
    }
    // Comes last because closing the last window can end the event loop, and by then the document
    // must be marked and the connection made.
    QApplication::closeAllWindows();
}

void RelaunchOnQuit(const std::weak_ptr<KespDocument>& document)
{
    // The copy is started only if something else still holds the document at this moment, as this
    // file keeps just a weak pointer.
    const std::shared_ptr<KespDocument> held = document.lock();
    if (!held || !held->RestartRequested())
        return;
    const QStringList arguments = ArgumentsWithoutProgram();
    SingleInstanceSegment().SetKey(QString());
    StartProgram(QCoreApplication::applicationFilePath(), arguments);
}

// Passing an empty function brings back the normal start through QProcess.
void SetProgramStarterForTesting(ProgramStarter starter) { Starter() = std::move(starter); }

} // namespace kesp::ui::common
