/*
 * Builds the rows of an effects tree and answers for them: text, flags, search keys, drag data and
 * renaming. A row's editor value holds a record, Effect2D, Effect3D, PresetType or FolderType, and
 * its type tells what the row is. Adding an effect or preset creates the row, attaches the record,
 * registers the row by kind and restriction, copies it into Favorites and Recents if the manager
 * lists it, and then inserts it. The copies share the record of their source row. Later favourite
 * changes go to the manager first and return through its signals, which update flags and copies.
 */
#include "dazezov/EffectTreeItemModel.h"

#include "common/MimeFormat.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "dazezov/DazezovActions.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/xml/XmlException.h"
#include "engines/pyxa/Pyxa.h"
#include "projectio/PresetUtilities.h"

#include <QAction>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeData>

#include <boost/any.hpp>

#include <algorithm>
#include <map>
#include <unordered_set>

namespace kesp::ui::dazezov {
namespace {

// The plug-in is held weakly, so a row does not keep it alive. Whoever reads it must lock the
// pointer and cope with null.
struct Effect2D {
    std::weak_ptr<ledra::AbstractPlugin> plugin;
    bool favorite = false;
};

struct Effect3D {
    qvtl::QvID effectId = qvtl::QvID::Null();
    bool favorite = false;
};

// Filled by AddPreset from the preset file. The type is also used directly as the row's drag kind
// and as its registry key. A rename changes the path here, and the copies of the row see it
// because they share the record.
struct PresetType {
    QString path;
    int type = 0;
    bool hasVisualDazezov = false;
    bool hasAudioDazezov = false;
    bool hasGeometryDazezov = false;
    bool hasBehaviorDazezov = false;
    bool hasTextOnlyDazezov = false;
    bool compositeShotOnly = false;
    bool favorite = false;
    qvtl::QvID presetId = qvtl::QvID::Null();
    bool editable = false;
};

// The userFolder mark chooses the folder's icon and also makes the folder selectable when folders
// in general are not.
struct FolderType {
    int folderKind = 0;
    bool userFolder = false;
};

// The cast matches the stored type exactly, so a record must be attached as a shared_ptr to that
// very struct or it will not be found. A null row or a record of another type gives null. The
// result shares the record, so writing through it changes the row and its copies.
template <typename Record>
std::shared_ptr<Record> RecordOf(const common::TreeItem* row)
{
    if (!row)
        return nullptr;
    if (const auto* record = boost::any_cast<std::shared_ptr<Record>>(&row->Editor()))
        return *record;
    return nullptr;
}

} // namespace
} // namespace kesp::ui::dazezov

namespace kesp::ui::effects {

using common::TreeItem;
using dazezov::Effect2D;
using dazezov::Effect3D;
using dazezov::FolderType;
using dazezov::PresetType;
using dazezov::RecordOf;

namespace {

constexpr int kObjectDataType = 1000;
constexpr int kFolderDataType = 2000;
constexpr int kObjectItemFlags = 3;
constexpr int kFolderItemFlags = 0x1003;
// In this edition the plain layer-only tag is left off plug-in labels, and presets lose their
// shot-only mark when they are added.
constexpr int kEditionWithoutLayerLabel = 5000;

// A restriction counts when either the menu traits or the plug-in itself sets its bit. A plug-in
// without traits is judged by its own flags alone.
std::uint32_t FlagsOf(const ledra::AbstractPlugin& plugin)
{
    const common::EffectMenuPlugin* traits = common::MenuTraitsOf(plugin);
    return (traits ? traits->Flags() : 0u) | plugin.Flags();
}

bool IsLayerOnly(std::uint32_t flags) { return (flags & 0x1u) || (flags & 0x200000u); }
bool IsTextOnly(std::uint32_t flags) { return flags & 0x200u; }
bool IsDeprecated(std::uint32_t flags) { return flags & 0x100000u; }

void AddKeywords(TreeItem& row, const QString& words)
{
    // New words are appended to the terms the row already has. Runs of spaces give no empty terms:
    // "soft  blur" with two spaces adds just "soft" and "blur".
    QStringList terms = row.SearchTerms();
    terms += words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    row.SetSearchTerms(terms);
}

QIcon FolderIcon(bool userFolder)
{
    // Icons are shared: making one reads the image plug-ins' lists, far dearer than a row.
    static QIcon icons[2];
    // One slot for each of the two folder looks, filled on first use; later calls return the
    // shared icon.
    QIcon& cached = icons[userFolder ? 1 : 0];
    if (!cached.isNull())
        return cached;
    const QString base = QStringLiteral(":/images/images/");
    const QString stem = userFolder ? QStringLiteral("folder") : QStringLiteral("folder-locked");
    QIcon icon;
    icon.addFile(base + stem + ".png", QSize(), QIcon::Normal, QIcon::Off);
    // The On pictures are the ones Qt's item views ask for when a row is expanded, the Off ones
    // when it is collapsed.
    icon.addFile(base + stem + "-open.png", QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(base + stem + ".png", QSize(), QIcon::Disabled, QIcon::Off);
    icon.addFile(base + stem + "-open.png", QSize(), QIcon::Disabled, QIcon::On);
    icon.addFile(base + stem + "-hover.png", QSize(), QIcon::Selected, QIcon::Off);
    icon.addFile(base + stem + "-open-hover.png", QSize(), QIcon::Selected, QIcon::On);
    cached = icon;
    return icon;
}

/// The search keys of a row: its keywords, its label and the label without degree signs and with
/// dashes as spaces. Kept on the row (its data value), since every filter pass reads them for a
/// row and all its ancestors.
QStringList SearchKeys(const TreeItem& row)
{
    // The two variants are each made from the original label, not from one another. "Pan-Tilt 90°"
    // yields its keywords, then "Pan-Tilt 90°", "Pan-Tilt 90" and "Pan Tilt 90°".
    QStringList keys = row.SearchTerms();
    const QString label = row.Label();
    keys << label;
    if (label.contains(QChar(0x00B0)))
        keys << QString(label).remove(QChar(0x00B0));
    if (label.contains(QLatin1Char('-')))
        keys << QString(label).replace(QLatin1Char('-'), QLatin1Char(' '));
    return keys;
}

// Must run again after a row's label or search terms change, because data() prefers the stored
// keys and would go on returning the old ones.
void StoreSearchKeys(TreeItem& row) { row.SetData(SearchKeys(row)); }

QString IdText(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

QByteArray OneString(const QString& text)
{
    // The text is written in QDataStream's form, so the receiver has to read it with a QDataStream
    // too. "AB" becomes eight bytes: a four-byte length of 4, then two UTF-16 units.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << text;
    return bytes;
}

QByteArray StringList(const QStringList& texts) { return common::MimeFormat::WriteTextList(texts); }

} // namespace

int DragKindOfPlugin(const ledra::AbstractPlugin& plugin)
{
    const common::EffectMenuPlugin* traits = common::MenuTraitsOf(plugin);
    // Only type code 0 is split further by host format, with OFX asked first. A type code outside
    // 0 to 5 has no drag kind, and ItemsOfKind returns no rows for that.
    switch (common::PluginTypeCode(plugin)) {
    case 0:
        if (traits && traits->IsOfxPlugin())
            return DragKindOfxVisualEffect;
        if (traits && traits->IsAePlugin())
            return DragKindAeVisualEffect;
        return DragKindVisualEffect;
    case 1: return DragKindAudioEffect;
    case 2: return DragKindVisualTransition;
    case 3: return DragKindAudioTransition;
    case 4: return DragKindGeometryEffect;
    case 5: return DragKindBehaviorEffect;
    default: return DragKindNone;
    }
}

QString PluginItemLabel(const ledra::AbstractPlugin& plugin, int productEdition)
{
    // The tags follow from the combined flags. With 0x201 both the layer and text tests hold,
    // giving " [Text Layer only]"; 0x1 alone gives " [Layer only]" and 0x200 alone " [Text only]".
    // The deprecated tag comes last, so 0x100201 ends in " [Text Layer only] [Deprecated]".
    const std::uint32_t flags = FlagsOf(plugin);
    QString label = QString::fromStdWString(plugin.Name());
    if (IsLayerOnly(flags)) {
        if (IsTextOnly(flags))
            label += QObject::tr(" [Text Layer only]");
        else if (productEdition != kEditionWithoutLayerLabel)
            label += QObject::tr(" [Layer only]");
    } else if (IsTextOnly(flags)) {
        label += QObject::tr(" [Text only]");
    }
    if (IsDeprecated(flags))
        label += QObject::tr(" [Deprecated]");
    return label;
}

QIcon RowIcon(const QString& base)
{
    // Icons are kept per base path for the life of the program, so rows with the same base share
    // one icon and its files are named only once.
    static QHash<QString, QIcon> icons;
    const auto found = icons.constFind(base);
    if (found != icons.constEnd())
        return *found;
    QIcon icon;
    icon.addFile(base + ".png", QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(base + "-disabled.png", QSize(), QIcon::Disabled, QIcon::Off);
    icon.addFile(base + "-hover.png", QSize(), QIcon::Selected, QIcon::Off);
    icons.insert(base, icon);
    return icon;
}

std::shared_ptr<TreeItem> CreatePluginItem(const ledra::AbstractPlugin& plugin, int productEdition)
{
    // The plug-in's own identifier becomes the row's identifier, which is what lets the manager's
    // signals find the row through IndexFromID.
    auto row = TreeItem::CreateObjectItem(plugin.ID(), PluginItemLabel(plugin, productEdition), kObjectDataType,
                                          kObjectItemFlags);
    const common::EffectMenuPlugin* traits = common::MenuTraitsOf(plugin);
    if (traits)
        AddKeywords(*row, QString::fromStdWString(traits->Keywords()));
    QString base = QStringLiteral(":/images/images/effect-2d-plugin");
    const int type = common::PluginTypeCode(plugin);
    // The host format is tested before the type code, so an AE or OFX plug-in shows its format's
    // icon whatever its type. Type codes 2 and 3 have no branch and keep the default 2D picture.
    if (traits && traits->IsAePlugin())
        base = QStringLiteral(":/images/images/effect-ae-plugin");
    else if (traits && traits->IsOfxPlugin())
        base = QStringLiteral(":/images/images/effect-ofx-plugin");
    else if (type == 1)
        base = QStringLiteral(":/images/images/effect-audio");
    else if (type == 4)
        base = QStringLiteral(":/images/images/effect-geometry-plugin");
    else if (type == 5)
        base = QStringLiteral(":/images/images/effect-behavior-plugin");
    // An icon supplied by the traits wins over the one chosen above.
    const QIcon* own = traits ? traits->Icon() : nullptr;
    row->SetIcon(own ? *own : RowIcon(base));
    StoreSearchKeys(*row);
    return row;
}

std::shared_ptr<TreeItem> CreateEffect3DItem(const qvtl::QvID& effectId)
{
    QString label = QString::fromStdWString(pyxa::Pyxa::Effect3DName(effectId));
    // An effect without a name gets no row, and AddEffect3D turns the null into an invalid index.
    if (label.isEmpty())
        return nullptr;
    if (pyxa::Pyxa::Effect3DDeprecated(effectId))
        label += QObject::tr(" [Deprecated]");
    auto row = TreeItem::CreateObjectItem(effectId, label, kObjectDataType, kObjectItemFlags);
    AddKeywords(*row, QString::fromStdWString(pyxa::Pyxa::Effect3DKeywords(effectId)));
    row->SetIcon(RowIcon(QStringLiteral(":/images/images/effect-3d-particle")));
    StoreSearchKeys(*row);
    return row;
}

std::shared_ptr<TreeItem> CreatePresetItem(const qvtl::QvID& presetId, const QString& label, bool textOnly,
                                           bool compositeShotOnly, int type)
{
    // The tags go into the row's label only. In column 0 the display text comes from the file name
    // instead, so they are seen through LabelRole and the search keys.
    QString text = label;
    if (textOnly && compositeShotOnly)
        text += QObject::tr(" [Text Layer only]");
    else if (textOnly)
        text += QObject::tr(" [Text only]");
    else if (compositeShotOnly)
        text += QObject::tr(" [Layer only]");
    auto row = TreeItem::CreateObjectItem(presetId, text, kObjectDataType, kObjectItemFlags);
    const QString suffix = type == 4 ? QStringLiteral("2d") : type == 5 ? QStringLiteral("3d") : QString();
    row->SetIcon(RowIcon(QStringLiteral(":/images/images/preset-") + suffix));
    StoreSearchKeys(*row);
    return row;
}

struct EffectTreeItemModel::Private {
    bool foldersSelectable = false;
    /// Rows by kind: unrestricted, layer-only, text-only, both.
    std::map<int, std::vector<std::weak_ptr<TreeItem>>> registries[4];
    // One flag for the whole model rather than one per row: setData stores it through whichever
    // index it is given, and every column 0 index reads it back.
    bool renameRequested = false;
    std::shared_ptr<TreeItem> recentsFolder;
    std::shared_ptr<TreeItem> favoritesFolder;
    std::shared_ptr<DazezovFavoritesManager> favoritesManager;
    // Identifiers of the presets added since the last ClearPresetIDs, used to spot two files that
    // carry the same one.
    std::vector<qvtl::QvID> seenPresetIds;
    /// While a category tree goes in: the manager's lists, read once instead of once per row.
    struct Lists {
        std::unordered_set<qvtl::QvID> favorites;
        std::unordered_set<qvtl::QvID> recents;
    };
    // Null except while AddPluginTree is filling the tree; MarkFavoritesAndRecents asks the
    // manager directly when it is null.
    std::unique_ptr<Lists> lists;
};

EffectTreeItemModel::EffectTreeItemModel(QObject* parent)
    : common::PropertyTreeItemModel(parent)
    , d(std::make_unique<Private>())
{
}

EffectTreeItemModel::~EffectTreeItemModel() = default;

void EffectTreeItemModel::SetFoldersSelectable(bool selectable) { d->foldersSelectable = selectable; }

std::shared_ptr<TreeItem> EffectTreeItemModel::RowOf(const QModelIndex& index) const
{
    // shared_from_this needs the row to be owned by a shared_ptr already, as rows made by the
    // TreeItem factory functions are.
    TreeItem* row = ItemOf(index);
    return row ? row->shared_from_this() : nullptr;
}

void EffectTreeItemModel::SetFavoritesManager(const std::shared_ptr<DazezovFavoritesManager>& manager)
{
    // Without this the former manager would go on changing the tree after being replaced.
    if (d->favoritesManager)
        disconnect(d->favoritesManager.get(), nullptr, this, nullptr);
    d->favoritesManager = manager;
    // Both folders are made even for a null manager. Set the manager before adding effects or
    // presets: rows added without one get no favourite flag and no copies, and nothing here goes
    // back over them.
    d->recentsFolder = AddFolder(RootItem(), tr("Recents"), false, FavoritesFolderKind);
    d->favoritesFolder = AddFolder(RootItem(), tr("Favorites"), false, FavoritesFolderKind);
    if (manager) {
        connect(manager.get(), &DazezovFavoritesManager::FavoritesChanged, this,
                &EffectTreeItemModel::OnFavoritesChanged);
        connect(manager.get(), &DazezovFavoritesManager::RecentChanged, this, &EffectTreeItemModel::OnRecentChanged);
    }
}

int EffectTreeItemModel::AddPluginTree(const std::shared_ptr<TreeItem>& parent,
                                       const std::shared_ptr<common::PluginTreeNode>& node, int productEdition)
{
    if (!node)
        return 0;
    // Categories nest only as deep as the runtime's menu, so the walk keeps an explicit stack.
    struct Step {
        std::shared_ptr<common::PluginTreeNode> node;
        std::shared_ptr<TreeItem> parent;
        std::size_t next = 0;
        std::shared_ptr<TreeItem> folder; ///< the category's own folder, removed when left empty
    };
    // Counts the Effect nodes reached, including one whose plug-in no longer exists and so gets no
    // row.
    int count = 0;
    std::vector<Step> stack;
    // The lists are read here once for the whole walk. If they are already present, this call uses
    // them and leaves their removal to whoever made them.
    const bool ownLists = d->favoritesManager && !d->lists;
    if (ownLists) {
        d->lists = std::make_unique<Private::Lists>();
        for (const qvtl::QvID& id : d->favoritesManager->Favorites())
            d->lists->favorites.insert(id);
        for (const qvtl::QvID& id : d->favoritesManager->Recents())
            d->lists->recents.insert(id);
    }
    struct DropLists {
        std::unique_ptr<Private::Lists>& lists;
        bool own;
        ~DropLists()
        {
            // Runs on every way out of the function, exceptions included, so a later single insert
            // never works from an outdated snapshot.
            if (own)
                lists.reset();
        }
    } dropLists{d->lists, ownLists};
    auto enter = [&](const std::shared_ptr<common::PluginTreeNode>& at, const std::shared_ptr<TreeItem>& under) {
        if (!at)
            return;
        switch (at->kind) {
        // A group adds no row of its own: its children go straight under the parent it was given.
        case common::PluginTreeNode::Group: stack.push_back({at, under, 0, nullptr}); break;
        case common::PluginTreeNode::Folder:
            // A folder without a name is skipped together with everything below it.
            if (at->name.empty())
                return;
            stack.push_back(
                {at, nullptr, 0, AddFolder(under, QString::fromStdWString(at->name), false, PlainFolderKind)});
            // The children of this category go into the folder just created, not beside it.
            stack.back().parent = stack.back().folder;
            break;
        case common::PluginTreeNode::Effect:
            if (auto plugin = at->plugin.lock())
                AddPluginEffect(under, plugin, productEdition);
            ++count;
            break;
        default: break;
        }
    };
    enter(node, parent);
    while (!stack.empty()) {
        Step& top = stack.back();
        if (top.next < top.node->children.size()) {
            // Child and parent are copied before the call because enter may push onto the stack.
            // That can move its storage and leave `top` dangling.
            const auto child = top.node->children[top.next++];
            const auto under = top.parent;
            enter(child, under);
            continue;
        }
        const auto folder = top.folder;
        stack.pop_back();
        // A folder is examined only after all its children are done, so emptiness travels upwards:
        // if "Blur" holds nothing and is the only entry of "Effects", "Blur" goes first and
        // "Effects" follows when its own step ends.
        if (folder && folder->Children().empty())
            RemoveItem(folder);
    }
    return count;
}

void EffectTreeItemModel::Register(const std::shared_ptr<TreeItem>& row, int kind, bool layerOnly, bool textOnly)
{
    // The registry number is the layer bit plus twice the text bit: 0 unrestricted, 1 layer-only,
    // 2 text-only, 3 both. ItemsOfKind relies on the same numbering.
    d->registries[(layerOnly ? 1 : 0) + (textOnly ? 2 : 0)][kind].push_back(row);
}

void EffectTreeItemModel::MarkFavoritesAndRecents(const std::shared_ptr<TreeItem>& row, const qvtl::QvID& id)
{
    if (!d->favoritesManager)
        return;
    bool favorite = false;
    bool recent = false;
    // During a tree fill each test is one hash lookup. Outside it the manager's lists are fetched
    // and searched for the single row.
    if (d->lists) {
        favorite = d->lists->favorites.count(id) != 0;
        recent = d->lists->recents.count(id) != 0;
    } else {
        const auto favorites = d->favoritesManager->Favorites();
        const auto recents = d->favoritesManager->Recents();
        favorite = std::find(favorites.begin(), favorites.end(), id) != favorites.end();
        recent = std::find(recents.begin(), recents.end(), id) != recents.end();
    }
    if (favorite) {
        // The record must be attached before this point; otherwise no flag could be set, and the
        // copies below would not know what they stand for.
        if (auto effect = RecordOf<Effect2D>(row.get()))
            effect->favorite = true;
        else if (auto effect3d = RecordOf<Effect3D>(row.get()))
            effect3d->favorite = true;
        else if (auto preset = RecordOf<PresetType>(row.get()))
            preset->favorite = true;
        if (d->favoritesFolder)
            InsertItem(d->favoritesFolder, static_cast<int>(d->favoritesFolder->Children().size()), DuplicateItem(row));
    }
    if (d->recentsFolder && recent)
        InsertItem(d->recentsFolder, static_cast<int>(d->recentsFolder->Children().size()), DuplicateItem(row));
}

QModelIndex EffectTreeItemModel::AddPluginEffect(const std::shared_ptr<TreeItem>& parent,
                                                 const std::shared_ptr<ledra::AbstractPlugin>& plugin,
                                                 int productEdition)
{
    if (!plugin || !parent)
        return QModelIndex();
    auto row = CreatePluginItem(*plugin, productEdition);
    auto record = std::make_shared<Effect2D>();
    record->plugin = plugin;
    // The record comes before MarkFavoritesAndRecents, which sets the flag in it and hands it on
    // to the copies.
    row->SetEditor(record, nullptr);
    const std::uint32_t flags = FlagsOf(*plugin);
    // Only the original row is registered. Its copies in Favorites and Recents are not, so
    // ItemsOfKind does not return the same effect twice.
    Register(row, DragKindOfPlugin(*plugin), IsLayerOnly(flags), IsTextOnly(flags));
    MarkFavoritesAndRecents(row, plugin->ID());
    return InsertItem(parent, static_cast<int>(parent->Children().size()), row);
}

QModelIndex EffectTreeItemModel::AddEffect3D(const std::shared_ptr<TreeItem>& parent, const qvtl::QvID& effectId)
{
    auto row = CreateEffect3DItem(effectId);
    if (!row || !parent)
        return QModelIndex();
    auto record = std::make_shared<Effect3D>();
    record->effectId = effectId;
    row->SetEditor(record, nullptr);
    Register(row, DragKindEffect3D, false, false);
    MarkFavoritesAndRecents(row, effectId);
    return InsertItem(parent, static_cast<int>(parent->Children().size()), row);
}

std::shared_ptr<TreeItem> EffectTreeItemModel::AddFolder(const std::shared_ptr<TreeItem>& parent, const QString& label,
                                                         bool userFolder, int folderKind)
{
    // Without a parent the folder is still created and returned, but it is not part of the tree.
    auto row = TreeItem::CreateGroupItem(label, kFolderDataType, kFolderItemFlags);
    auto record = std::make_shared<FolderType>();
    record->folderKind = folderKind;
    record->userFolder = userFolder;
    row->SetEditor(record, nullptr);
    row->SetIcon(FolderIcon(userFolder));
    StoreSearchKeys(*row);
    if (parent)
        InsertItem(parent, static_cast<int>(parent->Children().size()), row);
    return row;
}

QModelIndex EffectTreeItemModel::AddPreset(const std::shared_ptr<TreeItem>& parent, const QString& path,
                                           const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                                           bool createSubFolders, int productEdition)
{
    std::shared_ptr<TreeItem> under = parent;
    if (createSubFolders) {
        // The folders between the presets path and the file become tree folders. A file at
        // "Titles/Big/Intro.cvpr" below that path splits into three parts; the last is dropped,
        // leaving "Titles" and then "Big" to find or create.
        const QString relative =
            QDir::toNativeSeparators(QDir(common::KespUserPref::PresetsPath()).relativeFilePath(path));
        QStringList parts = relative.split(QDir::separator());
        // A relative path that starts with ".." lies outside the presets folder and is refused.
        if (parts.isEmpty() || parts.first() == QLatin1String(".."))
            return QModelIndex();
        parts.removeLast();
        for (const QString& part : parts) {
            std::shared_ptr<TreeItem> found;
            for (const auto& child : under->Children()) {
                // The record test keeps a preset or effect with the same label from being taken
                // for the folder.
                if (RecordOf<FolderType>(child.get()) && child->Label() == part) {
                    found = child;
                    break;
                }
            }
            // Files that share a directory meet in one tree folder, since an existing folder is
            // reused. New ones are marked as user folders.
            under = found ? found : AddFolder(under, part, true, PlainFolderKind);
        }
    }
    if (!under)
        return QModelIndex();

    auto record = std::make_shared<PresetType>();
    record->path = path;
    bool read = false;
    try {
        // Fills the whole record from the file. A file that is not valid XML counts as unread, so
        // it gives an invalid index instead of ending the scan; exceptions of other types still
        // pass to the caller.
        read = common::PresetUtilities::ReadPresetInfo(
            record->path, pluginManager, record->type, record->hasVisualDazezov, record->hasAudioDazezov,
            record->compositeShotOnly, record->hasGeometryDazezov, record->hasBehaviorDazezov,
            record->hasTextOnlyDazezov, record->editable, record->presetId);
    } catch (const ledra::XmlException&) {
        read = false;
    }
    if (!read)
        return QModelIndex();
    // Favourites and row lookup go by identifier, so two presets must not share one, as happens
    // when a preset file is copied. The later file gets a new identifier, written to disk first;
    // if that fails, the preset is refused and the tree never shows an identifier that the file
    // does not hold.
    if (std::find(d->seenPresetIds.begin(), d->seenPresetIds.end(), record->presetId) != d->seenPresetIds.end()) {
        const qvtl::QvID fresh = qvtl::QvID::Generate();
        if (!common::PresetUtilities::WritePresetID(record->path, fresh))
            return QModelIndex();
        record->presetId = fresh;
    }
    d->seenPresetIds.push_back(record->presetId);
    // Done before the label, the registry and the record are used, so that the preset counts as
    // unrestricted in all three, drags included.
    if (record->compositeShotOnly && productEdition == kEditionWithoutLayerLabel)
        record->compositeShotOnly = false;
    // The file's base name is the lookup key for the translation, and it is also the label when
    // there is none.
    const QString label =
        QCoreApplication::translate("EffectPreset", QFileInfo(record->path).completeBaseName().toUtf8().constData());
    // A preset with a null identifier still needs a distinct row identifier. The record keeps the
    // null, and ChangeFavorites leaves such a row out.
    const qvtl::QvID rowId = record->presetId.IsNull() ? qvtl::QvID::Generate() : record->presetId;
    auto row = CreatePresetItem(rowId, label, record->hasTextOnlyDazezov, record->compositeShotOnly, record->type);
    row->SetEditor(record, nullptr);
    Register(row, record->type, record->compositeShotOnly, record->hasTextOnlyDazezov);
    MarkFavoritesAndRecents(row, record->presetId);
    return InsertItem(under, static_cast<int>(under->Children().size()), row);
}

std::shared_ptr<TreeItem> EffectTreeItemModel::DuplicateItem(const std::shared_ptr<TreeItem>& row)
{
    // The copy gets a row identifier of its own, so a search for the effect's identifier finds the
    // original row. What the copy stands for is read from its record, by EffectIDOfItem.
    auto copy = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), row->Label(), kObjectDataType, kObjectItemFlags);
    copy->SetIcon(row->Icon());
    // This passes on the shared pointer, not a second record: a favourite flag or preset path
    // changed through one row holds for all of them.
    copy->SetEditor(row->Editor(), nullptr);
    StoreSearchKeys(*copy);
    // The new copy is linked to the row's earlier copies as well as to the row itself, so a row
    // that is in both Favorites and Recents has its copies joined too.
    for (const auto& linked : row->LinkedItems())
        copy->LinkItem(linked);
    copy->LinkItem(row);
    return copy;
}

// Clears away the copies, in Favorites and Recents, of a row and everything below it. The row
// itself stays in the tree, and removing it is left to the caller.
void EffectTreeItemModel::RemoveDuplicates(const std::shared_ptr<TreeItem>& row)
{
    if (!row)
        return;
    // Depth first over an explicit stack: every row of the subtree, then its copies.
    std::vector<std::shared_ptr<TreeItem>> rows{row};
    // The loop goes by position because the list grows while it is walked, which would invalidate
    // iterators. Children are added behind their parents.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const auto& child : rows[i]->Children())
            rows.push_back(child);
    }
    // Walking backwards handles children before their parents.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        for (const auto& linked : (*it)->LinkedItems())
            RemoveItem(linked);
    }
}

// Needed before the same preset files are added again. Otherwise each would look like a duplicate,
// have a new identifier written into it and lose its place among the favourites, which are matched
// by identifier.
void EffectTreeItemModel::ClearPresetIDs() { d->seenPresetIds.clear(); }

int EffectTreeItemModel::DragKindOfItem(const TreeItem* row) const
{
    // The answer comes from the shared record, so a copy in Favorites or Recents drags just like
    // its original. An effect whose plug-in is gone has no kind.
    if (auto effect = RecordOf<Effect2D>(row)) {
        auto plugin = effect->plugin.lock();
        return plugin ? DragKindOfPlugin(*plugin) : DragKindNone;
    }
    if (RecordOf<Effect3D>(row))
        return DragKindEffect3D;
    if (auto preset = RecordOf<PresetType>(row))
        return preset->type;
    if (RecordOf<FolderType>(row))
        return DragKindFolder;
    return DragKindNone;
}

std::vector<std::shared_ptr<TreeItem>> EffectTreeItemModel::ItemsOfKind(int kind, bool includeLayerOnly,
                                                                        bool includeTextOnly) const
{
    std::vector<std::shared_ptr<TreeItem>> rows;
    if (kind == DragKindNone)
        return rows;
    // Registries are read with weak pointers, so rows that have since been destroyed are skipped
    // without any clean-up on removal.
    auto take = [&](int registry) {
        const auto found = d->registries[registry].find(kind);
        if (found == d->registries[registry].end())
            return;
        for (const auto& weak : found->second) {
            if (auto row = weak.lock())
                rows.push_back(row);
        }
    };
    // Unrestricted rows are always included. Rows with both restrictions are in registry 3 and are
    // taken only when both are allowed: layer-only alone reads 0 and 1, text-only alone reads 0
    // and 2, both together read 0, 1, 3 and 2.
    take(0);
    if (includeLayerOnly) {
        take(1);
        if (includeTextOnly)
            take(3);
    }
    if (includeTextOnly)
        take(2);
    return rows;
}

std::shared_ptr<ledra::AbstractPlugin> EffectTreeItemModel::PluginOfItem(const TreeItem* row) const
{
    auto effect = RecordOf<Effect2D>(row);
    return effect ? effect->plugin.lock() : nullptr;
}

QString EffectTreeItemModel::PresetPathOfItem(const TreeItem* row) const
{
    auto preset = RecordOf<PresetType>(row);
    return preset ? preset->path : QString();
}

qvtl::QvID EffectTreeItemModel::EffectIDOfItem(const TreeItem* row) const
{
    // Returns the effect's identifier, not the row's. The two differ for copies, whose row
    // identifiers are generated. Null stands for folders and for effects whose plug-in no longer
    // exists.
    if (auto effect = RecordOf<Effect2D>(row)) {
        auto plugin = effect->plugin.lock();
        return plugin ? plugin->ID() : qvtl::QvID::Null();
    }
    if (auto effect3d = RecordOf<Effect3D>(row))
        return effect3d->effectId;
    if (auto preset = RecordOf<PresetType>(row))
        return preset->presetId;
    return qvtl::QvID::Null();
}

bool EffectTreeItemModel::IsFavoriteItem(const TreeItem* row) const
{
    if (auto effect = RecordOf<Effect2D>(row))
        return effect->favorite;
    if (auto effect3d = RecordOf<Effect3D>(row))
        return effect3d->favorite;
    if (auto preset = RecordOf<PresetType>(row))
        return preset->favorite;
    return false;
}

int EffectTreeItemModel::FolderKindOfItem(const TreeItem* row) const
{
    auto folder = RecordOf<FolderType>(row);
    // -1 marks a row that is no folder; 0 is a possible folder kind and cannot serve for that.
    return folder ? folder->folderKind : -1;
}

bool EffectTreeItemModel::IsUserFolder(const TreeItem* row) const
{
    auto folder = RecordOf<FolderType>(row);
    return folder && folder->userFolder;
}

bool EffectTreeItemModel::IsPresetEditable(const TreeItem* row) const
{
    auto preset = RecordOf<PresetType>(row);
    return preset && preset->editable;
}

std::shared_ptr<TreeItem> EffectTreeItemModel::RecentsFolder() const { return d->recentsFolder; }

std::shared_ptr<TreeItem> EffectTreeItemModel::FavoritesFolder() const { return d->favoritesFolder; }

// Only informs the manager and touches no row. Flags, toggles and copies change when the manager's
// FavoritesChanged signal reaches OnFavoritesChanged.
void EffectTreeItemModel::ChangeFavorites(const QModelIndexList& indexes, bool add)
{
    if (!d->favoritesManager)
        return;
    qvtl::QvList<qvtl::QvID> ids;
    for (const QModelIndex& index : indexes) {
        const qvtl::QvID id = EffectIDOfItem(ItemOf(index));
        // A selection may hold both an effect and its copy in Favorites, which give the same
        // identifier, so repeats are dropped. Folders give null and are skipped.
        if (id.IsNull() || std::find(ids.begin(), ids.end(), id) != ids.end())
            continue;
        ids.PushBack(id);
    }
    if (add)
        d->favoritesManager->AddFavorites(ids);
    else
        d->favoritesManager->RemoveFavorites(ids);
}

bool EffectTreeItemModel::SetItemFavorite(const QModelIndex& index, bool favorite)
{
    const auto row = RowOf(index);
    if (!row)
        return false;
    // One write is enough for the row and its copies because they share the record. A row without
    // an effect or preset record is refused.
    if (auto effect = RecordOf<Effect2D>(row.get()))
        effect->favorite = favorite;
    else if (auto effect3d = RecordOf<Effect3D>(row.get()))
        effect3d->favorite = favorite;
    else if (auto preset = RecordOf<PresetType>(row.get()))
        preset->favorite = favorite;
    else
        return false;
    // The views do not know that the record is shared, so column 2 of the row and of each linked
    // row is announced separately. Rows that are not in the model have no valid index and are
    // passed over.
    auto signal = [this](const std::shared_ptr<TreeItem>& at) {
        const QModelIndex name = IndexFromItem(at);
        if (name.isValid()) {
            const QModelIndex star = name.sibling(name.row(), 2);
            emit dataChanged(star, star, {Qt::DisplayRole});
        }
    };
    signal(row);
    for (const auto& linked : row->LinkedItems())
        signal(linked);
    return true;
}

void EffectTreeItemModel::OnFavoritesChanged(qvtl::QvList<qvtl::QvID> ids,
                                             DazezovFavoritesManager::FavoriteChangeType changeType)
{
    // Flags come first and copies second. Any change other than Added clears the flag, while
    // copies are taken out only on Removed.
    const bool added = changeType == DazezovFavoritesManager::FavoriteChangeType::Added;
    std::vector<std::shared_ptr<TreeItem>> rows;
    for (const qvtl::QvID& id : ids) {
        const QModelIndex index = IndexFromID(id);
        // An identifier this model has no row for (the pop-up menu lists no presets) is skipped.
        if (!index.isValid())
            continue;
        rows.push_back(RowOf(index));
        SetItemFavorite(index.sibling(index.row(), 2), added);
    }
    if (!d->favoritesFolder)
        return;
    for (const auto& row : rows) {
        // New favourites go to the end of the folder. DuplicateAdded carries the index of the
        // copy, not of the original.
        if (added) {
            const QModelIndex at = InsertItem(
                d->favoritesFolder, static_cast<int>(d->favoritesFolder->Children().size()), DuplicateItem(row));
            emit DuplicateAdded(at);
        } else if (changeType == DazezovFavoritesManager::FavoriteChangeType::Removed) {
            for (const auto& linked : row->LinkedItems()) {
                // A row may have a copy in Recents too, and that one has to stay when the effect
                // stops being a favourite.
                if (linked->Parent() == d->favoritesFolder)
                    RemoveItem(linked);
            }
        }
    }
}

void EffectTreeItemModel::OnRecentChanged(qvtl::QvID id, DazezovFavoritesManager::RecentChangeType changeType)
{
    // This finds the original row, from which new copies are made. An identifier without a row is
    // ignored.
    const QModelIndex index = IndexFromID(id);
    if (!index.isValid() || !d->recentsFolder)
        return;
    const auto primary = RowOf(index);
    auto firstCopy = [&]() -> std::shared_ptr<TreeItem> {
        for (const auto& child : d->recentsFolder->Children()) {
            // Copies carry generated row identifiers, so the match has to be made on the effect
            // identifier in the record.
            if (EffectIDOfItem(child.get()) == id)
                return child;
        }
        return nullptr;
    };
    switch (changeType) {
    case DazezovFavoritesManager::RecentChangeType::Added:
        // The newest entry goes on top, unlike Favorites, where new copies are appended.
        emit DuplicateAdded(InsertItem(d->recentsFolder, 0, DuplicateItem(primary)));
        break;
    case DazezovFavoritesManager::RecentChangeType::Removed:
        if (auto copy = firstCopy())
            RemoveItem(copy);
        break;
    case DazezovFavoritesManager::RecentChangeType::Moved:
        if (auto copy = firstCopy()) {
            // A move is a removal followed by a fresh copy at the top: A, B, C with C used again
            // becomes C, A, B. If no copy is found, nothing is added.
            RemoveItem(copy);
            emit DuplicateAdded(InsertItem(d->recentsFolder, 0, DuplicateItem(primary)));
        }
        break;
    default: break;
    }
}

int EffectTreeItemModel::columnCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children, so the other columns report no columns below
    // them.
    return !parent.isValid() || parent.column() == 0 ? 3 : 0;
}

bool EffectTreeItemModel::hasChildren(const QModelIndex& parent) const
{
    if (columnCount(parent) < 1)
        return false;
    // Decided by the row's type and not by its actual children, so a folder answers true even
    // while it is empty.
    return !(flags(parent) & Qt::ItemNeverHasChildren);
}

QVariant EffectTreeItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return common::PropertyTreeItemModel::data(index, role);
    const TreeItem* row = ItemOf(index);
    if (!row)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0) {
            // Read from the path and not from the label, so the rename editor starts from the real
            // file name, without tags or translation.
            if (auto preset = RecordOf<PresetType>(row))
                return QFileInfo(preset->path).completeBaseName();
            return row->Label();
        }
        if (column == 2) {
            // The bool is also the sign by which the delegate recognises rows that get a favourite
            // button. Folders fall through to the base class.
            if (RecordOf<Effect2D>(row) || RecordOf<Effect3D>(row) || RecordOf<PresetType>(row))
                return IsFavoriteItem(row);
        }
        return common::PropertyTreeItemModel::data(index, role);
    case SearchKeysRole:
        // The keys are the same for every column. If the row's data value is not a string list,
        // they are worked out on the spot.
        if (const auto* keys = boost::any_cast<QStringList>(&row->Data()))
            return *keys;
        return SearchKeys(*row);
    case LabelRole:
        if (column == 0)
            return row->Label();
        return common::PropertyTreeItemModel::data(index, role);
    case FolderKindRole:
        if (column == 0) {
            if (auto folder = RecordOf<FolderType>(row))
                return folder->folderKind;
        }
        return common::PropertyTreeItemModel::data(index, role);
    case RenameRequestedRole: return column == 0 ? d->renameRequested : false;
    default: return common::PropertyTreeItemModel::data(index, role);
    }
}

bool EffectTreeItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.model() != this)
        return false;
    // A request and its withdrawal change no visible data, so nothing is announced to the views.
    if (role == RenameRequestedRole) {
        d->renameRequested = value.toBool();
        return false;
    }
    if (role != Qt::EditRole || index.column() != 0)
        return false;
    TreeItem* row = ItemOf(index);
    auto preset = RecordOf<PresetType>(row);
    const QString name = value.canConvert<QString>() ? value.toString() : QString();
    // Only presets can be renamed. An unchanged name stops here, before the disk is touched.
    if (!preset || name == row->Label())
        return false;
    // The file stays in its directory and always receives the preset suffix: "Glow.cvpr" renamed
    // to "Soft" becomes "Soft.cvpr" beside it.
    const QString target =
        QDir::toNativeSeparators(QFileInfo(preset->path).absolutePath() + "/" + name + QStringLiteral(".cvpr"));
    // QFile::rename does not overwrite, so a name that is already taken fails here. Label, keys
    // and path are changed only after the disk has accepted the rename, which keeps the row in
    // step with the file.
    if (!QFile::rename(preset->path, target))
        return false;
    row->SetName(name, nullptr);
    StoreSearchKeys(*row);
    preset->path = target;
    emit dataChanged(index, index, {Qt::DisplayRole});
    return false;
}

Qt::ItemFlags EffectTreeItemModel::flags(const QModelIndex& index) const
{
    if (!RootItem())
        return Qt::NoItemFlags;
    if (!index.isValid())
        return common::PropertyTreeItemModel::flags(index);
    const TreeItem* row = ItemOf(index);
    if (auto folder = RecordOf<FolderType>(row)) {
        // Applies to every column of a folder row. Built-in folders can be opened but not
        // selected, unless SetFoldersSelectable allows it.
        if (d->foldersSelectable || folder->userFolder)
            return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled;
    }
    if (index.column() == 0) {
        const Qt::ItemFlags base =
            Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
        // Column 0 is the only one that can be dragged, so a selected row contributes one index to
        // mimeData and not three. The editable flag on a preset merely permits editing; the
        // delegate still waits for a rename request.
        return RecordOf<PresetType>(row) ? base | Qt::ItemIsEditable : base;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

Qt::DropActions EffectTreeItemModel::supportedDragActions() const { return Qt::CopyAction | Qt::MoveAction; }

QString EffectTreeItemModel::ResourceFormat(const QString& kind)
{
    return common::MimeFormat::EffectsResource(kind.toLatin1().constData());
}

QStringList EffectTreeItemModel::mimeTypes() const
{
    QStringList formats;
    // Lists every format mimeData can write. A format added there has to be added here too, so
    // that the model announces what it supplies.
    for (const char* kind : {"effect3d",
                             "preset3d",
                             "visualtransition",
                             "audiotransition",
                             "visualeffect",
                             "visualeffect-componly",
                             "audioeffect",
                             "audioeffect-componly",
                             "geometry",
                             "geometry-componly",
                             "behavior",
                             "behavior-componly",
                             "behavior-textonly",
                             "visualpreset",
                             "audiopreset",
                             "behaviorpreset",
                             "geometrypreset",
                             "visualpreset-componly",
                             "audiopreset-componly",
                             "geometrypreset-componly",
                             "behaviorpreset-componly"})
        formats << ResourceFormat(QString::fromLatin1(kind));
    return formats;
}

QMimeData* EffectTreeItemModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // The first row sets the kind for the whole drag. Null means that no drag starts; otherwise
    // the caller owns the returned object.
    const int kind = DragKindOfItem(ItemOf(indexes.first()));
    if (indexes.size() > 1) {
        // Drag kinds that may travel several at a time. Rows of other kinds can be dragged only
        // singly, and the loop below also refuses a mixture of kinds.
        static const int many[] = {2, 3, 4, 8, 9, 10, 11};
        if (std::find(std::begin(many), std::end(many), kind) == std::end(many))
            return nullptr;
        for (const QModelIndex& index : indexes) {
            if (DragKindOfItem(ItemOf(index)) != kind)
                return nullptr;
        }
    }
    auto* data = new QMimeData;
    const TreeItem* first = ItemOf(indexes.first());
    switch (kind) {
    case DragKindEffect3D: data->setData(ResourceFormat("effect3d"), OneString(IdText(EffectIDOfItem(first)))); break;
    case DragKindPreset3D: data->setData(ResourceFormat("preset3d"), OneString(PresetPathOfItem(first))); break;
    case DragKindVisualTransition:
    case DragKindAudioTransition:
        data->setData(ResourceFormat(kind == DragKindVisualTransition ? "visualtransition" : "audiotransition"),
                      OneString(IdText(EffectIDOfItem(first))));
        break;
    case DragKindVisualEffect:
    case DragKindAudioEffect:
    case DragKindGeometryEffect:
    case DragKindBehaviorEffect:
    case DragKindOfxVisualEffect:
    case DragKindAeVisualEffect: {
        QStringList ids;
        bool layerOnly = false;
        bool textOnly = false;
        for (const QModelIndex& index : indexes) {
            const auto plugin = PluginOfItem(ItemOf(index));
            // A plug-in that no longer exists still contributes a null identifier, so the list has
            // one entry per dragged row.
            ids << IdText(plugin ? plugin->ID() : qvtl::QvID::Null());
            const std::uint32_t flags = plugin ? FlagsOf(*plugin) : 0u;
            // One restricted effect restricts the whole drag. Three visual effects of which one is
            // layer-only travel together as "visualeffect-componly" with three identifiers.
            layerOnly = layerOnly || IsLayerOnly(flags);
            textOnly = textOnly || IsTextOnly(flags);
        }
        // AE and OFX effects share the plain visual formats. Only behaviours have a text-only
        // format, and it wins over the layer-only one.
        QString format;
        if (kind == DragKindAudioEffect)
            format = layerOnly ? "audioeffect-componly" : "audioeffect";
        else if (kind == DragKindGeometryEffect)
            format = layerOnly ? "geometry-componly" : "geometry";
        else if (kind == DragKindBehaviorEffect)
            format = textOnly ? "behavior-textonly" : layerOnly ? "behavior-componly" : "behavior";
        else
            format = layerOnly ? "visualeffect-componly" : "visualeffect";
        data->setData(ResourceFormat(format), StringList(ids));
        break;
    }
    case DragKindPreset2D: {
        // Shot-only presets are kept apart because they travel in formats of their own. A mixed
        // selection therefore fills both sets, each with its own paths. An unrestricted preset
        // that contains no effects at all is left out.
        std::vector<std::shared_ptr<PresetType>> plain;
        std::vector<std::shared_ptr<PresetType>> shotOnly;
        for (const QModelIndex& index : indexes) {
            auto preset = RecordOf<PresetType>(ItemOf(index));
            if (!preset)
                continue;
            if (preset->compositeShotOnly)
                shotOnly.push_back(preset);
            else if (preset->hasVisualDazezov || preset->hasAudioDazezov || preset->hasGeometryDazezov
                     || preset->hasBehaviorDazezov || preset->hasTextOnlyDazezov)
                plain.push_back(preset);
        }
        auto any = [](const std::vector<std::shared_ptr<PresetType>>& list, bool PresetType::*flag) {
            return std::any_of(list.begin(), list.end(), [flag](const auto& p) { return (*p).*flag; });
        };
        auto paths = [](const std::vector<std::shared_ptr<PresetType>>& list) {
            QStringList texts;
            for (const auto& preset : list)
                texts << preset->path;
            return StringList(texts);
        };
        if (!plain.empty()) {
            // Every format of the group carries the full path list. If one preset has visual
            // effects and another audio effects, both "visualpreset" and "audiopreset" name both
            // files.
            const QByteArray bytes = paths(plain);
            if (any(plain, &PresetType::hasVisualDazezov))
                data->setData(ResourceFormat("visualpreset"), bytes);
            if (any(plain, &PresetType::hasAudioDazezov))
                data->setData(ResourceFormat("audiopreset"), bytes);
            if (any(plain, &PresetType::hasBehaviorDazezov))
                data->setData(ResourceFormat("behaviorpreset"), bytes);
            if (any(plain, &PresetType::hasGeometryDazezov))
                data->setData(ResourceFormat("geometrypreset"), bytes);
            else if (any(plain, &PresetType::hasTextOnlyDazezov))
                data->setData(ResourceFormat("behavior-textonly"), bytes);
        }
        if (!shotOnly.empty()) {
            const QByteArray bytes = paths(shotOnly);
            if (any(shotOnly, &PresetType::hasVisualDazezov))
                data->setData(ResourceFormat("visualpreset-componly"), bytes);
            if (any(shotOnly, &PresetType::hasAudioDazezov))
                data->setData(ResourceFormat("audiopreset-componly"), bytes);
            if (any(shotOnly, &PresetType::hasGeometryDazezov))
                data->setData(ResourceFormat("geometrypreset-componly"), bytes);
            if (any(shotOnly, &PresetType::hasBehaviorDazezov))
                data->setData(ResourceFormat("behaviorpreset-componly"), bytes);
        }
        break;
    }
    default: break;
    }
    return data;
}

// Sets visibility and enabled state from the selection in two steps: one pass over the rows
// gathers facts, then each action is set from them. Actions that are null are skipped by the two
// helpers.
void EffectTreeItemModel::UpdateActions(DazezovActions& actions, const std::vector<std::shared_ptr<TreeItem>>& rows,
                                        bool presetManagement) const
{
    const bool single = rows.size() == 1;
    bool anyAddable = false;
    bool anyFavourite = false;
    bool pluginSeen = false;
    bool allEditable = true;
    for (const auto& row : rows) {
        if (auto effect = RecordOf<Effect2D>(row.get())) {
            // Only plug-in effects count here, so the About action appears for one selected
            // plug-in and not for a 3D effect or a preset.
            pluginSeen = true;
            anyAddable = anyAddable || !effect->favorite;
            anyFavourite = anyFavourite || effect->favorite;
        } else if (auto effect3d = RecordOf<Effect3D>(row.get())) {
            anyAddable = true;
            anyFavourite = anyFavourite || effect3d->favorite;
        } else if (auto preset = RecordOf<PresetType>(row.get())) {
            anyAddable = true;
            anyFavourite = anyFavourite || preset->favorite;
            // A copy in Favorites does not count against the file actions, even when its preset is
            // read-only.
            if (row->Parent() != d->favoritesFolder && !preset->editable)
                allEditable = false;
        }
    }
    // The last row in the list decides whether the file actions are shown at all. The test for an
    // empty list comes first because back() needs an element.
    const bool presetRow =
        !rows.empty() && RecordOf<PresetType>(rows.back().get()) && rows.back()->Parent() != d->favoritesFolder;
    const bool manage = presetManagement;
    auto show = [](QAction* action, bool visible) {
        if (action)
            action->setVisible(visible);
    };
    auto enable = [](QAction* action, bool enabled) {
        if (action)
            action->setEnabled(enabled);
    };
    show(actions.ReloadAllPresetsAction(), manage);
    show(actions.ImportPresetsAction(), manage);
    show(actions.ExportPresetsAction(), presetRow && manage && allEditable);
    show(actions.AddToFavoritesAction(), anyAddable);
    show(actions.RemoveFromFavoritesAction(), anyFavourite);
    show(actions.ClearRecentsAction(), true);
    show(actions.ManagementSeparator(), manage);
    show(actions.AboutAction(), single && pluginSeen);
    show(actions.RenameAction(), presetRow && manage);
    // Renaming works on one file, removing on several. With two editable presets selected, Rename
    // is shown but greyed out while Remove stays usable; if one of them is read-only, both are
    // greyed out and Export is hidden.
    enable(actions.RenameAction(), single && allEditable);
    show(actions.RemoveAction(), presetRow && manage);
    enable(actions.RemoveAction(), allEditable);
    show(actions.OpenFileLocationAction(), presetRow && manage);
    enable(actions.OpenFileLocationAction(), single && allEditable);
    show(actions.FileSeparator(), presetRow && manage);
}

} // namespace kesp::ui::effects
