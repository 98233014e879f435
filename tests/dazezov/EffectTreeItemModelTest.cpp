// The effects browser's model: its folders, labels, drag kinds, registries, presets, favourites,
// roles and the drag data of its rows.

#include "dazezov/EffectTreeItemModel.h"

#include "common/KespSignals.h"
#include "common/rows/TreeItem.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "common/settings/KespUserPref.h"
#include "dazezov/DazezovActions.h"
#include "engines/ledra/testing/TestPlugin.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using kesp::ledra::AbstractPlugin;
using kesp::ui::common::EffectMenuPlugin;
using kesp::ui::common::KespSignals;
using kesp::ui::common::KespUserPref;
using kesp::ui::common::PluginTreeNode;
using kesp::ui::common::TreeItem;
using kesp::ui::effects::DazezovActions;
using kesp::ui::effects::DazezovFavoritesManager;
using kesp::ui::effects::EffectTreeItemModel;
using qvtl::QvID;

namespace {

// Plug-in whose answers to the effects menu are all fixed by its constructor. Each object gets a
// generated identifier, so two plug-ins with the same name are still different effects.
class BrowserPlugin : public kesp::ledra::testkit::TestPlugin, public EffectMenuPlugin {
public:
    // `type` goes two ways. TypeCode() reports it unchanged, while the base class receives it only
    // below 4 and 0 otherwise. With 5, for example, the base holds type 0 and TypeCode() says 5,
    // so what the tests expect for such codes has to come from TypeCode().
    BrowserPlugin(const std::wstring& name, int type, std::uint32_t flags = 0, bool ofx = false, bool ae = false,
                  std::wstring keywords = {})
        : TestPlugin(QvID::Generate(), name, AbstractPlugin::PluginType(type < 4 ? type : 0), 1)
        , m_type(type)
        , m_flags(flags)
        , m_ofx(ofx)
        , m_ae(ae)
        , m_keywords(std::move(keywords))
    {
    }
    std::uint32_t Flags() const override { return m_flags; }
    // No icon of its own, so the icon found on a row must have been chosen by the model.
    const QIcon* Icon() const override { return nullptr; }
    bool IsAePlugin() const override { return m_ae; }
    bool IsOfxPlugin() const override { return m_ofx; }
    int TypeCode() const override { return m_type; }
    std::wstring Keywords() const override { return m_keywords; }

private:
    int m_type;
    std::uint32_t m_flags;
    bool m_ofx, m_ae;
    std::wstring m_keywords;
};

// Short form for the tests that need no keywords. The one that checks search keys constructs
// BrowserPlugin itself.
std::shared_ptr<BrowserPlugin> Plugin(const std::wstring& name, int type, std::uint32_t flags = 0, bool ofx = false,
                                      bool ae = false)
{
    return std::make_shared<BrowserPlugin>(name, type, flags, ofx, ae);
}

// Fixture with one model, a favourites manager and a temp folder for presets. The manager is
// separate from the model, so Reset() can empty the tree while the favourites stay known. That is
// how the tests rebuild a model.
class EffectModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QSettings needs an organisation name to find its store. A name that is already set is
        // kept.
        if (QCoreApplication::organizationName().isEmpty())
            QCoreApplication::setOrganizationName("ZavoraTest");
        // Must come before the favourites manager is made, so that favourites stored by an earlier
        // test are gone by then.
        QSettings().remove("Plugins");
        QDir().mkpath(folder.Path("user"));
        KespUserPref::SetValue("Options", "PresetsPath", folder.Path("user"));
        favourites = std::make_shared<DazezovFavoritesManager>(std::make_shared<KespSignals>());
        Reset();
    }
    // Starts the tree afresh and connects it to the same manager again. The preset identifiers are
    // a separate matter: a test that lists the same file a second time also calls
    // ClearPresetIDs().
    void Reset()
    {
        model.SetRootItem(TreeItem::CreateRoot());
        model.SetFavoritesManager(favourites);
    }
    std::shared_ptr<TreeItem> Root() const { return model.RootItem(); }
    // Expects an index of this very model, whose internal pointer is the TreeItem. The index of a
    // proxy carries something else there. The result shares ownership, so the item can still be
    // used after its row is removed.
    std::shared_ptr<TreeItem> Row(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<TreeItem*>(index.internalPointer())->shared_from_this() : nullptr;
    }
    QModelIndex Add(const std::shared_ptr<AbstractPlugin>& plugin, int edition = 6000)
    {
        // Kept here so that the plug-in lives as long as the fixture, whatever the model itself
        // holds on to.
        plugins.push_back(plugin);
        return model.AddPluginEffect(Root(), plugin, edition);
    }
    /// A preset file in the user folder; `type` "2D" or "3D", `id` empty for none.
    QString WritePreset(const QString& name, const QString& type, const QString& id, bool shotOnly = false,
                        bool visual = true, bool audio = false)
    {
        const QString path = folder.Path("user/" + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // EXPECT and not ASSERT, since the function returns a value and ASSERT works only in
        // functions returning void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Each arg() fills the lowest marker that is left, so the order of the calls matters:
        // type, visual, audio, then layer-only as %4.
        QString text = QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset Type=\"%1\" Version=\"1\" "
                               "Editable=\"1\" HasVisualDazezov=\"%2\" HasAudioDazezov=\"%3\" "
                               "HasGeometryDazezov=\"0\" HasBehaviorDazezov=\"0\" HasCompositeShotOnly=\"%4\">")
                           .arg(type)
                           .arg(visual ? 1 : 0)
                           .arg(audio ? 1 : 0)
                           .arg(shotOnly ? 1 : 0);
        if (!id.isEmpty())
            text += "<ID>" + id + "</ID>";
        text += type == "3D" ? "<DazezovPreset Version=\"1\"/>" : "<DazezovPreset/>";
        text += "</Preset>";
        file.write(text.toUtf8());
        // `file` is closed on the way out, so the content is complete on disk before the caller
        // passes the path to AddPreset().
        return path;
    }

    zdtest::TempFolder folder;
    std::shared_ptr<DazezovFavoritesManager> favourites;
    std::shared_ptr<kesp::ledra::testkit::TestPluginManager> manager =
        std::make_shared<kesp::ledra::testkit::TestPluginManager>();
    std::vector<std::shared_ptr<AbstractPlugin>> plugins;
    // Declared last and so destroyed first, while the manager, the plug-ins and the favourites it
    // was given still exist.
    EffectTreeItemModel model;
};

TEST_F(EffectModel, AFreshModelHoldsTheLockedRecentsAndFavoritesFolders)
{
    ASSERT_EQ(model.rowCount(), 2);
    // This is the order of the model itself. The sorted view of the panel can show the two folders
    // the other way round.
    EXPECT_EQ(model.index(0, 0).data().toString(), "Recents");
    EXPECT_EQ(model.index(1, 0).data().toString(), "Favorites");
    for (int row = 0; row < 2; ++row) {
        // 0x20 is ItemIsEnabled alone. 0x21 below adds ItemIsSelectable, which is the one bit that
        // SetFoldersSelectable() changes.
        EXPECT_EQ(int(model.flags(model.index(row, 0))), 0x20) << "not selectable";
        EXPECT_EQ(model.index(row, 0).data(EffectTreeItemModel::FolderKindRole).toInt(), 1);
        EXPECT_TRUE(model.hasChildren(model.index(row, 0))) << "an empty folder reports children";
    }
    model.SetFoldersSelectable(true);
    EXPECT_EQ(int(model.flags(model.index(0, 0))), 0x21);
    auto user = model.AddFolder(Root(), "Mine", true, 0);
    model.SetFoldersSelectable(false);
    // The switch is off again at this point, so the selectable bit comes from the folder being a
    // user folder.
    EXPECT_EQ(int(model.flags(model.IndexFromItem(user))), 0x21) << "user folders are always selectable";
    for (const char* name :
         {"folder", "folder-open", "folder-hover", "folder-open-hover", "folder-locked", "folder-locked-open",
          "folder-locked-hover", "folder-locked-open-hover", "preset-", "preset-2d", "preset-3d", "effect-3d-particle"})
        EXPECT_TRUE(QFile::exists(QString(":/images/images/%1.png").arg(name))) << name;
}

TEST_F(EffectModel, LabelsFollowFlagsAndTheEdition)
{
    struct Case {
        std::uint32_t flags;
        int edition;
        QString label;
    };
    // 0x1 and 0x200000 both mark a layer-only effect, 0x200 a text-only one and 0x100000 a
    // deprecated one. Edition 5000 drops the layer-only mark when it stands alone, as {0x1, 5000}
    // gives "Fx". Together with the text flag it stays, and {0x201, 5000} gives "Fx [Text Layer
    // only]". The deprecated mark is added after the other one.
    const std::vector<Case> cases = {
        {0, 6000, "Fx"},
        {0x1, 6000, "Fx [Layer only]"},
        {0x200000, 6000, "Fx [Layer only]"},
        {0x1, 5000, "Fx"},
        {0x200, 5000, "Fx [Text only]"},
        {0x1 | 0x200, 5000, "Fx [Text Layer only]"},
        {0x1 | 0x200 | 0x100000, 6000, "Fx [Text Layer only] [Deprecated]"},
        {0x100000, 6000, "Fx [Deprecated]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kesp::ui::effects::PluginItemLabel(*Plugin(L"Fx", 0, c.flags), c.edition), c.label)
            << std::hex << c.flags << " " << std::dec << c.edition;
}

TEST_F(EffectModel, DragKindsAndRegistriesByPluginType)
{
    struct Case {
        int type;
        std::uint32_t flags;
        bool ofx, ae;
        int kind;
        const char* icon;
    };
    // Type codes 0 to 5 map to kinds 2, 3, 6, 7, 8 and 9. The OpenFX flag overrides that with 10
    // and the AE flag with 11. With both flags set, the kind follows OpenFX while the icon follows
    // AE. An unknown code such as 7 gives kind 0 but still has an icon.
    const std::vector<Case> cases = {
        {0, 0, false, false, 2, "effect-2d-plugin"},       {1, 0, false, false, 3, "effect-audio"},
        {2, 0, false, false, 6, "effect-2d-plugin"},       {3, 0, false, false, 7, "effect-2d-plugin"},
        {4, 0, false, false, 8, "effect-geometry-plugin"}, {5, 0, false, false, 9, "effect-behavior-plugin"},
        {0, 0, true, false, 10, "effect-ofx-plugin"},      {0, 0, false, true, 11, "effect-ae-plugin"},
        {0, 0, true, true, 10, "effect-ae-plugin"},        {7, 0, false, false, 0, "effect-2d-plugin"},
    };
    for (const Case& c : cases) {
        const auto plugin = Plugin(L"P", c.type, c.flags, c.ofx, c.ae);
        EXPECT_EQ(kesp::ui::effects::DragKindOfPlugin(*plugin), c.kind) << c.type;
        // The row stays in the model after its turn, so the counts after the loop rest on the
        // whole table.
        const QModelIndex at = Add(plugin);
        EXPECT_EQ(model.DragKindOfItem(Row(at).get()), c.kind);
        const auto icon = Row(at)->Icon();
        EXPECT_FALSE(icon.isNull());
        // An icon needs its picture in three states, and a missing one would otherwise go
        // unnoticed until that state is shown.
        for (const char* state : {"", "-disabled", "-hover"})
            EXPECT_TRUE(QFile::exists(QString(":/images/images/%1%2.png").arg(c.icon, state))) << c.icon << state;
    }
    // Kind 2 holds the plain visual effect only, never the foreign ones.
    EXPECT_EQ(model.ItemsOfKind(2, true, true).size(), 1u);
    // The two rows of kind 10 are the OpenFX plug-in and the one with both flags.
    EXPECT_EQ(model.ItemsOfKind(10, false, false).size(), 2u);
    // The row of type 7 is in the tree, but kind 0 has no registry, so it cannot be found this
    // way.
    EXPECT_TRUE(model.ItemsOfKind(0, true, true).empty());

    // Restricted rows are found only when their restriction is asked for.
    const QModelIndex layer = Add(Plugin(L"Layer", 1, 0x1));
    const QModelIndex text = Add(Plugin(L"Text", 1, 0x200));
    const QModelIndex both = Add(Plugin(L"Both", 1, 0x201));
    struct Ask {
        bool layerOnly, textOnly;
        std::size_t count;
    };
    // The table above already left one unrestricted audio effect. Asking for layer-only adds
    // "Layer" (2) and asking for text-only adds "Text" (2). "Both" turns up only when both are
    // asked for, which makes 4.
    for (const Ask& ask : std::vector<Ask>{{false, false, 1}, {true, false, 2}, {false, true, 2}, {true, true, 4}})
        EXPECT_EQ(model.ItemsOfKind(3, ask.layerOnly, ask.textOnly).size(), ask.count) << ask.layerOnly << ask.textOnly;
    // A removed row leaves the registry.
    model.RemoveItem(Row(both));
    // 4 less the removed row. An entry that stayed behind would still be counted here.
    EXPECT_EQ(model.ItemsOfKind(3, true, true).size(), 3u);
    (void)layer;
    (void)text;
}

TEST_F(EffectModel, CategoryTreesLeaveNoEmptyOrNamelessFolders)
{
    // The tree is built by hand, with one branch for each case: a folder with an effect and an
    // empty folder, a folder without a name, a folder that holds just an empty folder, and an
    // effect directly at the top.
    auto root = std::make_shared<PluginTreeNode>();
    root->kind = PluginTreeNode::Group;
    auto category = [](const std::wstring& name) {
        auto node = std::make_shared<PluginTreeNode>();
        node->kind = PluginTreeNode::Folder;
        node->name = name;
        return node;
    };
    auto effect = [this](const std::wstring& name) {
        auto node = std::make_shared<PluginTreeNode>();
        node->kind = PluginTreeNode::Effect;
        auto plugin = Plugin(name, 0);
        // Held by the fixture as well, so the plug-in does not depend on the node tree, which ends
        // with this test.
        plugins.push_back(plugin);
        node->plugin = plugin;
        return node;
    };
    auto blur = category(L"Blur");
    blur->children = {effect(L"Gaussian"), category(L"Empty")};
    // "Hidden" goes with its nameless folder: it is not moved up to the parent.
    auto nameless = category(L"");
    nameless->children = {effect(L"Hidden")};
    auto hollow = category(L"Hollow");
    // "Hollow" has a child, but that child is empty, so emptiness has to be judged from the bottom
    // up.
    hollow->children = {category(L"Inner")};
    root->children = {blur, nameless, hollow, effect(L"Loose")};

    // The result counts effects and not folders: "Gaussian" and "Loose".
    EXPECT_EQ(model.AddPluginTree(Root(), root, 6000), 2);
    // The two fixed folders, "Blur" and "Loose", which puts "Blur" at row 2 and "Loose" at row 3.
    ASSERT_EQ(model.rowCount(), 4);
    const QModelIndex blurRow = model.index(2, 0);
    EXPECT_EQ(blurRow.data().toString(), "Blur");
    ASSERT_EQ(model.rowCount(blurRow), 1);
    EXPECT_EQ(model.index(0, 0, blurRow).data().toString(), "Gaussian");
    EXPECT_EQ(model.index(3, 0).data().toString(), "Loose");
}

TEST_F(EffectModel, RolesFlagsAndColumns)
{
    // The two spaces between the keywords are deliberate: splitting must not yield an empty key,
    // which would match every search.
    auto plugin = std::make_shared<BrowserPlugin>(L"Lens-Flare 90\u00B0", 0, 0, false, false, L"glow  light");
    const QModelIndex effect = Add(plugin);
    EXPECT_EQ(effect.data(EffectTreeItemModel::SearchKeysRole).toStringList(),
              (QStringList{"glow", "light", "Lens-Flare 90\u00B0", "Lens-Flare 90", "Lens Flare 90\u00B0"}));
    EXPECT_EQ(effect.data(EffectTreeItemModel::LabelRole).toString(), "Lens-Flare 90\u00B0");
    EXPECT_EQ(model.index(effect.row(), 2).data().toBool(), false);
    // 0xA5 is enabled, selectable, draggable and never having children (0x20 + 0x1 + 0x4 + 0x80).
    // The favourite column has 0xA3: editable (0x2) in place of draggable, because its star is an
    // editor.
    EXPECT_EQ(int(model.flags(effect)), 0xA5);
    EXPECT_EQ(int(model.flags(model.index(effect.row(), 2))), 0xA3);
    EXPECT_FALSE(model.hasChildren(effect));
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.columnCount(effect), 3);
    // In a tree model only the first column has children, so an index in another column reports no
    // columns below it.
    EXPECT_EQ(model.columnCount(model.index(effect.row(), 1)), 0);
    EXPECT_EQ(model.columnCount(model.index(effect.row(), 2)), 0);

    const QModelIndex preset = model.AddPreset(Root(), WritePreset("Wave.cvpr", "2D", ""), manager, true, 6000);
    ASSERT_TRUE(preset.isValid());
    // 0xA5 and the editable bit. The first column of a preset can be edited because a preset can
    // be renamed, whereas that of a plug-in effect cannot.
    EXPECT_EQ(int(model.flags(preset)), 0xA7);
    EXPECT_EQ(preset.data().toString(), "Wave");

    // The return value says nothing about success: the request is stored, as the next check shows.
    // It reads as set in the first column and not in the favourite column.
    EXPECT_FALSE(model.setData(effect, true, EffectTreeItemModel::RenameRequestedRole));
    EXPECT_TRUE(effect.data(EffectTreeItemModel::RenameRequestedRole).toBool());
    EXPECT_FALSE(model.index(effect.row(), 2).data(EffectTreeItemModel::RenameRequestedRole).toBool());
}

TEST_F(EffectModel, RenamingMovesThePresetFileAndReportsFalse)
{
    const QString path = WritePreset("Wave.cvpr", "3D", "");
    const QModelIndex preset = model.AddPreset(Root(), path, manager, true, 6000);
    ASSERT_TRUE(preset.isValid());
    QSignalSpy changed(&model, &EffectTreeItemModel::dataChanged);

    // setData() returns false for each rename in this test, whether it works or not. The label,
    // the file and the dataChanged signal tell the outcomes apart.
    EXPECT_FALSE(model.setData(preset, "Wave", Qt::EditRole)) << "its own name changes nothing";
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_FALSE(model.setData(preset, "Ripple", Qt::EditRole));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(folder.Path("user/Ripple.cvpr")));
    EXPECT_EQ(preset.data().toString(), "Ripple");
    // The row has to follow its file. With the old path, later steps such as removal or dragging
    // would aim at a file that is gone.
    EXPECT_EQ(model.PresetPathOfItem(Row(preset).get()), QDir::toNativeSeparators(folder.Path("user/Ripple.cvpr")));
    EXPECT_EQ(changed.count(), 1);

    // A taken name fails: nothing changes.
    WritePreset("Taken.cvpr", "3D", "");
    // The spy is emptied, so that a signal from the refused rename would not be mixed up with the
    // earlier one. "Taken" exists on disk but has no row, so the clash is with the file and not
    // with another item.
    changed.clear();
    EXPECT_FALSE(model.setData(preset, "Taken", Qt::EditRole));
    EXPECT_EQ(preset.data().toString(), "Ripple");
    EXPECT_TRUE(changed.isEmpty());

    const QModelIndex effect = Add(Plugin(L"Fx", 0));
    EXPECT_FALSE(model.setData(effect, "Other", Qt::EditRole));
    // A plug-in effect has no file to move, so its name stays.
    EXPECT_EQ(effect.data().toString(), "Fx");
}

TEST_F(EffectModel, PresetsAreListedUnderTheirFoldersWithUniqueIdentifiers)
{
    // Both presets are written with the same identifier, as happens when a preset file is copied.
    const QString id = QString::fromStdString(QvID::Generate().ToStdString());
    const QModelIndex first = model.AddPreset(Root(), WritePreset("a.cvpr", "3D", id), manager, true, 6000);
    const QString secondPath = WritePreset("deep/er/b.cvpr", "3D", id);
    const QModelIndex second = model.AddPreset(Root(), secondPath, manager, true, 6000);
    ASSERT_TRUE(first.isValid() && second.isValid());
    // The preset that is listed first keeps the identifier, so the order of the AddPreset() calls
    // decides which file is rewritten.
    EXPECT_EQ(model.EffectIDOfItem(Row(first).get()), QvID(id.toStdString().c_str()));
    EXPECT_NE(model.EffectIDOfItem(Row(second).get()), model.EffectIDOfItem(Row(first).get()))
        << "a taken identifier is rewritten";
    QFile file(secondPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(id.toUtf8())) << "and written into the file";
    // Its sub-folders were made as user folders.
    const auto deep = Row(second)->Parent();
    EXPECT_EQ(deep->Label(), "er");
    EXPECT_EQ(deep->Parent()->Label(), "deep");
    EXPECT_TRUE(model.IsUserFolder(deep.get()));

    // A rewrite that fails refuses the preset.
    const QString locked = WritePreset("locked/c.cvpr", "3D", id);
    // The folder loses its write permission as well as the file, so neither writing in place nor
    // replacing the file by a new one can succeed.
    QFile::setPermissions(folder.Path("user/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(locked, QFileDevice::ReadOwner);
    // Permission bits do not bind every account: an administrator may still write here. The check
    // is made only where the lock really holds.
    if (!QFileInfo(locked).isWritable()) {
        EXPECT_FALSE(model.AddPreset(Root(), locked, manager, true, 6000).isValid());
    }
    // The folder is made writable again so that its content can be deleted with the temp folder.
    QFile::setPermissions(folder.Path("user/locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Outside the user folder, unreadable: refused.
    zdtest::TempFolder elsewhere;
    QFile outside(elsewhere.Path("x.cvpr"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    // This preset is well formed, so the place where it lies is the one reason to refuse it.
    outside.write("<Preset Type=\"3D\" Version=\"1\"><DazezovPreset Version=\"1\"/></Preset>");
    outside.close();
    EXPECT_FALSE(model.AddPreset(Root(), elsewhere.Path("x.cvpr"), manager, true, 6000).isValid());
    QFile broken(folder.Path("user/broken.cvpr"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<Preset Type=");
    broken.close();
    EXPECT_FALSE(model.AddPreset(Root(), folder.Path("user/broken.cvpr"), manager, true, 6000).isValid());

    // Presets without identifier: the first keeps none in its file, the second gets one.
    model.ClearPresetIDs();
    const QString plainA = WritePreset("n1.cvpr", "3D", "");
    const QString plainB = WritePreset("n2.cvpr", "3D", "");
    const QModelIndex a = model.AddPreset(Root(), plainA, manager, true, 6000);
    const QModelIndex b = model.AddPreset(Root(), plainB, manager, true, 6000);
    ASSERT_TRUE(a.isValid() && b.isValid());
    // Two identifiers are in play. EffectIDOfItem() reports the one from the file, null here,
    // while ID() belongs to the row and is present in either case.
    EXPECT_TRUE(model.EffectIDOfItem(Row(a).get()).IsNull());
    EXPECT_FALSE(Row(a)->ID().IsNull()) << "the row has an identifier of its own";
    // The null identifier is already used by the first preset, so the second is treated like a
    // duplicate and receives a new one.
    EXPECT_FALSE(model.EffectIDOfItem(Row(b).get()).IsNull());
}

TEST_F(EffectModel, CompositeShotOnlyPresetsByEdition)
{
    struct Case {
        int edition;
        const char* label;
        bool unrestricted;
    };
    for (const Case& c : std::vector<Case>{{6000, "Shot [Layer only]", false}, {5000, "Shot", true}}) {
        // Both rounds list the same file name. Without this call the second round would meet the
        // identifier state of the first.
        model.ClearPresetIDs();
        Reset();
        const QModelIndex at =
            model.AddPreset(Root(), WritePreset("Shot.cvpr", "2D", "", true), manager, true, c.edition);
        ASSERT_TRUE(at.isValid());
        EXPECT_EQ(Row(at)->Label(), c.label);
        bool found = false;
        // Kind 4 holds the 2D presets. Asked without the layer-only restriction, it returns the
        // row in edition 5000 and leaves it out in edition 6000, in step with the label.
        for (const auto& row : model.ItemsOfKind(4, false, false))
            found = found || row == Row(at);
        EXPECT_EQ(found, c.unrestricted) << c.edition;
    }
}

TEST_F(EffectModel, FavouritesShowOnEveryLinkedCopy)
{
    const auto plugin = Plugin(L"Glow", 0);
    const QModelIndex primary = Add(plugin);
    const auto favoritesFolder = model.FavoritesFolder();
    QSignalSpy added(&model, &EffectTreeItemModel::DuplicateAdded);
    // The same row is passed twice. One copy in the folder and one DuplicateAdded signal show that
    // the repetition has no effect.
    model.ChangeFavorites({primary, primary}, true);
    ASSERT_EQ(favoritesFolder->Children().size(), 1u);
    ASSERT_EQ(added.count(), 1);
    const QModelIndex copy = model.IndexFromItem(favoritesFolder->Children()[0]);
    EXPECT_EQ(added[0][0].value<QModelIndex>(), copy);
    EXPECT_TRUE(model.index(primary.row(), 2).data().toBool());
    // The flag belongs to the effect and not to a row, so the original and the copy under
    // "Favorites" show the same value.
    EXPECT_TRUE(model.index(copy.row(), 2, copy.parent()).data().toBool());

    // Setting the flag through the copy signals column 2 of the primary row too.
    QSignalSpy changed(&model, &EffectTreeItemModel::dataChanged);
    EXPECT_TRUE(model.SetItemFavorite(copy, false));
    EXPECT_FALSE(model.index(primary.row(), 2).data().toBool());
    bool primarySignalled = false;
    // The first argument of dataChanged is the top left index. Views repaint only what is
    // signalled, so without this one the star of the original row would go on showing the old
    // state.
    for (const auto& args : changed)
        primarySignalled = primarySignalled || args[0].value<QModelIndex>() == model.index(primary.row(), 2);
    EXPECT_TRUE(primarySignalled);
    // The row at 0, 0 is the "Recents" folder.
    EXPECT_FALSE(model.SetItemFavorite(model.index(0, 0), true)) << "folders have no flag";

    // An unknown identifier is skipped, the rest of the change still applies.
    const auto other = Plugin(L"Other", 0);
    const QModelIndex second = Add(other);
    favourites->AddFavorites({QvID::Generate(), other->ID()});
    // Two rows are "Glow" and "Other". SetItemFavorite() above cleared the flag of "Glow" but left
    // its copy in the folder, and the generated identifier adds nothing. RemoveFavorites() below
    // is what takes the copy away.
    EXPECT_EQ(favoritesFolder->Children().size(), 2u);
    EXPECT_TRUE(model.index(second.row(), 2).data().toBool());

    favourites->RemoveFavorites({plugin->ID()});
    ASSERT_EQ(favoritesFolder->Children().size(), 1u);
    EXPECT_EQ(favoritesFolder->Children()[0]->Label(), "Other");

    // A rebuilt model marks the favourites it meets.
    Reset();
    const QModelIndex again = Add(other);
    EXPECT_TRUE(model.index(again.row(), 2).data().toBool());
    EXPECT_EQ(model.FavoritesFolder()->Children().size(), 1u);
}

TEST_F(EffectModel, RecentsFollowTheManager)
{
    // Six effects are one more than the list holds, so the last one has to push out the first.
    std::vector<std::shared_ptr<AbstractPlugin>> used;
    for (int i = 0; i < 6; ++i) {
        used.push_back(Plugin(L"E" + std::to_wstring(i), 0));
        Add(used.back());
    }
    const auto recents = model.RecentsFolder();
    QSignalSpy added(&model, &EffectTreeItemModel::DuplicateAdded);
    // Reads the children anew at each call, so it follows the folder through the steps below.
    auto labels = [&] {
        QStringList texts;
        for (const auto& child : recents->Children())
            texts << child->Label();
        return texts;
    };
    for (int i = 0; i < 6; ++i)
        favourites->AddRecent(used[i]->ID());
    // The newest comes first. Adding E0 to E5 in turn fills the five places with E0 to E4, and E5
    // then drives out E0.
    EXPECT_EQ(labels(), (QStringList{"E5", "E4", "E3", "E2", "E1"}));
    // Six signals for five remaining rows: each addition is announced, even if the row is removed
    // later.
    EXPECT_EQ(added.count(), 6);
    favourites->AddRecent(used[2]->ID());
    // An effect that is already listed moves to the front. It does not appear twice, and nothing
    // is pushed out.
    EXPECT_EQ(labels(), (QStringList{"E2", "E5", "E4", "E3", "E1"}));
    // An effect without a row pushes out the oldest and adds no row.
    favourites->AddRecent(QvID::Generate());
    // The unknown identifier uses one of the five places in the manager, so E1 drops out and four
    // rows are left.
    EXPECT_EQ(labels(), (QStringList{"E2", "E5", "E4", "E3"})) << "the oldest left, nothing was added";
    favourites->ClearRecents();
    EXPECT_TRUE(labels().isEmpty());
}

using Payload = std::pair<QString, QStringList>;

/// The formats of a drag and what each holds: one text, or a counted list.
std::vector<Payload> Read(const QMimeData* data, const QStringList& single)
{
    std::vector<Payload> read;
    const QString prefix = "application/kesp-effects-resource-";
    for (const QString& format : data->formats()) {
        QDataStream in(data->data(format));
        QStringList texts;
        // Cuts the format down to its kind. With version "3.1",
        // "application/kesp-effects-resource-audioeffect-componly-3.1" loses the prefix and then
        // the last four characters, the hyphen included, and leaves "audioeffect-componly".
        QString kind = format.mid(prefix.size());
        kind.chop(QCoreApplication::applicationVersion().size() + 1);
        // The data does not say which layout it has, so the caller names the kinds that hold one
        // bare text. The rest begin with a count.
        if (single.contains(kind)) {
            QString text;
            in >> text;
            texts << text;
        } else {
            // The type must be exactly 32 bits wide, because the stream reads as many bytes as the
            // variable has.
            qint32 count = 0;
            in >> count;
            for (qint32 i = 0; i < count; ++i) {
                QString text;
                in >> text;
                texts << text;
            }
        }
        // Bytes left over would mean that the payload holds more than its count says, or that the
        // wrong layout was read.
        EXPECT_TRUE(in.atEnd()) << format.toStdString();
        read.emplace_back(kind, texts);
    }
    // Sorted so that the comparison does not depend on the order in which the formats were added.
    // The expected list is sorted in the same way.
    std::sort(read.begin(), read.end());
    return read;
}

TEST_F(EffectModel, DragDataByKindOfRows)
{
    // Set before the first drag, because the version is part of each format name and Read() uses
    // its length to cut it off.
    QCoreApplication::setApplicationVersion("3.1");
    auto id = [](const std::shared_ptr<AbstractPlugin>& p) { return QString::fromStdString(p->ID().ToStdString()); };
    // The flags matter to the cases below: `visualShot` and `audioShot` are layer-only through the
    // two different bits, and `behavior` is both layer-only and text-only.
    const auto visual = Plugin(L"V", 0), visualShot = Plugin(L"VS", 0, 0x1), ofx = Plugin(L"O", 0, 0, true);
    const auto audio = Plugin(L"A", 1), audioShot = Plugin(L"AS", 1, 0x200000), audio2 = Plugin(L"A2", 1);
    const auto behavior = Plugin(L"B", 5, 0x201), transition = Plugin(L"T", 2), transition2 = Plugin(L"T2", 2);
    const auto geometry = Plugin(L"G", 4);
    std::map<std::shared_ptr<AbstractPlugin>, QModelIndex> at;
    for (const auto& p :
         {visual, visualShot, ofx, audio, audioShot, audio2, behavior, transition, transition2, geometry})
        at[p] = Add(p);
    const QModelIndex effect3d = model.AddEffect3D(Root(), kesp::pyxa::EffectGUID::Particle3DEffect);
    ASSERT_TRUE(effect3d.isValid());
    const QString visualText = WritePreset("vt.cvpr", "2D", "", false, true, false);
    // The last three arguments are layer-only, visual and audio content. This preset is layer-only
    // with audio alone, and `empty` has neither kind of content.
    const QString shotAudio = WritePreset("sa.cvpr", "2D", "", true, false, true);
    const QString plainVisual = WritePreset("pv.cvpr", "2D", "", false, true, false);
    const QString empty = WritePreset("e.cvpr", "2D", "", false, false, false);
    const QString threeD = WritePreset("t.cvpr", "3D", "");
    const QModelIndex pShotAudio = model.AddPreset(Root(), shotAudio, manager, true, 6000);
    const QModelIndex pPlain = model.AddPreset(Root(), plainVisual, manager, true, 6000);
    const QModelIndex pEmpty = model.AddPreset(Root(), empty, manager, true, 6000);
    const QModelIndex p3D = model.AddPreset(Root(), threeD, manager, true, 6000);
    ASSERT_TRUE(pShotAudio.isValid() && pPlain.isValid() && pEmpty.isValid() && p3D.isValid());
    (void)visualText;
    const QModelIndex folderRow = model.index(0, 0);
    const QString idText3D = QString::fromStdString(kesp::pyxa::EffectGUID::Particle3DEffect.ToStdString());
    const auto path = [&](const QModelIndex& i) { return model.PresetPathOfItem(Row(i).get()); };

    struct Case {
        const char* what;
        QModelIndexList rows;
        bool null;
        std::vector<Payload> payloads;
    };
    // Three outcomes are told apart: no data at all, data without formats, and data with payloads.
    // More than one transition, a 3D effect in company or effects of different kinds give a null
    // pointer. A folder or a preset without content gives an object with no format. For effects
    // one restricted row marks the whole list, so three audio effects with one layer-only among
    // them travel as "audioeffect-componly". Text-only wins over layer-only. Presets are split
    // instead, with one format for each content and restriction.
    const std::vector<Case> cases = {
        {"nothing", {}, true, {}},
        {"two transitions", {at[transition], at[transition2]}, true, {}},
        {"a 3D effect with anything", {effect3d, at[visual]}, true, {}},
        {"plain and OpenFX visual effects", {at[visual], at[ofx]}, true, {}},
        {"one transition", {at[transition]}, false, {{"visualtransition", {id(transition)}}}},
        {"one 3D effect", {effect3d}, false, {{"effect3d", {idText3D}}}},
        {"three audio effects, one layer-only",
         {at[audio], at[audioShot], at[audio2]},
         false,
         {{"audioeffect-componly", {id(audio), id(audioShot), id(audio2)}}}},
        {"two visual effects",
         {at[visual], at[visualShot]},
         false,
         {{"visualeffect-componly", {id(visual), id(visualShot)}}}},
        {"a text and layer-only behaviour effect", {at[behavior]}, false, {{"behavior-textonly", {id(behavior)}}}},
        {"a geometry effect", {at[geometry]}, false, {{"geometry", {id(geometry)}}}},
        {"a shot-only audio preset and a plain visual one",
         {pShotAudio, pPlain},
         false,
         {{"audiopreset-componly", {path(pShotAudio)}}, {"visualpreset", {path(pPlain)}}}},
        {"a preset without content", {pEmpty}, false, {}},
        {"a 3D preset", {p3D}, false, {{"preset3d", {path(p3D)}}}},
        {"a folder", {folderRow}, false, {}},
    };
    const QStringList single{"effect3d", "preset3d", "visualtransition", "audiotransition"};
    for (const Case& c : cases) {
        std::unique_ptr<QMimeData> data(model.mimeData(c.rows));
        if (c.null) {
            // This has to be settled first, since the checks below dereference the pointer.
            EXPECT_EQ(data, nullptr) << c.what;
            continue;
        }
        ASSERT_TRUE(data) << c.what;
        // Copied because the cases are const and the list has to be sorted for the comparison.
        auto expected = c.payloads;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Read(data.get(), single), expected) << c.what;
        for (const QString& format : data->formats())
            EXPECT_TRUE(format.endsWith("3.1")) << c.what;
    }
}

TEST_F(EffectModel, ActionStatesFollowTheSelection)
{
    const QModelIndex effect = Add(Plugin(L"Fx", 0));
    const QModelIndex effect3d = model.AddEffect3D(Root(), kesp::pyxa::EffectGUID::Particle3DEffect);
    const QModelIndex editable = model.AddPreset(Root(), WritePreset("e1.cvpr", "3D", ""), manager, true, 6000);
    const QModelIndex editable2 = model.AddPreset(Root(), WritePreset("e2.cvpr", "3D", ""), manager, true, 6000);
    // Written by hand because WritePreset() marks its files as editable, and this case needs
    // Editable="0".
    QFile fixed(folder.Path("user/f.cvpr"));
    ASSERT_TRUE(fixed.open(QIODevice::WriteOnly));
    fixed.write("<Preset Type=\"3D\" Version=\"1\" Editable=\"0\"><DazezovPreset Version=\"1\"/></Preset>");
    fixed.close();
    const QModelIndex locked = model.AddPreset(Root(), folder.Path("user/f.cvpr"), manager, true, 6000);
    ASSERT_TRUE(editable.isValid() && editable2.isValid() && locked.isValid() && effect3d.isValid());
    // Makes the 3D effect a favourite, so that its case below can expect both favourite actions.
    model.ChangeFavorites({effect3d}, true);
    const auto favouriteCopy = model.FavoritesFolder()->Children().at(0);

    DazezovActions actions(nullptr);
    // The order is that of the letters in `states`, so the two must change together. Within this
    // function the enumerator Add hides the Add() of the fixture from here on, which is why the
    // rows are made above.
    enum Entry { Export, Add, RemoveFav, About, Rename, Remove, Open, Reload, Import };
    auto action = [&](Entry e) -> QAction* {
        switch (e) {
        case Export: return actions.ExportPresetsAction();
        case Add: return actions.AddToFavoritesAction();
        case RemoveFav: return actions.RemoveFromFavoritesAction();
        case About: return actions.AboutAction();
        case Rename: return actions.RenameAction();
        case Remove: return actions.RemoveAction();
        case Open: return actions.OpenFileLocationAction();
        case Reload: return actions.ReloadAllPresetsAction();
        case Import: return actions.ImportPresetsAction();
        }
        return nullptr;
    };
    // Per entry: visible, and '-' hidden, 'e' enabled, 'd' disabled.
    struct Case {
        const char* what;
        std::vector<QModelIndex> rows;
        bool manage;
        std::string states; // Export Add RemoveFav About Rename Remove Open Reload Import
    };
    // Adjacent literals join into one string of nine letters. "ee-" "-" "eee" "ee" thus means:
    // export and add to favourites enabled, remove from favourites and about hidden, the three
    // file actions enabled, reload and import enabled. A preset that is not editable keeps its
    // file actions visible but disabled, and two presets leave only removal enabled among them.
    // Without `manage`, export, the file actions, reload and import are hidden. Mixing a preset
    // with an effect hides what applies to presets alone.
    const std::vector<Case> cases = {
        {"nothing",
         {},
         true,
         "-----"
         "--"
         "ee"},
        {"nothing, pop-up",
         {},
         false,
         "-----"
         "--"
         "--"},
        {"one editable preset",
         {editable},
         true,
         "ee-"
         "-"
         "eee"
         "ee"},
        {"a preset that is not editable",
         {locked},
         true,
         "-e-"
         "-"
         "ddd"
         "ee"},
        {"two editable presets",
         {editable, editable2},
         true,
         "ee-"
         "-"
         "ded"
         "ee"},
        {"one editable preset, pop-up",
         {editable},
         false,
         "-e-"
         "-"
         "---"
         "--"},
        {"a plug-in effect",
         {effect},
         true,
         "-e-"
         "e"
         "---"
         "ee"},
        {"a favourite 3D effect",
         {effect3d},
         true,
         "-ee"
         "-"
         "---"
         "ee"},
        {"a preset, then an effect",
         {editable, effect},
         true,
         "-e-"
         "-"
         "---"
         "ee"},
    };
    for (const Case& c : cases) {
        std::vector<std::shared_ptr<TreeItem>> rows;
        for (const QModelIndex& i : c.rows)
            rows.push_back(Row(i));
        // The same `actions` object serves all cases in turn, so each update has to set every
        // state again and not rely on what the previous case left.
        model.UpdateActions(actions, rows, c.manage);
        std::string states;
        // Hidden is tested first, so a hidden action gives '-' whether or not it is enabled.
        for (Entry e : {Export, Add, RemoveFav, About, Rename, Remove, Open, Reload, Import})
            states += !action(e)->isVisible() ? '-' : action(e)->isEnabled() ? 'e' : 'd';
        EXPECT_EQ(states, c.states) << c.what;
    }
    // A preset copy inside "Favorites" is no preset file row.
    model.ChangeFavorites({editable}, true);
    // The copy of the 3D effect is already in the folder, so the preset just added is the last
    // child. Renaming is offered at the file's own row and not at the copy, where only its place
    // among the favourites can be changed.
    model.UpdateActions(actions, {model.FavoritesFolder()->Children().back()}, true);
    EXPECT_FALSE(actions.RenameAction()->isVisible());
    EXPECT_TRUE(actions.RemoveFromFavoritesAction()->isVisible());
    // actions() also returns separators if the menu has them, so the number covers more than the
    // nine actions checked above.
    EXPECT_EQ(actions.Menu()->actions().size(), 14);
    (void)favouriteCopy;
}

} // namespace
