#pragma once

#include "engines/ledra/assets/AbstractMediaBackend.h"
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

} // namespace zdtest
