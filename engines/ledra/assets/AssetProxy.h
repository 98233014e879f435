#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {

class MediaAsset;

/// The media an asset may be shown from instead of its own content: the pre-render of a
/// composite shot (a video and an audio file rendered once) or the proxy of a media asset (a
/// lighter copy of its video, with the source as second media). The record follows the task
/// that makes the media: its state, progress and warnings; once ready it holds the media and
/// their paths, and whether it is kept with the saved project.
class AssetProxy {
public:
    enum ProxyState {
        ProxyState_None = 0,
        ProxyState_Starting = 1,
        ProxyState_InProgress = 2,
        ProxyState_Ready = 3,
        ProxyState_Failed = 4,
    };

    static std::shared_ptr<AssetProxy> Create() { return std::make_shared<AssetProxy>(); }

    AssetProxy() = default;
    ~AssetProxy();

    AssetProxy(const AssetProxy&) = delete;
    AssetProxy& operator=(const AssetProxy&) = delete;

    int State() const { return m_state; }
    void SetState(int state) { m_state = state; }
    /// 0 to 100 while the state is 2.
    uint8_t Progress() const { return m_progress; }
    void SetProgress(uint8_t percent) { m_progress = percent > 100 ? 100 : percent; }
    /// The proxy quality (`ProxyQuality`); 0 for pre-renders.
    int32_t Quality() const { return m_quality; }
    void SetQuality(int32_t quality) { m_quality = quality; }

    /// The media shown instead of the asset's own picture, and (proxies only) the source media
    /// the proxy was made from. Attaching media also stores their paths.
    const std::shared_ptr<MediaAsset>& VideoAsset() const { return m_video; }
    /// Held weakly: it is usually the asset that holds this record.
    std::shared_ptr<MediaAsset> SecondVideoAsset() const { return m_secondVideo.lock(); }
    void SetVideoAsset(const std::shared_ptr<MediaAsset>& video, const std::shared_ptr<MediaAsset>& second);
    /// The pre-rendered sound; never set for proxies.
    const std::shared_ptr<MediaAsset>& AudioAsset() const { return m_audio; }
    void SetAudioAsset(const std::shared_ptr<MediaAsset>& audio);
    /// Where the media are (or were, for a record read back from a project file).
    const std::wstring& VideoAssetPath() const { return m_videoPath; }
    const std::wstring& AudioAssetPath() const { return m_audioPath; }
    void SetVideoAssetPath(const std::wstring& path) { m_videoPath = path; }
    void SetAudioAssetPath(const std::wstring& path) { m_audioPath = path; }
    /// True when the attached video media hold a picture.
    bool HasVideo() const;
    /// True when the attached audio media hold sound.
    bool HasAudio() const;

    bool SaveWithProject() const { return m_saveWithProject; }
    void SetSaveWithProject(bool save) { m_saveWithProject = save; }

    const std::vector<std::wstring>& Warnings() const { return m_warnings; }
    std::vector<std::wstring>& Warnings() { return m_warnings; }

    /// Run when the asset's source changes (the shot's content, the media's file): the owner
    /// of the record drops it then. The callback may clear the record from its asset.
    void SetSourceChangedCallback(std::function<void()> callback) { m_sourceChanged = std::move(callback); }
    void SourceChanged() const;

private:
    int m_state = ProxyState_None;
    uint8_t m_progress = 0;
    int32_t m_quality = 0;
    std::shared_ptr<MediaAsset> m_video;
    std::weak_ptr<MediaAsset> m_secondVideo;
    std::shared_ptr<MediaAsset> m_audio;
    std::wstring m_videoPath;
    std::wstring m_audioPath;
    bool m_saveWithProject = false;
    std::vector<std::wstring> m_warnings;
    std::function<void()> m_sourceChanged;
};

} // namespace kesp::ledra
