#include "exporter/ExportTask.h"

#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>

namespace kesp::ui::exporter {

ExportTask::ExportTask(const QString& name, const QString& projectName, const QString& exportPath)
    : m_id(QUuid::createUuid())
    , m_name(name)
    , m_projectName(projectName)
    , m_exportPath(exportPath)
{
    connect(this, &AsyncTask::Warning, this, [this](const QString& text) { m_warnings.append(text); });
}

ExportTask::~ExportTask() = default;

std::shared_ptr<ExportTask> ExportTask::ReadXml(QXmlStreamReader& reader)
{
    bool versionOk = false;
    const int version = reader.attributes().value(QLatin1String("Version")).toInt(&versionOk);
    std::map<QString, QString> fields;
    while (reader.readNextStartElement())
        fields[reader.name().toString()] = reader.readElementText(QXmlStreamReader::SkipChildElements);
    if (reader.hasError() || !versionOk || version > 2)
        return nullptr;
    for (const char* needed : {"Name", "ProjectName", "ExportPath", "State"}) {
        if (fields.find(QString::fromLatin1(needed)) == fields.end())
            return nullptr;
    }
    auto task = std::make_shared<ExportTask>(fields["Name"], fields["ProjectName"], fields["ExportPath"]);
    const QUuid id(fields["ID"]);
    if (!id.isNull())
        task->m_id = id;
    task->m_storedElapsedMs = fields["ElapsedTimeMS"].toLongLong();
    const int state = fields["State"].toInt();
    if (state == State_Finished) {
        task->SetCurrentState(State_Finished);
        task->SetProgressValue(100);
    } else if (state == State_Error) {
        task->m_storedElapsedMs = 0;
    }
    return task;
}

void ExportTask::WriteXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("ExportTask"));
    writer.writeAttribute(QStringLiteral("Version"), QStringLiteral("2"));
    writer.writeTextElement(QStringLiteral("ID"), m_id.toString());
    writer.writeTextElement(QStringLiteral("Name"), m_name);
    writer.writeTextElement(QStringLiteral("ProjectName"), m_projectName);
    writer.writeTextElement(QStringLiteral("ExportPath"), m_exportPath);
    writer.writeTextElement(QStringLiteral("State"), QString::number(int(CurrentState())));
    writer.writeTextElement(QStringLiteral("ElapsedTimeMS"), QString::number(ElapsedTimeMS()));
    writer.writeEndElement();
}

qint64 ExportTask::ElapsedTimeMS() const
{
    switch (CurrentState()) {
    case State_Starting:
    case State_Started:
    case State_Suspending:
    case State_Resuming:
    case State_Canceling:
        if (m_runTimer.isValid())
            return m_storedElapsedMs + m_runTimer.elapsed();
        return m_storedElapsedMs;
    default: return m_storedElapsedMs;
    }
}

void ExportTask::ReportStarted() { emit HasStarted(); }

void ExportTask::ReportFinished()
{
    if (m_runTimer.isValid())
        m_storedElapsedMs += m_runTimer.elapsed();
    m_runTimer.invalidate();
    SetProgressValue(100);
    emit WillFinish();
}

void ExportTask::ReportFailure(const QString& warning)
{
    if (m_runTimer.isValid())
        m_storedElapsedMs += m_runTimer.elapsed();
    m_runTimer.invalidate();
    emit Warning(warning);
    emit Error();
}

void ExportTask::OnStarting()
{
    m_runTimer.start();
    if (m_runner) {
        m_runner(*this);
        return;
    }
    QTimer::singleShot(0, this, [this] { ReportFailure(tr("The export could not be started.")); });
}

// The state machine takes a report once it has entered the state, so reports come later.
void ExportTask::OnFinishing()
{
    QTimer::singleShot(0, this, [this] { emit HasFinished(); });
}
void ExportTask::OnSuspending()
{
    QTimer::singleShot(0, this, [this] { emit HasSuspended(); });
}
void ExportTask::OnResuming()
{
    QTimer::singleShot(0, this, [this] { emit HasResumed(); });
}
void ExportTask::OnCanceling()
{
    QTimer::singleShot(0, this, [this] { emit HasCancelled(); });
}

} // namespace kesp::ui::exporter
