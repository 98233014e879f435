#pragma once

#include "common/Message.h"
#include "common/OptionsPage.h"
#include "common/ProfileType.h"
#include "common/QvIDMetaType.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
class AbstractPlugin;
class AbstractSequenceObject;
class MediaAsset;
using AssetPtr = std::shared_ptr<AbstractAsset>;
using PluginPtr = std::shared_ptr<AbstractPlugin>;
using SequenceObjectPtr = std::shared_ptr<AbstractSequenceObject>;
using MediaAssetPtr = std::shared_ptr<MediaAsset>;
using FrameNumber = int;
} // namespace kesp::ledra

namespace kesp::glarn {
class GlarnView;
using GlarnViewPtr = std::shared_ptr<GlarnView>;
} // namespace kesp::glarn

namespace kesp::ui::proxy {
class ProxyMediaManager;
} // namespace kesp::ui::proxy

namespace kesp::ui::common {

class CommonModel;
class KespDocument;

/// The editor's application-wide hub of requests and events; signals only. One instance per
/// process, owned by the document. Receivers on the GUI thread are called directly; the
/// signals that carry identifiers can also be queued.
class KespSignals : public QObject {
    Q_OBJECT

public:
    KespSignals();
    ~KespSignals() override;

signals:
    void RequestRender();
    void RenderControls();
    void RenderCompleted(qvtl::QvID viewID, bool isCachedFrame);
    /// Style and scale are the waveform style and scale values of the playback library.
    void AudioWaveformStyleChanged(int32_t style, int32_t scale);
    void RenderQualityChanged(ProfileType profileType);
    void DownsampleResolutionChanged(ProfileType profileType);
    void InsertTrimmerAsset(ledra::AssetPtr asset);
    void OverlayTrimmerAsset(ledra::AssetPtr asset);
    /// A null `targetModelID` means the current timeline.
    void InsertEffectOnTimeline(ledra::PluginPtr plugin, qvtl::QvID targetModelID = qvtl::QvID::Null());
    void PresetInserted(QString filePath);
    void TrimSequenceObjectStart(ledra::SequenceObjectPtr object, ledra::FrameNumber assetStartFrame);
    void TrimSequenceObjectEnd(ledra::SequenceObjectPtr object, ledra::FrameNumber assetEndFrame);
    void CreateNewProject();
    void OpenProject(QString filename);
    void ChangeScreen(int32_t screen);
    void ScreenChanged(int32_t screen);
    void WillSetNewProject();
    /// An empty view when the active view goes away.
    void ActiveViewChanged(glarn::GlarnViewPtr glarnView);
    void SetTextEditToolMode();
    void FontCacheReloaded();
    void SetHardwareVideoDecodingEnabled(bool enabled);
    void SetHardwareVideoEncodingEnabled(bool enabled);
    void WillDeleteMediaFiles(ledra::MediaAssetPtr mediaAsset);
    void RequestRestart();
    /// Opens the options dialog on that page (`General`, 0, opens the page shown last).
    void ShowOptionsDialog(kesp::ui::common::OptionsPage optionsPage);
    void RevealAssets(std::vector<ledra::AssetPtr> asset);
    void RequestTimelineAutoCache();
    void RequestTimelineManualCache(bool inOutArea);
    void AudioRecordingStateChanged(bool isRecording, bool muteAudio);
    void OverlayAudioRecording(ledra::MediaAssetPtr mediaAsset, ledra::FrameNumber startFrame);
    void PluginListChanged(bool hasFinishedLoadingDazezov);
    void InsertMediaAsset(QString mediaAssetFilePath);
    void InsertCompShot(QString compShotFilePath);
    void RevealInstance(qvtl::QvID timelineID, qvtl::QvID instanceID);

private:
    // Only the model base and the document's services pass change messages between models.
    friend class CommonModel;
    friend class KespDocument;
    friend class MediaHandler;
    friend class proxy::ProxyMediaManager;

    /// Delivers a change message to every model; each model ignores the messages it sent.
    Q_SIGNAL void BroadcastMessage(const kesp::ui::common::Message& msg);

    /// How many connections the change messages have (each model of the document holds one):
    /// a model that is their only receiver need not send its changes on.
    int BroadcastReceivers() const { return m_broadcastReceivers.load(std::memory_order_relaxed); }

    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

    std::atomic<int> m_broadcastReceivers{0};
};

} // namespace kesp::ui::common
