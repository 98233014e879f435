#pragma once

#include "common/AsyncTask.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace zdtest {

/// A task that runs until it is told otherwise and confirms every request later, through the
/// event loop, as a child process would: started, suspended, resumed, cancelled. It never
/// finishes by itself.
class PausableTask : public kesp::ui::common::AsyncTask {
public:
    const QUuid& ID() const override { return m_id; }
    const QString& Name() const override { return m_name; }
    const QStringList& Warnings() const override { return m_warnings; }

protected:
    void OnStarting() override { Later(&AsyncTask::HasStarted); }
    void OnFinishing() override { }
    void OnSuspending() override { Later(&AsyncTask::HasSuspended); }
    void OnResuming() override { Later(&AsyncTask::HasResumed); }
    void OnCanceling() override { Later(&AsyncTask::HasCancelled); }

private:
    void Later(void (AsyncTask::*report)())
    {
        QMetaObject::invokeMethod(
            this, [this, report] { (this->*report)(); }, Qt::QueuedConnection);
    }

    QUuid m_id = QUuid::createUuid();
    QString m_name = QStringLiteral("export");
    QStringList m_warnings;
};

} // namespace zdtest
