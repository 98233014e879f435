/*
 * Builds the tree rows that show tracks, clips and masks of a sequence, mostly from static tables
 * of row entries. A public method creates the object's row, pairs the table with a context holding
 * the object's identifier and properties, and drops property rows the object lacks. Track and mask
 * tables go straight under the object's row through AppendOwnRows, whereas clip tables open with a
 * group that TableGroup makes and fills. Clips can also gain rows published by a composite shot,
 * which TemplateShot finds. The tables are shared between calls, so filtering works on copies.
 */
#include "sequence/SequenceFactory.h"

#include "common/DataType.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/RowTable.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "inspector/PluginUITreeBuilder.h"

#include <QCoreApplication>

#include <iterator>
#include <stdexcept>
#include <vector>

namespace kesp::ui::sequence {

using common::RowContext;
using common::RowEntry;
using common::TreeItem;

namespace {

// Must match the context string in the QT_TRANSLATE_NOOP entries below, since both Tr and the row
// contexts look up labels under it.
constexpr const char* Context = "SequenceFactory";
// Shared by the object rows and by the groups made here, whether they come from a table or from
// EmptyGroup.
constexpr int ObjectFlags = 4099;

QString Tr(const char* text) { return QCoreApplication::translate(Context, text); }

// Reads the range from the object's properties without a null check. That holds because the tables
// use it on property rows, which are dropped when the context has no properties.
boost::any DecibelDescriptor(const RowContext& context, const char* key)
{
    return common::PropertyGroupFactory::MakeFloatEditor(context.properties->Range(key), QString(),
                                                         context.Translate("dB"));
}

boost::any BlendDescriptor(const RowContext& context, const char*)
{
    // "Normal" first, then alphabetical; the value is the stored blend mode.
    static const std::pair<const char*, int> modes[] = {
        {QT_TRANSLATE_NOOP("SequenceFactory", "Normal"), 0},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Add"), 2},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Color"), 18},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Color Burn"), 12},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Color Dodge"), 5},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Darken"), 11},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Difference"), 14},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Dissolve"), 1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Divide"), 10},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Exclusion"), 15},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Hard Light"), 8},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Hue"), 16},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Lighten"), 3},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Luminosity"), 19},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Multiply"), 9},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Overlay"), 6},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Saturation"), 17},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Screen"), 4},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Soft Light"), 7},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Subtract"), 13},
    };
    // Every visual clip has a blend row: its labels come from the translations held for the
    // row tables, so a reset looks each up once.
    kivo::IntegerListEditor editor;
    // The stored value is not the position in the list: "Color" is third but stands for 18. The
    // order follows the English names, so a translated list keeps this order rather than being
    // sorted again.
    editor.entries.reserve(std::size(modes));
    // The table holds untranslated source strings; translating here, when the editor is made,
    // keeps the static table independent of the language.
    for (const auto& [label, value] : modes)
        editor.entries.push_back({context.Translate(label), value});
    return editor;
}

boost::any FeatherDescriptor(const RowContext& context, const char*)
{
    // Listed with "Both" first although it stores the highest value, 2; entries must keep their
    // own numbers when they are reordered.
    kivo::IntegerListEditor editor;
    editor.entries = {{context.Translate("Both"), 2}, {context.Translate("Out"), 1}, {context.Translate("In"), 0}};
    return editor;
}

boost::any MaskPathDescriptor(const RowContext& context, const char*)
{
    // The cast needs exactly a shared pointer to a Mask and throws boost::bad_any_cast for
    // anything else, including an empty object. MaskItem fills the object in before it builds the
    // rows.
    const auto mask = boost::any_cast<std::shared_ptr<ledra::Mask>>(context.object);
    return common::MotionPathEditor{mask->Path()};
}

/// Asset types (bit n for type n) that show "Use Proxy": media only.
constexpr uint32_t MediaOnly = 1u << ledra::AssetType_Media;

using R = RowEntry;

/// Builds the rows of the table into the container, leaving out the property rows of
/// properties the object does not have.
void AppendOwnRows(const std::shared_ptr<TreeItem>& container, const RowContext& context,
                   const std::vector<RowEntry>& table)
{
    // A filtered copy, because the table is a static shared by every object of its kind.
    std::vector<RowEntry> own;
    own.reserve(table.size());
    // Groups and fields pass unconditionally; a property row needs both a property manager and the
    // named property. An audio track with just "volume" and "pan" thus gets Muted, Solo, one Level
    // and one Balance.
    for (const RowEntry& entry : table)
        if (entry.kind != R::Property || (context.properties && context.properties->HasProperty(entry.key)))
            own.push_back(entry);
    common::AppendRows(container, context, own);
}

const std::vector<RowEntry>& VideoTrackRows()
{
    // Built on the first call and kept for the life of the program, which is why returning a
    // reference is sound.
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("SequenceFactory", "Visible"), R::Field, "", 1901, common::BooleanDescriptor, 2},
    };
    return rows;
}

// Audio tracks keep their level as the linear gain "volume" and their balance as "pan"; a track
// that carries the level in decibels ("audioLevel") and the balance as "stereoBalance" gets those
// rows instead. Only the rows of the properties the track has are built.
const std::vector<RowEntry>& AudioTrackRows()
{
    // Muted and Solo are fields and so appear on every track that uses this table, whatever
    // properties it has. The two Level rows, like the two Balance rows, differ in key and, for
    // Level, in editor.
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("SequenceFactory", "Muted"), R::Field, "", 2001, common::BooleanDescriptor, 2},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Solo"), R::Field, "", 2002, common::BooleanDescriptor, 2},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Level"), R::Property, "audioLevel", 0, DecibelDescriptor, 3},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Level"), R::Property, "volume", 0, common::PlainFloatDescriptor, 3},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Balance"), R::Property, "stereoBalance", 0, common::PlainFloatDescriptor,
         3},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Balance"), R::Property, "pan", 0, common::PlainFloatDescriptor, 3},
    };
    return rows;
}

const std::vector<RowEntry>& MasterTrackRows()
{
    // The master track has no Muted, Solo or Balance row, only its level under either of the two
    // property names.
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("SequenceFactory", "Level"), R::Property, "audioLevel", 0, DecibelDescriptor, 3},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Level"), R::Property, "volume", 0, common::PlainFloatDescriptor, 3},
    };
    return rows;
}

const std::vector<RowEntry>& ClipPropertiesRows()
{
    // The first entry must stay the group and the rest must keep level 1, as TableGroup requires.
    // "Use Proxy" carries a condition on the asset type, which ClipContext fills in for visual
    // asset clips.
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("SequenceFactory", "Clip Properties"), R::Group, "properties",
         common::TypeObjectPropertiesGroup, nullptr, ObjectFlags},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Blend"), R::Field, "", 2256, BlendDescriptor, 2, {}, 1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Motion Blur"), R::Field, "", 2257, common::BooleanDescriptor, 2, {}, 1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Use Proxy"), R::Field, "", 2270, common::BooleanDescriptor, 2,
         common::RowCondition{0xFFFFFFFFu, -1, -1, MediaOnly}, 1},
    };
    return rows;
}

const std::vector<RowEntry>& ClipTransformRows()
{
    // Laid out for TableGroup: the group first, then its rows at level 1. "Scale Linked" carries
    // R::LinkPrevious, so it has to stay directly after "Scale".
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("SequenceFactory", "Transform"), R::Group, "transform", common::TypePropertyGroup, nullptr,
         ObjectFlags},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Anchor Point"),
         R::Property,
         "anchorPoint",
         0,
         common::Point2DDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Position"),
         R::Property,
         "position",
         0,
         common::Point2DDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Scale"), R::Property, "scale", 0, common::Scale2DDescriptor, 3, {}, 1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Scale Linked"),
         R::Property,
         "scaleLinked",
         0,
         common::BooleanDescriptor,
         3,
         {},
         1,
         R::LinkPrevious},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Rotation (Z)"),
         R::Property,
         "rotationZ",
         0,
         common::AngleDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Opacity"),
         R::Property,
         "opacity",
         0,
         common::PercentDescriptor,
         3,
         {},
         1},
    };
    return rows;
}

const std::vector<RowEntry>& MaskRows()
{
    // Unlike the clip tables, this one starts with plain rows and holds two groups, so it goes
    // through AppendOwnRows; TableGroup would return null for it. The level 1 rows belong to the
    // group before them, so moving a row past "Transform" changes its parent.
    static const std::vector<RowEntry> rows = {
        {QT_TRANSLATE_NOOP("SequenceFactory", "Color"), R::Property, "color", 0, common::NoEditor, 8},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Inverted"), R::Property, "inverted", 0, common::NoEditor, 8},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Blend"), R::Property, "blendMode", 0, common::NoEditor, 8},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Shape"), R::Group, "shape", common::TypePropertyGroup, nullptr,
         ObjectFlags},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Expansion"),
         R::Property,
         "expansion",
         0,
         common::PixelsDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Feather"), R::Property, "featherMode", 0, FeatherDescriptor, 3, {}, 1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Feather Strength"),
         R::Property,
         "feather",
         0,
         common::PixelsDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Roundness"),
         R::Property,
         "roundness",
         0,
         common::PixelsDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Transform"), R::Group, "transform", common::TypePropertyGroup, nullptr,
         ObjectFlags},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Path"), R::Property, "motionPath", 0, MaskPathDescriptor, 3, {}, 1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Opacity"),
         R::Property,
         "opacity",
         0,
         common::PercentDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Anchor Point"),
         R::Property,
         "anchorPoint",
         0,
         common::Point2DDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Position"),
         R::Property,
         "position",
         0,
         common::Point2DDescriptor,
         3,
         {},
         1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Scale"), R::Property, "scale", 0, common::Scale2DDescriptor, 3, {}, 1},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Scale Linked"),
         R::Property,
         "scaleLinked",
         0,
         common::BooleanDescriptor,
         3,
         {},
         1,
         R::LinkPrevious},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Rotation"),
         R::Property,
         "rotationZ",
         0,
         common::AngleDescriptor,
         3,
         {},
         1},
    };
    return rows;
}

/// A linked "Scale Linked" row shows as linked.
void MarkLinkedScale(const std::shared_ptr<TreeItem>& group, const std::string& idText)
{
    // TableGroup returns null when its group does not apply, and the result is passed on here
    // unchecked.
    if (!group)
        return;
    // Looks at direct children only, so callers must pass the Transform group itself and not the
    // object's row above it.
    for (const auto& row : group->Children())
        if (row && TreeItem::IsKeyOf(row->Key(), idText, "_scaleLinked"))
            row->SetItemFlags(11);
}

// Makes a group without rows; the suffix becomes the key that tells it apart from the object's
// other groups.
std::shared_ptr<TreeItem> EmptyGroup(const RowContext& context, const char* label, int dataType, const char* suffix)
{
    return common::MakeGroup(context, label, dataType, ObjectFlags, suffix);
}

std::shared_ptr<TreeItem> TableGroup(const RowContext& context, const std::vector<RowEntry>& table)
{
    // The table's first entry is its group, the others its rows (level 1 and below): the group
    // is made first and the rows go straight into it.
    if (table.empty() || table.front().kind != R::Group || !table.front().when.Holds(context))
        return nullptr;
    const RowEntry& head = table.front();
    auto group = common::MakeGroup(context, head.label, head.code, head.flags, head.key);
    std::vector<RowEntry> own;
    // Cannot wrap around, since an empty table has already been turned away. The size is an upper
    // bound, as rows may be left out below.
    own.reserve(table.size() - 1);
    group->ReserveChildren(table.size() - 1);
    for (auto entry = table.begin() + 1; entry != table.end(); ++entry) {
        // A row at level 0 would be a sibling of the group, which this function cannot express
        // because it returns a single item. The check comes before the property filter, so a
        // misplaced row throws even for an object that lacks its property.
        if (entry->level < 1)
            throw std::logic_error("A row table places a row beside its group");
        if (entry->kind != R::Property || (context.properties && context.properties->HasProperty(entry->key))) {
            own.push_back(*entry);
            // Levels in the table count from the group's parent, but the rows are appended to the
            // group itself, so level 1 becomes 0 and level 2 becomes 1. Only the copy is changed;
            // lowering the shared entry would shift the rows again on the next call.
            --own.back().level;
        }
    }
    common::AppendRows(group, context, own);
    return group;
}

RowContext ClipContext(const std::shared_ptr<ledra::AbstractSequenceObject>& clip, const ledra::AssetList* assets)
{
    // Holds the properties as a raw pointer, so the context is meant for use while the clip is
    // alive; the callers build their rows with it before returning.
    RowContext context(clip->ID(), clip->Properties().get(), Context);
    context.object = clip;
    // The asset type keeps its default when the clip is not an asset clip, no asset list was
    // given, the clip is not a visual object or its asset is not found. Conditions on the asset
    // type then see that default.
    if (clip->ContentType() == ledra::AbstractSequenceObject::Content_Asset && assets)
        if (const auto instance = std::dynamic_pointer_cast<ledra::AssetVisualObject>(clip))
            if (const auto asset = instance->Asset(*assets))
                context.assetType = asset->Type();
    return context;
}

/// The rows of the published properties of the composite shot a template clip shows, appended
/// to the clip's row with the clip as their owner; nothing for any other clip or for a shot that
/// publishes nothing.
void AppendTemplateRows(const std::shared_ptr<TreeItem>& row, const ledra::AbstractSequenceObject& clip,
                        const ledra::AssetList* assets)
{
    // Without an asset list the shot cannot be looked up, so no template rows are added.
    const auto shot = assets ? SequenceFactory::TemplateShot(clip, *assets) : nullptr;
    if (!shot || !shot->Template().HasPublishedProperties())
        return;
    common::PluginUITreeBuilder::BuildItems(row, nullptr, clip.ID(), shot->Template().TemplatePropertyUI(),
                                            common::PluginUITreeBuilder::ModeSequence);
}

} // namespace

std::shared_ptr<TreeItem> SequenceFactory::VideoTrackItem(const std::shared_ptr<ledra::VideoTrack>& track)
{
    auto row = TreeItem::CreateObjectItem(track->ID(), QString::fromStdWString(track->Name()), common::TypeVideoTrack,
                                          ObjectFlags);
    AppendOwnRows(row, RowContext(track->ID(), track->Properties().get(), Context), VideoTrackRows());
    return row;
}

std::shared_ptr<TreeItem> SequenceFactory::AudioTrackItem(const std::shared_ptr<ledra::AudioTrack>& track)
{
    auto row = TreeItem::CreateObjectItem(track->ID(), QString::fromStdWString(track->Name()), common::TypeAudioTrack,
                                          ObjectFlags);
    // The master track is the same type as the other audio tracks and gets the same kind of item;
    // only the choice of table differs.
    AppendOwnRows(row, RowContext(track->ID(), track->Properties().get(), Context),
                  track->IsMaster() ? MasterTrackRows() : AudioTrackRows());
    return row;
}

std::shared_ptr<TreeItem> SequenceFactory::VisualClipItem(const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                                          const ledra::AssetList* assets)
{
    const RowContext context = ClipContext(clip, assets);
    auto row = TreeItem::CreateObjectItem(clip->ID(), QString::fromStdWString(clip->Name()), common::TypeVisualClip,
                                          ObjectFlags);
    // Its properties, masks, effects, transform and behaviours.
    row->ReserveChildren(5);
    // Comes first for every content type, before the switch decides the order of the remaining
    // groups.
    row->AppendChild(TableGroup(context, ClipPropertiesRows()));
    // These are functions rather than ready-made groups because each content type appends them in
    // its own order. A content type the switch does not name builds none of them and keeps just
    // its properties group.
    const auto masks = [&] { return EmptyGroup(context, "Masks", common::TypeMasksGroup, "masks"); };
    const auto effects = [&] { return EmptyGroup(context, "Dazezov", common::TypeEffectGroup, "dazezov"); };
    const auto behaviors = [&] { return EmptyGroup(context, "Behaviors", common::TypeBehaviorsGroup, "behaviors"); };
    const auto transform = [&] {
        auto group = TableGroup(context, ClipTransformRows());
        // Has to follow the filling of the group, since it searches the rows already there.
        MarkLinkedScale(group, context.idText);
        return group;
    };
    switch (clip->ContentType()) {
    // Asset clips show masks and effects before the transform and behaviours; text and grade clips
    // show the transform first.
    case ledra::AbstractSequenceObject::Content_Asset:
        row->AppendChild(masks());
        row->AppendChild(effects());
        row->AppendChild(transform());
        row->AppendChild(behaviors());
        // Appended after the fixed groups, directly under the clip's row. Text and grade clips
        // skip this, and TemplateShot would return null for them anyway.
        AppendTemplateRows(row, *clip, assets);
        break;
    case ledra::AbstractSequenceObject::Content_Text:
    case ledra::AbstractSequenceObject::Content_Grade:
        row->AppendChild(transform());
        row->AppendChild(behaviors());
        row->AppendChild(masks());
        row->AppendChild(effects());
        break;
    }
    return row;
}

std::shared_ptr<TreeItem> SequenceFactory::AudioClipItem(const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                                         const ledra::AssetList* assets)
{
    const RowContext context = ClipContext(clip, assets);
    auto row = TreeItem::CreateObjectItem(clip->ID(), QString::fromStdWString(clip->Name()), common::TypeAudioClip,
                                          ObjectFlags);
    // Offers only "audioLevel", with no fallback to "volume" as the track tables have; a clip
    // without that property gets a Properties group with no rows.
    static const std::vector<RowEntry> properties = {
        {QT_TRANSLATE_NOOP("SequenceFactory", "Properties"), R::Group, "properties", common::TypePropertyGroup, nullptr,
         ObjectFlags},
        {QT_TRANSLATE_NOOP("SequenceFactory", "Level"), R::Property, "audioLevel", 0, DecibelDescriptor, 3, {}, 1},
    };
    row->AppendChild(TableGroup(context, properties));
    row->AppendChild(EmptyGroup(context, "Dazezov", common::TypeEffectGroup, "dazezov"));
    // Audio clips can show a template too, so the published rows appear under both the visual and
    // the audio clip of a shot.
    AppendTemplateRows(row, *clip, assets);
    return row;
}

std::shared_ptr<ledra::CompositionAsset> SequenceFactory::TemplateShot(const ledra::AbstractSequenceObject& clip,
                                                                       const ledra::AssetList& assets)
{
    if (clip.ContentType() != ledra::AbstractSequenceObject::Content_Asset)
        return nullptr;
    // Stays null unless the clip is a template whose asset is found in the list, so the branches
    // below need no returns of their own.
    std::shared_ptr<ledra::AbstractAsset> asset;
    if (const auto* visual = dynamic_cast<const ledra::AssetVisualObject*>(&clip)) {
        if (visual->IsTemplate())
            asset = visual->Asset(assets);
    } else if (const auto* audio = dynamic_cast<const ledra::AssetAudioObject*>(&clip)) {
        if (audio->IsTemplate())
            asset = audio->Asset(assets);
    }
    // Casting a null pointer gives null, so one line covers a clip that is not a template, an
    // asset that was not found and an asset that is not a composition.
    return std::dynamic_pointer_cast<ledra::CompositionAsset>(asset);
}

std::shared_ptr<TreeItem> SequenceFactory::MaskItem(const std::shared_ptr<ledra::Mask>& mask)
{
    RowContext context(mask->ID(), mask->Properties().get(), Context);
    // Must be set before the rows are built, because the editor of the "Path" row takes the mask
    // from here.
    context.object = mask;
    auto row =
        TreeItem::CreateObjectItem(mask->ID(), QString::fromStdWString(mask->Name()), common::TypeMask, ObjectFlags);
    // "Inverted" and "Blend" are among the rows declared with NoEditor; their translated labels
    // are given to the mask's row as search terms.
    row->SetSearchTerms({Tr("Inverted"), Tr("Blend")});
    AppendOwnRows(row, context, MaskRows());
    // "Scale Linked" sits inside the Transform group, one level below the mask's row, so that
    // group is found by its key first. A mask without such a group is left as it is.
    for (const auto& group : row->Children())
        if (group && TreeItem::IsKeyOf(group->Key(), context.idText, "transform"))
            MarkLinkedScale(group, context.idText);
    return row;
}

} // namespace kesp::ui::sequence
