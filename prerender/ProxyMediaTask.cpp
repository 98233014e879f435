/*
 * Runs an external transcoder on a source asset's file and loads the result as a hidden media
 * asset. OnStarting checks the source and launches the process, whose XML output is parsed piece
 * by piece for progress and warnings. An exit code of 0 leads through WillFinish to OnFinishing,
 * which loads the file, and OnProxyMediaLoaded has the last word on success. The source, manager
 * and handler are held weakly and locked again where needed, since the project may close in
 * between. Failures go through Fail.
 */
#include "prerender/ProxyMediaTask.h"

#include "common/LedraMetaTypes.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/qvmedia/QvMediaStartup.h"
#include "platform/ProcessIdentity.h"
#include "projectio/DirectoryUtilities.h"
#include "projectio/MediaHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <iostream>

namespace kesp::ui::proxy {

TranscoderProcessDelegate::TranscoderProcessDelegate(const QString& program)
    : m_program(program.isEmpty() ? ProgramPath() : program)
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ProcessDelegate::ReadyRead);
    connect(&m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus) { emit Finished(exitCode); });
}

// Gives a running child the chance to quit by itself before QProcess's own destructor would kill
// it.
TranscoderProcessDelegate::~TranscoderProcessDelegate() { Stop(); }

QString TranscoderProcessDelegate::ProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absolutePath() + QStringLiteral("/QvMediaTranscoder");
}

bool TranscoderProcessDelegate::Launch(const QStringList& arguments)
{
    if (!QFileInfo(m_program).isFile())
        return false;
    m_process.setProgram(m_program);
    m_process.setArguments(arguments);
    // Standard error is merged in, so whatever the child writes there also reaches the XML reader.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Write access is needed for the "q" that Stop sends.
    m_process.start(QIODevice::ReadWrite);
    // Blocks the calling thread until the process has started, for 30 seconds at most.
    return m_process.waitForStarted(30000);
}

bool TranscoderProcessDelegate::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    // Must come first: otherwise the exit caused here would be forwarded as Finished and could be
    // taken for a failed transcoding. A delegate stopped while running forwards nothing
    // afterwards.
    m_process.disconnect(this);
    m_process.write("q");
    // The child gets 3 seconds to quit on request and 3 more after the kill, so this can block for
    // about 6 seconds.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    return true;
}

QString TranscoderLaunchKey() { return platform::ProcessLaunchKey(QCoreApplication::applicationPid()); }

// The name is copied because the source is held weakly and may be gone when the name is wanted; a
// null source gives an empty one. Without a delegate the task makes one for the default program.
ProxyMediaTask::ProxyMediaTask(const QUuid& id, const std::shared_ptr<ledra::MediaManager>& mediaManager,
                               const std::shared_ptr<ledra::MediaAsset>& source,
                               const std::shared_ptr<common::MediaHandler>& mediaHandler, const QString& outputPath,
                               const Settings& settings, std::shared_ptr<ProcessDelegate> processDelegate)
    : m_mediaManager(mediaManager)
    , m_source(source)
    , m_mediaHandler(mediaHandler)
    , m_outputPath(outputPath)
    , m_settings(settings)
    , m_id(id)
    , m_name(source ? QString::fromStdWString(source->Name()) : QString())
    , m_process(processDelegate ? std::move(processDelegate) : std::make_shared<TranscoderProcessDelegate>())
{
    m_output.setNamespaceProcessing(false);
}

ProxyMediaTask::~ProxyMediaTask()
{
    // The delegate is shared and may outlive the task, so its signals are cut before the members
    // their slots use are destroyed.
    if (m_process)
        m_process->disconnect(this);
}

// The warning goes first, so its text is known by the time Error is handled. This only emits;
// callers must return themselves.
void ProxyMediaTask::Fail(const QString& warning)
{
    emit Warning(warning);
    emit Error();
}

QStringList ProxyMediaTask::TranscoderArguments() const
{
    const std::shared_ptr<ledra::MediaAsset> source = m_source.lock();
    const int32_t pixels = source ? static_cast<int32_t>(source->Width() * source->Height()) : 0;
    // Kept for a quality that is neither Performance nor Quality; Performance also keeps the 2 for
    // gop.
    int reduction = 1, gop = 2;
    qint64 bitRate = 5000000;
    if (m_settings.proxyQuality == ledra::ProxyQuality_Performance) {
        // Both limits are exclusive. 1920 x 1080 is exactly 2073600 and gets reduction 2 at
        // 10000000; 3840 x 2160 is 8294400 and gets 4 at 15000000; 7680 x 4320 is 33177600 and
        // gets 4 at 20000000.
        if (pixels > 12746752) {
            reduction = 4;
            bitRate = 20000000;
        } else if (pixels > 2073600) {
            reduction = 4;
            bitRate = 15000000;
        } else {
            reduction = 2;
            bitRate = 10000000;
        }
    } else if (m_settings.proxyQuality == ledra::ProxyQuality_Quality) {
        // The picture size plays no part for this quality.
        reduction = 1;
        bitRate = -1;
        gop = 8;
    }
    // Each value is a list element of its own, so paths with spaces need no quoting.
    QStringList arguments{
        QStringLiteral("-k"), TranscoderLaunchKey(),
        QStringLiteral("-c"), QString::number(tso::media::QvMediaCodecOptionsToHandle(m_codecOptions)),
        QStringLiteral("-r"), QString::number(reduction),
        QStringLiteral("-b"), QString::number(bitRate),
        QStringLiteral("-g"), QString::number(gop),
        QStringLiteral("-o"), QDir::toNativeSeparators(m_outputPath),
        QStringLiteral("-t")};
    // preferIntegratedGpu counts only while hardware decoding is allowed.
    if (!m_settings.hardwareDecodingAllowed)
        arguments << QStringLiteral("-s");
    else if (m_settings.preferIntegratedGpu)
        arguments << QStringLiteral("-p");
    if (source) {
        const QString first = QDir::toNativeSeparators(QString::fromStdWString(source->Filename()));
        arguments << QStringLiteral("-i") << first;
        // A sequence is described by its first file, given above, and its last one.
        if (source->IsImageSequence())
            arguments << QStringLiteral("-j")
                      << QDir::toNativeSeparators(QString::fromStdWString(source->LastFilename()))
                      << QStringLiteral("-q");
    }
    return arguments;
}

// Can run twice for one start: with a source not loaded yet it only connects and returns, and
// OnSourceMediaLoaded calls it again.
void ProxyMediaTask::OnStarting()
{
    const std::shared_ptr<ledra::MediaAsset> source = m_source.lock();
    const std::shared_ptr<common::MediaHandler> handler = m_mediaHandler.lock();
    if (!source || !handler || m_mediaManager.expired()) {
        Fail(tr("The media asset or its project no longer exists."));
        return;
    }
    if (source->IsMediaLoaded()) {
        const int order = source->VideoStreamInfo().pixelChannelOrder;
        // The menu lets assets through whose media is not loaded yet, so unsuitable ones among
        // them are caught here.
        if (!source->HasVideo() || (order >= 2 && order <= 5)) {
            // Cancels rather than fails, and from the event loop, so that the state does not
            // change while this method is still running.
            QTimer::singleShot(0, this, &AsyncTask::Cancel);
            return;
        }
        // 1921 x 1080 fails, as 1921 % 2 is 1; 1920 x 1080 passes.
        if (source->Width() % 2 != 0 || source->Height() % 2 != 0) {
            Fail(tr("The width and height of the source media (%1 x %2) must be multiples of 2.")
                     .arg(source->Width())
                     .arg(source->Height()));
            return;
        }
    } else {
        // A queued connection copies its arguments, so their types must be registered beforehand.
        common::RegisterLedraMetaTypes();
        connect(handler.get(), &common::MediaHandler::Loaded, this, &ProxyMediaTask::OnSourceMediaLoaded,
                Qt::QueuedConnection);
        return;
    }
    const QFileInfo output(m_outputPath);
    if (!QDir().mkpath(output.absolutePath())) {
        Fail(tr("Could not create the proxy directory."));
        return;
    }
    QString message;
    if (!common::DirectoryUtilities::CheckWritable(m_outputPath, message)) {
        Fail(message);
        return;
    }
    // A lambda cannot be connected with Qt::UniqueConnection, so the flag keeps a repeated start
    // from collecting each warning twice. Warnings of the checks above come too early for
    // m_warnings on a first start.
    if (!m_collectingWarnings) {
        m_collectingWarnings = true;
        connect(this, &AsyncTask::Warning, this, [this](const QString& text) { m_warnings << text; });
    }
    if (source->Filename().empty()) {
        Fail(tr("Media file path is empty."));
        return;
    }
    const QStringList arguments = TranscoderArguments();
    connect(m_process.get(), &ProcessDelegate::Finished, this, &ProxyMediaTask::OnTranscoderFinished,
            Qt::UniqueConnection);
    connect(m_process.get(), &ProcessDelegate::ReadyRead, this, &ProxyMediaTask::OnTranscoderOutput,
            Qt::UniqueConnection);
    // Set before the launch, like the connections, so that output arriving while Launch waits
    // finds the reader ready. setDevice puts the reader back to its initial state, which a
    // repeated start needs for a new document.
    m_output.setDevice(m_process->Device());
    m_output.setNamespaceProcessing(false);
    if (!m_process->Launch(arguments)) {
        Fail(tr("Could not launch the transcoder process."));
        return;
    }
    emit HasStarted();
}

void ProxyMediaTask::OnSourceMediaLoaded(kesp::ledra::MediaAssetPtr asset)
{
    const std::shared_ptr<ledra::MediaAsset> source = m_source.lock();
    // The handler announces other assets through the same signal.
    if (!asset || asset != source)
        return;
    if (const std::shared_ptr<common::MediaHandler> handler = m_mediaHandler.lock())
        handler->disconnect(this);
    // The task may have been cancelled while it waited; then the late signal must not launch
    // anything.
    if (CurrentState() == State_Starting)
        OnStarting();
}

void ProxyMediaTask::OnTranscoderOutput()
{
    // Output arrives in pieces: the reader stops with "premature end" where the data ends and
    // goes on from there on the next call, so an element's text is gathered until its end tag.
    for (;;) {
        const QXmlStreamReader::TokenType token = m_output.readNext();
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            break;
        if (token == QXmlStreamReader::StartElement) {
            m_element = m_output.name().toString();
            m_elementText.clear();
        } else if (token == QXmlStreamReader::Characters) {
            // Appended, not assigned: "4" at the end of one piece and "2" at the start of the next
            // make "42".
            m_elementText += m_output.text();
        } else if (token == QXmlStreamReader::EndElement) {
            // Reports innermost elements only: the name is cleared at each end tag, so the end tag
            // of an enclosing element no longer matches.
            if (m_output.name() == m_element)
                OnTranscoderElement(m_element, m_elementText.trimmed());
            m_element.clear();
            m_elementText.clear();
        }
    }
}

void ProxyMediaTask::OnTranscoderElement(const QString& name, const QString& text)
{
    if (name == QLatin1String("Device")) {
        std::cout << "Media transcoder device: " << text.toStdString() << std::endl;
    } else if (name == QLatin1String("Error")) {
        if (!text.isEmpty())
            emit Warning(text);
    } else if (name == QLatin1String("ProgressPcnt")) {
        bool ok = false;
        // "150" becomes 100 and "-5" becomes 0, which keeps the cast to quint8 in range; text that
        // is no whole number, such as "45.5", is ignored.
        const int value = text.toInt(&ok, 10);
        if (ok)
            SetProgressValue(static_cast<quint8>(std::clamp(value, 0, 100))); // announces only a change
    }
}

void ProxyMediaTask::OnTranscoderFinished(int exitCode)
{
    if (exitCode == 0) {
        emit WillFinish();
        return;
    }
    Fail(tr("Media transcoding failed. (Error code: %1)").arg(exitCode));
}

void ProxyMediaTask::OnFinishing()
{
    // An exit code of 0 is not enough; the file itself must be there.
    if (!QFileInfo(m_outputPath).isFile()) {
        Fail(tr("The proxy media could not be found."));
        return;
    }
    const std::shared_ptr<ledra::MediaManager> manager = m_mediaManager.lock();
    const std::shared_ptr<common::MediaHandler> handler = m_mediaHandler.lock();
    if (!manager || !handler) {
        Fail(tr("The media asset or its project no longer exists."));
        return;
    }
    // The proxy never shows in the bin: a hidden media asset of the source's project.
    m_proxyMedia = ledra::MediaAsset::Create(m_outputPath.toStdWString());
    // Hidden before Adopt, so the manager never receives it as a visible asset.
    m_proxyMedia->SetHidden(true);
    manager->Adopt(m_proxyMedia);
    common::RegisterLedraMetaTypes();
    // Connected before LoadMedia, with m_proxyMedia already set, so that a Loaded emitted during
    // that call is not missed.
    connect(handler.get(), &common::MediaHandler::Loaded, this, &ProxyMediaTask::OnProxyMediaLoaded);
    handler->LoadMedia(m_proxyMedia);
}

void ProxyMediaTask::OnProxyMediaLoaded(kesp::ledra::MediaAssetPtr asset)
{
    if (!asset || asset != m_proxyMedia)
        return;
    if (const std::shared_ptr<common::MediaHandler> handler = m_mediaHandler.lock())
        handler->disconnect(this);
    // The first check that fails picks the message, from file to load to picture.
    if (asset->MediaFileStatus() != ledra::MediaAsset::MediaFileStatus_Found)
        Fail(tr("The proxy media could not be initialized (error code: %1).").arg(asset->MediaFileStatus()));
    else if (asset->MediaLoadStatus() != ledra::MediaAsset::MediaLoadStatus_Loaded)
        Fail(tr("The proxy media could not be loaded (error code: %1).").arg(asset->MediaLoadStatus()));
    else if (!asset->HasVideo())
        Fail(tr("The proxy video media has no video."));
    else
        emit HasFinished();
}

void ProxyMediaTask::OnCanceling()
{
    // A task still waiting for its source has no process to stop, but HasCancelled is emitted
    // either way.
    if (IsRunning())
        m_process->Stop();
    emit HasCancelled();
}

} // namespace kesp::ui::proxy
