#pragma once

#include "qvtl/QvID.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kesp::ui::common {

/// The clipboard and drag-and-drop format names of the editor's own payloads: a fixed
/// "application/kesp-" name followed by the application version, so that data written by one
/// version of the program is never read by another. The version is read at every call.
namespace MimeFormat {

/// Items dragged or copied from the media bin.
QString MediaTree();
/// A clip dragged from the trimmer.
QString MediaTrimmer();
QString SequenceObject();
// Effect instances copied from the editing sequence.
QString SequenceVisualEffectInstance();
QString SequenceBehaviorEffectInstance();
QString SequenceAudioEffectInstance();
QString AudioPresetCompOnly();
QString VisualEffectInstance();
QString AudioEffectInstance();
QString GeometryInstance();
QString BehaviorInstance();
QString Mask();
QString RootEmitterSystem();
QString ParticleSystem();
QString FreeEmitterSystem();
QString ModelInstance();
QString ModelAnimationInstance();
// The formats of dragged composite-shot layers and particle parts.
QString CompositionLayer();
QString Deflector();
QString Force();
/// One copied layer: a single XML text, no count.
QString SingleLayer();
QString Tracker();
/// The identifiers of the plug-ins of copied effects.
QString EffectPluginId();
// The copied property formats: the version follows the kind word directly.
QString MaskMotionPath();
QString CurveMotionPath();
QString PropertyManager();
/// The formats of effects dragged from the effects browser: "application/kesp-effects-resource-"
/// + `kind` + "-" + version, e.g. kind "visualeffect" or "audioeffect-componly".
QString EffectsResource(const char* kind);
/// The effects-resource formats whose payload is an identifier list of effect plug-ins.
QStringList EffectIdentifierListFormats();
/// The effects-resource formats whose payload is a path list of 2D presets.
QStringList PresetPathListFormats();
/// The thirteen formats of composite-shot objects dragged by identifier, in the tree's order.
QStringList IdentifierDragListFormats();
/// The kind code an identifier drag list of that format carries; 0 for other formats.
int IdentifierDragListCode(const QString& format);

// One codec for the stream payloads (Qt's default stream settings, big-endian): a number is a
// signed 32-bit integer, a string Qt's stream form. Readers check every count against the bytes
// left (an entry takes four bytes at least) and fail, leaving their outputs empty, on a payload
// that ends early or does not fit.

/// A count, then that many texts (object list: XML texts; identifier list; path list).
QByteArray WriteTextList(const QStringList& texts);
bool ReadTextList(const QByteArray& bytes, QStringList& texts);
/// A kind code, a count, then that many texts.
QByteArray WriteIdentifierDragList(int code, const QStringList& ids);
bool ReadIdentifierDragList(const QByteArray& bytes, int& code, QStringList& ids);
/// One text.
QByteArray WriteSingleString(const QString& text);
bool ReadSingleString(const QByteArray& bytes, QString& text);
/// The number 11, then one text.
QByteArray WriteTaggedIdentifier(const QString& id);
bool ReadTaggedIdentifier(const QByteArray& bytes, QString& id);
/// A count, a grab offset, then per object the number 11 and a text.
QByteArray WriteSequenceDragList(int grabOffset, const QStringList& ids);
bool ReadSequenceDragList(const QByteArray& bytes, int& grabOffset, QStringList& ids);
/// Whether a text has the form of an identifier (36 hexadecimal digits and dashes at 8, 13, 18
/// and 23), so that texts that are none never reach the identifier parser.
bool LooksLikeIdentifier(const QString& text);
/// The identifier a text names; null for a text that has not an identifier's form.
qvtl::QvID IdentifierOf(const QString& text);

} // namespace MimeFormat

} // namespace kesp::ui::common
