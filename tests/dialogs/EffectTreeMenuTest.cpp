#include "dialogs/EffectTreeMenu.h"

#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/plugin/EffectMenuInterfaces.h"
#include "engines/ledra/testing/TestPlugin.h"

#include "common/KespSignals.h"
#include "common/QvIDMetaType.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "common/settings/EditionConstants.h"
#include "dazezov/DazezovActions.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using kesp::ui::common::EffectTreeMenu;

namespace {

/// A plug-in manager holding the plug-ins it is given.
class ListedPlugins : public kesp::ledra::AbstractPluginManager {
public:
    explicit ListedPlugins(std::vector<std::shared_ptr<kesp::ledra::AbstractPlugin>> plugins)
        : m_plugins(std::move(plugins))
    {
    }
    // Lookups, missing plug-ins and the project are stubs; the list itself and the finished
    // loading are what the menu is given to work with.
    std::shared_ptr<kesp::ledra::AbstractPlugin> FindPlugin(const qvtl::QvID&) const override { return nullptr; }
    // Null entries are handed on as they were given, so the callers have to skip them.
    std::vector<std::shared_ptr<kesp::ledra::AbstractPlugin>> Plugins() const override { return m_plugins; }
    bool HasFinishedLoading() const override { return true; }
    void ClearMissingPlugins() override { }
    void AddMissingPlugin(const std::wstring&) override { }
    std::vector<std::wstring> MissingPlugins() const override { return {}; }
    std::shared_ptr<kesp::ledra::Project> CurrentProject() const override { return nullptr; }
    void SetProject(const std::shared_ptr<kesp::ledra::Project>&) override { }

private:
    std::vector<std::shared_ptr<kesp::ledra::AbstractPlugin>> m_plugins;
};

// Every call makes a new ID, so a test that needs a plug-in's ID has to keep the returned pointer.
std::shared_ptr<kesp::ledra::AbstractPlugin> Plugin(const wchar_t* name)
{
    return std::make_shared<kesp::ledra::testkit::TestPlugin>(qvtl::QvID::Generate(), name,
                                                              kesp::ledra::AbstractPlugin::VisualEffect, 1);
}

} // namespace

/// A manager whose menu has two categories: "Soft" (the plug-ins whose name holds "lur") and
/// "Other" (the rest), as the effect runtime's own manager lists them.
class CategorisedPlugins : public ListedPlugins, public kesp::ledra::EffectMenuSource {
public:
    using ListedPlugins::ListedPlugins;
    // Builds a new tree on each call: a root group, two folders below it, and the effects as
    // leaves that carry their plug-in.
    std::shared_ptr<kesp::ledra::EffectMenuNode> EffectMenuRoot() const override
    {
        using Node = kesp::ledra::EffectMenuNode;
        auto root = std::make_shared<Node>();
        root->kind = Node::Group;
        // A folder is added even if no plug-in falls into it, and Soft comes before Other.
        for (const wchar_t* category : {L"Soft", L"Other"}) {
            auto folder = std::make_shared<Node>();
            folder->kind = Node::Folder;
            folder->name = category;
            for (const auto& plugin : Plugins()) {
                // Skips a plug-in when "its name holds lur" and "this is Soft" disagree. "Blur 10"
                // gives true != true in Soft and is kept, then true != false in Other and is
                // skipped. The null test has to come first, because Name() is called on the
                // pointer.
                if (!plugin
                    || (plugin->Name().find(L"lur") != std::wstring::npos) != (category == std::wstring(L"Soft")))
                    continue;
                auto node = std::make_shared<Node>();
                node->kind = Node::Effect;
                node->name = plugin->Name();
                node->plugin = plugin;
                folder->children.push_back(node);
            }
            root->children.push_back(folder);
        }
        return root;
    }
    int HostEdition() const override { return 2500; }
};

// A null name becomes a null plug-in, which lets a test put a gap into the list.
std::shared_ptr<CategorisedPlugins> Plugins(const std::vector<const wchar_t*>& names)
{
    std::vector<std::shared_ptr<kesp::ledra::AbstractPlugin>> plugins;
    for (const wchar_t* name : names)
        plugins.push_back(name ? Plugin(name) : nullptr);
    return std::make_shared<CategorisedPlugins>(plugins);
}

// Holds a menu already built from nine entries, without a report queue or a favourites manager.
// Tests that need either of those build their own menu. The menu is declared after the hub and the
// plug-ins, so it is destroyed before the fixture lets go of them.
class EffectTreeMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One of the nine entries is null, which leaves eight effects. "Blur 10" and "blur 2" go
        // to Soft and the other six to Other.
        plugins =
            Plugins({L"Glow", L"Blur 10", nullptr, L"blur 2", L"Sharpen", L"Tint", L"Vignette", L"Wave", L"Zoom"});
        count = menu.Rebuild({}, plugins, hub, nullptr, nullptr);
    }
    // Prepares, shows and focuses the menu. The target is set again on each call because closing
    // the menu clears it. A failed ASSERT here returns from this helper only, and the calling test
    // goes on.
    void Show()
    {
        menu.Prepare({}, target, true, false);
        menu.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        // Key events need an active window and a focused field, which a window manager may not
        // grant by itself.
        QApplication::setActiveWindow(&menu);
        menu.SearchField()->setFocus();
    }
    // Text of the first selected row, or an empty string with nothing selected. Folders count as
    // rows, so the result may be a category name.
    QString Selected() const
    {
        const QModelIndexList rows = menu.Tree()->selectionModel()->selectedRows(0);
        return rows.isEmpty() ? QString() : rows.first().data().toString();
    }
    // Keys go to the search field and not to the tree, as they would while a user types; the menu
    // has to act on them from there.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(menu.SearchField(), Qt::Key(key), modifiers);
    }

    std::shared_ptr<kesp::ui::common::KespSignals> hub = std::make_shared<kesp::ui::common::KespSignals>();
    std::shared_ptr<CategorisedPlugins> plugins;
    const qvtl::QvID target = qvtl::QvID::Generate();
    EffectTreeMenu menu;
    int count = 0;
};

TEST_F(EffectTreeMenuTest, ListsThePluginsAndTypingSelectsTheFirstMatchingEffect)
{
    // The null entry is neither listed nor counted.
    EXPECT_EQ(count, 8);
    EXPECT_EQ(menu.ShownEffects().size(), 8);
    Show();
    QElapsedTimer typing;
    typing.start();
    // Upper case on purpose: it has to find both "Blur 10" and "blur 2", so the match ignores
    // case.
    QTest::keyClicks(menu.SearchField(), "BLUR");
    QCoreApplication::processEvents();
    // On a loaded machine typing alone may outlast the wait; only a quick run can see it.
    if (typing.elapsed() < 200) {
        EXPECT_EQ(menu.ShownEffects().size(), 8) << "the search waits 250 ms after the last key";
    }
    // Polls for up to 20 s, so a slow machine passes late instead of failing, while a quick one
    // goes on at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.ShownEffects().size() == 2; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Selected().isEmpty(); }, 20000));
    EXPECT_TRUE(Selected().contains(QStringLiteral("lur"), Qt::CaseInsensitive))
        << "an effect, never its category: " << Selected().toStdString();

    // Preparing with codes that match nothing shows every row again; the target is kept.
    menu.SearchField()->clear();
    menu.Prepare({0, 77}, target, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.ShownEffects().size() == 8; }, 20000));
    EXPECT_EQ(menu.TargetID(), target);
    // The search field's clear button fades out on an animation that frees itself once done.
    QTest::qWait(400);
}

TEST_F(EffectTreeMenuTest, ArrowKeysMoveTheSelection)
{
    Show();
    // With both folders open, the arrow keys can reach the effects and not just the categories.
    menu.Tree()->expandAll();
    const QStringList shown = menu.ShownEffects();
    ASSERT_EQ(shown.size(), 8);
    Key(Qt::Key_Down);
    const QString first = Selected();
    EXPECT_FALSE(first.isEmpty()) << "Down with nothing selected takes the first row";
    // Without this, Up would move from the row chosen by Down and not start from an empty
    // selection.
    menu.Tree()->selectionModel()->clearSelection();
    Key(Qt::Key_Up);
    const QString last = Selected();
    EXPECT_FALSE(last.isEmpty()) << "Up with nothing selected takes the last row";
    EXPECT_NE(first, last);

    menu.Tree()->selectionModel()->clearSelection();
    Key(Qt::Key_Down);
    const QModelIndex start = menu.Tree()->selectionModel()->selectedRows(0).first();
    Key(Qt::Key_Down, Qt::ShiftModifier);
    QModelIndex expected = start;
    // Counts visible rows, crossing from a folder into its children and out again, as the keys do.
    // Starting at row 0, Shift+Down lands on row 5, and Shift+Ctrl+Down then on row 6.
    for (int i = 0; i < 5; ++i)
        expected = menu.Tree()->indexBelow(expected);
    EXPECT_EQ(Selected(), expected.data().toString()) << "Shift+Down moves 5 rows";
    Key(Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Selected(), menu.Tree()->indexBelow(expected).data().toString()) << "Shift+Ctrl+Down moves 1";
}

TEST_F(EffectTreeMenuTest, ReturnInsertsOntoTheTargetAndClosesUnlessPinned)
{
    // Collects every insertion of the test, so the counts below run on across both times the menu
    // is opened.
    std::vector<std::pair<kesp::ledra::PluginPtr, qvtl::QvID>> inserted;
    QObject::connect(
        hub.get(), &kesp::ui::common::KespSignals::InsertEffectOnTimeline,
        [&](const kesp::ledra::PluginPtr& plugin, const qvtl::QvID& id) { inserted.emplace_back(plugin, id); });
    Show();
    // Steps down to the folder without assuming its place among the rows. The bound of six ends
    // the loop if it never turns up, and the ASSERT then reports it.
    for (int i = 0; i < 6 && Selected() != QStringLiteral("Soft"); ++i)
        Key(Qt::Key_Down);
    ASSERT_EQ(Selected(), QStringLiteral("Soft"));
    // The state is noted and not assumed, since the folder may start open or closed. The selection
    // stays on it after Return, so the same query works again.
    const bool open = menu.Tree()->isExpanded(menu.Tree()->selectionModel()->selectedRows(0).first());
    Key(Qt::Key_Return);
    EXPECT_NE(menu.Tree()->isExpanded(menu.Tree()->selectionModel()->selectedRows(0).first()), open)
        << "Return on a folder opens or closes it";
    EXPECT_TRUE(inserted.empty());
    // The toggle may have closed the folder. It has to be open for the next Down to land on its
    // first effect and not on the next folder.
    if (!menu.Tree()->isExpanded(menu.Tree()->selectionModel()->selectedRows(0).first()))
        Key(Qt::Key_Return);
    Key(Qt::Key_Down);
    const QString chosen = Selected();
    Key(Qt::Key_Return);
    ASSERT_EQ(inserted.size(), 1u);
    ASSERT_TRUE(inserted[0].first);
    EXPECT_EQ(QString::fromStdWString(inserted[0].first->Name()), chosen);
    EXPECT_EQ(inserted[0].second, target);
    EXPECT_FALSE(menu.isVisible()) << "an insertion closes the menu";
    EXPECT_TRUE(menu.TargetID().IsNull()) << "closing forgets the target";

    Show();
    // Opens the menu a second time, now pinned, to compare with the closing seen above.
    menu.PinButton()->click();
    menu.Tree()->expandAll();
    // Any effect with "lur" in its name will do. The folders "Soft" and "Other" do not contain it,
    // so the loop cannot stop on a category.
    for (int i = 0; i < 8 && !Selected().contains(QStringLiteral("lur")); ++i)
        Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(inserted.size(), 2u);
    EXPECT_TRUE(menu.isVisible()) << "pinned, it stays open";
    // The pin holds the menu open after an insertion, but Escape still closes it.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(EffectTreeMenuTest, OpensAtItsPlaceOnTheScreen)
{
    Show();
    // The menu opens on the screen under the pointer. screenAt() returns null when the pointer is
    // on no screen, and the primary screen is used then.
    const QRect area = QGuiApplication::screenAt(QCursor::pos())
        ? QGuiApplication::screenAt(QCursor::pos())->availableGeometry()
        : QGuiApplication::primaryScreen()->availableGeometry();
    const int w = area.width();
    const int h = area.height();
    // Fractions are cut off, not rounded. An area of 1366 x 768 at the origin gives x = int(478.1)
    // = 478 and y = int(230.4) = 230.
    EXPECT_EQ(menu.pos(), QPoint(area.left() + int(0.35 * w), area.top() + int(0.3 * h)));
    EXPECT_EQ(menu.Tree()->maximumHeight(), int(0.4 * h));
    // Equal minimum and maximum fix the width, at int(409.8) = 409 for an area 1366 wide, while
    // the height has only an upper limit.
    EXPECT_EQ(menu.Tree()->minimumWidth(), int(0.3 * w));
    EXPECT_EQ(menu.Tree()->maximumWidth(), int(0.3 * w));
}

namespace {

/// Records the window's geometry when it is shown and counts the resizes after that.
class ShowWatcher : public QObject {
public:
    // Resizes before the show event are ignored, as sizing the hidden window is expected.
    // Returning false passes every event on, so watching does not change what the window does.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            shown = true;
        else if (event->type() == QEvent::Resize && shown)
            ++resizesAfterShow;
        return false;
    }
    bool shown = false;
    int resizesAfterShow = 0;
};

} // namespace

// The window is sized and placed before it appears: it is never resized once shown (with its
// rows unfiltered), so it is laid out and drawn once.
TEST_F(EffectTreeMenuTest, AppearsAtItsSizeAndPlaceWithoutAResize)
{
    ShowWatcher watcher;
    // Has to be installed before Show(), or the show event would be missed and no resize counted.
    menu.installEventFilter(&watcher);
    Show();
    // Layout requests are posted, so a late resize would come only as events are processed. A few
    // rounds give it the chance.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    menu.removeEventFilter(&watcher);
    EXPECT_TRUE(watcher.shown);
    EXPECT_EQ(watcher.resizesAfterShow, 0);
    const QRect area = QGuiApplication::screenAt(QCursor::pos())
        ? QGuiApplication::screenAt(QCursor::pos())->availableGeometry()
        : QGuiApplication::primaryScreen()->availableGeometry();
    // Checks the width the tree really has, not just the limits set on it.
    EXPECT_EQ(menu.Tree()->width(), int(0.3 * area.width()));
}

namespace {

/// A plug-in with the menu's traits: a version and two descriptive texts.
class DescribedPlugin : public kesp::ledra::testkit::TestPlugin, public kesp::ledra::EffectMenuPlugin {
public:
    // The name is fixed to "Glow", so only the version and the texts vary between the rows of the
    // test below.
    DescribedPlugin(int major, int minor, std::wstring description, std::wstring credits)
        : TestPlugin(qvtl::QvID::Generate(), L"Glow", kesp::ledra::AbstractPlugin::VisualEffect, 1)
        , m_major(major)
        , m_minor(minor)
        , m_description(std::move(description))
        , m_credits(std::move(credits))
    {
    }
    // The remaining traits give neutral answers: no flags, no icon and neither kind of foreign
    // plug-in.
    std::uint32_t Flags() const override { return 0; }
    const QIcon* Icon() const override { return nullptr; }
    bool IsAePlugin() const override { return false; }
    bool IsOfxPlugin() const override { return false; }
    int MajorVersion() const override { return m_major; }
    int MinorVersion() const override { return m_minor; }
    std::wstring Description() const override { return m_description; }
    std::wstring Credits() const override { return m_credits; }

private:
    int m_major, m_minor;
    std::wstring m_description, m_credits;
};

} // namespace

TEST(EffectAbout, NameVersionAndTheTextsItHas)
{
    // The minor version is printed as a plain number, so 2 and 10 give V2.10. A blank line
    // separates the first text from the version, a single line break joins two texts, and an empty
    // text leaves no gap.
    struct Row {
        int major, minor;
        const wchar_t* description;
        const wchar_t* credits;
        const char* text;
    } rows[] = {
        {2, 10, L"", L"", "Glow, V2.10"},
        {1, 0, L"Soft light around bright parts.", L"", "Glow, V1.0\n\nSoft light around bright parts."},
        {0, 3, L"", L"By the team.", "Glow, V0.3\n\nBy the team."},
        {3, 1, L"Soft light.", L"By the team.", "Glow, V3.1\n\nSoft light.\nBy the team."},
    };
    for (const Row& row : rows) {
        const DescribedPlugin plugin(row.major, row.minor, row.description, row.credits);
        EXPECT_EQ(kesp::ui::effects::PluginAboutText(plugin), QString::fromUtf8(row.text));
    }
}

TEST_F(EffectTreeMenuTest, FocusLossClosesButAContextMenuDoesNot)
{
    Show();
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    // sendEvent() delivers at once, so visibility can be checked on the next line. The two events
    // differ only in their reason, which is what decides whether the menu closes.
    QApplication::sendEvent(menu.SearchField(), &popup);
    EXPECT_TRUE(menu.isVisible()) << "a context menu opening keeps the menu";
    QFocusEvent elsewhere(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(menu.SearchField(), &elsewhere);
    EXPECT_FALSE(menu.isVisible()) << "a click elsewhere closes it";
}

TEST(EffectTreeMenuContexts, AFavouriteStaysWithItsCategoryUnderARestriction)
{
    auto hub = std::make_shared<kesp::ui::common::KespSignals>();
    auto favourites = std::make_shared<kesp::ui::effects::DazezovFavoritesManager>(hub);
    const auto glow = Plugin(L"Glow");
    // The categories go by name, so Echo lands in Other beside Glow. The restriction therefore has
    // to judge each effect by itself and cannot just hide a folder.
    const auto echo = std::make_shared<kesp::ledra::testkit::TestPlugin>(qvtl::QvID::Generate(), L"Echo",
                                                                         kesp::ledra::AbstractPlugin::AudioEffect, 1);
    auto plugins = std::make_shared<CategorisedPlugins>(
        std::vector<std::shared_ptr<kesp::ledra::AbstractPlugin>>{glow, echo, Plugin(L"Blur 2")});
    qvtl::QvList<qvtl::QvID> ids;
    ids.PushBack(glow->ID());
    // Removes whatever the manager already holds, so that the counts below depend on Glow alone.
    favourites->RemoveFavorites(favourites->Favorites());
    favourites->AddFavorites(ids);
    EffectTreeMenu menu;
    menu.Rebuild({}, plugins, hub, nullptr, favourites);
    menu.Tree()->expandAll();
    EXPECT_EQ(menu.ShownEffects().count(QStringLiteral("Glow")), 2) << "in its category and under Favorites";

    // Code 2 leaves the visual effects: Glow and "Blur 2" stay, Echo goes.
    menu.Prepare({2}, qvtl::QvID::Generate(), true, false);
    menu.Tree()->expandAll();
    const QStringList visual = menu.ShownEffects();
    EXPECT_EQ(visual.count(QStringLiteral("Glow")), 2) << "the favourite's copy stays with its row";
    EXPECT_FALSE(visual.contains(QStringLiteral("Echo"))) << "an audio effect is no visual one";
    EXPECT_TRUE(visual.contains(QStringLiteral("Blur 2")));

    menu.Prepare({}, qvtl::QvID::Generate(), true, false);
    menu.Tree()->expandAll();
    EXPECT_TRUE(menu.ShownEffects().contains(QStringLiteral("Echo"))) << "no codes: every row";
    // Leaves no favourite behind for later users of the manager's data.
    favourites->RemoveFavorites(ids);
}

// The pointer's row becomes the selection as it moves; a click on an effect inserts it onto the
// target and reports the insertion as a "popup click"; a click on a folder inserts nothing.
TEST(EffectTreeMenuPointer, HoverSelectsAndAClickInsertsAndIsReportedAsAPopupClick)
{
    auto hub = std::make_shared<kesp::ui::common::KespSignals>();
    auto reports = std::make_shared<kesp::ui::common::AnalyticsReportQueue>(kesp::ui::common::kZavoraEdition, true);
    // The queue is switched on before the menu gets it, as the test counts the reports that
    // arrive.
    reports->SetEnabled(true);
    auto plugins = std::make_shared<CategorisedPlugins>(std::vector<std::shared_ptr<kesp::ledra::AbstractPlugin>>{
        Plugin(L"Glow"), Plugin(L"Blur 2"), Plugin(L"Sharpen")});
    EffectTreeMenu menu;
    menu.Rebuild(reports, plugins, hub, nullptr, nullptr);
    std::vector<std::pair<QString, qvtl::QvID>> inserted;
    QObject::connect(hub.get(), &kesp::ui::common::KespSignals::InsertEffectOnTimeline,
                     [&](const kesp::ledra::PluginPtr& plugin, const qvtl::QvID& id) {
                         inserted.emplace_back(QString::fromStdWString(plugin->Name()), id);
                     });
    const qvtl::QvID target = qvtl::QvID::Generate();
    menu.Prepare({}, target, true, false);
    // Pinned before the clicks, so the insertion leaves the menu open and its visibility can be
    // checked at the end.
    menu.PinButton()->click();
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.Tree()->expandAll();
    // Gives a row only if exactly one is selected. A hover that added to the selection and did not
    // replace it would make the wait below fail.
    const auto selected = [&] {
        const QModelIndexList rows = menu.Tree()->selectionModel()->selectedRows(0);
        return rows.size() == 1 ? rows.first() : QModelIndex();
    };

    // Every visible row in turn under the pointer, top to bottom, the pointer coming from the
    // search field.
    QWidget* viewport = menu.Tree()->viewport();
    const QPoint field = menu.SearchField()->mapToGlobal(menu.SearchField()->rect().center());
    QCursor::setPos(field);
    // Moving the real pointer can take effect late, so the test waits until it has arrived.
    // Otherwise the first move might not come from outside the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == field; }, 20000));
    // A row with children counts as a folder. After the loop these hold the last folder and the
    // last effect that the pointer visited.
    QModelIndex folder;
    QModelIndex effect;
    for (QModelIndex row = menu.Tree()->indexAt(QPoint(0, 0)); row.isValid(); row = menu.Tree()->indexBelow(row)) {
        const QRect place = menu.Tree()->visualRect(row);
        // The pointer can only reach rows whose centre lies inside the viewport, so the walk ends
        // at the first one below it.
        if (!viewport->rect().contains(place.center()))
            break;
        // Two steps, as a hand moves: the step that enters the list is its entry alone.
        QTest::mouseMove(viewport, place.center() - QPoint(2, 0));
        QTest::mouseMove(viewport, place.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return selected() == row; }, 20000)) << row.data().toString().toStdString();
        (menu.Tree()->model()->hasChildren(row) ? folder : effect) = row;
    }
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(effect.isValid());

    // The folder is clicked first, while no insertion or report exists that could hide a wrong
    // one.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, menu.Tree()->visualRect(folder).center());
    EXPECT_TRUE(inserted.empty()) << "a folder is no effect";
    EXPECT_EQ(reports->Count(), 0);

    const QString name = effect.data().toString();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, menu.Tree()->visualRect(effect).center());
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].first, name);
    EXPECT_EQ(inserted[0].second, target);
    ASSERT_EQ(reports->Count(), 1);
    const QJsonObject event = reports->Take();
    EXPECT_EQ(event[QStringLiteral("event")].toString(), QStringLiteral("effect inserted"));
    // The details sit in an object of their own inside the event; the source tells how the effect
    // was inserted.
    const QJsonObject properties = event[QStringLiteral("properties")].toObject();
    EXPECT_EQ(properties[QStringLiteral("source")].toString(), QStringLiteral("popup click"));
    EXPECT_EQ(properties[QStringLiteral("name")].toString(), name);
    EXPECT_TRUE(menu.isVisible()) << "pinned, it stays open";
}

// The star of an effect row is drawn by the menu itself (no widget per row); a click on it makes
// the effect a favourite, which then shows under Favorites too, and a second click undoes it.
// Neither click inserts the effect.
TEST(EffectTreeMenuPointer, AClickOnTheStarTogglesTheFavouriteAndInsertsNothing)
{
    auto hub = std::make_shared<kesp::ui::common::KespSignals>();
    auto favourites = std::make_shared<kesp::ui::effects::DazezovFavoritesManager>(hub);
    favourites->RemoveFavorites(favourites->Favorites());
    const auto glow = Plugin(L"Glow");
    auto plugins = std::make_shared<CategorisedPlugins>(
        std::vector<std::shared_ptr<kesp::ledra::AbstractPlugin>>{glow, Plugin(L"Blur 2")});
    EffectTreeMenu menu;
    menu.Rebuild({}, plugins, hub, nullptr, favourites);
    int inserted = 0;
    QObject::connect(hub.get(), &kesp::ui::common::KespSignals::InsertEffectOnTimeline,
                     [&](const kesp::ledra::PluginPtr&, const qvtl::QvID&) { ++inserted; });
    menu.Prepare({}, qvtl::QvID::Generate(), true, false);
    menu.PinButton()->click();
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.Tree()->expandAll();
    // Finds the star cell, column 2, of the first visible effect row named Glow. It is looked up
    // again for each click because toggling a favourite adds or removes rows, which can leave an
    // earlier index stale.
    const auto starOfGlow = [&] {
        const QAbstractItemModel* shown = menu.Tree()->model();
        for (QModelIndex row = menu.Tree()->indexAt(QPoint(0, 0)); row.isValid(); row = menu.Tree()->indexBelow(row))
            if (row.data().toString() == QStringLiteral("Glow") && !shown->hasChildren(row))
                return row.sibling(row.row(), 2);
        return QModelIndex();
    };

    // The first round makes the favourite and the second undoes it, so before each click the star
    // shows the opposite of the state expected after it.
    for (const bool favourite : {true, false}) {
        const QModelIndex star = starOfGlow();
        ASSERT_TRUE(star.isValid());
        EXPECT_EQ(menu.Tree()->indexWidget(star), nullptr) << "no widget per row";
        EXPECT_EQ(star.data().toBool(), !favourite);
        // The click goes to a point in the viewport, so the star has to be scrolled into view
        // first.
        menu.Tree()->scrollTo(star);
        QTest::mouseClick(menu.Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          menu.Tree()->visualRect(star).center());
        EXPECT_EQ(favourites->Favorites().Contains(glow->ID()), favourite);
        EXPECT_EQ(inserted, 0) << "the star only changes the favourite";
        // Opens the Favorites folder too if the click has just added it. Glow then counts twice as
        // a favourite and once otherwise.
        menu.Tree()->expandAll();
        EXPECT_EQ(menu.ShownEffects().count(QStringLiteral("Glow")), favourite ? 2 : 1);
    }
    favourites->RemoveFavorites(favourites->Favorites());
}

// Many rows filtered open: the menu keeps no editor, shown or waiting, for the columns it draws
// itself, and the empty column and the star's cell still show the row's selection.
TEST_F(EffectTreeMenuTest, FilteredRowsWaitForNoEditorsAndTheDrawnCellsShowTheSelection)
{
    // Odd numbers become "Blur" and even ones "Tint", 150 of each, so the search below keeps
    // exactly half of the 300.
    std::vector<std::wstring> names;
    for (int i = 0; i < 300; ++i)
        names.push_back((i % 2 ? L"Blur " : L"Tint ") + std::to_wstring(i));
    std::vector<std::shared_ptr<kesp::ledra::AbstractPlugin>> many;
    for (const std::wstring& name : names)
        many.push_back(Plugin(name.c_str()));
    EffectTreeMenu big;
    ASSERT_EQ(big.Rebuild({}, std::make_shared<CategorisedPlugins>(many), hub, nullptr, nullptr), 300);
    big.Prepare({}, target, true, false);
    big.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&big));
    big.SearchField()->setText(QStringLiteral("blur"));
    auto* proxy = big.Tree()->FilterProxyModel();
    // Stops the search delay and filters at once, so the result does not depend on timing and the
    // timer cannot filter again later.
    proxy->SearchTimer()->stop();
    proxy->ApplyFilter();
    QApplication::processEvents();
    EXPECT_EQ(big.ShownEffects().size(), 150);
    EXPECT_EQ(big.Tree()->WaitingRowEditorCount(), 0);

    QTreeView* tree = big.Tree();
    // Every "Blur" name lies in Soft and every "Tint" name in Other, so after the search the top
    // row is the folder with all the matches.
    const QModelIndex folder = tree->model()->index(0, 0);
    ASSERT_TRUE(tree->isExpanded(folder)) << "the rows holding matches open";
    const QModelIndex first = tree->model()->index(0, 0, folder);
    const QModelIndex second = tree->model()->index(1, 0, folder);
    ASSERT_TRUE(first.isValid() && second.isValid());
    // Column 1 is the empty one and column 2 holds the star. Neither may have a widget, on the
    // first row or the second.
    for (int column = 1; column <= 2; ++column) {
        EXPECT_EQ(tree->indexWidget(first.sibling(first.row(), column)), nullptr);
        EXPECT_EQ(tree->indexWidget(second.sibling(second.row(), column)), nullptr);
    }
    // The Rows flag selects all the cells of the row, which the drawn columns need in order to
    // show it.
    tree->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::processEvents();
    const QImage shot = tree->viewport()->grab().toImage();
    // These rectangles are in viewport coordinates, and the picture is of the viewport, so they
    // index its pixels directly.
    const QRect selectedName = tree->visualRect(first);
    const QRect selectedEmpty = tree->visualRect(first.sibling(first.row(), 1));
    const QRect plainEmpty = tree->visualRect(second.sibling(second.row(), 1));
    ASSERT_GT(selectedEmpty.width(), 0);
    // The name cell's right end holds no text: the selection's fill.
    const QColor fill = shot.pixelColor(selectedName.right() - 2, selectedName.center().y());
    EXPECT_EQ(shot.pixelColor(selectedEmpty.center()), fill) << "the empty column shows the selection";
    const QRect selectedStar = tree->visualRect(first.sibling(first.row(), 2));
    // Sampled one pixel in from the corner, where the star's shape does not reach and only the
    // background shows.
    EXPECT_EQ(shot.pixelColor(selectedStar.left() + 1, selectedStar.top() + 1), fill) << "so does the star's cell";
    // Guards the two checks above: a picture of one single colour would pass them, but not this
    // one.
    EXPECT_NE(shot.pixelColor(plainEmpty.center()), fill) << "an unselected row's does not";
    EXPECT_LE(selectedStar.width(), 2 * selectedStar.height()) << "the star's cell is about square";
    // The search field's clear button fades in on an animation that frees itself once done.
    QTest::qWait(400);
}
