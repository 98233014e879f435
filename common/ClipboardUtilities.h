#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "qvtl/QvID.h"

#include <functional>
#include <memory>
#include <unordered_set>

class QDataStream;
class QString;

namespace kesp::ledra {
class AbstractLayer;
class CompositionAsset;
class EffectInstance;
class XmlDocument;
class XmlNode;
class Mask;
class Model3DAnimationAssetInstance;
class Model3DAssetInstance;
class MotionPath;
class PropertyManager;
class Tracker;
} // namespace kesp::ledra

namespace kesp::pyxa {
class Deflector;
class Force;
class FreeEmitterSystem;
class ParticleSystem;
class RootEmitterSystem;
} // namespace kesp::pyxa

namespace kesp::ui::common {

class KespDocument;

/// The payloads of the editor's clipboard formats, written with a QDataStream of Qt's default
/// version:
///   object list:  qint32 count, then per object one QString, its XML element
///   effect list:  qint32 count, then per effect its XML element and its plug-in's identifier
///                 (36 characters, no braces)
class ClipboardUtilities {
public:
    /// An object list of the given XML texts.
    static QByteArray WriteXmlTexts(const QStringList& texts);
    static QByteArray WriteMasks(const QList<std::shared_ptr<ledra::Mask>>& masks);
    static QByteArray WriteEffectInstances(const QList<std::shared_ptr<ledra::EffectInstance>>& effects);
    static QByteArray WriteMotionPaths(const QList<std::shared_ptr<ledra::MotionPath>>& paths);
    static QByteArray WritePropertyManagers(const QList<std::shared_ptr<ledra::PropertyManager>>& managers);
    /// The same lists written on the caller's stream (nothing else is written; an empty list
    /// writes the count 0 alone).
    static void WriteMasks(const QList<std::shared_ptr<ledra::Mask>>& masks, QDataStream& stream);
    static void WriteEffectInstances(const QList<std::shared_ptr<ledra::EffectInstance>>& effects, QDataStream& stream);
    static void WriteMotionPaths(const QList<std::shared_ptr<ledra::MotionPath>>& paths, QDataStream& stream);
    static void WritePropertyManagers(const QList<std::shared_ptr<ledra::PropertyManager>>& managers,
                                      QDataStream& stream);

    /// The count that opens an object list; 0 for a count of 0 or less. std::runtime_error when
    /// the stream fails.
    static qint32 ReadCount(QDataStream& stream);
    /// Reads an object list: the count, then `readOne` once per object, which reads the object
    /// from the stream, keeps it, and may leave a message for what it could not rebuild. The
    /// first five messages are raised together (joined by an empty line) as std::runtime_error
    /// after the last object; a payload shorter than its count stops at the stream's end and
    /// adds its own message. What `readOne` kept stays kept.
    static void ReadList(QDataStream& stream, const std::function<void(QString& message)>& readOne);
    /// One layer of a layer list, built with the document's plug-ins. Null, with `error` set, for
    /// an asset layer whose media is not in the document's project. A 3D model layer loses the
    /// instances whose model is not in the project, or else the animations whose animation is
    /// not, and is returned with `error` set. std::runtime_error when the
    /// stream fails or the text is not the XML of a layer (deep nesting and entities refused by
    /// the XML reader).
    static std::shared_ptr<ledra::AbstractLayer> ReadLayer(const KespDocument& document, QDataStream& stream,
                                                           QString& error);
    /// The XML element of the next object of an object list, read into `xml`; std::runtime_error
    /// when the stream fails or the text is no XML (deep nesting and entities are refused).
    static ledra::XmlNode ReadElement(QDataStream& stream, ledra::XmlDocument& xml);
    /// The identifiers of the layers that rebuilt objects may go on picking; picks of other layers
    /// are dropped.
    using IdSet = std::unordered_set<qvtl::QvID>;

    /// Object-list readers: each reads a whole list as ReadList does and appends what it rebuilt
    /// to the output. Masks, trackers, particle parts and effect instances leave no messages: an
    /// object the library cannot build is skipped. A property row or a motion path that cannot
    /// be rebuilt leaves "The copied data is damaged.".
    static void ReadMasks(QDataStream& stream, QList<std::shared_ptr<ledra::Mask>>& masks);
    static void ReadTrackers(QDataStream& stream, QList<std::shared_ptr<ledra::Tracker>>& trackers);
    static void ReadForces(QDataStream& stream, QList<std::shared_ptr<pyxa::Force>>& forces);
    static void ReadDeflectors(QDataStream& stream, const IdSet& idSet,
                               QList<std::shared_ptr<pyxa::Deflector>>& deflectors);
    static void ReadRootEmitterSystems(const KespDocument& document, QDataStream& stream, const IdSet& idSet,
                                       QList<std::shared_ptr<pyxa::RootEmitterSystem>>& emitters);
    static void ReadFreeEmitterSystems(const KespDocument& document, QDataStream& stream, const IdSet& idSet,
                                       QList<std::shared_ptr<pyxa::FreeEmitterSystem>>& emitters);
    static void ReadParticleSystems(const KespDocument& document, QDataStream& stream, const IdSet& idSet,
                                    QList<std::shared_ptr<pyxa::ParticleSystem>>& systems);
    static void ReadPropertyManagers(QDataStream& stream, QList<std::shared_ptr<ledra::PropertyManager>>& managers);
    static void ReadMotionPaths(QDataStream& stream, QList<std::shared_ptr<ledra::MotionPath>>& paths);
    static void ReadEffectInstances(const KespDocument& document, QDataStream& stream, const IdSet& idSet,
                                    QList<std::shared_ptr<ledra::EffectInstance>>& instances);

    /// One effect of an effect list: its XML, then its plug-in's identifier text, built with the
    /// document's plug-ins; null when no installed plug-in builds it. std::runtime_error "Cannot
    /// construct QvID from string" when the identifier text is not one.
    static std::shared_ptr<ledra::EffectInstance> ReadEffectInstance(const KespDocument& document, const IdSet& idSet,
                                                                     QDataStream& stream);
    /// One 3D model instance of an instance list; null, with `message` set, when its model is not
    /// in the document's project.
    static std::shared_ptr<ledra::Model3DAssetInstance> ReadModel3DAssetInstance(const KespDocument& document,
                                                                                 const IdSet& idSet,
                                                                                 QDataStream& stream, QString& message);
    /// One 3D model animation instance; null, with `message` set, when its animation is not in
    /// the document's project.
    static std::shared_ptr<ledra::Model3DAnimationAssetInstance> ReadModel3DAnimationAssetInstance(
        const KespDocument& document, QDataStream& stream, QString& message);

    /// The masks of a mask list, and the effect instances of an effect list rebuilt with the
    /// document's plug-ins (an effect whose plug-in is not installed is left out). What could
    /// not be read is told in `failure`, left empty when everything was read; the objects read
    /// before a damaged one are kept.
    static QList<std::shared_ptr<ledra::Mask>> ReadMasks(const QByteArray& bytes, QString& failure);
    static QList<std::shared_ptr<ledra::EffectInstance>> ReadEffectInstances(const KespDocument& document,
                                                                             const QByteArray& bytes, QString& failure);

    /// The XML element of an object that serialises under a parent node, as text.
    template <class T>
    static QString XmlText(const T& object);
};

/// Whether `a` comes before `b` in the composite shot's layer list (after it when `reverse`); a
/// sort with it puts the list's first layer first.
bool CompareLayersByIndex(const std::shared_ptr<ledra::CompositionAsset>& composition, const bool& reverse,
                          const std::shared_ptr<ledra::AbstractLayer>& a,
                          const std::shared_ptr<ledra::AbstractLayer>& b);

} // namespace kesp::ui::common
