#pragma once

#include "qvtl/QvID.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;

namespace kesp::ledra {
class AbstractLayer;
class AbstractPluginManager;
class Effect3DLayer;
class EffectInstance;
class XmlDocument;
class XmlNode;
} // namespace kesp::ledra

/// Effect preset files (".cvpr"). A 2D preset keeps effect instances of installed plug-ins:
///
///   <?xml version="1.0" encoding="UTF-8"?>
///   <Preset Type="2D" Version="1" Editable="1" HasVisualDazezov="1|0" HasAudioDazezov="1|0"
///           HasGeometryDazezov="1|0" HasBehaviorDazezov="1|0" HasCompositeShotOnly="1|0">
///     <ID>36-character identifier</ID>
///     <DazezovPreset>
///       <Instance> <PluginID>plug-in identifier</PluginID> <EffectInstance>...</EffectInstance> </Instance>...
///     </DazezovPreset>
///   </Preset>
///
/// A 3D preset keeps one 3D effect, with the properties of its layer or without:
///
///   <Preset Type="3D" Version="1" Editable="1">
///     <ID>36-character identifier</ID>
///     <DazezovPreset Version="1">
///       <Layer> <Effect3DLayer>... <Effect> <Effect3D>...</Effect3D> </Effect> </Effect3DLayer> </Layer>
///       or <Effect> <Effect3D>...</Effect3D> </Effect>
///     </DazezovPreset>
///   </Preset>
///
/// An old 3D preset (no "Version" on "DazezovPreset") holds an "Effect" and optionally the
/// layer's "PropertyManager".
///
/// Identifiers are written in lower case and read in either. Version 1 is the one supported; a
/// root without "Version" is an old file that listing upgrades into the user presets folder.
/// GUI thread only.
namespace kesp::ui::common::PresetUtilities {

/// Result codes of the preset functions (what ShowError shows).
enum Result : int {
    Success = 1000,
    CannotOpen = 1001,
    CannotWrite = 1002,
    CannotParse = 1003,
    FolderMissing = 1004,
    CannotUse = 1005,
};

/// Kinds the header read reports.
enum Kind : int { KindUnknown = 0, Kind2D = 4, Kind3D = 5 };

/// Bits of a drop target's accepted effects (Read2DPreset).
enum AcceptFlag : unsigned {
    AcceptVisual = 0x1,
    AcceptAudio = 0x2,
    AcceptCompositeShotOnly = 0x4,
    AcceptGeometry = 0x8,
    AcceptBehavior = 0x20,
};

void Write2DPreset(ledra::XmlDocument& document, const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances);
/// The 2D preset of the instances as a preset file holds it: the text of `Write2DPreset`'s
/// document with its XML declaration, written without building the document.
QByteArray Preset2DText(const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances);
/// 1000, 1002 (not written) or 1004 (the folder does not exist; nothing is written).
int SavePresetFile(const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances, const QString& path);
/// Fills a document that has its XML declaration with a 3D preset of the layer's effect, and with
/// the layer's properties (the layer named `name`) when `withLayerProperties`.
void Write3DPreset(ledra::XmlDocument& document, const QString& name,
                   const std::shared_ptr<ledra::Effect3DLayer>& layer, bool withLayerProperties);
/// A new 3D effect layer from a 3D preset (`width` x `height`, named `name` unless the preset
/// keeps the layer's own properties); 1000, or 1005 with no layer when the structure is broken,
/// the preset's version is newer or the effect cannot be read.
int Read3DPreset(const QString& name, ledra::XmlDocument& document,
                 const std::shared_ptr<ledra::AbstractPluginManager>& plugins, int width, int height,
                 std::shared_ptr<ledra::AbstractLayer>& layer);
/// Reads a 3D preset file into a new layer named after the file: 1000, 1001 (cannot be opened),
/// 1003 (cannot be parsed) or 1005 as `Read3DPreset`.
int ApplyPresetFile(const QString& path, const std::shared_ptr<ledra::AbstractPluginManager>& plugins, int width,
                    int height, std::shared_ptr<ledra::AbstractLayer>& layer);
/// The instances the target accepts (`acceptFlags`), each with fresh identifiers of its own;
/// 1000, or 1005 with an empty list when a plug-in is not installed or the structure is broken.
int Read2DPreset(ledra::XmlDocument& document, const std::shared_ptr<ledra::AbstractPluginManager>& plugins,
                 unsigned acceptFlags, QList<std::shared_ptr<ledra::EffectInstance>>& instances);
/// What the effects browser lists of a preset file; false when it is not listed (unreadable, a
/// plug-in missing, a broken 3D structure, a failed upgrade). An old file is upgraded into the
/// user presets folder and `path` becomes its new path. A root not named "Preset" or a newer
/// version throws. Outputs whose attribute is absent keep the caller's value.
bool ReadPresetInfo(QString& path, const std::shared_ptr<ledra::AbstractPluginManager>& plugins, int& kind,
                    bool& hasVisualDazezov, bool& hasAudioDazezov, bool& compositeShotOnly, bool& hasGeometryDazezov,
                    bool& hasBehaviorDazezov, bool& hasTextOnlyDazezov, bool& editable, qvtl::QvID& id);
/// The sub-folders between the installed or the user presets folder and the file; empty for a
/// file outside both.
QStringList PresetsFolder(const QString& path);
/// Gives the file a new identifier; true when it was rewritten.
bool WritePresetID(const QString& path, const qvtl::QvID& id);
/// A flag attribute: its unsigned 16-bit decimal value is not 0 (other text is false). Throws
/// XmlParseException code 6 "Expected:<name>" when the attribute is missing.
bool ReadUShortAttribute(const ledra::XmlNode& node, const QString& name);
/// Shows the message of a result code (nothing for 1000).
void ShowError(QWidget* widget, int code);
/// The message of a result code; empty for 1000.
QString ErrorText(int code);

} // namespace kesp::ui::common::PresetUtilities
