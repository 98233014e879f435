#pragma once

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/Enumerations.h"

namespace kesp::ledra {

/// A composite shot.
///
///   <CompositionAsset> common parts, <AudioVideoSettings/>, [<ThumbnailPath/>],
///   <TimelineSnapMode/> <SplitterPosition/> <TimelineZoom/> <Layers/>
///
/// The editor reads "ID", "Name", "ParentFolderID", "IsHidden", "AudioVideoSettings"
/// ("Width", "Height"), "ThumbnailPath" and "Layers" by name.
class CompositionAsset : public AbstractAsset {
public:
    static std::shared_ptr<CompositionAsset> Create(const std::wstring& name, const AudioVideoSettings& settings);
    static std::shared_ptr<CompositionAsset> CreateFromXml(const XmlNode& element,
                                                           const std::shared_ptr<AbstractPluginManager>& plugins,
                                                           const std::shared_ptr<AbstractEffect3DEngine>& effects);

    AssetType Type() const override { return AssetType_Composition; }
    QString ElementName() const override;

    const AudioVideoSettings& Settings() const { return m_settings; }
    AudioVideoSettings& Settings() { return m_settings; }
    void SetSettings(const AudioVideoSettings& settings) { m_settings = settings; }
    int Width() const override { return m_settings.Width(); }
    int Height() const override { return m_settings.Height(); }
    double PixelAspectRatioValue() const override { return m_settings.PixelAspectRatioValue(); }
    bool HasVideo() const override { return true; }
    bool HasAudio() const override { return true; }

    const std::wstring& ThumbnailPath() const { return m_thumbnailPath; }
    void SetThumbnailPath(const std::wstring& path) { m_thumbnailPath = path; }
    SnapMode TimelineSnapMode() const { return m_snapMode; }
    void SetTimelineSnapMode(SnapMode mode) { m_snapMode = mode; }
    int SplitterPosition() const { return m_splitterPosition; }
    void SetSplitterPosition(int position) { m_splitterPosition = position; }
    double TimelineZoom() const { return m_timelineZoom; }
    void SetTimelineZoom(double zoom) { m_timelineZoom = zoom; }

    std::shared_ptr<AbstractAsset> Copy(const std::shared_ptr<AbstractMediaBackend>& media,
                                        unsigned options) const override;

protected:
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>& media,
                     const std::shared_ptr<AbstractPluginManager>& plugins,
                     const std::shared_ptr<AbstractEffect3DEngine>& effects, int creationOption) override;

private:
    friend class AbstractAsset;
    CompositionAsset() = default;
    CompositionAsset(const CompositionAsset& source, unsigned options);

    AudioVideoSettings m_settings;
    std::wstring m_thumbnailPath;
    SnapMode m_snapMode = SnapMode_On;
    int m_splitterPosition = -1;
    double m_timelineZoom = 1.0;
};

} // namespace kesp::ledra
