#pragma once

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/assets/MediaInfo.h"

#include <memory>
#include <string>

namespace zdtest {

/// Opens every file as usable media with the facts it was given.
class FixedMedia : public kesp::ledra::AbstractMediaBackend {
public:
    explicit FixedMedia(kesp::ledra::MediaInfo info)
        : m_info(info)
    {
    }
    std::shared_ptr<kesp::ledra::MediaAssetReader> OpenReader(const std::wstring&, const std::wstring&) override
    {
        return std::make_shared<Reader>(m_info);
    }

private:
    class Reader : public kesp::ledra::MediaAssetReader {
    public:
        explicit Reader(kesp::ledra::MediaInfo info)
            : m_info(info)
        {
        }
        int Status() const override { return Usable; }
        bool HasVideo() const override { return m_info.hasVideo; }
        bool HasAudio() const override { return m_info.hasAudio; }
        void Sleep() override { }
        void Wake() override { }
        kesp::ledra::MediaInfo Info() const override { return m_info; }

    private:
        kesp::ledra::MediaInfo m_info;
    };
    kesp::ledra::MediaInfo m_info;
};

/// Online media of `frames` frames at `rate` with pictures and sound.
inline std::shared_ptr<kesp::ledra::MediaAsset> OnlineMedia(const std::wstring& path, int frames, double rate)
{
    kesp::ledra::MediaInfo info;
    info.hasVideo = true;
    info.hasAudio = true;
    info.frameRate = rate;
    info.frameCount = frames;
    auto media = kesp::ledra::MediaAsset::Create(path);
    media->Open(std::make_shared<FixedMedia>(info));
    return media;
}

} // namespace zdtest
