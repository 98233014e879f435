#pragma once

// Online footage for the sequence edits: 400 frames of video with 48 kHz stereo sound, opened
// through a media backend that knows these facts only (and, when given, the one colour of every
// frame).

#include "engines/ledra/assets/MediaAsset.h"

#include "support/FixedMediaBackend.h"

#include <memory>

namespace zdtest {

inline std::shared_ptr<kesp::ledra::MediaAsset> Footage(const wchar_t* path, int width, int height, double rate,
                                                        int trimmerIn, int trimmerOut,
                                                        FixedMedia::Fill fill = std::nullopt)
{
    kesp::ledra::MediaInfo info;
    info.hasVideo = info.hasAudio = true;
    info.width = width;
    info.height = height;
    info.frameRate = rate;
    info.frameCount = 400;
    info.audioSampleRate = 48000;
    info.audioChannels = 2;
    auto media = kesp::ledra::MediaAsset::Create(path);
    media->Open(std::make_shared<FixedMedia>(info, fill));
    media->SetTrimmerInPoint(trimmerIn);
    media->SetTrimmerOutPoint(trimmerOut);
    return media;
}

} // namespace zdtest
