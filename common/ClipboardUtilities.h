#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>

class QDataStream;

namespace kesp::ledra {
class AbstractLayer;
class EffectInstance;
class Mask;
class MotionPath;
class PropertyManager;
} // namespace kesp::ledra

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

    /// The count that opens an object list, checked against the bytes left in the stream: each
    /// object needs at least its text's 4-byte length. std::runtime_error when the stream fails
    /// or the count cannot be true.
    static qint32 ReadCount(QDataStream& stream);
    /// One layer of a layer list, built with the document's plug-ins. Null, with `error` set, for
    /// an asset layer whose media is not in the document's project. std::runtime_error when the
    /// stream fails or the text is not the XML of a layer (deep nesting and entities refused by
    /// the XML reader).
    static std::shared_ptr<ledra::AbstractLayer> ReadLayer(const KespDocument& document, QDataStream& stream,
                                                           QString& error);

    /// The XML element of an object that serialises under a parent node, as text.
    template <class T>
    static QString XmlText(const T& object);
};

} // namespace kesp::ui::common
