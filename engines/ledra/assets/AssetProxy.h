#pragma once

namespace kesp::ledra {

/// The smaller copy of a media asset that the editor may show instead of the asset's own file.
/// Only what the composite shot's rows ask of it is kept: whether it holds a picture.
class AssetProxy {
public:
    explicit AssetProxy(bool hasVideo)
        : m_hasVideo(hasVideo)
    {
    }

    bool HasVideo() const { return m_hasVideo; }

private:
    bool m_hasVideo = false;
};

} // namespace kesp::ledra
