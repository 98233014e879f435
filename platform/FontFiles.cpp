/*
 * Asks fontconfig for the best match to a family and style, and accepts the answer only if it
 * carries the asked family name. A query pattern is built, completed by substitution and matched,
 * and the file path is read from the result. Owning pointers destroy both patterns on every return
 * path.
 */
#include "platform/FontFiles.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace kesp::platform {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

QString StringOf(FcPattern* pattern, const char* object)
{
    // The string belongs to the pattern, so it is copied into a QString before the pattern can be
    // destroyed.
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

} // namespace

QString FontFiles::FindFontFile(const QString& family, const QString& style)
{
    if (family.isEmpty() || !FcInit())
        return QString();
    Pattern query(FcPatternCreate());
    if (!query)
        return QString();
    const QByteArray familyBytes = family.toUtf8();
    const QByteArray styleBytes = style.toUtf8();
    FcPatternAddString(query.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(familyBytes.constData()));
    if (!style.isEmpty())
        FcPatternAddString(query.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(styleBytes.constData()));
    // Both substitutions must come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, query.get(), FcMatchPattern);
    FcDefaultSubstitute(query.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, query.get(), &result));
    if (!match || result != FcResultMatch)
        return QString();
    // The configuration always answers with some font; only the asked family is wanted.
    bool sameFamily = false;
    FcChar8* matched = nullptr;
    // A font can list several family names, for instance in different languages, so each index is
    // tried until none is left.
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &matched) == FcResultMatch; ++i) {
        if (QString::fromUtf8(reinterpret_cast<const char*>(matched)).compare(family, Qt::CaseInsensitive) == 0) {
            sameFamily = true;
            break;
        }
    }
    return sameFamily ? StringOf(match.get(), FC_FILE) : QString();
}

} // namespace kesp::platform
