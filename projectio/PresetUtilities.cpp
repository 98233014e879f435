#include "projectio/PresetUtilities.h"

#include "common/application/KespApplication.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/DazezovHelper.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "engines/ledra/xml/XmlSink.h"
#include "engines/ledra/xml/XmlWriter.h"
#include "projectio/ProjectIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace kesp::ui::common::PresetUtilities {

namespace {

constexpr unsigned SupportedVersion = 1;
constexpr std::uint32_t CompositeShotOnlyFlags = 0x1 | 0x200000;
constexpr std::uint32_t TextOnlyFlag = 0x200;

const QString RootName = QStringLiteral("Preset");
const QString PresetName = QStringLiteral("DazezovPreset");
const QString InstanceName = QStringLiteral("Instance");
const QString PluginIDName = QStringLiteral("PluginID");
const QString IDName = QStringLiteral("ID");
const QString LayerName = QStringLiteral("Layer");
const QString EffectName = QStringLiteral("Effect");

QString IdText(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

qvtl::QvID IdOf(const QString& text) { return qvtl::QvID(text.trimmed().toLatin1().constData()); }

bool IsCompositeShotOnly(const ledra::AbstractPlugin& plugin) { return (plugin.Flags() & CompositeShotOnlyFlags) != 0; }

bool Accepts(const ledra::AbstractPlugin& plugin, unsigned acceptFlags)
{
    if (IsCompositeShotOnly(plugin) && !(acceptFlags & AcceptCompositeShotOnly))
        return false;
    switch (static_cast<int>(plugin.Type())) {
    case 0: return (acceptFlags & AcceptVisual) != 0;
    case 1: return (acceptFlags & AcceptAudio) != 0;
    case 4: return (acceptFlags & AcceptGeometry) != 0;
    case 5: return (acceptFlags & AcceptBehavior) != 0;
    default: return true;
    }
}

/// Layer pickers name layers of the shot the preset came from: none of them is valid here.
void ClearLayerPickers(ledra::EffectInstance& instance)
{
    for (const char* key : instance.LayerPickerPropertyNames())
        instance.Properties()->SetStaticValue(key, ledra::PropertyValue(qvtl::QvID::Null()));
}

QString InstalledPresetsFolder()
{
    const QString folder = KespApplication::RegistryPath(L"Presets");
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

/// The sub-folders of `path` below `base`, or false when `path` is not below it.
bool RelativeFolders(const QString& base, const QString& path, QStringList& folders)
{
    const QString relative = QDir::toNativeSeparators(QDir(base).relativeFilePath(path));
    QStringList parts = relative.split(QDir::separator());
    if (!parts.isEmpty() && parts.first() == QLatin1String(".."))
        return false;
    if (!parts.isEmpty())
        parts.removeLast();
    folders = parts;
    return true;
}

/// Moves an upgraded old preset into the user presets folder, below the same sub-folders.
/// Never replaces a file that is already there: the preset then stays where it was, unlisted.
bool MoveUpgraded(QString& path, const ledra::XmlDocument& document)
{
    const QStringList folders = PresetsFolder(path);
    QDir target(KespUserPref::PresetsPath());
    if (KespUserPref::PresetsPath().isEmpty() || !target.exists())
        return false;
    for (const QString& folder : folders) {
        if (!target.cd(folder) && !(target.mkdir(folder) && target.cd(folder)))
            break;
    }
    const QString newPath =
        QDir::toNativeSeparators(target.absolutePath() + QLatin1Char('/') + QFileInfo(path).fileName());
    const bool samePath = QFileInfo(newPath).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
    if (!samePath && QFileInfo::exists(newPath))
        return false;
    if (!samePath)
        QFile::rename(path, newPath);
    if (document.WriteFile(newPath, ledra::XmlDocument::UserFile) != ledra::XmlDocument::WriteOk)
        return false;
    path = newPath;
    return true;
}

/// The root of a new preset of the type with a fresh identifier, and its empty "DazezovPreset".
ledra::XmlNode AppendPresetFrame(ledra::XmlDocument& document, const QString& type, ledra::XmlNode& root)
{
    root = document.AppendRootElementNode(RootName);
    root.SetAttribute(QStringLiteral("Type"), type);
    root.SetAttribute(QStringLiteral("Version"), QString::number(SupportedVersion));
    root.SetAttribute(QStringLiteral("Editable"), QString::number(1));
    root.AppendTextElementNode(IDName, IdText(qvtl::QvID::Generate()));
    return root.AppendElementNode(PresetName);
}

/// The root's attributes of a 2D preset: its kind and version, and which kinds of plug-ins its
/// instances are of.
std::vector<std::pair<const char*, const char*>> Preset2DAttributes(
    const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances)
{
    bool visual = false, audio = false, geometry = false, behavior = false, compositeShotOnly = false;
    for (const auto& instance : instances) {
        if (!instance)
            continue;
        const int type = instance->PluginType();
        visual = visual || type == 0;
        audio = audio || type == 1;
        geometry = geometry || type == 4;
        behavior = behavior || type == 5;
        if (const auto plugin = instance->Plugin())
            compositeShotOnly = compositeShotOnly || IsCompositeShotOnly(*plugin);
    }
    static_assert(SupportedVersion == 1, "the version attribute below");
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    return {{"Type", "2D"},
            {"Version", "1"},
            {"Editable", "1"},
            {"HasVisualDazezov", flag(visual)},
            {"HasAudioDazezov", flag(audio)},
            {"HasGeometryDazezov", flag(geometry)},
            {"HasBehaviorDazezov", flag(behavior)},
            {"HasCompositeShotOnly", flag(compositeShotOnly)}};
}

/// What a 2D preset's root holds: its fresh identifier, then its "DazezovPreset" with an
/// "Instance" for each instance, its plug-in's identifier before it.
void WritePreset2DContent(ledra::XmlSink& sink, const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances)
{
    sink.TextElement("ID", qvtl::QvID::Generate().ToStdString().c_str());
    sink.Start("DazezovPreset");
    for (const auto& instance : instances) {
        if (!instance)
            continue;
        sink.Start("Instance");
        sink.TextElement("PluginID", instance->PluginID().ToStdString().c_str());
        instance->Write(sink);
        sink.End();
    }
    sink.End();
}

} // namespace

void Write2DPreset(ledra::XmlDocument& document, const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances)
{
    ledra::XmlNode root = document.AppendRootElementNode(RootName);
    for (const auto& [name, value] : Preset2DAttributes(instances))
        root.SetAttribute(QString::fromLatin1(name), QString::fromLatin1(value));
    ledra::XmlTreeSink sink(root);
    WritePreset2DContent(sink, instances);
}

QByteArray Preset2DText(const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances)
{
    // Written straight as text, as the tree form's document would be written.
    QByteArray text;
    ledra::XmlTextWriter writer(text, true);
    writer.Declaration();
    writer.Start("Preset");
    for (const auto& [name, value] : Preset2DAttributes(instances))
        writer.Attribute(name, value);
    WritePreset2DContent(writer, instances);
    writer.End();
    writer.Finish();
    return text;
}

int SavePresetFile(const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances, const QString& path)
{
    if (!QDir(QFileInfo(path).absolutePath()).exists())
        return FolderMissing;
    return ledra::XmlDocument::WriteBytes(path, Preset2DText(instances)) == ledra::XmlDocument::WriteOk ? Success
                                                                                                        : CannotWrite;
}

void Write3DPreset(ledra::XmlDocument& document, const QString& name,
                   const std::shared_ptr<ledra::Effect3DLayer>& layer, bool withLayerProperties)
{
    ledra::XmlNode root;
    ledra::XmlNode preset = AppendPresetFrame(document, QStringLiteral("3D"), root);
    preset.SetAttribute(QStringLiteral("Version"), QString::number(SupportedVersion));
    if (!layer)
        return;
    if (withLayerProperties) {
        ledra::XmlNode layerNode = preset.AppendElementNode(LayerName);
        layer->SerializePreset(name.toStdWString(), layerNode);
    } else {
        ledra::XmlNode effectNode = preset.AppendElementNode(EffectName);
        layer->Effect()->SerializePreset(effectNode);
    }
}

int Read3DPreset(const QString& name, ledra::XmlDocument& document,
                 const std::shared_ptr<ledra::AbstractPluginManager>& plugins, int width, int height,
                 std::shared_ptr<ledra::AbstractLayer>& layer)
{
    layer.reset();
    try {
        const ledra::XmlNode root = document.RootElementNode();
        ProjectIO::ExpectNode(root, RootName);
        const ledra::XmlNode preset = root.ChildNode(PresetName);
        ProjectIO::ExpectNode(preset, PresetName);
        std::shared_ptr<ledra::Effect3DLayer> built;
        const ledra::XmlNode effect = preset.ChildNode(EffectName);
        if (preset.HasAttribute(QStringLiteral("Version"))) {
            ProjectIO::ReadVersion(preset, SupportedVersion, QStringLiteral("Version"));
            const ledra::XmlNode layerNode = preset.ChildNode(LayerName);
            if (!effect.IsNull()) {
                built = ledra::Effect3DLayer::Create(
                    name.toStdWString(), ledra::Abstract3DEffect::CreateFromPresetXml(effect), width, height, 0, 0);
            } else if (!layerNode.IsNull()) {
                const ledra::XmlNode element = layerNode.ChildNode(QStringLiteral("Effect3DLayer"));
                ProjectIO::ExpectNode(element, QStringLiteral("Effect3DLayer"));
                built = ledra::Effect3DLayer::CreateFromXml(element, plugins);
            } else {
                return CannotUse;
            }
        } else {
            // The old layout: the effect, and the layer's properties beside it.
            ProjectIO::ExpectNode(effect, EffectName);
            built = ledra::Effect3DLayer::Create(
                name.toStdWString(), ledra::Abstract3DEffect::CreateFromPresetXml(effect), width, height, 0, 0);
            const ledra::XmlNode properties = preset.ChildNode(QStringLiteral("PropertyManager"));
            if (!properties.IsNull()) {
                const auto read = ledra::PropertyManager::CreateFromXml(properties);
                ledra::DazezovHelper::SynchronizeSourceWithDest(*built->Properties(), *read, 0);
            }
        }
        // A copy with identifiers of its own, so that one preset can be applied more than once.
        layer = ledra::AbstractLayer::Copy(*built, 0);
        return Success;
    } catch (const std::exception&) {
        layer.reset();
        return CannotUse;
    }
}

int ApplyPresetFile(const QString& path, const std::shared_ptr<ledra::AbstractPluginManager>& plugins, int width,
                    int height, std::shared_ptr<ledra::AbstractLayer>& layer)
{
    layer.reset();
    ledra::XmlDocument document;
    switch (document.ReadFile(path)) {
    case ledra::XmlDocument::FileMissing:
    case ledra::XmlDocument::FileNotOpened: return CannotOpen;
    case ledra::XmlDocument::ContentUnreadable: return CannotParse;
    default: break;
    }
    return Read3DPreset(QFileInfo(path).completeBaseName(), document, plugins, width, height, layer);
}

int Read2DPreset(ledra::XmlDocument& document, const std::shared_ptr<ledra::AbstractPluginManager>& plugins,
                 unsigned acceptFlags, QList<std::shared_ptr<ledra::EffectInstance>>& instances)
{
    try {
        const ledra::XmlNode root = document.RootElementNode();
        ProjectIO::ExpectNode(root, RootName);
        const ledra::XmlNode preset = root.ChildNode(PresetName);
        ProjectIO::ExpectNode(preset, PresetName);
        // The instances of one plug-in take its definition made once for the read.
        ledra::PluginDefinitions definitions;
        for (ledra::XmlNode element = preset.ChildNode(InstanceName); !element.IsNull();
             element = element.NextSiblingNode(InstanceName)) {
            const ledra::XmlNode pluginNode = element.ChildNode(PluginIDName);
            ProjectIO::ExpectNode(pluginNode, PluginIDName);
            const qvtl::QvID pluginId = IdOf(pluginNode.Text());
            if (pluginId.IsNull())
                continue;
            const auto plugin = plugins ? plugins->FindPlugin(pluginId) : nullptr;
            if (!plugin) {
                instances.clear();
                return CannotUse;
            }
            if (!Accepts(*plugin, acceptFlags))
                continue;
            const ledra::XmlNode content = element.ChildNode(QStringLiteral("EffectInstance"));
            ProjectIO::ExpectNode(content, QStringLiteral("EffectInstance"));
            const auto read = ledra::EffectInstance::CreateFromXml(content, plugins, &definitions);
            ClearLayerPickers(*read);
            // The instance was read for this call alone: it takes its fresh identifiers in place.
            read->RenewIdentifiers();
            instances.append(read);
        }
        return Success;
    } catch (const std::exception&) {
        instances.clear();
        return CannotUse;
    }
}

bool ReadPresetInfo(QString& path, const std::shared_ptr<ledra::AbstractPluginManager>& plugins, int& kind,
                    bool& hasVisualDazezov, bool& hasAudioDazezov, bool& compositeShotOnly, bool& hasGeometryDazezov,
                    bool& hasBehaviorDazezov, bool& hasTextOnlyDazezov, bool& editable, qvtl::QvID& id)
{
    ledra::XmlDocument document;
    if (document.ReadFile(path) != ledra::XmlDocument::ReadOk)
        return false;
    ledra::XmlNode root = document.RootElementNode();
    ProjectIO::ExpectNodeName(root, RootName);
    const unsigned version = root.HasAttribute(QStringLiteral("Version"))
        ? ProjectIO::ReadVersion(root, SupportedVersion, QStringLiteral("Version"))
        : 0;
    const QString type = root.Attribute(QStringLiteral("Type"));
    kind = type == QLatin1String("2D") ? Kind2D : type == QLatin1String("3D") ? Kind3D : KindUnknown;
    const std::pair<const char*, bool*> flags[] = {
        {"Editable", &editable},
        {"HasVisualDazezov", &hasVisualDazezov},
        {"HasAudioDazezov", &hasAudioDazezov},
        {"HasCompositeShotOnly", &compositeShotOnly},
        {"HasGeometryDazezov", &hasGeometryDazezov},
        {"HasBehaviorDazezov", &hasBehaviorDazezov},
    };
    for (const auto& [name, output] : flags) {
        if (root.HasAttribute(QLatin1String(name)))
            *output = ReadUShortAttribute(root, QLatin1String(name));
    }
    bool upgrade = false;
    if (version >= 1) {
        const ledra::XmlNode idNode = root.ChildNode(IDName);
        if (!idNode.IsNull())
            id = IdOf(idNode.Text());
    } else {
        root.SetAttribute(QStringLiteral("Version"), QString::number(SupportedVersion));
        id = qvtl::QvID::Generate();
        root.AppendTextElementNode(IDName, IdText(id));
        editable = true;
        root.SetAttribute(QStringLiteral("Editable"), QString::number(1));
        upgrade = true;
    }
    const ledra::XmlNode preset = root.ChildNode(PresetName);
    if (!preset.IsNull()) {
        if (kind == Kind3D) {
            const ledra::XmlNode layer = preset.ChildNode(QStringLiteral("Layer"));
            const ledra::XmlNode effectLayer =
                layer.IsNull() ? layer : layer.ChildNode(QStringLiteral("Effect3DLayer"));
            if (!effectLayer.IsNull() && effectLayer.ChildNode(QStringLiteral("Effect")).IsNull())
                return false;
        } else if (kind == Kind2D) {
            for (ledra::XmlNode element = preset.ChildNode(InstanceName); !element.IsNull();
                 element = element.NextSiblingNode(InstanceName)) {
                const ledra::XmlNode pluginNode = element.ChildNode(PluginIDName);
                if (pluginNode.IsNull())
                    continue;
                const auto plugin = plugins ? plugins->FindPlugin(IdOf(pluginNode.Text())) : nullptr;
                if (!plugin)
                    return false;
                if (plugin->Flags() & TextOnlyFlag)
                    hasTextOnlyDazezov = true;
            }
        }
    }
    return !upgrade || MoveUpgraded(path, document);
}

QStringList PresetsFolder(const QString& path)
{
    if (path.isEmpty())
        return {};
    QStringList folders;
    if (RelativeFolders(InstalledPresetsFolder(), path, folders))
        return folders;
    if (RelativeFolders(KespUserPref::PresetsPath(), path, folders))
        return folders;
    return {};
}

bool WritePresetID(const QString& path, const qvtl::QvID& id)
{
    if (path.isEmpty() || id.IsNull())
        return false;
    ledra::XmlDocument document;
    if (document.ReadFile(path) != ledra::XmlDocument::ReadOk)
        return false;
    ledra::XmlNode root = document.RootElementNode();
    ProjectIO::ExpectNodeName(root, RootName);
    const ledra::XmlNode old = root.ChildNode(IDName);
    if (!old.IsNull())
        root.RemoveChildNode(old);
    root.AppendTextElementNode(IDName, IdText(id));
    return document.WriteFile(path, ledra::XmlDocument::UserFile) == ledra::XmlDocument::WriteOk;
}

bool ReadUShortAttribute(const ledra::XmlNode& node, const QString& name)
{
    if (!node.HasAttribute(name))
        throw ledra::XmlParseException(6, "Expected:" + name.toStdString());
    bool ok = false;
    const ushort value = node.Attribute(name).toUShort(&ok, 10);
    return ok && value != 0;
}

QString ErrorText(int code)
{
    switch (code) {
    case Success: return QString();
    case CannotOpen: return QCoreApplication::translate("QObject", "Unable to open preset file.");
    case CannotWrite: return QCoreApplication::translate("QObject", "Unable to write preset file.");
    case CannotParse: return QCoreApplication::translate("QObject", "Unable to read content from preset file.");
    case FolderMissing:
        return QCoreApplication::translate("QObject",
                                           "Unable to retrieve the choosen path, the preset will not be saved.");
    case CannotUse:
        return QCoreApplication::translate(
                   "QObject", "This preset cannot be used. It may have been saved using a newer version of %1.")
            .arg(QCoreApplication::applicationName());
    default: return QCoreApplication::translate("QObject", "Error during preset creation.");
    }
}

void ShowError(QWidget* widget, int code)
{
    if (code == Success)
        return;
    QMessageBox::warning(widget ? widget->window() : nullptr, QString(), ErrorText(code), QMessageBox::Ok);
}

} // namespace kesp::ui::common::PresetUtilities
