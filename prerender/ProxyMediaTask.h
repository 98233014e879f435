#pragma once

#include "common/AsyncTask.h"
#include "engines/ledra/core/Enumerations.h"

#include <QProcess>
#include <QXmlStreamReader>

#include <array>
#include <cstdint>
#include <memory>

namespace kesp::ledra {
class MediaAsset;
class MediaManager;
using MediaAssetPtr = std::shared_ptr<MediaAsset>;
} // namespace kesp::ledra

namespace kesp::ui::common {
class MediaHandler;
}

namespace kesp::ui::proxy {

/// The child process a proxy task runs; replaceable so that the task can be driven without one.
class ProcessDelegate : public QObject {
    Q_OBJECT

public:
    ~ProcessDelegate() override = default;
    /// Where the child's output is read from.
    virtual QIODevice* Device() = 0;
    /// Starts the child; true once it runs.
    virtual bool Launch(const QStringList& arguments) = 0;
    /// Stops the child (no `ReadyRead` or `Finished` follows); true when it no longer runs.
    virtual bool Stop() = 0;

signals:
    void ReadyRead();
    void Finished(int32_t exitCode);
};

/// Runs the transcoder program `QvMediaTranscoder` from the editor's folder.
class TranscoderProcessDelegate : public ProcessDelegate {
    Q_OBJECT

public:
    /// `program` empty: `ProgramPath()`.
    explicit TranscoderProcessDelegate(const QString& program = QString());
    ~TranscoderProcessDelegate() override;

    static QString ProgramPath();
    const QString& Program() const { return m_program; }

    QIODevice* Device() override { return &m_process; }
    /// False at once when there is no program file; otherwise whether the child started within 30 s.
    bool Launch(const QStringList& arguments) override;
    /// Sends "q" and waits up to 3 s, then kills the child and waits 3 s more.
    bool Stop() override;

private:
    QString m_program;
    QProcess m_process;
};

/// The key the transcoder checks before it accepts a launch: 8 hexadecimal digits made from this
/// process's id and start time, which the child recomputes from its parent.
QString TranscoderLaunchKey();

/// Makes the proxy of one media asset: runs the transcoder, follows its progress, then loads
/// the file it wrote as a media asset (`ProxyMedia`).
class ProxyMediaTask : public common::AsyncTask {
    Q_OBJECT

public:
    struct Settings {
        int32_t proxyQuality = ledra::ProxyQuality_Performance;
        bool hardwareDecodingAllowed = true;
        bool preferIntegratedGpu = true;
    };
    using CodecOptions = std::array<uint8_t, 11>;

    /// A null `processDelegate` runs the transcoder program.
    ProxyMediaTask(const QUuid& id, const std::shared_ptr<ledra::MediaManager>& mediaManager,
                   const std::shared_ptr<ledra::MediaAsset>& source,
                   const std::shared_ptr<common::MediaHandler>& mediaHandler, const QString& outputPath,
                   const Settings& settings, std::shared_ptr<ProcessDelegate> processDelegate);
    ~ProxyMediaTask() override;

    const QUuid& ID() const override { return m_id; }
    const QString& Name() const override { return m_name; }
    const QStringList& Warnings() const override { return m_warnings; }

    const std::shared_ptr<ledra::MediaAsset>& ProxyMedia() const { return m_proxyMedia; }
    std::shared_ptr<ledra::MediaAsset> Asset() const { return m_source.lock(); }
    const QString& OutputPath() const { return m_outputPath; }
    const Settings& TaskSettings() const { return m_settings; }
    void SetCodecOptions(const CodecOptions& options) { m_codecOptions = options; }
    const CodecOptions& GetCodecOptions() const { return m_codecOptions; }

    /// The child's command line (without the program).
    QStringList TranscoderArguments() const;

public slots:
    void OnTranscoderOutput();
    void OnTranscoderFinished(int exitCode);
    void OnSourceMediaLoaded(kesp::ledra::MediaAssetPtr asset);
    void OnProxyMediaLoaded(kesp::ledra::MediaAssetPtr asset);

protected:
    void OnStarting() override;
    void OnFinishing() override;
    void OnSuspending() override { }
    void OnResuming() override { }
    void OnCanceling() override;

private:
    void Fail(const QString& warning);
    void OnTranscoderElement(const QString& name, const QString& text);

    std::weak_ptr<ledra::MediaManager> m_mediaManager;
    std::weak_ptr<ledra::MediaAsset> m_source;
    std::weak_ptr<common::MediaHandler> m_mediaHandler;
    std::shared_ptr<ledra::MediaAsset> m_proxyMedia;
    QString m_outputPath;
    QXmlStreamReader m_output;
    QString m_element;
    QString m_elementText;
    QStringList m_warnings;
    CodecOptions m_codecOptions{{0, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1}};
    Settings m_settings;
    QUuid m_id;
    QString m_name;
    std::shared_ptr<ProcessDelegate> m_process;
    bool m_collectingWarnings = false;
};

} // namespace kesp::ui::proxy
