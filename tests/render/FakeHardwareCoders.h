/*
 * Stands in for hardware video coders so that tests can choose each result and count the calls
 * without a device. A test sets the result fields before the code under test runs and reads the
 * counters and recorded arguments afterwards; no pixels are read or written.
 */
#pragma once

#include "engines/qvmedia/QvAbstractHardwareVideoDecoder.h"
#include "engines/qvmedia/QvAbstractHardwareVideoEncoder.h"

#include <vector>

namespace rendertest {

/// A hardware encoder that records its calls and answers as told.
class FakeHardwareEncoder : public tso::media::QvAbstractHardwareVideoEncoder {
public:
    std::vector<tso::media::QvVideoCodec> codecs;
    int initializeResult = 0;
    // Any value but 0 is returned as it is and leaves the output frame untouched, though the call
    // still counts in encodes.
    int encodeResult = 0;
    struct Init {
        int codec, width, height;
        double frameRate;
        std::int32_t rate;
    };
    std::vector<Init> initializations;
    int encodes = 0;

    std::vector<tso::media::QvVideoCodec> SupportedCodecs() const override { return codecs; }
    int Initialize(tso::media::QvVideoCodec codec, int width, int height, double frameRate, std::int32_t rate) override
    {
        // Recorded before the result is returned, so failed attempts are listed too.
        initializations.push_back({codec, width, height, frameRate, rate});
        return initializeResult;
    }
    int EncodeTexture(unsigned int, int width, int height, tso::media::QvEncodedFrame& encoded) override
    {
        ++encodes;
        if (encodeResult != 0)
            return encodeResult;
        encoded.data.assign(64, 0xAB);
        encoded.length = 64;
        encoded.width = width;
        encoded.height = height;
        // Reports the codec of the latest Initialize, even a failed one, and H264 when there was
        // none.
        encoded.codec = initializations.empty() ? tso::media::QvVideoCodec_H264
                                                : static_cast<tso::media::QvVideoCodec>(initializations.back().codec);
        return 0;
    }
};

/// A hardware decoder that records its calls and answers as told.
class FakeHardwareDecoder : public tso::media::QvAbstractHardwareVideoDecoder {
public:
    int initializeResult = 0;
    int decodeResult = 0;
    int initializations = 0;
    int decodes = 0;

    int Initialize(tso::media::QvVideoCodec, int, int) override
    {
        ++initializations;
        return initializeResult;
    }
    int DecodeToTexture(const std::uint8_t*, std::int32_t, unsigned int, int, int) override
    {
        ++decodes;
        return decodeResult;
    }
};

} // namespace rendertest
