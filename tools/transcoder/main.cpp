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
// <Error/> on failure, </Transcoder>; refused arguments are one line on standard error saying what
// was expected. Reading "q" on standard input stops the work.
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

/// Ends the start with `code` after one line on standard error saying what was expected.
int Refuse(int code, const std::string& line)
{
    std::fprintf(stderr, "QvMediaTranscoder: %s\n", line.c_str());
    std::fflush(stderr);
    return code;
}

int BadArguments(const std::string& line) { return Refuse(tso::media::QvTranscode_BadArguments, line); }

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
                return BadArguments("-c expects the media switches as a whole number, not \"" + std::string(argv[i])
                                    + "\"");
        } else if (flag == "-r" && hasValue) {
            if (!ParseInt(argv[++i], &number) || number < 1 || number > 64)
                return BadArguments("-r expects a divisor of the size from 1 to 64, not \"" + std::string(argv[i])
                                    + "\"");
            settings.reduction = static_cast<int>(number);
        } else if (flag == "-b" && hasValue) {
            if (!ParseInt(argv[++i], &number))
                return BadArguments("-b expects a bit rate in bit/s or -1, not \"" + std::string(argv[i]) + "\"");
            settings.bitRate = number;
        } else if (flag == "-g" && hasValue) {
            if (!ParseInt(argv[++i], &number) || number < 1 || number > 10000)
                return BadArguments("-g expects a key-frame interval from 1 to 10000, not \"" + std::string(argv[i])
                                    + "\"");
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
        } else if (flag.size() == 2 && flag[0] == '-' && std::string("kcrbgoij").find(flag[1]) != std::string::npos) {
            return BadArguments(flag + " expects a value after it");
        } else {
            return BadArguments("unknown argument \"" + flag
                                + "\"; expected -k <key> [-c <switches>] [-r <reduction>] [-b <bit rate>|-1] "
                                  "[-g <key-frame interval>] -o <output.mp4> [-t] [-s|-p] -i <file> [-j <last file>] "
                                  "[-q]");
        }
    }

    const QString expected = kesp::platform::ProcessLaunchKey(kesp::platform::ParentProcessId());
    if (key.size() != 8 || expected.isEmpty() || expected.toStdString() != key)
        return Refuse(tso::media::QvTranscode_BadLaunchKey, "-k expects the launching process's key (8 hex digits)");
    if (first.empty())
        return BadArguments("expected the input after -i");
    if (settings.output.empty())
        return BadArguments("expected the output file after -o");

    if (settings.imageSequence && !last.empty()) {
        settings.inputs = tso::media::QvImageSequenceRange(first, last);
        if (settings.inputs.empty())
            return BadArguments("-i and -j expect the first and last files of one numbered image sequence");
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
