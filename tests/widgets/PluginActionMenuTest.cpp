/*
 * Fills plug-in menus from small hand-made managers and compares the entries, labels, icons and
 * signals. TreeManager supplies the folder tree that the menu walks and the flat list in which
 * identifiers are looked up, and MenuPlugin supplies the traits that labels and icons depend on.
 * Recents and favourites come from a favourites manager whose signals keep a populated menu up to
 * date. That manager reads its lists from the stored settings when it is built, so FreshFavourites
 * empties them first and keeps one test's entries out of the next.
 */
#include "dazezov/PluginActionMenu.h"
#include "common/EffectMenuTree.h"
#include "widgets/MenuUtilities.h"

#include "common/KespSignals.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/testing/TestPluginManager.h"

#include <QAction>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using kesp::ledra::AbstractPlugin;
using kesp::ui::effects::DazezovFavoritesManager;
using qvtl::QvID;

namespace {

/// A plug-in with every trait the menus read.
class MenuPlugin : public AbstractPlugin, public EffectMenuPlugin {
public:
    // The type is kept as a plain number because the menus also use codes above those that are
    // cast to PluginType.
    MenuPlugin(const std::wstring& name, int typeCode, std::uint32_t flags = 0)
        : m_name(name)
        , m_type(typeCode)
        , m_flags(flags)
    {
    }
    // Each plug-in relies on its default-constructed identifier being a new one. If two were
    // equal, FindPlugin would return the first for both.
    QvID ID() const override { return m_id; }
    std::wstring Name() const override { return m_name; }
    // Codes up to 3 are cast as they stand, and larger ones report VisualEffect. A plug-in made
    // with 4 is thus a VisualEffect by Type(), while TypeCode() still says 4.
    PluginType Type() const override { return m_type <= 3 ? static_cast<PluginType>(m_type) : VisualEffect; }
    unsigned Version() const override { return 1; }
    std::uint32_t Flags() const override { return m_flags; }
    // Null means that the plug-in has no icon of its own. Otherwise the pointer leads into this
    // object and is valid for as long as the object lives.
    const QIcon* Icon() const override { return ownIcon.isNull() ? nullptr : &ownIcon; }
    bool IsAePlugin() const override { return ae; }
    bool IsOfxPlugin() const override { return ofx; }
    int TypeCode() const override { return m_type; }

    // Open for the tests to set after construction, as the icon test does.
    QIcon ownIcon;
    bool ae = false;
    bool ofx = false;

private:
    QvID m_id;
    std::wstring m_name;
    int m_type;
    std::uint32_t m_flags;
};

/// A plug-in manager with its own menu tree and host edition.
class TreeManager : public kesp::ledra::testkit::TestPluginManager, public EffectMenuSource {
public:
    std::shared_ptr<EffectMenuNode> root = std::make_shared<EffectMenuNode>();
    // In the order of the Add calls, whatever the folder, so tests can pick a plug-in by index.
    std::vector<std::shared_ptr<AbstractPlugin>> plugins;
    // At this edition the menu leaves out the layer-only label. The label test lowers the value to
    // bring it back.
    int hostEdition = 2500;

    // Enters the plug-in twice, in the flat list for FindPlugin and as a node under the parent for
    // the menu. With just one of the two, an entry would be missing from the tree or could not be
    // found by its identifier. The plug-in is returned so that a test can take its identifier.
    std::shared_ptr<MenuPlugin> Add(const std::shared_ptr<EffectMenuNode>& parent, const std::wstring& name, int type,
                                    std::uint32_t flags = 0)
    {
        auto plugin = std::make_shared<MenuPlugin>(name, type, flags);
        plugins.push_back(plugin);
        auto node = std::make_shared<EffectMenuNode>();
        node->kind = EffectMenuNode::Effect;
        node->name = name;
        node->plugin = plugin;
        parent->children.push_back(node);
        return plugin;
    }
    // Adds an empty node and returns it as the parent for further calls. The kind can be Group
    // instead, whose entries the menu shows in place, without a submenu.
    std::shared_ptr<EffectMenuNode> Folder(const std::shared_ptr<EffectMenuNode>& parent, const std::wstring& name,
                                           int kind = EffectMenuNode::Folder)
    {
        auto node = std::make_shared<EffectMenuNode>();
        node->kind = kind;
        node->name = name;
        parent->children.push_back(node);
        return node;
    }

    // Gives null for an unknown identifier, which the favourites test relies on to have an entry
    // skipped.
    std::shared_ptr<AbstractPlugin> FindPlugin(const QvID& id) const override
    {
        for (const auto& plugin : plugins) {
            if (plugin->ID() == id)
                return plugin;
        }
        return nullptr;
    }
    std::vector<std::shared_ptr<AbstractPlugin>> Plugins() const override { return plugins; }
    std::shared_ptr<EffectMenuNode> EffectMenuRoot() const override { return root; }
    int HostEdition() const override { return hostEdition; }
};

// Separators appear as "|", so one list comparison covers both the entries and the way they are
// divided. Submenus appear by title alone.
QStringList Texts(const QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QString("|") : action->text());
    return texts;
}

// The sync writes the removal out at once, so it does not wait for the event loop.
void ForgetStoredFavourites()
{
    QSettings settings;
    settings.remove("Plugins");
    settings.sync();
}

// The lists are emptied before the manager is built, because it reads them then. It also gets a
// signal hub of its own, so nothing from another test reaches it.
std::shared_ptr<DazezovFavoritesManager> FreshFavourites()
{
    ForgetStoredFavourites();
    kesp::ui::common::KespUserPref::SetValue("Dazezov", "Favorites", QStringList());
    kesp::ui::common::KespUserPref::SetValue("Dazezov", "Recents", QStringList());
    return std::make_shared<DazezovFavoritesManager>(std::make_shared<KespSignals>());
}

QvID DataID(QAction* action) { return action->data().value<MenuUtilities::ActionData>().pluginID; }

} // namespace

TEST(PluginActionMenu, EmptyManagerGivesDisabledPlaceholders)
{
    auto manager = std::make_shared<TreeManager>();
    PluginActionMenu menu;
    EXPECT_EQ(menu.title(), "New Effect");
    menu.Populate(manager, FreshFavourites(), PluginActionMenu::kEffectsMask);
    // The two submenus stay in place even when empty, and a placeholder stands where the effects
    // would be.
    EXPECT_EQ(Texts(&menu), (QStringList{"Recents", "|", "Favorites", "|", "<None>"}));
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
}

TEST(PluginActionMenu, TestKitManagerShowsItsEffectsButNotItsTransitions)
{
    // The test kit's manager is used as it comes, with no EffectMenuNode tree set up here.
    auto manager = std::make_shared<kesp::ledra::testkit::TestPluginManager>();
    PluginActionMenu menu;
    menu.Populate(manager, FreshFavourites(), PluginActionMenu::kEffectsMask);
    EXPECT_EQ(Texts(&menu), (QStringList{"Recents", "|", "Favorites", "|", "Test Blur"}));
    // The effects follow the fixed entries, so the single effect is the last action.
    QAction* blur = menu.actions().last();
    EXPECT_EQ(blur->property("slot").toString(), "insertEffect()");
    EXPECT_EQ(blur->property("id").toString(),
              QString::fromStdString(kesp::ledra::testkit::TestPluginManager::BlurID.ToStdString()));
    EXPECT_EQ(blur->data().value<MenuUtilities::ActionData>().pluginType, 0);

    QSignalSpy inserted(&menu, &PluginActionMenu::InsertInstance);
    blur->trigger();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][0].value<QvID>(), kesp::ledra::testkit::TestPluginManager::BlurID);

    PluginActionMenu transitions;
    // A null favourites manager is accepted. The mask built from type 2 lets the transition
    // through that the effects mask held back above.
    transitions.Populate(manager, nullptr, PluginActionMenu::KindBit(2));
    EXPECT_EQ(Texts(&transitions).last(), "Test Dissolve");
}

TEST(PluginActionMenu, TreeFoldersMaskAmpersandsAndSuffixes)
{
    auto manager = std::make_shared<TreeManager>();
    auto blur = manager->Folder(manager->root, L"Blur & Sharpen");
    manager->Add(blur, L"Gaussian & Box", 0);
    auto nested = manager->Folder(blur, L"More");
    manager->Add(nested, L"Radial", 0);
    // The folder's one entry has type 2, which the effects mask leaves out, so the folder itself
    // must not appear either.
    manager->Add(manager->Folder(manager->root, L"Transitions"), L"Dissolve", 2);
    // A folder without a name is dropped together with what it holds, so this text is not expected
    // anywhere below.
    manager->Add(manager->Folder(manager->root, L""), L"Under an empty folder", 0);
    // A group is no submenu: its name is ignored and "Grouped" lands among the top-level entries.
    auto group = manager->Folder(manager->root, L"ignored group name", EffectMenuNode::Group);
    manager->Add(group, L"Grouped", 1);
    manager->Add(manager->root, L"Text Warp", 0, EffectMenuPlugin::TextOnly);
    // Both layer-only flags are set, yet at edition 2500 the label is just "Old [Deprecated]".
    manager->Add(manager->root, L"Old", 0,
                 EffectMenuPlugin::LayerOnly | EffectMenuPlugin::LayerOnlyAlternative | EffectMenuPlugin::Deprecated);
    manager->Add(manager->root, L"Old Text", 0, EffectMenuPlugin::TextOnly | EffectMenuPlugin::Deprecated);
    manager->Add(manager->root, L"Extrude", 4);
    manager->Add(manager->root, L"Follow", 5);

    PluginActionMenu menu;
    menu.Populate(manager, FreshFavourites(), PluginActionMenu::kEffectsMask);
    EXPECT_EQ(Texts(&menu),
              (QStringList{"Recents", "|", "Favorites", "|", "Blur && Sharpen", "Grouped", "Text Warp [Text only]",
                           "Old [Deprecated]", "Old Text [Text only] [Deprecated]", "Extrude", "Follow"}));
    // Index 4 is the first tree entry, after Recents, a separator, Favorites and a second
    // separator.
    QMenu* blurMenu = menu.actions()[4]->menu();
    ASSERT_TRUE(blurMenu);
    const int submenus = menu.findChildren<QMenu*>().size();
    // Filling the menu again must delete the old submenus and not just take them out, or the count
    // of child menus would grow.
    menu.Populate(manager, FreshFavourites(), PluginActionMenu::kEffectsMask);
    EXPECT_EQ(menu.findChildren<QMenu*>().size(), submenus) << "a rebuild leaves no submenu of the last one";
    // Fetched again, because the earlier pointer belonged to the submenu that the rebuild deleted.
    blurMenu = menu.actions()[4]->menu();
    EXPECT_EQ(Texts(blurMenu), (QStringList{"Gaussian && Box", "More"}));

    QSignalSpy inserted(&menu, &PluginActionMenu::InsertInstance);
    QAction* radial = blurMenu->actions()[1]->menu()->actions()[0];
    radial->trigger();
    ASSERT_EQ(inserted.count(), 1) << "an entry two folders deep reaches the menu once";
    // Index 1 is "Radial", the second plug-in added, although it lies in a nested folder.
    EXPECT_EQ(inserted[0][0].value<QvID>(), manager->plugins[1]->ID());
    // Index 5 is "Grouped", the entry right after the Blur folder. One more signal makes 2, while
    // an entry wired up twice would give 3.
    menu.actions()[5]->trigger();
    EXPECT_EQ(inserted.count(), 2) << "a top-level entry is reported once";
}

TEST(PluginActionMenu, LabelsOfOtherHostEditions)
{
    auto manager = std::make_shared<TreeManager>();
    manager->hostEdition = 2200;
    // Either layer-only flag gives the same label, and layer and text together merge into "[Text
    // Layer only]" instead of two marks. The deprecated mark comes last.
    const struct {
        std::uint32_t flags;
        const char* label;
    } rows[] = {
        {0, "Fx"},
        {EffectMenuPlugin::LayerOnly, "Fx [Layer only]"},
        {EffectMenuPlugin::LayerOnlyAlternative, "Fx [Layer only]"},
        {EffectMenuPlugin::LayerOnly | EffectMenuPlugin::TextOnly, "Fx [Text Layer only]"},
        {EffectMenuPlugin::TextOnly, "Fx [Text only]"},
        {EffectMenuPlugin::LayerOnly | EffectMenuPlugin::Deprecated, "Fx [Layer only] [Deprecated]"},
    };
    PluginActionMenu menu;
    // EffectLabel is handed a name and a plug-in but no edition, so the menu must first be given
    // the manager that knows it.
    menu.Populate(manager, nullptr, PluginActionMenu::kEffectsMask);
    for (const auto& row : rows)
        EXPECT_EQ(menu.EffectLabel("Fx", MenuPlugin(L"Fx", 0, row.flags)), row.label) << row.flags;
}

TEST(PluginActionMenu, IconsByTraitsThenType)
{
    // Brings each icon to the same size and pixel format, so that equal pictures compare equal.
    const auto image = [](const QIcon& icon) {
        return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // The file's picture as a pixmap, as the icon holds it (its soft edges pass through the
    // pixmap's premultiplied pixels).
    const auto resource = [](const char* name) {
        return QPixmap(QString(":/images/images/%1.png").arg(name)).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // This plug-in has its own icon, the ae flag and a type with a picture. The red square must
    // win over both others.
    MenuPlugin own(L"own", 1);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    own.ownIcon = QIcon(red);
    own.ae = true;
    // With both flags set, ae comes before ofx, and the audio picture of type 1 is not used.
    MenuPlugin ae(L"ae", 1);
    ae.ae = true;
    ae.ofx = true;
    // Type 4 has a picture of its own, but the ofx flag goes first.
    MenuPlugin ofx(L"ofx", 4);
    ofx.ofx = true;
    EXPECT_EQ(image(PluginActionMenu::EffectIcon(own)), red.toImage().convertToFormat(QImage::Format_ARGB32));
    const struct {
        const MenuPlugin* plugin;
        const char* file;
    } rows[] = {
        {&ae, "effect-ae-plugin"},
        {&ofx, "effect-ofx-plugin"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(image(PluginActionMenu::EffectIcon(*row.plugin)), resource(row.file)) << row.file;
    // Without an icon or a flag the type code decides. Types 0 and 2 share one picture.
    const struct {
        int type;
        const char* file;
    } types[] = {{0, "effect-2d-plugin"},
                 {1, "effect-audio"},
                 {2, "effect-2d-plugin"},
                 {4, "effect-geometry-plugin"},
                 {5, "effect-behavior-plugin"}};
    for (const auto& row : types) {
        // A missing picture would load as a null image, and two null images compare equal, so the
        // check below could pass without comparing anything.
        ASSERT_FALSE(resource(row.file).isNull()) << row.file;
        EXPECT_EQ(image(PluginActionMenu::EffectIcon(MenuPlugin(L"x", row.type))), resource(row.file)) << row.type;
    }
}

TEST(PluginActionMenu, RecentsFollowTheManagerNewestFirst)
{
    auto manager = std::make_shared<TreeManager>();
    std::vector<QvID> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(manager->Add(manager->root, L"E" + std::to_wstring(i), 0)->ID());
    // Type 2 lies outside the effects mask. It serves below as a recent item that this menu must
    // not show.
    auto transition = manager->Add(manager->root, L"T", 2);
    auto favourites = FreshFavourites();
    favourites->AddRecent(ids[0]);
    favourites->AddRecent(ids[1]);

    PluginActionMenu menu;
    menu.Populate(manager, favourites, PluginActionMenu::kEffectsMask);
    // With a second connection, each change of the recents would be handled twice.
    menu.Populate(manager, favourites, PluginActionMenu::kEffectsMask); // a rebuild keeps one connection
    QMenu* recents = menu.RecentsMenu();
    EXPECT_EQ(Texts(recents), (QStringList{"E1", "E0"}));
    EXPECT_TRUE(recents->isEnabled());

    // Reset by hand, so that a later true can come only from a change made after this point.
    recents->setProperty("hasChangedContents", false);
    favourites->AddRecent(ids[1]);
    EXPECT_EQ(Texts(recents), (QStringList{"E1", "E0"})) << "the most recent one changes nothing";
    EXPECT_FALSE(recents->property("hasChangedContents").toBool());
    // E0 is already in the list, so it moves from second place to the front and is not added
    // again.
    favourites->AddRecent(ids[0]);
    EXPECT_EQ(Texts(recents), (QStringList{"E0", "E1"}));
    EXPECT_TRUE(recents->property("hasChangedContents").toBool());
    // Starting from E0, E1, the additions E2 to E4 fill the list to five. E5 is the sixth, and E1,
    // now the oldest, drops out.
    for (int i = 2; i < 6; ++i)
        favourites->AddRecent(ids[i]);
    EXPECT_EQ(Texts(recents), (QStringList{"E5", "E4", "E3", "E2", "E0"})) << "the sixth pushes the oldest out";
    favourites->AddRecent(transition->ID());
    // The transition takes one of the five places and pushes E0 out, so the four left to show are
    // E5, E4, E3 and E2.
    EXPECT_EQ(Texts(recents).size(), 4) << "a transition is recorded but not shown in an effect menu";

    QSignalSpy inserted(&menu, &PluginActionMenu::InsertInstance);
    recents->actions()[1]->trigger();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][0].value<QvID>(), DataID(recents->actions()[1]));

    favourites->ClearRecents();
    EXPECT_TRUE(recents->actions().isEmpty());
    EXPECT_FALSE(recents->isEnabled());
}

TEST(PluginActionMenu, FavouritesFollowTheManagerAndPersist)
{
    auto manager = std::make_shared<TreeManager>();
    const QvID a = manager->Add(manager->root, L"A", 0)->ID();
    const QvID b = manager->Add(manager->root, L"B", 5)->ID();
    // An identifier that belongs to no plug-in in the manager.
    const QvID unknown;
    auto favourites = FreshFavourites();
    favourites->AddFavorites({a});

    PluginActionMenu menu;
    menu.Populate(manager, favourites, PluginActionMenu::kEffectsMask);
    QMenu* list = menu.FavoritesMenu();
    EXPECT_EQ(Texts(list), QStringList{"A"});
    EXPECT_TRUE(list->isEnabled());

    QSignalSpy changed(favourites.get(), &DazezovFavoritesManager::FavoritesChanged);
    // Of the three, a is a favourite already, so b and the unknown one are announced. The menu
    // then shows just b as new, since it finds no plug-in for the other.
    favourites->AddFavorites({a, b, unknown});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<qvtl::QvList<QvID>>().size(), 2u) << "only new favourites are announced";
    EXPECT_EQ(Texts(list), (QStringList{"A", "B"})) << "an unknown identifier is skipped";

    QSignalSpy inserted(&menu, &PluginActionMenu::InsertInstance);
    list->actions()[1]->trigger();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][0].value<QvID>(), b);

    // Called directly and not through the manager, to show that removing an identifier without an
    // entry leaves the menu as it is.
    menu.UpdateFavorites({unknown}, DazezovFavoritesManager::FavoriteRemoved);
    EXPECT_EQ(Texts(list), (QStringList{"A", "B"}));
    favourites->RemoveFavorites({a, b});
    // The manager still holds the unknown identifier at this point, but with nothing to show the
    // menu is empty and disabled.
    EXPECT_TRUE(list->actions().isEmpty());
    EXPECT_FALSE(list->isEnabled());

    favourites->AddFavorites({b});
    favourites->AddRecent(a);
    // A second manager, built while the first is still alive, sees just what was stored. The
    // unknown identifier comes first because it stayed when a and b were removed, and b was added
    // after it.
    DazezovFavoritesManager reread(std::make_shared<KespSignals>());
    ASSERT_EQ(reread.Favorites().size(), 2u) << "the manager keeps identifiers no plug-in answers to";
    EXPECT_EQ(reread.Favorites()[0], unknown);
    EXPECT_EQ(reread.Favorites()[1], b);
    ASSERT_EQ(reread.Recents().size(), 1u);
    EXPECT_EQ(reread.Recents()[0], a);
}

TEST(DazezovFavoritesManager, DamagedStoredListsKeepTheReadableIdentifiers)
{
    const QvID good;
    ForgetStoredFavourites();
    // Stored before the manager is built, as it reads its lists then. Of the four entries one
    // survives, so an unreadable entry costs itself and not the rest of the list.
    kesp::ui::common::KespUserPref::SetValue("Dazezov", "Recents",
                                             QStringList{"not an id", QString::fromStdString(good.ToStdString()), "",
                                                         "00000000-0000-0000-0000-000000000000"});
    DazezovFavoritesManager manager(std::make_shared<KespSignals>());
    ASSERT_EQ(manager.Recents().size(), 1u);
    EXPECT_EQ(manager.Recents()[0], good);
}
