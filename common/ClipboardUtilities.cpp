#include "common/ClipboardUtilities.h"

#include "app/KespDocument.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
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

#include <stdexcept>

namespace kesp::ui::common {

namespace {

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
    ledra::XmlDocument document;
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Clipboard"));
    return object.Serialize(root).ToXmlString();
}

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

QByteArray ClipboardUtilities::WriteXmlTexts(const QStringList& texts)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << static_cast<qint32>(texts.size());
    for (const QString& text : texts)
        stream << text;
    return bytes;
}

QByteArray ClipboardUtilities::WriteMasks(const QList<std::shared_ptr<ledra::Mask>>& masks)
{
    return WriteXmlTexts(XmlTexts(masks));
}

QByteArray ClipboardUtilities::WriteEffectInstances(const QList<std::shared_ptr<ledra::EffectInstance>>& effects)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << static_cast<qint32>(effects.size());
    for (const std::shared_ptr<ledra::EffectInstance>& effect : effects)
        stream << XmlText(*effect) << QString::fromStdString(effect->PluginID().ToStdString());
    return bytes;
}

QByteArray ClipboardUtilities::WriteMotionPaths(const QList<std::shared_ptr<ledra::MotionPath>>& paths)
{
    return WriteXmlTexts(XmlTexts(paths));
}

QByteArray ClipboardUtilities::WritePropertyManagers(const QList<std::shared_ptr<ledra::PropertyManager>>& managers)
{
    return WriteXmlTexts(XmlTexts(managers));
}

namespace {

QString ClipboardTr(const char* text) { return QCoreApplication::translate("ClipboardUtilities", text); }

[[noreturn]] void Damaged() { throw std::runtime_error(ClipboardTr("The copied data is damaged.").toStdString()); }

} // namespace

qint32 ClipboardUtilities::ReadCount(QDataStream& stream)
{
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count < 0 || !stream.device())
        Damaged();
    const qint64 left = stream.device()->bytesAvailable();
    if (static_cast<qint64>(count) * 4 > left)
        Damaged();
    return count;
}

std::shared_ptr<ledra::AbstractLayer> ClipboardUtilities::ReadLayer(const KespDocument& document, QDataStream& stream,
                                                                    QString& error)
{
    QString text;
    stream >> text;
    if (stream.status() != QDataStream::Ok)
        Damaged();
    ledra::XmlDocument xml;
    if (!xml.Read(text))
        throw std::runtime_error(ClipboardTr("The copied layer cannot be read: %1").arg(xml.ErrorText()).toStdString());
    std::shared_ptr<ledra::AbstractLayer> layer =
        ledra::AbstractLayer::CreateFromXml(xml.RootElementNode(), document.PluginManager());
    if (!layer)
        Damaged();
    if (const auto* assetLayer = dynamic_cast<const ledra::AssetLayer*>(layer.get())) {
        const auto& project = document.Project();
        if (!project || !project->Assets().GetByID(assetLayer->AssetID())) {
            error = ClipboardTr("The media for the layer '%1' was not found. The layer could not be inserted.")
                        .arg(QString::fromStdWString(layer->Name()));
            return nullptr;
        }
    }
    return layer;
}

} // namespace kesp::ui::common
