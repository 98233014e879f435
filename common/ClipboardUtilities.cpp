/*
 * Turns masks, effects, motion paths and other project objects into XML texts on a binary stream,
 * and builds them and layers back. A written list is a count followed by its strings; ReadList
 * takes the count and calls a reader per object. Data that cannot be read mostly travels as an
 * exception, while an object left out may leave a message, which ReadList gathers and throws once
 * the list is done. The byte array overloads wrap the stream ones, and when reading they turn the
 * exception into a failure text. Writer and reader must keep the same order of strings, as nothing
 * marks where an object begins.
 */
#include "common/ClipboardUtilities.h"

#include "common/ClipboardText.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QStringList>

#include <stdexcept>

namespace kesp::ui::common {

namespace {

// One text per object, in list order, so the count written later equals the number of objects.
// Pointers are dereferenced unchecked: the list must hold no null.
template <class T>
QStringList XmlTexts(const QList<std::shared_ptr<T>>& objects)
{
    QStringList texts;
    texts.reserve(objects.size());
    for (const std::shared_ptr<T>& object : objects)
        texts << ClipboardUtilities::XmlText(*object);
    return texts;
}

} // namespace

template <class T>
QString ClipboardUtilities::XmlText(const T& object)
{
    // The document exists only to give Serialize a parent node. The text is made from the node
    // Serialize returns, before the document goes away at the end of the call.
    ledra::XmlDocument document;
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Clipboard"));
    return object.Serialize(root).ToXmlString();
}

// The template's body is in this source file, so other sources can link only to the types
// instantiated here. A further type needs its own line in this list.
template QString ClipboardUtilities::XmlText(const ledra::AbstractLayer&);
template QString ClipboardUtilities::XmlText(const ledra::Mask&);
template QString ClipboardUtilities::XmlText(const ledra::Tracker&);
template QString ClipboardUtilities::XmlText(const ledra::EffectInstance&);
template QString ClipboardUtilities::XmlText(const ledra::Model3DAssetInstance&);
template QString ClipboardUtilities::XmlText(const ledra::Model3DAnimationAssetInstance&);
template QString ClipboardUtilities::XmlText(const ledra::MotionPath&);
template QString ClipboardUtilities::XmlText(const ledra::PropertyManager&);
template QString ClipboardUtilities::XmlText(const pyxa::Force&);
template QString ClipboardUtilities::XmlText(const pyxa::Deflector&);
template QString ClipboardUtilities::XmlText(const pyxa::RootEmitterSystem&);
template QString ClipboardUtilities::XmlText(const pyxa::FreeEmitterSystem&);
template QString ClipboardUtilities::XmlText(const pyxa::ParticleSystem&);

namespace {

// Layout: a qint32 count, then the strings. The texts "ab" and "c" take 4 + (4 + 4) + (4 + 2) = 18
// bytes; an empty list is just the four bytes of a zero count.
void WriteTexts(const QStringList& texts, QDataStream& stream)
{
    stream << static_cast<qint32>(texts.size());
    for (const QString& text : texts)
        stream << text;
}

/// The bytes that `write` puts on a stream of its own.
template <class Write>
QByteArray Written(Write write)
{
    QByteArray bytes;
    // Byte order and version are left at the stream's defaults, as they are in ReadReporting.
    // Setting either on one side alone would make the bytes unreadable to the other.
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    write(stream);
    return bytes;
}

} // namespace

// For texts that were made beforehand, for instance with XmlText; the bytes have the same layout
// as a list of objects written through WriteTexts.
QByteArray ClipboardUtilities::WriteXmlTexts(const QStringList& texts)
{
    return Written([&texts](QDataStream& stream) { WriteTexts(texts, stream); });
}

// Writes at the stream's current position, so the list can stand inside a larger record.
void ClipboardUtilities::WriteMasks(const QList<std::shared_ptr<ledra::Mask>>& masks, QDataStream& stream)
{
    WriteTexts(XmlTexts(masks), stream);
}

void ClipboardUtilities::WriteEffectInstances(const QList<std::shared_ptr<ledra::EffectInstance>>& effects,
                                              QDataStream& stream)
{
    // The count is of effects, not of strings: three effects give the count 3 followed by six
    // strings. ReadEffectInstance takes the XML and the plug-in identifier in this same order; a
    // change to one side has to be made on the other.
    stream << static_cast<qint32>(effects.size());
    for (const std::shared_ptr<ledra::EffectInstance>& effect : effects)
        stream << XmlText(*effect) << QString::fromStdString(effect->PluginID().ToStdString());
}

void ClipboardUtilities::WriteMotionPaths(const QList<std::shared_ptr<ledra::MotionPath>>& paths, QDataStream& stream)
{
    WriteTexts(XmlTexts(paths), stream);
}

void ClipboardUtilities::WritePropertyManagers(const QList<std::shared_ptr<ledra::PropertyManager>>& managers,
                                               QDataStream& stream)
{
    WriteTexts(XmlTexts(managers), stream);
}

// The call inside the lambda has two arguments and so picks the stream overload; both forms give
// the same bytes for the same stream settings.
QByteArray ClipboardUtilities::WriteMasks(const QList<std::shared_ptr<ledra::Mask>>& masks)
{
    return Written([&masks](QDataStream& stream) { WriteMasks(masks, stream); });
}

QByteArray ClipboardUtilities::WriteEffectInstances(const QList<std::shared_ptr<ledra::EffectInstance>>& effects)
{
    return Written([&effects](QDataStream& stream) { WriteEffectInstances(effects, stream); });
}

QByteArray ClipboardUtilities::WriteMotionPaths(const QList<std::shared_ptr<ledra::MotionPath>>& paths)
{
    return Written([&paths](QDataStream& stream) { WriteMotionPaths(paths, stream); });
}

QByteArray ClipboardUtilities::WritePropertyManagers(const QList<std::shared_ptr<ledra::PropertyManager>>& managers)
{
    return Written([&managers](QDataStream& stream) { WritePropertyManagers(managers, stream); });
}

namespace {

QString ClipboardTr(const char* text) { return QCoreApplication::translate("ClipboardUtilities", text); }

// Being noreturn, it lets callers carry on after their check without a return of their own. The
// message is stored as UTF-8, which ReadReporting relies on when it turns the text back into a
// QString.
[[noreturn]] void Damaged() { throw std::runtime_error(ClipboardTr("The copied data is damaged.").toStdString()); }

// The texts of what a paste could not rebuild, in the context of the editor's common messages.
QString MessageTr(const char* text) { return QCoreApplication::translate("QObject", text); }

// Limits what the readers' messages add to the final text; later objects are still read, only
// their messages are dropped. The shortfall message in ReadList is added past this limit, so six
// can be joined at most.
constexpr int kStoredMessages = 5;

/// Erases from the observed list every item the predicate holds for, each erasure told to the
/// list's observers; the number erased.
template <typename List, typename Predicate>
std::size_t EraseWhere(List& list, Predicate predicate)
{
    std::size_t erased = 0;
    // Goes from the back so that an erasure shifts only items already tested. With A, B, C where B
    // and C match, index 3 erases C, index 2 erases B, index 1 tests A, and the result is 2.
    // Walking forward would skip the item that moves into the gap.
    for (std::size_t index = list.Count(); index > 0; --index) {
        if (predicate(list.At(index - 1))) {
            list.Erase(index - 1);
            ++erased;
        }
    }
    return erased;
}

} // namespace

qint32 ClipboardUtilities::ReadCount(QDataStream& stream)
{
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        Damaged();
    // A negative count reads as an empty list, not as damage; only a count that fails to come off
    // the stream throws.
    return count < 0 ? 0 : count;
}

// Runs readOne once per counted object. An exception from readOne leaves at once and loses the
// messages gathered so far, whereas a text put in `message` lets the list go on. Objects the
// callback has already stored stay with the caller in both cases.
void ClipboardUtilities::ReadList(QDataStream& stream, const std::function<void(QString& message)>& readOne)
{
    const qint32 count = ReadCount(stream);
    QStringList messages;
    for (qint32 i = 0; i < count; ++i) {
        // A count larger than the payload: the objects read so far are kept and the shortfall
        // reported, without waiting for objects that are not there.
        if (stream.atEnd()) {
            // With a count of 3 and data for two objects, the third pass ends up here: two objects
            // are kept and the loop stops.
            messages.append(ClipboardTr("The copied data is damaged."));
            break;
        }
        // A fresh string per object, so a message cannot carry over to the next one; left empty,
        // it means there is nothing to report.
        QString message;
        readOne(message);
        if (!message.isEmpty() && messages.size() < kStoredMessages)
            messages.append(message);
    }
    // Thrown only after the loop, when the caller's list is already filled. A caller that catches
    // this therefore holds a usable partial result and has to look at both.
    if (!messages.isEmpty())
        throw std::runtime_error(messages.join(QStringLiteral("\n\n")).toStdString());
}

// The document belongs to the caller, who keeps it alive while building the object from the
// returned node. Both failures throw, so inside ReadList one bad text ends the whole list.
ledra::XmlNode ClipboardUtilities::ReadElement(QDataStream& stream, ledra::XmlDocument& xml)
{
    QByteArray text;
    if (!sequence::ClipboardText::Read(stream, text))
        Damaged();
    if (!xml.Read(text))
        throw std::runtime_error(ClipboardTr("The copied data cannot be read: %1").arg(xml.ErrorText()).toStdString());
    return xml.RootElementNode();
}

namespace {

/// Reads an object list whose objects are built from their XML element alone by `create`;
/// what it builds is appended to `out`, what it cannot is skipped.
template <class T, class Create>
void ReadElements(QDataStream& stream, QList<std::shared_ptr<T>>& out, Create create)
{
    // The message parameter is ignored: an element that builds no object is passed over in
    // silence, while an unreadable text throws out of ReadElement and ends the list.
    ClipboardUtilities::ReadList(stream, [&](QString&) {
        ledra::XmlDocument xml;
        if (std::shared_ptr<T> object = create(ClipboardUtilities::ReadElement(stream, xml)))
            out.append(std::move(object));
    });
}

/// Reads a list of property rows or motion paths: a text that fails to come off the stream, is
/// no XML or builds nothing leaves the damaged-data message and the list reads on.
template <class T, class Create>
void ReadPropertyElements(QDataStream& stream, QList<std::shared_ptr<T>>& out, Create create)
{
    // Does not use ReadElement, because its exception would end the list at the first bad text.
    // Here the trouble goes into `message` and the next object still gets its turn.
    ClipboardUtilities::ReadList(stream, [&](QString& message) {
        QString text;
        stream >> text;
        ledra::XmlDocument xml;
        // The status is tested first, so a string that did not come off the stream is never
        // parsed.
        if (stream.status() != QDataStream::Ok || !xml.Read(text)) {
            message = ClipboardTr("The copied data is damaged.");
            return;
        }
        if (std::shared_ptr<T> object = create(xml.RootElementNode()))
            out.append(std::move(object));
        else
            message = ClipboardTr("The copied data is damaged.");
    });
}

/// Runs a stream reader over the bytes, turning its exception into the failure text.
void ReadReporting(const QByteArray& bytes, QString& failure, const std::function<void(QDataStream&)>& read)
{
    // Cleared first, so that an empty text afterwards does not stem from an earlier read. What
    // `read` stored before an exception is untouched.
    failure.clear();
    // A stream made from a byte array is read-only and has an internal buffer with its signals
    // blocked, which is the case ClipboardText::Read can take in place without copying by chunks.
    QDataStream stream(bytes);
    try {
        read(stream);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
}

/// Whether the document's project holds no asset of the identifier.
bool AssetMissing(const KespDocument& document, const qvtl::QvID& asset)
{
    const auto& project = document.Project();
    // Without a project any asset counts as missing, so objects that depend on one are refused.
    return !project || !project->Assets().GetByID(asset);
}

} // namespace

void ClipboardUtilities::ReadMasks(QDataStream& stream, QList<std::shared_ptr<ledra::Mask>>& masks)
{
    ReadElements(stream, masks, [](const ledra::XmlNode& e) { return ledra::Mask::CreateFromXml(e); });
}

void ClipboardUtilities::ReadTrackers(QDataStream& stream, QList<std::shared_ptr<ledra::Tracker>>& trackers)
{
    ReadElements(stream, trackers, [](const ledra::XmlNode& e) { return ledra::Tracker::CreateFromXml(e); });
}

void ClipboardUtilities::ReadForces(QDataStream& stream, QList<std::shared_ptr<pyxa::Force>>& forces)
{
    ReadElements(stream, forces, [](const ledra::XmlNode& e) { return pyxa::Force::CreateFromXml(e); });
}

// The identifier set is captured by reference, which holds because ReadElements runs the lambda
// only during this call. The set goes unchanged to the object's own XML reader.
void ClipboardUtilities::ReadDeflectors(QDataStream& stream, const IdSet& idSet,
                                        QList<std::shared_ptr<pyxa::Deflector>>& deflectors)
{
    ReadElements(stream, deflectors,
                 [&idSet](const ledra::XmlNode& e) { return pyxa::Deflector::CreateFromXml(e, idSet); });
}

// The document is not used; the emitter is built from its element and the identifier set alone.
void ClipboardUtilities::ReadRootEmitterSystems(const KespDocument&, QDataStream& stream, const IdSet& idSet,
                                                QList<std::shared_ptr<pyxa::RootEmitterSystem>>& emitters)
{
    ReadElements(stream, emitters,
                 [&idSet](const ledra::XmlNode& e) { return pyxa::RootEmitterSystem::CreateFromXml(e, idSet); });
}

void ClipboardUtilities::ReadFreeEmitterSystems(const KespDocument&, QDataStream& stream, const IdSet& idSet,
                                                QList<std::shared_ptr<pyxa::FreeEmitterSystem>>& emitters)
{
    ReadElements(stream, emitters,
                 [&idSet](const ledra::XmlNode& e) { return pyxa::FreeEmitterSystem::CreateFromXml(e, idSet); });
}

void ClipboardUtilities::ReadParticleSystems(const KespDocument&, QDataStream& stream, const IdSet& idSet,
                                             QList<std::shared_ptr<pyxa::ParticleSystem>>& systems)
{
    ReadElements(stream, systems,
                 [&idSet](const ledra::XmlNode& e) { return pyxa::ParticleSystem::CreateFromXml(e, idSet); });
}

void ClipboardUtilities::ReadPropertyManagers(QDataStream& stream,
                                              QList<std::shared_ptr<ledra::PropertyManager>>& managers)
{
    ReadPropertyElements(stream, managers,
                         [](const ledra::XmlNode& e) { return ledra::PropertyManager::CreateFromXml(e); });
}

void ClipboardUtilities::ReadMotionPaths(QDataStream& stream, QList<std::shared_ptr<ledra::MotionPath>>& paths)
{
    ReadPropertyElements(stream, paths, [](const ledra::XmlNode& e) { return ledra::MotionPath::CreateFromXml(e); });
}

void ClipboardUtilities::ReadEffectInstances(const KespDocument& document, QDataStream& stream, const IdSet& idSet,
                                             QList<std::shared_ptr<ledra::EffectInstance>>& instances)
{
    // No message is set here: an effect that comes back null is left out silently, and an
    // exception from ReadEffectInstance ends the list with the earlier effects kept.
    ReadList(stream, [&](QString&) {
        if (auto effect = ReadEffectInstance(document, idSet, stream))
            instances.append(std::move(effect));
    });
}

std::shared_ptr<ledra::EffectInstance> ClipboardUtilities::ReadEffectInstance(const KespDocument& document,
                                                                              const IdSet&, QDataStream& stream)
{
    ledra::XmlDocument xml;
    const ledra::XmlNode element = ReadElement(stream, xml);
    // The identifier must be taken off the stream even though it does not choose the plug-in,
    // because the next effect's XML starts right behind it.
    QString pluginText;
    stream >> pluginText;
    // Only an identifier text is taken (else "Cannot construct QvID from string"); the effect's
    // own XML names the plug-in that builds it.
    [[maybe_unused]] const qvtl::QvID plugin(pluginText.toStdString().c_str());
    return ledra::EffectInstance::CreateFromXml(element, document.PluginManager());
}

// Null comes back in two ways: with `message` set when the project lacks the model, and with
// `message` untouched when the element builds no instance. The message is reported by ReadList
// when this runs as its reader.
std::shared_ptr<ledra::Model3DAssetInstance> ClipboardUtilities::ReadModel3DAssetInstance(const KespDocument& document,
                                                                                          const IdSet&,
                                                                                          QDataStream& stream,
                                                                                          QString& message)
{
    ledra::XmlDocument xml;
    std::shared_ptr<ledra::Model3DAssetInstance> instance =
        ledra::Model3DAssetInstance::CreateFromXml(ReadElement(stream, xml));
    if (instance && AssetMissing(document, instance->AssetID())) {
        message = MessageTr("The 3D model for the instance '%1' was not found. The instance could not be inserted.")
                      .arg(QString::fromStdWString(instance->Name()));
        return nullptr;
    }
    return instance;
}

std::shared_ptr<ledra::Model3DAnimationAssetInstance> ClipboardUtilities::ReadModel3DAnimationAssetInstance(
    const KespDocument& document, QDataStream& stream, QString& message)
{
    ledra::XmlDocument xml;
    std::shared_ptr<ledra::Model3DAnimationAssetInstance> instance =
        ledra::Model3DAnimationAssetInstance::CreateFromXml(ReadElement(stream, xml));
    // The asset looked up is the animation's own, not that of the model instance it is meant for.
    // The null test comes first because the identifier and the name are read from the instance.
    if (instance && AssetMissing(document, instance->AssetID())) {
        message =
            MessageTr("The 3D model animation for the instance '%1' was not found. The instance could not be inserted.")
                .arg(QString::fromStdWString(instance->Name()));
        return nullptr;
    }
    return instance;
}

// The result may be partial: masks read before a failure are returned along with a non-empty
// `failure`.
QList<std::shared_ptr<ledra::Mask>> ClipboardUtilities::ReadMasks(const QByteArray& bytes, QString& failure)
{
    QList<std::shared_ptr<ledra::Mask>> masks;
    ReadReporting(bytes, failure, [&masks](QDataStream& stream) { ReadMasks(stream, masks); });
    return masks;
}

QList<std::shared_ptr<ledra::EffectInstance>> ClipboardUtilities::ReadEffectInstances(const KespDocument& document,
                                                                                      const QByteArray& bytes,
                                                                                      QString& failure)
{
    QList<std::shared_ptr<ledra::EffectInstance>> effects;
    // An empty identifier set is enough, since ReadEffectInstance does not look at it.
    ReadReporting(bytes, failure,
                  [&](QDataStream& stream) { ReadEffectInstances(document, stream, IdSet(), effects); });
    return effects;
}

// Has three kinds of outcome besides an exception: a layer with `error` untouched, a layer with
// `error` set because parts of it were removed, and null with `error` set. The text is not cleared
// here, so the caller passes it in empty and must not take a set text to mean that no layer came
// back.
std::shared_ptr<ledra::AbstractLayer> ClipboardUtilities::ReadLayer(const KespDocument& document, QDataStream& stream,
                                                                    QString& error)
{
    // The stream's string comes straight as the UTF-8 the document reads.
    QByteArray text;
    if (!sequence::ClipboardText::Read(stream, text))
        Damaged();
    ledra::XmlDocument xml;
    // Parsed here instead of through ReadElement so that the message speaks of the layer.
    if (!xml.Read(text))
        throw std::runtime_error(ClipboardTr("The copied layer cannot be read: %1").arg(xml.ErrorText()).toStdString());
    std::shared_ptr<ledra::AbstractLayer> layer =
        ledra::AbstractLayer::CreateFromXml(xml.RootElementNode(), document.PluginManager());
    // In the lists an element that builds nothing is skipped; a single layer has nothing to fall
    // back on, so this is treated as damage.
    if (!layer)
        Damaged();
    const auto missing = [&document](const qvtl::QvID& asset) { return AssetMissing(document, asset); };
    const QString name = QString::fromStdWString(layer->Name());
    if (const auto* assetLayer = dynamic_cast<const ledra::AssetLayer*>(layer.get())) {
        // An asset layer stands on its one asset, so the layer as a whole is turned down. A 3D
        // layer below loses just the parts concerned.
        if (missing(assetLayer->AssetID())) {
            error = MessageTr("The media for the layer '%1' was not found. The layer could not be inserted.").arg(name);
            return nullptr;
        }
    }
    if (auto* modelLayer = dynamic_cast<ledra::Model3DLayer*>(layer.get())) {
        // Instances of a model no longer in the project go first; only when none went are the
        // animations of the others checked.
        const std::size_t removed =
            EraseWhere(modelLayer->Model3DAssetInstances(),
                       [&missing](const std::shared_ptr<ledra::Model3DAssetInstance>& instance) {
                           return missing(instance->AssetID());
                       });
        // With three instances, two of them of a missing model, `removed` is 2 and the layer is
        // returned with the one left. It is returned even when no instance remains.
        if (removed != 0) {
            error = MessageTr("The 3D model for one or more of the instances in the layer '%1' was not found. "
                              "These instances could not be inserted.")
                        .arg(name);
            return layer;
        }
        // Summed over all instances, so that one message covers the layer however many animations
        // went. The instances themselves stay; only their animations are erased.
        std::size_t animations = 0;
        for (const auto& instance : modelLayer->Model3DAssetInstances())
            animations +=
                EraseWhere(instance->AnimationInstances(),
                           [&missing](const std::shared_ptr<ledra::Model3DAnimationAssetInstance>& animation) {
                               return missing(animation->AssetID());
                           });
        if (animations != 0)
            error = MessageTr("The 3D model animation for one or more of the instances in the layer '%1' was not "
                              "found. These instances could not be inserted.")
                        .arg(name);
    }
    return layer;
}

// Orders two layers by their position in the composition, or backwards with `reverse`. For a at 2
// and b at 5 it gives true, and false when reversed. Equal positions give false both ways, as a
// sort's ordering requires; a "not less" test for the reverse case would break that. Both
// positions are looked up anew on each call, so the layer list must not change during a sort.
bool CompareLayersByIndex(const std::shared_ptr<ledra::CompositionAsset>& composition, const bool& reverse,
                          const std::shared_ptr<ledra::AbstractLayer>& a,
                          const std::shared_ptr<ledra::AbstractLayer>& b)
{
    const auto& layers = composition->Layers();
    const auto first = layers.IndexOf(a);
    const auto second = layers.IndexOf(b);
    return reverse ? second < first : first < second;
}

} // namespace kesp::ui::common
