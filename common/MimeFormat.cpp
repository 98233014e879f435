/*
 * Builds the clipboard and drag format names and turns the payloads stored under them into bytes
 * and back. Each name is a fixed text plus the application version. A Write function streams its
 * values into a byte array, and the Read function of the same name must take them back in the same
 * order, since the bytes carry no field names. Readers collect into locals and assign their
 * outputs last, so a false return leaves the caller's variables as they were.
 */
#include "common/MimeFormat.h"

#include <QCoreApplication>
#include <QDataStream>

namespace kesp::ui::common::MimeFormat {

namespace {

// Puts nothing between the name and the version, so a name that wants a dash there must end in
// one. The application version has to be set before the first call, or the name is built without
// the intended one.
QString Versioned(const char* name) { return QLatin1String(name) + QCoreApplication::applicationVersion(); }

} // namespace

QString MediaTree() { return Versioned("application/kesp-media-tree-"); }
QString MediaTrimmer() { return Versioned("application/kesp-media-trimmer-"); }
QString SequenceObject() { return Versioned("application/kesp-sequence-object-"); }
QString SequenceVisualEffectInstance() { return Versioned("application/kesp-sequence-visual-effect-instance-"); }
QString SequenceBehaviorEffectInstance() { return Versioned("application/kesp-sequence-behavior-effect-instance-"); }
QString SequenceAudioEffectInstance() { return Versioned("application/kesp-sequence-audio-effect-instance-"); }
// Gives the same text as EffectsResource with the kind "audiopreset-componly", which
// PresetPathListFormats also lists, so the two spellings must stay equal.
QString AudioPresetCompOnly() { return Versioned("application/kesp-effects-resource-audiopreset-componly-"); }
QString VisualEffectInstance() { return Versioned("application/kesp-composition-visual-effect-instance-"); }
QString AudioEffectInstance() { return Versioned("application/kesp-composition-audio-effect-instance-"); }
QString GeometryInstance() { return Versioned("application/kesp-composition-geometry-instance-"); }
QString BehaviorInstance() { return Versioned("application/kesp-composition-behavior-instance-"); }
QString Mask() { return Versioned("application/kesp-mask-"); }
QString RootEmitterSystem() { return Versioned("application/kesp-composition-root-emitter-system-"); }
QString ParticleSystem() { return Versioned("application/kesp-composition-particle-system-"); }
QString FreeEmitterSystem() { return Versioned("application/kesp-composition-free-emitter-system-"); }
QString ModelInstance() { return Versioned("application/kesp-composition-model-instance-"); }
QString ModelAnimationInstance() { return Versioned("application/kesp-composition-model-animation-instance-"); }
QString CompositionLayer() { return Versioned("application/kesp-composition-layer-"); }
QString Deflector() { return Versioned("application/kesp-composition-deflector-"); }
QString Force() { return Versioned("application/kesp-composition-force-"); }
QString SingleLayer() { return Versioned("application/kesp-composition-single-layer-"); }
QString Tracker() { return Versioned("application/kesp-composition-tracker-"); }
QString EffectPluginId() { return Versioned("application/kesp-effect-plugin-id-"); }
QString MaskMotionPath() { return Versioned("application/kesp-mask-motion-path"); }
QString CurveMotionPath() { return Versioned("application/kesp-curve-motion-path"); }
QString PropertyManager() { return Versioned("application/kesp-property-manager"); }

// Adds the dash before the version itself, so the kind comes without one: "geometry" and a version
// of 2.0 give "application/kesp-effects-resource-geometry-2.0".
QString EffectsResource(const char* kind)
{
    return QLatin1String("application/kesp-effects-resource-") + QLatin1String(kind) + QLatin1Char('-')
        + QCoreApplication::applicationVersion();
}

QStringList EffectIdentifierListFormats()
{
    QStringList formats;
    // None of these kinds may also stand in PresetPathListFormats: both payloads are plain text
    // lists, so the format name alone tells plug-in identifiers from preset paths.
    for (const char* kind : {"visualeffect", "visualeffect-componly", "audioeffect", "audioeffect-componly", "geometry",
                             "geometry-componly", "behavior", "behavior-componly", "behavior-textonly"})
        formats.append(EffectsResource(kind));
    return formats;
}

QStringList PresetPathListFormats()
{
    QStringList formats;
    for (const char* kind : {"visualpreset", "visualpreset-componly", "geometrypreset", "geometrypreset-componly",
                             "behaviorpreset", "behaviorpreset-componly", "audiopreset", "audiopreset-componly"})
        formats.append(EffectsResource(kind));
    return formats;
}

QStringList IdentifierDragListFormats()
{
    // The position of each name counts: IdentifierDragListCode uses it as the index into its
    // table, so an insertion or a swap here needs the same change there.
    return {CompositionLayer(),
            Mask(),
            VisualEffectInstance(),
            AudioEffectInstance(),
            GeometryInstance(),
            BehaviorInstance(),
            Force(),
            Deflector(),
            RootEmitterSystem(),
            FreeEmitterSystem(),
            ParticleSystem(),
            ModelInstance(),
            ModelAnimationInstance()};
}

int IdentifierDragListCode(const QString& format)
{
    // Runs parallel to IdentifierDragListFormats, one code per name. VisualEffectInstance() stands
    // at index 2 and gives 1902, as do the three names after it; Force() at index 6 gives 1706.
    static const int codes[] = {1508, 1600, 1902, 1902, 1902, 1902, 1706, 1705, 1700, 1712, 1703, 2700, 3100};
    // The whole name is compared, version included, so the same kind of payload from another
    // application version is not found and yields 0.
    const int at = IdentifierDragListFormats().indexOf(format);
    return at < 0 ? 0 : codes[at];
}

namespace {

/// Reads `count` texts after a count that must fit the bytes left.
bool ReadTexts(QDataStream& stream, qint32 count, QStringList& texts)
{
    // A text takes at least the four bytes of its length, so 10 bytes left allow a count of 2 at
    // most. Testing this before the loop keeps a damaged count from starting a long run of reads.
    // The status test also covers the header numbers that the caller has just read.
    if (stream.status() != QDataStream::Ok || count < 0 || count > (stream.device()->bytesAvailable()) / 4)
        return false;
    QStringList read;
    for (qint32 i = 0; i < count; ++i) {
        QString text;
        stream >> text;
        if (stream.status() != QDataStream::Ok)
            return false;
        read.append(text);
    }
    texts = read;
    return true;
}

} // namespace

QByteArray WriteTextList(const QStringList& texts)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The count goes first because the reader needs it to know how many texts follow. A list
    // holding just "ab" takes 12 bytes: 4 for the count, 4 for the text's length and 4 for its two
    // UTF-16 units.
    stream << qint32(texts.size());
    for (const QString& text : texts)
        stream << text;
    return bytes;
}

bool ReadTextList(const QByteArray& bytes, QStringList& texts)
{
    QDataStream stream(bytes);
    qint32 count = 0;
    stream >> count;
    // An empty byte array fails here, as reading the count has already spoiled the status, whereas
    // a written empty list passes with a count of 0.
    return ReadTexts(stream, count, texts);
}

QByteArray WriteIdentifierDragList(int code, const QStringList& ids)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The code comes before the count here, while WriteSequenceDragList puts its count first; the
    // two layouts cannot be read by each other's reader.
    stream << qint32(code) << qint32(ids.size());
    for (const QString& id : ids)
        stream << id;
    return bytes;
}

bool ReadIdentifierDragList(const QByteArray& bytes, int& code, QStringList& ids)
{
    QDataStream stream(bytes);
    qint32 kind = 0;
    qint32 count = 0;
    stream >> kind >> count;
    // ReadTexts fills the identifiers only on success, so the code and the list change together or
    // not at all.
    if (!ReadTexts(stream, count, ids))
        return false;
    code = kind;
    return true;
}

QByteArray WriteSingleString(const QString& text)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << text;
    return bytes;
}

bool ReadSingleString(const QByteArray& bytes, QString& text)
{
    QDataStream stream(bytes);
    QString read;
    stream >> read;
    // With no count to test, the stream status alone tells whether the text was complete.
    if (stream.status() != QDataStream::Ok)
        return false;
    text = read;
    return true;
}

QByteArray WriteTaggedIdentifier(const QString& id)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // ReadTaggedIdentifier accepts no number but this one, so both functions must change together,
    // as must the sequence drag list if it is to keep the same entry form.
    stream << qint32(11) << id;
    return bytes;
}

bool ReadTaggedIdentifier(const QByteArray& bytes, QString& id)
{
    QDataStream stream(bytes);
    qint32 tag = 0;
    QString read;
    stream >> tag >> read;
    if (stream.status() != QDataStream::Ok || tag != 11)
        return false;
    id = read;
    return true;
}

QByteArray WriteSequenceDragList(int grabOffset, const QStringList& ids)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The count precedes the offset although the parameters come the other way round. Two objects
    // give 2, the offset, then twice the number 11 and a text.
    stream << qint32(ids.size()) << qint32(grabOffset);
    for (const QString& id : ids)
        stream << qint32(11) << id;
    return bytes;
}

bool ReadSequenceDragList(const QByteArray& bytes, int& grabOffset, QStringList& ids)
{
    QDataStream stream(bytes);
    qint32 count = 0;
    qint32 offset = 0;
    stream >> count >> offset;
    // Each entry takes its tag and a text's length at least.
    if (stream.status() != QDataStream::Ok || count < 0 || count > stream.device()->bytesAvailable() / 8)
        return false;
    QStringList read;
    for (qint32 i = 0; i < count; ++i) {
        qint32 tag = 0;
        QString id;
        stream >> tag >> id;
        // One entry with another tag or a text cut short rejects the whole list; the entries read
        // so far go with the local list.
        if (stream.status() != QDataStream::Ok || tag != 11)
            return false;
        read.append(id);
    }
    grabOffset = offset;
    ids = read;
    return true;
}

bool LooksLikeIdentifier(const QString& text)
{
    // The length is tested first because the loop below reads all 36 positions.
    if (text.size() != 36)
        return false;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text.at(i);
        // The dashes split the text into groups of 8, 4, 4, 4 and 12 characters. Letters may be of
        // either case.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-'))
                return false;
        } else if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))) {
            return false;
        }
    }
    return true;
}

qvtl::QvID IdentifierOf(const QString& text)
{
    if (!LooksLikeIdentifier(text))
        return qvtl::QvID::Null();
    // The pointer comes from a temporary byte array that lives to the end of this statement, long
    // enough for the constructor to parse the text.
    return qvtl::QvID(text.toLatin1().constData());
}

} // namespace kesp::ui::common::MimeFormat
