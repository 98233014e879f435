/*
 * Writes interleaved blue-green-red or blue-green-red-alpha float pixels from memory into one
 * OpenEXR file. CompressToFile first refuses bad sizes, orders, strides and type and compression
 * pairs, the last through CodecSupportsDataType. It then describes the caller's buffer to OpenEXR
 * as one slice per channel, so the code itself copies no pixels. Exceptions from the writing part
 * become a return code.
 */
#include "engines/qvmedia/QvImageFileOpenEXR.h"

#include "engines/qvmedia/QvVideoCodec.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <ImfStandardAttributes.h>
#include <ImfStringAttribute.h>

#include <codecvt>
#include <exception>
#include <locale>

namespace tso::media {

bool QvImageFileOpenEXR::CodecSupportsDataType(int channelDataType, int compression)
{
    if (channelDataType == QvChannelDataType_Float16)
        return compression >= 0 && compression <= 9;
    if (channelDataType == QvChannelDataType_Float32)
        return compression >= 0 && compression <= 4;
    return false;
}

int QvImageFileOpenEXR::CompressToFile(int width, int height, float pixelAspectRatio, int channelOrder,
                                       int channelDataType, int gamma, const void* pixels, std::size_t rowBytes,
                                       const std::wstring& path, int compression)
{
    const int channels = channelOrder == QvChannelOrder_BGR ? 3 : (channelOrder == QvChannelOrder_BGRA ? 4 : 0);
    const int bytes = QvChannelBytes(channelDataType);
    // Rows may be padded but not short: 1920 BGRA half pixels need at least 1920 * 4 * 2 = 15360
    // bytes.
    if (width <= 0 || height <= 0 || channels == 0 || !pixels || !CodecSupportsDataType(channelDataType, compression)
        || rowBytes < std::size_t(width) * channels * bytes)
        return -1;
    try {
        Imf::Header header(width, height, pixelAspectRatio);
        header.compression() = Imf::Compression(compression);
        header.insert("gamma", Imf::StringAttribute(gamma == 0 ? "linear" : "sRGB"));
        const Imf::PixelType type = channelDataType == QvChannelDataType_Float16 ? Imf::HALF : Imf::FLOAT;
        const char* names[] = {"B", "G", "R", "A"};
        Imf::FrameBuffer frame;
        auto* base = static_cast<char*>(const_cast<void*>(pixels));
        // Channel c starts c samples into the pixel and repeats once per whole pixel: for BGRA
        // half, R lies at byte 4 with a step of 8. The channels must be in the header before the
        // OutputFile is built from it.
        for (int c = 0; c < channels; ++c) {
            header.channels().insert(names[c], Imf::Channel(type));
            frame.insert(names[c],
                         Imf::Slice(type, base + std::size_t(c) * bytes, std::size_t(channels) * bytes, rowBytes));
        }
        const std::string utf8 = std::wstring_convert<std::codecvt_utf8<wchar_t>>().to_bytes(path);
        Imf::OutputFile file(utf8.c_str(), header);
        file.setFrameBuffer(frame);
        file.writePixels(height);
    } catch (const std::exception&) {
        // A path that cannot be converted to UTF-8 also ends here, since the conversion throws a
        // std::range_error.
        return -2;
    }
    return 0;
}

} // namespace tso::media
