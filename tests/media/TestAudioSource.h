#pragma once

// A sound input for tests: named inputs with fixed rates whose captures deliver exactly the
// samples a test feeds them, when it feeds them.

#include "media/AudioInputSource.h"
#include "media/AudioRecorderDialog.h"

#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QIODevice>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zdtest {

/// What a pull-mode capture hands out: the fed bytes, announced with `readyRead`.
class FedDevice : public QIODevice {
public:
    void Feed(const QByteArray& bytes)
    {
        m_pending += bytes;
        emit readyRead();
    }
    qint64 Pending() const { return m_pending.size(); }
    qint64 bytesAvailable() const override { return m_pending.size() + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxLength) override
    {
        const qint64 n = std::min<qint64>(maxLength, m_pending.size());
        std::memcpy(data, m_pending.constData(), size_t(n));
        m_pending.remove(0, int(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_pending;
};

class TestAudioSource;

class TestCapture : public kesp::ui::media::AudioCapture {
public:
    TestCapture(TestAudioSource* owner, const QAudioFormat& format);
    ~TestCapture() override;

    QIODevice* Start() override
    {
        m_pull.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        m_running = true;
        return &m_pull;
    }
    void Start(QIODevice* sink) override
    {
        m_sink = sink;
        m_running = true;
    }
    qint64 BytesReady() const override { return m_pull.Pending(); }
    void Stop() override
    {
        m_running = false;
        m_sink = nullptr;
    }
    void SetVolume(qreal volume) override { m_volume = volume; }

    /// Hands the bytes to the sink (push mode) or the pulled device; nothing once stopped.
    void Feed(const QByteArray& bytes)
    {
        if (!m_running)
            return;
        if (m_sink)
            m_sink->write(bytes);
        else
            m_pull.Feed(bytes);
    }
    bool IsPushing() const { return m_running && m_sink; }
    bool IsPulling() const { return m_running && !m_sink && m_pull.isOpen(); }
    qreal Volume() const { return m_volume; }
    QAudioFormat Format() const { return m_format; }

private:
    TestAudioSource* m_owner;
    QAudioFormat m_format;
    FedDevice m_pull;
    QIODevice* m_sink = nullptr;
    bool m_running = false;
    qreal m_volume = 1.0;
};

class TestAudioSource : public kesp::ui::media::AudioInputSource {
public:
    QStringList names{QStringLiteral("Test Microphone")};
    QList<int> rates{8000, 22050, 44100, 48000};

    QStringList InputNames() const override { return names; }
    bool HasInput(const QString& name) const override { return names.contains(name); }
    QList<int> SampleRates(const QString& name) const override { return HasInput(name) ? rates : QList<int>(); }
    bool DescribesFormats(const QString& name) const override { return HasInput(name) && !rates.isEmpty(); }
    QAudioFormat NearestFormat(const QString&, const QAudioFormat& format) const override { return format; }
    std::unique_ptr<kesp::ui::media::AudioCapture> Open(const QString& name, const QAudioFormat& format) override
    {
        if (!HasInput(name))
            return nullptr;
        return std::make_unique<TestCapture>(this, format);
    }

    /// The running capture that records (push mode), or the one the level meter pulls from.
    TestCapture* Recording() const
    {
        for (TestCapture* capture : captures)
            if (capture->IsPushing())
                return capture;
        return nullptr;
    }
    TestCapture* Monitor() const
    {
        for (TestCapture* capture : captures)
            if (capture->IsPulling())
                return capture;
        return nullptr;
    }

    std::vector<TestCapture*> captures;
};

inline TestCapture::TestCapture(TestAudioSource* owner, const QAudioFormat& format)
    : m_owner(owner)
    , m_format(format)
{
    m_owner->captures.push_back(this);
}

inline TestCapture::~TestCapture()
{
    auto& list = m_owner->captures;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

/// Installs a test source for the whole program while it lives.
class ScopedTestAudioSource {
public:
    ScopedTestAudioSource() { kesp::ui::media::AudioInputSource::SetCurrent(source); }
    ~ScopedTestAudioSource() { kesp::ui::media::AudioInputSource::SetCurrent(nullptr); }
    TestAudioSource* operator->() const { return source.get(); }
    std::shared_ptr<TestAudioSource> source = std::make_shared<TestAudioSource>();
};

/// The recorder dialog once it is shown (a menu entry opens it); null if none shows.
inline kesp::ui::media::AudioRecorderDialog* ShownRecorder()
{
    kesp::ui::media::AudioRecorderDialog* recorder = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if ((recorder = qobject_cast<kesp::ui::media::AudioRecorderDialog*>(top)) && top->isVisible())
                return true;
        return false;
    });
    return shown ? recorder : nullptr;
}

/// Holds back the application-state changes the window system sends while a recording runs.
/// The test programs share one X server, so another program's pointer moves can take the focus
/// from this program's windows, and the recorder rightly ends a recording when the application
/// goes inactive. A test's own state changes go through `Send`.
class WindowStateGuard : public QObject {
public:
    explicit WindowStateGuard(kesp::ui::media::AudioRecorderDialog* recorder)
    {
        // The recorder puts its filter on the application when a recording begins; this one goes
        // on after it, so it sees each event first.
        connect(recorder, &kesp::ui::media::AudioRecorderDialog::RecordingBegun, this, [this] {
            qApp->removeEventFilter(this);
            qApp->installEventFilter(this);
        });
    }
    ~WindowStateGuard() override { qApp->removeEventFilter(this); }
    void Send(Qt::ApplicationState state)
    {
        QApplicationStateChangeEvent event(state);
        m_own = &event;
        QApplication::sendEvent(qApp, &event);
        m_own = nullptr;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::ApplicationStateChange && event != m_own;
    }

private:
    QEvent* m_own = nullptr;
};

} // namespace zdtest
