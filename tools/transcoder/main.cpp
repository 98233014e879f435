// QvMediaTranscoder: makes the proxy video of one media file or image sequence.
//
//   QvMediaTranscoder -k <key> [-c <switches>] [-r <reduction>] [-b <bit rate>|-1] [-g <key-frame interval>]
//                     -o <output.mp4> [-t] [-s|-p] -i <file> [-j <last file>] [-q]
//
// -k   8 hex digits of the launching process (see kesp::platform::ProcessLaunchKey); a wrong key
//      ends the program at once with exit code 2.
// -c   the media switches as a bit set (accepted; nothing here depends on them).
// -r   divisor of width and height (sizes rounded down to even numbers), 1 or more.
// -b   average bit rate in bit/s; -1 encodes at constant quality.
// -g   frames from one key frame to the next.
// -t   report progress (always done).
// -s/-p  decode on the processor / prefer the integrated GPU: decoding always runs on the
//      processor here, which the "Device" element says.
// -i   the input; with -q an image sequence: -i and -j name its first and last file, or -i alone
//      one still image.
//
// Standard output carries XML only: <Transcoder><Device/>, <ProgressPcnt/> as the work goes on,
// <Error/> on failure, </Transcoder>. Reading "q" on standard input stops the work.
// Exit codes: 0 done, 1 bad arguments, 2 bad key, 3 transcoding failed, 4 stopped by "q".

#include "engines/qvmedia/QvMediaTranscoder.h"
#include "platform/ProcessIdentity.h"

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

void Element(const char* name, const std::string& text)
{
    std::printf("<%s>%s</%s>\n", name, Escaped(text).c_str(), name);
    std::fflush(stdout);
}

bool ParseInt(const std::string& text, long long* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 10);
    return end && *end == '\0';
}

} // namespace

int main(int argc, char** argv)
{
    av_log_set_level(AV_LOG_QUIET);

    tso::media::QvTranscodeSettings settings;
    std::string key, first, last;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const bool hasValue = i + 1 < argc;
        long long number = 0;
        if (flag == "-k" && hasValue) {
            key = argv[++i];
        } else if (flag == "-c" && hasValue) {
            if (!ParseInt(argv[++i], &number))
                return tso::media::QvTranscode_BadArguments;
        } else if (flag == "-r" && hasValue) {
            if (!ParseInt(argv[++i], &number) || number < 1 || number > 64)
                return tso::media::QvTranscode_BadArguments;
            settings.reduction = static_cast<int>(number);
        } else if (flag == "-b" && hasValue) {
            if (!ParseInt(argv[++i], &number))
                return tso::media::QvTranscode_BadArguments;
            settings.bitRate = number;
        } else if (flag == "-g" && hasValue) {
            if (!ParseInt(argv[++i], &number) || number < 1 || number > 10000)
                return tso::media::QvTranscode_BadArguments;
            settings.keyFrameInterval = static_cast<int>(number);
        } else if (flag == "-o" && hasValue) {
            settings.output = argv[++i];
        } else if (flag == "-i" && hasValue) {
            first = argv[++i];
        } else if (flag == "-j" && hasValue) {
            last = argv[++i];
        } else if (flag == "-q") {
            settings.imageSequence = true;
        } else if (flag == "-t" || flag == "-s" || flag == "-p") {
            // Progress is always reported and decoding always runs on the processor.
        } else {
            return tso::media::QvTranscode_BadArguments;
        }
    }

    const QString expected = kesp::platform::ProcessLaunchKey(kesp::platform::ParentProcessId());
    if (key.size() != 8 || expected.isEmpty() || expected.toStdString() != key)
        return tso::media::QvTranscode_BadLaunchKey;
    if (first.empty() || settings.output.empty())
        return tso::media::QvTranscode_BadArguments;

    if (settings.imageSequence && !last.empty()) {
        settings.inputs = tso::media::QvImageSequenceRange(first, last);
        if (settings.inputs.empty())
            return tso::media::QvTranscode_BadArguments;
    } else {
        settings.inputs = {first};
    }

    // "q" on standard input asks to stop; the reader is left blocked when the work ends first.
    static std::atomic<bool> stop{false};
    std::thread([] {
        for (int c = std::getchar(); c != EOF; c = std::getchar())
            if (c == 'q') {
                stop = true;
                return;
            }
    }).detach();

    std::printf("<Transcoder>\n");
    Element("Device", "CPU (software decoding)");
    tso::media::QvTranscodeCallbacks callbacks;
    callbacks.progress = [](int percent) { Element("ProgressPcnt", std::to_string(percent)); };
    callbacks.stopRequested = [] { return stop.load(); };
    std::string error;
    const int result = tso::media::QvTranscode(settings, callbacks, &error);
    if (result == tso::media::QvTranscode_Failed)
        Element("Error", error);
    std::printf("</Transcoder>\n");
    std::fflush(stdout);
    // Leave at once: the stdin reader may still wait for input.
    std::_Exit(result);
}
