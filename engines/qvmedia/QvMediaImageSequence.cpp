/*
 * Decides whether two file names belong to one numbered image sequence by splitting each into
 * prefix, frame number and extension and comparing all but the number.
 */
#include "engines/qvmedia/QvMediaImageSequence.h"

#include <QString>

namespace tso::media {
namespace {

struct FrameName {
    QString prefix;
    QString extension;
    bool valid = false;
};

FrameName Split(const std::wstring& name)
{
    const QString text = QString::fromStdWString(name);
    FrameName frame;
    // Only digits directly before the last dot count: "shot_010.exr" gives "shot_" and ".exr",
    // while "frame.0010" has the stem "frame" and stays invalid.
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    const int stemEnd = dot < 0 ? text.size() : dot;
    int digits = stemEnd;
    while (digits > 0 && text.at(digits - 1).isDigit())
        --digits;
    if (digits == stemEnd)
        return frame;
    frame.prefix = text.left(digits).toCaseFolded();
    frame.extension = text.mid(stemEnd).toCaseFolded();
    frame.valid = true;
    return frame;
}

} // namespace

bool QvMediaIsCorrespondingImageSequence(const std::wstring& a, const std::wstring& b)
{
    const FrameName first = Split(a);
    const FrameName second = Split(b);
    return first.valid && second.valid && first.prefix == second.prefix && first.extension == second.extension;
}

} // namespace tso::media
