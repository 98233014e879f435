#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>

namespace kesp::ledra {
class EffectInstance;
class Mask;
class MotionPath;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::common {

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

    /// The XML element of an object that serialises under a parent node, as text.
    template <class T>
    static QString XmlText(const T& object);
};

} // namespace kesp::ui::common
