// The effect settings dialog run modally: its title, rows, open editors, edits written at once
// and reported, and Reset.

#include "inspector/EffectInstanceSettingsDialog.h"

#include "common/CommandProcessor.h"
#include "common/CommonModel.h"
#include "common/ModelObserverAdaptor.h"
#include "common/PropertyChangeMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/PropertyTreeItemDelegate.h"
#include "widgets/KespDialogTitleBar.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QWindow>

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <functional>

using namespace kesp;
using namespace kesp::ui::common;
using ledra::testkit::TestControlsPlugin;

namespace {

const qvtl::QvID kBlurID("5c1e9b37-2d4a-4f6e-8a0b-7e3d1c2f4a58");

class TestModel : public CommonModel {
public:
    explicit TestModel(const std::shared_ptr<KespDocument>& document)
        : CommonModel(ModelCompositeShot, document)
    {
    }
};

class ChangeLog : public ModelObserverAdaptor<CommonModel> {
public:
    void OnMessage(const Message& message) override
    {
        const auto* change = dynamic_cast<const PropertyChangeMsg*>(&message);
        if (!change)
            return;
        EXPECT_EQ(change->type, 1900);
        keys.push_back(change->property);
        objects.push_back(boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(change->object));
        ids.push_back(change->id);
    }
    std::vector<std::string> keys;
    std::vector<std::shared_ptr<ledra::EffectInstance>> objects;
    std::vector<qvtl::QvID> ids;
};

// "Blur": a radius and a wrap switch at the top, an "Advanced" group with a quality setting,
// and a debug switch that is not meant for the settings dialog.
std::shared_ptr<TestControlsPlugin> BlurPlugin()
{
    using namespace ledra;
    constexpr int shown = AbstractPluginUITreeNode::FlagInSettingsDialog;
    auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    root->AppendChildNode(
        std::make_shared<PluginUISliderFloat>(root, L"Radius", L"px", L"radius", shown, 0.0f, 100.0f, 0.0f, 50.0f, 1));
    root->AppendChildNode(std::make_shared<PluginUICheckBox>(root, L"Wrap", L"wrap", shown));
    const PluginUITreeNodePtr group = root->AppendChildNode(std::make_shared<PluginUIGroup>(root, L"Advanced", L"", 0));
    group->AppendChildNode(std::make_shared<PluginUISliderInt>(group, L"Quality", L"", L"quality", shown, 1, 9, 1, 9));
    root->AppendChildNode(std::make_shared<PluginUICheckBox>(root, L"Debug", L"debug", 0));
    return std::make_shared<TestControlsPlugin>(kBlurID, L"Blur", root, [](PropertyManager& properties) {
        properties.CreateProperty("radius", 2.0f);
        properties.CreateProperty("wrap", false);
        properties.CreateProperty("quality", 3);
        properties.CreateProperty("debug", false);
    });
}

// Runs `dialog` modally; `drive` runs once the dialog is the active modal widget and shown, with
// its first event-loop turn done. Returns what exec() returned.
int RunModally(EffectInstanceSettingsDialog* dialog, const std::function<void(EffectInstanceSettingsDialog*)>& drive)
{
    bool driven = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* active = qobject_cast<EffectInstanceSettingsDialog*>(QApplication::activeModalWidget());
        if (!active || !active->windowHandle() || !active->windowHandle()->isExposed())
            return;
        poll.stop();
        driven = true;
        QApplication::processEvents();
        drive(active);
        if (active->isVisible())
            active->reject();
    });
    poll.start(20);
    QTimer::singleShot(10000, dialog, [dialog] { dialog->reject(); });
    const int result = dialog->exec();
    EXPECT_TRUE(driven) << "the dialog never became the active modal widget";
    return result;
}

// The shown rows of the tree, depth first, with their proxy indexes.
std::vector<QModelIndex> ShownRows(PropertyTree* tree, const QModelIndex& parent = QModelIndex())
{
    std::vector<QModelIndex> rows;
    QAbstractItemModel* model = tree->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        rows.push_back(index);
        const auto below = ShownRows(tree, index);
        rows.insert(rows.end(), below.begin(), below.end());
    }
    return rows;
}

QStringList Labels(PropertyTree* tree, const std::vector<QModelIndex>& rows)
{
    QStringList labels;
    for (const QModelIndex& index : rows)
        labels << tree->ItemFromIndex(index)->Label();
    return labels;
}

class EffectInstanceSettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugins->AddPlugin(BlurPlugin());
        effect = ledra::EffectInstance::Create(*plugins, kBlurID);
        ASSERT_TRUE(effect && effect->UI());
        effect->SetPropertyChangedHandler([this](const ledra::EffectInstance&, const std::string& key, int reason) {
            hooks.emplace_back(key, reason);
        });
        log.SetModel(model);
        window.resize(600, 500);
        window.show();
    }

    float Radius() const { return boost::get<float>(effect->Properties()->StaticValue("radius")); }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<TestModel> model = std::make_shared<TestModel>(document);
    std::shared_ptr<ledra::testkit::TestPluginManager> plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    std::shared_ptr<ledra::EffectInstance> effect;
    std::vector<std::pair<std::string, int>> hooks;
    ChangeLog log;
    QWidget window;
};

} // namespace

TEST_F(EffectInstanceSettingsDialogTest, TitleNamesTheEffectAndOKAcceptsAndDeletesTheDialog)
{
    QPointer<EffectInstanceSettingsDialog> dialog = new EffectInstanceSettingsDialog(model, &window);
    EXPECT_EQ(dialog->windowTitle(), "Settings");
    EXPECT_EQ(dialog->objectName(), "EffectInstanceSettingsDialog");
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    dialog->SetEffectInstance(effect, false);
    const int result = RunModally(dialog, [](EffectInstanceSettingsDialog* shown) {
        EXPECT_EQ(shown->windowTitle(), "Blur Settings");
        EXPECT_EQ(shown->TitleBar()->TitleLabel()->text(), "Blur Settings");
        auto* ok = shown->findChild<QToolButton*>("toolButtonOK");
        auto* reset = shown->findChild<QToolButton*>("toolButtonReset");
        ASSERT_TRUE(ok && reset);
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_EQ(reset->text(), "Reset");
        EXPECT_EQ(ok->property("special-style").toString(), "bloated");
        EXPECT_EQ(ok->toolButtonStyle(), Qt::ToolButtonTextOnly);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(EffectInstanceSettingsDialogTest, ControlsAtTheTopOrUnderOneControlsRowAllExpandedWithEditorsOpen)
{
    for (bool withGroup : {false, true}) {
        SCOPED_TRACE(withGroup ? "with the Controls row" : "at the top level");
        auto* dialog = new EffectInstanceSettingsDialog(model, &window);
        dialog->SetEffectInstance(effect, withGroup);
        EXPECT_EQ(dialog->Delegate()->MaximumParkedEditors(), 50);
        RunModally(dialog, [&](EffectInstanceSettingsDialog* shown) {
            PropertyTree* tree = shown->Tree();
            EXPECT_EQ(tree->Options() & PropertyTree::OptionPersistentEditors, PropertyTree::OptionPersistentEditors);
            EXPECT_EQ(tree->itemDelegate(), shown->Delegate());
            const auto rows = ShownRows(tree);
            // The debug switch is not meant for the dialog and never shows.
            const QStringList expected = withGroup ? QStringList{"Controls", "Radius", "Wrap", "Advanced", "Quality"}
                                                   : QStringList{"Radius", "Wrap", "Advanced", "Quality"};
            EXPECT_EQ(Labels(tree, rows), expected);
            if (withGroup) {
                EXPECT_EQ(tree->model()->rowCount(), 1);
                const auto controls = tree->ItemFromIndex(rows.front());
                EXPECT_EQ(controls->Kind(), 2000);
                EXPECT_EQ(controls->ItemFlags(), 4099);
            }
            for (const QModelIndex& index : rows) {
                const auto row = tree->ItemFromIndex(index);
                SCOPED_TRACE(row->Label().toStdString());
                if (tree->model()->hasChildren(index)) {
                    EXPECT_TRUE(tree->isExpanded(index));
                }
                if (!row->Editor().empty()) {
                    EXPECT_TRUE(tree->isPersistentEditorOpen(index.sibling(index.row(), 1)));
                }
            }
        });
    }
}

TEST_F(EffectInstanceSettingsDialogTest, EditsAreWrittenAtOnceWithoutUndoAndReportedOnceEach)
{
    auto* dialog = new EffectInstanceSettingsDialog(model, &window);
    dialog->SetEffectInstance(effect, true);
    QUndoStack* undo = document->CommandProcessor().UndoStack();
    const int undoCount = undo->count();
    RunModally(dialog, [&](EffectInstanceSettingsDialog* shown) {
        PropertyTreeItemDelegate* delegate = shown->Delegate();
        ASSERT_TRUE(delegate->ValueGetter() && delegate->ValueSetter());
        const auto radius = TreeItem::FindByKey(shown->RootItem(), "radius");
        ASSERT_TRUE(radius);
        EXPECT_FLOAT_EQ(boost::any_cast<float>(delegate->ValueGetter()(radius, "radius")), 2.0f);

        delegate->ValueSetter()(radius, boost::any(7.5f), "radius");
        EXPECT_FLOAT_EQ(Radius(), 7.5f);
        EXPECT_FLOAT_EQ(boost::any_cast<float>(delegate->ValueGetter()(radius, "radius")), 7.5f);
        const auto wrap = TreeItem::FindByKey(shown->RootItem(), "wrap");
        delegate->ValueSetter()(wrap, boost::any(true), "wrap");
        EXPECT_TRUE(boost::get<bool>(effect->Properties()->StaticValue("wrap")));
        EXPECT_TRUE(effect->Properties()->IsStatic("radius"));
        EXPECT_EQ(log.keys, (std::vector<std::string>{"radius", "wrap"}));
        EXPECT_EQ(log.objects.front(), effect);
        EXPECT_EQ(log.ids.front(), effect->ID());
        EXPECT_EQ(hooks, (std::vector<std::pair<std::string, int>>{{"radius", 0}, {"wrap", 0}}));
        EXPECT_EQ(undo->count(), undoCount);
    });
    // Closing undoes nothing.
    EXPECT_FLOAT_EQ(Radius(), 7.5f);
    EXPECT_EQ(undo->count(), undoCount);
}

TEST_F(EffectInstanceSettingsDialogTest, OnceTheModelIsGoneEditsAreStillWrittenButNotReported)
{
    auto* dialog = new EffectInstanceSettingsDialog(model, &window);
    dialog->SetEffectInstance(effect, false);
    std::weak_ptr<TestModel> weak = model;
    ChangeLog other;
    RunModally(dialog, [&](EffectInstanceSettingsDialog* shown) {
        log.SetModel(nullptr);
        model.reset();
        ASSERT_TRUE(weak.expired());
        const auto radius = TreeItem::FindByKey(shown->RootItem(), "radius");
        shown->Delegate()->ValueSetter()(radius, boost::any(4.0f), "radius");
        EXPECT_FLOAT_EQ(Radius(), 4.0f);
        shown->ResetToDefaults();
        EXPECT_FLOAT_EQ(Radius(), 2.0f);
    });
    EXPECT_TRUE(log.keys.empty());
    EXPECT_EQ(hooks.size(), 1u);
}

TEST_F(EffectInstanceSettingsDialogTest, ResetRestoresTheShownControlsAndSkipsGroups)
{
    const auto& properties = effect->Properties();
    properties->SetStaticValue("radius", 9.0f);
    properties->SetStaticValue("wrap", true);
    properties->SetStaticValue("quality", 7);
    properties->SetStaticValue("debug", true);
    auto* dialog = new EffectInstanceSettingsDialog(model, &window);
    dialog->SetEffectInstance(effect, true);
    RunModally(dialog, [&](EffectInstanceSettingsDialog* shown) {
        QTest::mouseClick(shown->findChild<QToolButton*>("toolButtonReset"), Qt::LeftButton);
        EXPECT_TRUE(shown->isVisible());
    });
    EXPECT_FLOAT_EQ(Radius(), 2.0f);
    EXPECT_FALSE(boost::get<bool>(properties->StaticValue("wrap")));
    EXPECT_EQ(boost::get<int>(properties->StaticValue("quality")), 3);
    // The debug switch is never shown in the dialog, so it is left as it was.
    EXPECT_TRUE(boost::get<bool>(properties->StaticValue("debug")));
    EXPECT_EQ(log.keys, (std::vector<std::string>{"radius", "wrap", "quality"}));
    // Reset tells the model but not the effect's runtime.
    EXPECT_TRUE(hooks.empty());
}

TEST_F(EffectInstanceSettingsDialogTest, ResetBeforeAnyEffectDoesNothing)
{
    auto* dialog = new EffectInstanceSettingsDialog(model, &window);
    dialog->ResetToDefaults();
    EXPECT_FALSE(dialog->RootItem());
    EXPECT_TRUE(log.keys.empty());
    delete dialog;
}

TEST_F(EffectInstanceSettingsDialogTest, AnEffectWithoutItsPluginShowsOnlyItsControlsRow)
{
    const auto orphan = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Lost");
    ASSERT_FALSE(orphan->UI());
    auto* dialog = new EffectInstanceSettingsDialog(model, &window);
    dialog->SetEffectInstance(orphan, true);
    RunModally(dialog, [&](EffectInstanceSettingsDialog* shown) {
        EXPECT_EQ(shown->windowTitle(), "Lost Settings");
        EXPECT_EQ(Labels(shown->Tree(), ShownRows(shown->Tree())), QStringList{"Controls"});
        shown->ResetToDefaults();
    });
    EXPECT_TRUE(log.keys.empty());
}

TEST_F(EffectInstanceSettingsDialogTest, EveryKindOfControlOpensInTheDialog)
{
    plugins->AddPlugin(TestControlsPlugin::EveryKind());
    const auto every = ledra::EffectInstance::Create(*plugins, TestControlsPlugin::EveryKindID);
    ASSERT_TRUE(every);
    auto* dialog = new EffectInstanceSettingsDialog(model, &window);
    dialog->SetEffectInstance(every, false);
    RunModally(dialog, [&](EffectInstanceSettingsDialog* shown) {
        PropertyTree* tree = shown->Tree();
        const auto rows = ShownRows(tree);
        // The large editors (wheels, levels, curves, the plug-in's own control) belong to the
        // timeline's tree only, and the presets are hidden: the effect's plug-in offers no list.
        EXPECT_EQ(
            Labels(tree, rows),
            (QStringList{"All Controls", "Count",    "Amount",        "",          "Info",        "Title", "Notes",
                         "Wrap",         "Mode",     "Centre",        "Position",  "Scale",       "Angle", "Tint",
                         "Source Layer", "LUT File", "Output Folder", "Red Curve", "Orientation", "Mask"}));
        for (const QModelIndex& index : rows)
            if (!tree->ItemFromIndex(index)->Editor().empty()) {
                EXPECT_TRUE(tree->isPersistentEditorOpen(index.sibling(index.row(), 1)));
            }
        shown->ResetToDefaults();
    });
    // One message per shown control, none for the group.
    EXPECT_EQ(log.keys.size(), 19u);
    EXPECT_EQ(log.keys.front(), "count");
    EXPECT_EQ(log.keys.back(), "mask");
}

TEST_F(EffectInstanceSettingsDialogTest, AGroupWithNoControlForTheDialogDisappears)
{
    using namespace ledra;
    constexpr int shown = AbstractPluginUITreeNode::FlagInSettingsDialog;
    auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    root->AppendChildNode(std::make_shared<PluginUICheckBox>(root, L"Wrap", L"wrap", shown));
    const PluginUITreeNodePtr timelineOnly =
        root->AppendChildNode(std::make_shared<PluginUIGroup>(root, L"Timeline Only", L"", 0));
    timelineOnly->AppendChildNode(std::make_shared<PluginUICheckBox>(timelineOnly, L"Debug", L"debug", 0));
    const qvtl::QvID id("c3d8e1f0-4b2a-4e6d-9f7c-0a1b2c3d4e5f");
    plugins->AddPlugin(std::make_shared<TestControlsPlugin>(id, L"Wrap", root, [](PropertyManager& properties) {
        properties.CreateProperty("wrap", false);
        properties.CreateProperty("debug", false);
    }));
    auto* dialog = new EffectInstanceSettingsDialog(model, &window);
    dialog->SetEffectInstance(EffectInstance::Create(*plugins, id), false);
    RunModally(dialog, [&](EffectInstanceSettingsDialog* shownDialog) {
        EXPECT_EQ(Labels(shownDialog->Tree(), ShownRows(shownDialog->Tree())), QStringList{"Wrap"});
    });
}
