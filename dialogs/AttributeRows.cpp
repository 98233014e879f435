/*
 * Turns effects, masks and the properties of layers and clips into checkable tree rows. Each
 * single-row function creates an item, stores the object it stands for as the row's data and
 * passes it to AppendAttributeRow, which sets its state and hangs it under the group. The layer
 * and clip functions run through a fixed table of labels and keys and call AddPropertyRow for each
 * entry. That function may decline, so a table entry is only a candidate and a group can end up
 * empty.
 */
#include "dialogs/AttributeRows.h"

#include "common/rows/TreeItem.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"

#include <QCoreApplication>

namespace kesp::ui::common {

namespace AttributeRows {

void AppendAttributeRow(const std::shared_ptr<TreeItem>& parent, const std::shared_ptr<TreeItem>& row)
{
    parent->AppendChild(row);
}

void AppendAttributeRow(const std::shared_ptr<TreeItem>& parent, const std::shared_ptr<TreeItem>& row, bool enabled)
{
    // One flag drives both states, so a row added this way never starts out disabled and checked
    // at once.
    row->SetEnabled(enabled, nullptr);
    row->SetCheckState(enabled ? Qt::Checked : Qt::Unchecked);
    parent->AppendChild(row);
}

std::shared_ptr<TreeItem> AddEffectRow(const std::shared_ptr<TreeItem>& group,
                                       const std::shared_ptr<ledra::EffectInstance>& effect,
                                       const ledra::AbstractPluginManager& plugins, bool enabled)
{
    const std::shared_ptr<ledra::AbstractPlugin> plugin = plugins.FindPlugin(effect->PluginID());
    // Returns before an item is created, so the group is left unchanged.
    if (!plugin)
        return nullptr;
    const QString name = QString::fromStdWString(effect->Name());
    auto row = TreeItem::CreateObjectItem(effect->ID(), name, EffectRowType, RowFlags);
    // The item is created with the bare effect name and then renamed: plug-in "Blur" with effect
    // "Soft" reads "[Blur] Soft". Passing both texts to one arg() call replaces them in a single
    // pass, so a "%2" inside the plug-in's name is not taken for a placeholder.
    row->SetName(
        QCoreApplication::translate("AttributeRows", "[%1] %2").arg(QString::fromStdWString(plugin->Name()), name),
        nullptr);
    row->SetData(effect);
    AppendAttributeRow(group, row, enabled);
    return row;
}

// Has no condition to fail, unlike the effect and property rows, so each call appends a row.
std::shared_ptr<TreeItem> AddMaskRow(const std::shared_ptr<TreeItem>& group, const std::shared_ptr<ledra::Mask>& mask,
                                     bool enabled)
{
    auto row = TreeItem::CreateObjectItem(mask->ID(), QString::fromStdWString(mask->Name()), MaskRowType, RowFlags);
    row->SetData(mask);
    AppendAttributeRow(group, row, enabled);
    return row;
}

std::shared_ptr<TreeItem> AddPropertyRow(const std::shared_ptr<TreeItem>& group, const Owner& owner,
                                         const QString& label, const std::string& key, bool enabled)
{
    ledra::PropertyManagerPtr properties;
    qvtl::QvID id = qvtl::QvID::Null();
    boost::any payload;
    // The pointer form of boost::get yields null when the variant holds the other type, which
    // sends a clip on to the next branch. The second test catches an empty pointer of the right
    // type; `properties` then stays null and no row is made.
    if (const auto* layer = boost::get<std::shared_ptr<ledra::AbstractLayer>>(&owner); layer && *layer) {
        properties = (*layer)->Properties();
        id = (*layer)->ID();
        // The payload is the typed shared pointer and not the variant, so a reader has to cast the
        // boost::any to exactly the layer or the clip pointer type.
        payload = *layer;
    } else if (const auto* clip = boost::get<std::shared_ptr<ledra::AbstractSequenceObject>>(&owner); clip && *clip) {
        properties = (*clip)->Properties();
        id = (*clip)->ID();
        payload = *clip;
    }
    // The order matters: IsDefault is asked only about a key that the owner is known to have.
    if (!properties || !properties->HasProperty(key) || properties->IsDefault(key))
        return nullptr;
    // The value argument is an empty boost::any; the key, together with the owner in the payload,
    // is what leads to the property.
    auto row = TreeItem::CreatePropertyItem(id, label, key, boost::any(), RowFlags);
    row->SetOwnerID(id);
    row->SetData(payload);
    AppendAttributeRow(group, row, enabled);
    return row;
}

void AddLayerPropertyRows(const std::shared_ptr<TreeItem>& transforms, const std::shared_ptr<TreeItem>& audio,
                          const std::shared_ptr<ledra::AbstractLayer>& layer, const char* context,
                          bool transformsEnabled, bool audioEnabled)
{
    // The table order is the row order. The three axes share the label "Rotation", so a dialog
    // that shows each text once displays one row for them, while the tree still holds up to three.
    static const std::pair<const char*, const char*> rows[] = {
        {QT_TRANSLATE_NOOP("AttributeRows", "Opacity"), "opacity"},
        {QT_TRANSLATE_NOOP("AttributeRows", "Anchor Point"), "anchorPoint"},
        {QT_TRANSLATE_NOOP("AttributeRows", "Position"), "position"},
        {QT_TRANSLATE_NOOP("AttributeRows", "Scale"), "scale"},
        {QT_TRANSLATE_NOOP("AttributeRows", "Orientation"), "orientation"},
        {QT_TRANSLATE_NOOP("AttributeRows", "Rotation"), "rotationX"},
        {QT_TRANSLATE_NOOP("AttributeRows", "Rotation"), "rotationY"},
        {QT_TRANSLATE_NOOP("AttributeRows", "Rotation"), "rotationZ"},
    };
    const Owner owner = layer;
    for (const auto& [label, key] : rows)
        AddPropertyRow(transforms, owner, QCoreApplication::translate(context, label), key, transformsEnabled);
    AddPropertyRow(audio, owner, QCoreApplication::translate(context, "Level"), "audioLevel", audioEnabled);
}

void AddClipPropertyRows(const std::shared_ptr<TreeItem>& transforms, const std::shared_ptr<TreeItem>& audio,
                         const std::shared_ptr<ledra::AbstractSequenceObject>& clip, const char* context)
{
    static const std::pair<const char*, const char*> rows[] = {
        {QT_TRANSLATE_NOOP("AttributeRows", "Anchor Point"), "anchorPoint"},
        {QT_TRANSLATE_NOOP("AttributeRows", "Position"), "position"},
        {QT_TRANSLATE_NOOP("AttributeRows", "Scale"), "scale"},
        {QT_TRANSLATE_NOOP("AttributeRows", "Rotation"), "rotationZ"},
        {QT_TRANSLATE_NOOP("AttributeRows", "Opacity"), "opacity"},
    };
    const Owner owner = clip;
    // The clip is dereferenced here and must not be null, although AddPropertyRow itself copes
    // with an empty owner. No flag is passed below, so clip rows start enabled and checked.
    if (clip->ObjectKind() == 0) {
        for (const auto& [label, key] : rows)
            AddPropertyRow(transforms, owner, QCoreApplication::translate(context, label), key);
    } else if (clip->ObjectKind() == 1) {
        AddPropertyRow(audio, owner, QCoreApplication::translate(context, "Level"), "audioLevel");
    }
}

} // namespace AttributeRows

// These are the keys used by the layer and clip functions above. A key added there has to be added
// here too, or rows would appear for a property that this set does not count as an attribute.
std::set<std::string> AttributePropertyNames()
{
    return {"anchorPoint", "audioLevel", "opacity",   "orientation", "position",
            "rotationX",   "rotationY",  "rotationZ", "scale"};
}

} // namespace kesp::ui::common
