#pragma once

#include <QString>

#include <boost/variant.hpp>

#include <memory>
#include <set>
#include <string>

namespace kesp::ledra {
class AbstractLayer;
class AbstractPluginManager;
class AbstractSequenceObject;
class EffectInstance;
class Mask;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TreeItem;

/// The rows of the attribute dialogs: checkable (item flags 0x403), each holding what it stands
/// for in its payload.
namespace AttributeRows {

constexpr int RowFlags = 0x403;
constexpr int EffectRowType = 1902;
constexpr int MaskRowType = 1600;

/// The owner of a property row: a clip or a layer.
using Owner = boost::variant<std::shared_ptr<ledra::AbstractSequenceObject>, std::shared_ptr<ledra::AbstractLayer>>;

/// Appends `row` to `parent`; the second form first sets the row enabled and checked, or
/// disabled and unchecked.
void AppendAttributeRow(const std::shared_ptr<TreeItem>& parent, const std::shared_ptr<TreeItem>& row);
void AppendAttributeRow(const std::shared_ptr<TreeItem>& parent, const std::shared_ptr<TreeItem>& row, bool enabled);

/// "[plug-in] effect", payload the effect; nothing (null) for an effect whose plug-in is not installed.
std::shared_ptr<TreeItem> AddEffectRow(const std::shared_ptr<TreeItem>& group,
                                       const std::shared_ptr<ledra::EffectInstance>& effect,
                                       const ledra::AbstractPluginManager& plugins, bool enabled = true);
std::shared_ptr<TreeItem> AddMaskRow(const std::shared_ptr<TreeItem>& group, const std::shared_ptr<ledra::Mask>& mask,
                                     bool enabled = true);
/// A row of property `key` of `owner`, payload the owner; nothing (null) when the owner has no
/// such property or holds it at its default value.
std::shared_ptr<TreeItem> AddPropertyRow(const std::shared_ptr<TreeItem>& group, const Owner& owner,
                                         const QString& label, const std::string& key, bool enabled = true);

/// The property rows of a layer in the dialogs' order: "Opacity", "Anchor Point", "Position",
/// "Scale", "Orientation" and the three "Rotation" rows into `transforms`, "Level" into `audio`;
/// labels translated in `context`.
void AddLayerPropertyRows(const std::shared_ptr<TreeItem>& transforms, const std::shared_ptr<TreeItem>& audio,
                          const std::shared_ptr<ledra::AbstractLayer>& layer, const char* context,
                          bool transformsEnabled = true, bool audioEnabled = true);

/// The property rows of a clip: a visual clip's (kind 0) "Anchor Point", "Position", "Scale",
/// "Rotation" (rotationZ) and "Opacity" into `transforms`, an audio clip's (kind 1) "Level" into
/// `audio`; nothing for other clips. Labels translated in `context`.
void AddClipPropertyRows(const std::shared_ptr<TreeItem>& transforms, const std::shared_ptr<TreeItem>& audio,
                         const std::shared_ptr<ledra::AbstractSequenceObject>& clip, const char* context);

} // namespace AttributeRows

/// The nine property keys that count as attributes: "anchorPoint", "audioLevel", "opacity",
/// "orientation", "position", "rotationX", "rotationY", "rotationZ", "scale".
std::set<std::string> AttributePropertyNames();

} // namespace kesp::ui::common
