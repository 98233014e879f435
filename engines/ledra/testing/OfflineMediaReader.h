#pragma once

#include "engines/ledra/assets/MediaAssetReader.h"

namespace kesp::ledra::testkit {

/// The reader of `OfflineMediaBackend`: offline, without video or audio.
class OfflineMediaReader : public MediaAssetReader {
public:
    int Status() const override { return Offline; }
    bool HasVideo() const override { return false; }
    bool HasAudio() const override { return false; }
    void Sleep() override { m_sleeping = true; }
    void Wake() override { m_sleeping = false; }
    bool IsSleeping() const { return m_sleeping; }

private:
    bool m_sleeping = false;
};

} // namespace kesp::ledra::testkit
