// Paste of layers in a composite shot: the clipboard's layers land on top in clipboard order,
// the earliest at the playhead, as one step, selected; damaged data and missing media are told
// in one warning after whatever could be read is pasted.

#include "ToolsShotFixture.h"

#include "common/ClipboardUtilities.h"
#include "common/MimeFormat.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "composition/groups/PropertyGroupFactory.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "engines/ledra/testing/TestPlugin.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "inspector/TimelinePropertyTree.h"

#include <QDataStream>
#include <QMimeData>
#include <QUndoStack>

#include <algorithm>
#include <tuple>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace Tools = kesp::ui::composition::CompositionTools;
namespace ledra = kesp::ledra;

namespace {

// Feeds hand-built or copied clipboard data to Tools::Paste and checks what it leaves in the shot,
// on the undo stack, in the selection and in the message boxes. SetUp swaps the box hooks for
// lambdas that collect their texts in warnings and questions, and TearDown puts the defaults back.
// Tests with a table of cases run them on one shot, so they compare with counts taken just before
// the paste or undo the step afterwards. The later tests fill the clipboard through
// Tools::CopyToClipboard, so there the copied formats and the paste are checked together.
class PasteToolsTest : public zdtest::ToolsShotFixture {
protected:
    // The base fixture is set up first, then the hooks are replaced. From here on a box only
    // records its text, so a paste runs to its end without anybody pressing a button.
    void SetUp() override
    {
        zdtest::ToolsShotFixture::SetUp();
        Tools::WarningBox = [this](QWidget*, const QString& text, QMessageBox::StandardButtons, const QString&) {
            warnings.append(text);
        };
        Tools::QuestionBox = [this](QWidget*, const QString& text, QMessageBox::StandardButtons,
                                    QMessageBox::StandardButton, const QString&) {
            questions.append(text);
            return answer;
        };
    }
    // The hooks live at namespace level and outlast the test object, while the lambdas hold its
    // this pointer. Without this reset, a box raised after the test would write into a destroyed
    // fixture. The hooks of PasteUtilities go back to the same defaults.
    void TearDown() override
    {
        Tools::WarningBox = Tools::DefaultWarningBox;
        Tools::QuestionBox = Tools::DefaultQuestionBox;
        composition::PasteUtilities::WarningBox = Tools::DefaultWarningBox;
        composition::PasteUtilities::QuestionBox = Tools::DefaultQuestionBox;
    }
    // count() and index() of this stack differ after an undo: count() still includes the undone
    // step, index() does not. Tests that undo between cases therefore measure with index(), the
    // others may use count().
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    // Sets the layer format alone, so no other kind competes in the paste. The caller owns the
    // result; Paste is handed only the raw pointer, so the object has to live until the call
    // returns.
    static std::unique_ptr<QMimeData> Layers(const QByteArray& payload)
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(MimeFormat::CompositionLayer(), payload);
        return mime;
    }
    static QString Xml(const ledra::AbstractLayer& layer) { return ClipboardUtilities::XmlText(layer); }
    static std::shared_ptr<ledra::TextLayer> Text(const wchar_t* name, int start, int end)
    {
        return ledra::TextLayer::Create(name, 100, 20, start, end);
    }

    void RenumberRows() { Tools::RenumberTree(*model); }
    /// Every row of the tree, walked without recursion.
    template <class Visit>
    void EachRow(Visit visit)
    {
        // An explicit stack takes the place of recursion, so the depth of the tree costs heap, not
        // call stack. The root is visited too, and siblings come last to first, so a visitor must
        // not depend on display order.
        std::vector<std::shared_ptr<TreeItem>> open{model->PropertyTreeModel().RootItem()};
        while (!open.empty()) {
            // A copy of the pointer, not a reference into the vector: pop_back destroys the
            // element, and the row must stay alive through the visit and the reading of its
            // children.
            const std::shared_ptr<TreeItem> row = open.back();
            open.pop_back();
            if (!row)
                continue;
            visit(*row);
            open.insert(open.end(), row->Children().begin(), row->Children().end());
        }
    }
    // Clears StateExpanded only and leaves StateExpandedInTimeline as it was. Called just before a
    // paste, it ensures that an expanded ancestor found afterwards was opened by that paste.
    void CollapseAllRows()
    {
        EachRow([](TreeItem& row) { row.SetStateFlags(TreeItem::StateExpanded, false); });
    }
    // A snapshot of the IDs in the tree. Taken before a paste, it lets a test tell new objects
    // from those that were already there, including the selected target.
    QList<qvtl::QvID> AllRowIds()
    {
        QList<qvtl::QvID> ids;
        EachRow([&ids](TreeItem& row) { ids.append(row.ID()); });
        return ids;
    }

    // Gains one entry for each box shown, not for each message in it: two layers without media
    // give one entry holding two messages. Loops over cases clear it when they expect warnings, or
    // else rely on it staying empty throughout.
    QStringList warnings;
    QStringList questions;
    // The button a question is answered with. Cancel is the default, so a test that wants the
    // paste to go on after a question must set Yes itself.
    int answer = QMessageBox::Cancel;
};

TEST_F(PasteToolsTest, LayersLandOnTopInClipboardOrderFromThePlayheadAsOneStepSelected)
{
    const std::size_t before = shot->Layers().size();
    model->SetPlayheadFrame(30, false);
    // The later layer comes first on the clipboard, so stacking order and time order disagree and
    // cannot be mistaken for each other. The earliest start is 5 and the playhead is at 30, so
    // both move by 25: 10 becomes 35 and 5 becomes 30.
    const auto first = Text(L"First", 10, 20);
    const auto second = Text(L"Second", 5, 15);
    const auto mime = Layers(ClipboardUtilities::WriteXmlTexts({Xml(*first), Xml(*second)}));
    Tools::Paste(model, mime.get());

    ASSERT_EQ(shot->Layers().size(), before + 2);
    const auto top = shot->Layers().At(0);
    const auto next = shot->Layers().At(1);
    EXPECT_EQ(top->Name(), L"First");
    EXPECT_EQ(next->Name(), L"Second");
    // The earliest (Second, at 5) starts at 30; First keeps its 5 frames after it.
    EXPECT_EQ(next->StartFrame(), 30);
    EXPECT_EQ(next->EndFrame(), 40);
    EXPECT_EQ(top->StartFrame(), 35);
    // The pasted layer gets an ID of its own. The same clipboard can then be pasted again, or next
    // to its source, without two layers answering to one ID.
    EXPECT_NE(top->ID(), first->ID());
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Paste Layer(s)"));
    // Compared as sets, so the order of selection does not matter, but a layer left selected from
    // before the paste would fail here.
    EXPECT_EQ(Tools::SelectedLayers(*model), (std::set<std::shared_ptr<ledra::AbstractLayer>>{top, next}));
    EXPECT_TRUE(warnings.isEmpty());
    // A single undo has to remove both layers, which a paste that pushed one command for each
    // layer would not pass.
    Stack().undo();
    EXPECT_EQ(shot->Layers().size(), before);
}

TEST_F(PasteToolsTest, DamagedDataIsToldAndWhatWasReadBeforeIsPasted)
{
    const QString good = Xml(*Text(L"Good", 0, 10));
    // 100,000 opening tags that are never closed. A reader that recursed once for each level could
    // exhaust the call stack here; the case expects an ordinary warning and no layer.
    QString deep;
    for (int i = 0; i < 100000; ++i)
        deep += QStringLiteral("<a>");
    // Writes the clipboard's layout: a 32-bit count, then each text as QDataStream stores a
    // QString, with its byte length in front. The count is passed separately from the texts, so it
    // can claim more or fewer than really follow.
    const auto payload = [](qint32 count, const QStringList& texts, const QByteArray& tail = {}) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << count;
        for (const QString& text : texts)
            stream << text;
        // Appended to the array directly, not through the stream, so no length is put in front and
        // the tail reaches the reader exactly as given.
        bytes.append(tail);
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        std::size_t pasted;
        // How many boxes the case shows. Damage is told in one box by default; only the two cases
        // with an empty list override this with 0.
        int warned = 1;
    };
    // The tail of the cut-off case, 00 00 10 00, is a big-endian length of 4,096 bytes with
    // nothing behind it, so the second text fails after the first was read. The case without a
    // count has one byte where the count needs four.
    const Case cases[] = {
        // The layers before the payload's end are pasted; the shortfall is told.
        {"a count beyond the bytes", payload(1000000, {good}), 1},
        {"a count of one more than the texts", payload(3, {good, good}), 2},
        // A count of 0 or less is an empty list: nothing read, nothing told.
        {"a negative count", payload(-1, {good}), 0, 0},
        {"a count of zero", payload(0, {good}), 0, 0},
        {"no count", QByteArray("\x01", 1), 0},
        {"a cut-off second text", payload(2, {good}, QByteArray("\x00\x00\x10\x00", 4)), 1},
        {"not XML", payload(2, {good, QStringLiteral("<Layer")}), 1},
        {"deep nesting", payload(1, {deep}), 0},
        {"no layer element", payload(1, {QStringLiteral("<Nothing/>")}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        const std::size_t before = shot->Layers().size();
        // The layers of earlier cases stay in the shot and their steps on the stack, so both
        // counts are taken anew. A case that pastes nothing must add no step, otherwise the user
        // would find an undo entry without effect.
        const int steps = Stack().count();
        const auto mime = Layers(c.bytes);
        Tools::Paste(model, mime.get());
        EXPECT_EQ(shot->Layers().size(), before + c.pasted);
        EXPECT_EQ(Stack().count(), steps + (c.pasted ? 1 : 0));
        // An ASSERT, because the check below reads warnings[0] and must not be reached with an
        // empty list.
        ASSERT_EQ(warnings.size(), c.warned);
        if (c.warned) {
            // Only the heading is compared, since the reason that follows it depends on the kind
            // of damage.
            EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("One or more items could not be pasted: \n\n ")))
                << warnings[0].toStdString();
        }
    }
}

TEST_F(PasteToolsTest, LayersOfMissingMediaPasteNothingAndTheWarningHoldsTheFirstFive)
{
    QStringList texts;
    // Eight layers whose media IDs are freshly generated and so belong to no asset of the project.
    // They are named Missing 0 to Missing 7, which lets the warning show which ones it took.
    for (int i = 0; i < 8; ++i)
        texts << Xml(*ledra::AssetLayer::Create(
            qvtl::QvID::Generate(), QStringLiteral("Missing %1").arg(i).toStdWString(), 0, 10, true, false));
    const std::size_t before = shot->Layers().size();
    const auto mime = Layers(ClipboardUtilities::WriteXmlTexts(texts));
    Tools::Paste(model, mime.get());
    EXPECT_EQ(shot->Layers().size(), before);
    EXPECT_EQ(Stack().count(), 0);
    ASSERT_EQ(warnings.size(), 1);
    QStringList expected;
    for (int i = 0; i < 5; ++i)
        expected << QStringLiteral(
                        "The media for the layer 'Missing %1' was not found. The layer could not be inserted.")
                        .arg(i);
    // The comparison is exact: the messages for 0 to 4 are present, and those for 5, 6 and 7 are
    // left out without any note of it. The heading ends in two line breaks and one space, so that
    // space stands before the first message only.
    EXPECT_EQ(warnings[0], QStringLiteral("One or more items could not be pasted: \n\n %1").arg(expected.join("\n\n")));
}

TEST_F(PasteToolsTest, TwoLayersOfMissingMediaGiveOneWarningOfTwoMessages)
{
    const auto first = ledra::AssetLayer::Create(qvtl::QvID::Generate(), L"One", 0, 10, true, false);
    const auto second = ledra::AssetLayer::Create(qvtl::QvID::Generate(), L"Two", 0, 10, true, false);
    const std::size_t before = shot->Layers().size();
    // The temporary QMimeData lives until the end of this full expression, so the raw pointer
    // stays valid for the whole paste.
    Tools::Paste(model, Layers(ClipboardUtilities::WriteXmlTexts({Xml(*first), Xml(*second)})).get());
    EXPECT_EQ(shot->Layers().size(), before);
    EXPECT_EQ(warnings,
              QStringList{QStringLiteral(
                  "One or more items could not be pasted: \n\n The media for the layer 'One' was not found. "
                  "The layer could not be inserted.\n\nThe media for the layer 'Two' was not found. The "
                  "layer could not be inserted.")});
}

TEST_F(PasteToolsTest, AModelLayerLosesTheInstancesOfMissingModelsOrElseTheirMissingAnimations)
{
    // The shot has its camera, so that the 3D layers are pasted without a question.
    AddLayer(ledra::CameraLayer::Create(L"Camera", 0, 100));
    const auto robot = ledra::Model3DAsset::Create(L"/models/robot.obj");
    project->Assets().All().PushBack(robot);
    const auto walk = ledra::Model3DAnimationAsset::Create(L"/models/walk.fbx");
    project->Assets().All().PushBack(walk);
    // Builds a model layer from pairs of a model ID and an animation ID. Instances are named Robot
    // 1, Robot 2 and so on in the order of the list, so the names left after the paste tell which
    // ones were dropped.
    const auto layerOf = [&](std::initializer_list<std::pair<qvtl::QvID, qvtl::QvID>> instances) {
        auto layer = ledra::Model3DLayer::Create(L"Robots", 640, 360, 0, 10);
        int n = 0;
        // Inside this loop, model is the ID of an asset and hides the fixture member of the same
        // name.
        for (const auto& [model, animation] : instances) {
            auto instance = ledra::Model3DAssetInstance::Create(model, L"Robot " + std::to_wstring(++n),
                                                                qvtl::QvID::Generate(), L"Root");
            instance->AnimationInstances().PushBack(ledra::Model3DAnimationAssetInstance::Create(animation, L"Anim"));
            instance->SetParentLayerID(layer->ID());
            layer->Model3DAssetInstances().PushBack(instance);
        }
        return layer;
    };
    // An ID that no asset has. It can stand for a missing model or a missing animation, depending
    // on its place in the pair.
    const qvtl::QvID gone = qvtl::QvID::Generate();
    const QString modelText = "One or more items could not be pasted: \n\n The 3D model for one or more of the "
                              "instances in the layer 'Robots' was not found. These instances could not be inserted.";
    const QString animationText =
        "One or more items could not be pasted: \n\n The 3D model animation for one or more of the instances in the "
        "layer 'Robots' was not found. These instances could not be inserted.";
    // The last three fields are what the paste must leave: the names of the kept instances, the
    // number of animations on each of them in the same order, and the boxes shown.
    const struct {
        const char* name;
        std::shared_ptr<ledra::Model3DLayer> layer;
        std::vector<std::wstring> instances;
        std::vector<std::size_t> animations;
        QStringList warnings;
    } cases[] = {
        // The second instance's model is gone, and the first's animation: only the model is told.
        {"a missing model", layerOf({{robot->ID(), gone}, {gone, walk->ID()}}), {L"Robot 1"}, {1}, {modelText}},
        {"a missing animation",
         layerOf({{robot->ID(), walk->ID()}, {robot->ID(), gone}}),
         {L"Robot 1", L"Robot 2"},
         {1, 0},
         {animationText}},
        {"nothing missing", layerOf({{robot->ID(), walk->ID()}}), {L"Robot 1"}, {1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        const std::size_t before = shot->Layers().size();
        Tools::Paste(model, Layers(ClipboardUtilities::WriteXmlTexts({Xml(*c.layer)})).get());
        EXPECT_EQ(warnings, c.warnings);
        ASSERT_EQ(shot->Layers().size(), before + 1);
        // The pasted layer is read from the top of the shot, where a paste puts it. Layers of
        // earlier cases lie below and do not disturb the check.
        const auto pasted = std::dynamic_pointer_cast<ledra::Model3DLayer>(shot->Layers().At(0));
        ASSERT_TRUE(pasted);
        std::vector<std::wstring> names;
        std::vector<std::size_t> animations;
        for (const auto& instance : pasted->Model3DAssetInstances()) {
            names.push_back(instance->Name());
            animations.push_back(instance->AnimationInstances().size());
        }
        EXPECT_EQ(names, c.instances);
        EXPECT_EQ(animations, c.animations);
    }
}

TEST_F(PasteToolsTest, InstancesOfDeletedModelsOrAnimationsAreToldByNameAndTheRestPasted)
{
    const auto robot = ledra::Model3DAsset::Create(L"/models/robot.obj");
    project->Assets().All().PushBack(robot);
    const auto walk = ledra::Model3DAnimationAsset::Create(L"/models/walk.fbx");
    project->Assets().All().PushBack(walk);
    const qvtl::QvID gone = qvtl::QvID::Generate();
    const auto instanceXml = [](const qvtl::QvID& asset, const wchar_t* name) {
        return ClipboardUtilities::XmlText(
            *ledra::Model3DAssetInstance::Create(asset, name, qvtl::QvID::Generate(), L"Root"));
    };
    const auto animationXml = [](const qvtl::QvID& asset, const wchar_t* name) {
        return ClipboardUtilities::XmlText(*ledra::Model3DAnimationAssetInstance::Create(asset, name));
    };
    const QString told = "One or more items could not be pasted: \n\n %1";
    const struct {
        const char* name;
        QString format;
        QStringList texts;
        // The selection decides where the paste lands: instances go onto the selected model layer,
        // animations onto the selected instance.
        zdtest::ToolsShotFixture::Selection target;
        // The fixture's layer starts with one instance that has one animation, so a count of 2
        // means one was added. With only the lost model on the clipboard, both counts stay at 1.
        std::size_t instances; // the model layer's instances after the paste
        std::size_t animations; // the instance's animations after it
        QStringList warnings;
    } cases[] = {
        {"an instance of a deleted model and one of a present model",
         MimeFormat::ModelInstance(),
         {instanceXml(gone, L"Lost"), instanceXml(robot->ID(), L"Kept")},
         {{TypeModel3DLayer, {modelLayer->ID()}}},
         2,
         1,
         {told.arg("The 3D model for the instance 'Lost' was not found. The instance could not be inserted.")}},
        {"an animation of a deleted animation asset",
         MimeFormat::ModelAnimationInstance(),
         {animationXml(gone, L"Run"), animationXml(walk->ID(), L"Walk")},
         {{TypeModel3DInstance, {instance->ID()}}},
         1,
         2,
         {told.arg(
             "The 3D model animation for the instance 'Run' was not found. The instance could not be inserted.")}},
        {"only deleted models",
         MimeFormat::ModelInstance(),
         {instanceXml(gone, L"Lost")},
         {{TypeModel3DLayer, {modelLayer->ID()}}},
         1,
         1,
         {told.arg("The 3D model for the instance 'Lost' was not found. The instance could not be inserted.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        Select(c.target);
        QMimeData mime;
        mime.setData(c.format, ClipboardUtilities::WriteXmlTexts(c.texts));
        // index() and not count(), because the undo at the end of a case leaves its step on the
        // stack, ready to be redone.
        const int steps = Stack().index();
        Tools::Paste(model, &mime);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(modelLayer->Model3DAssetInstances().size(), c.instances);
        EXPECT_EQ(instance->AnimationInstances().size(), c.animations);
        for (const auto& kept : modelLayer->Model3DAssetInstances())
            EXPECT_NE(kept->Name(), L"Lost");
        // A case in which nothing could be pasted pushes no step, so there is nothing of its own
        // to undo. The checks below make sure that the next case starts from one instance and one
        // animation again.
        if (Stack().index() > steps)
            Stack().undo();
        EXPECT_EQ(modelLayer->Model3DAssetInstances().size(), 1u);
        EXPECT_EQ(instance->AnimationInstances().size(), 1u);
    }
}

TEST_F(PasteToolsTest, EffectsWhosePluginIdentifierIsDamagedAreToldAndTheEffectsBeforePasted)
{
    auto plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    plugins->AddPlugin(
        std::make_shared<ledra::testkit::TestPlugin>(visualPlugin, L"Glow", ledra::AbstractPlugin::VisualEffect, 1));
    document->SetPluginManager(plugins);
    const QString xml = ClipboardUtilities::XmlText(*visual);
    const QString id = QString::fromStdString(visualPlugin.ToStdString());
    // Three effects, each written as its XML followed by the ID of its plug-in. The second ID is
    // the word Glow, which is no QvID. Reading stops there, so the sound third effect is not
    // pasted either and the layer gains one effect, not two.
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << qint32(3) << xml << id << xml << QStringLiteral("Glow") << xml << id;
    }
    QMimeData mime;
    mime.setData(MimeFormat::VisualEffectInstance(), bytes);
    // The list of plug-in IDs travels in a format of its own beside the effects. It is intact
    // here, so the damage lies solely in the effect data.
    mime.setData(MimeFormat::EffectPluginId(), MimeFormat::WriteTextList({id}));
    Select({{TypeAssetLayer, {layer->ID()}}});
    const std::size_t before = layer->Dazezov().size();
    const int steps = Stack().index();
    Tools::Paste(model, &mime);
    EXPECT_EQ(warnings, QStringList{"One or more items could not be pasted: \n\n Cannot construct QvID from string"});
    EXPECT_EQ(layer->Dazezov().size(), before + 1);
    ASSERT_EQ(Stack().index(), steps + 1);
    // The steps on the stack are numbered from 0, so the index before the paste is also the
    // position of the step it pushed.
    EXPECT_EQ(Stack().text(steps), QStringLiteral("Paste Effect(s)"));
    Stack().undo();
    EXPECT_EQ(layer->Dazezov().size(), before);
}

TEST_F(PasteToolsTest, LayersCompareByTheirPlaceInTheShot)
{
    ASSERT_GE(shot->Layers().size(), 2u);
    const auto top = shot->Layers().At(0);
    const auto next = shot->Layers().At(1);
    // With false, the layer nearer the top comes first; with true, the order is reversed.
    EXPECT_TRUE(CompareLayersByIndex(shot, false, top, next));
    EXPECT_FALSE(CompareLayersByIndex(shot, false, next, top));
    EXPECT_FALSE(CompareLayersByIndex(shot, true, top, next));
    EXPECT_TRUE(CompareLayersByIndex(shot, true, next, top));
    // A layer must not come before itself: std::sort requires a strict ordering, and a comparison
    // that returned true for equal elements would make its behaviour undefined.
    EXPECT_FALSE(CompareLayersByIndex(shot, false, top, top));
    std::vector<std::shared_ptr<ledra::AbstractLayer>> layers = {next, top};
    std::sort(layers.begin(), layers.end(),
              [this](const auto& a, const auto& b) { return CompareLayersByIndex(shot, false, a, b); });
    EXPECT_EQ(layers.front(), top);
}

TEST_F(PasteToolsTest, AShotContainingTheTargetIsRefused)
{
    // An outer shot shows this one; its layer pasted here would show itself.
    auto outer = ledra::CompositionAsset::Create(L"Outer", shot->Settings());
    project->Assets().All().PushBack(outer);
    auto inner = ledra::AssetLayer::Create(shot->ID(), L"Inner", 0, 10, true, false);
    outer->Layers().PushBack(inner);
    // Pasting this layer would close the circle from the shot to Outer and, through Inner, back to
    // the shot. The check therefore has to look into the shot a layer shows, not just compare it
    // with the target.
    auto showsOuter = ledra::AssetLayer::Create(outer->ID(), L"Outer", 0, 10, true, false);
    const std::size_t before = shot->Layers().size();
    const auto mime = Layers(ClipboardUtilities::WriteXmlTexts({Xml(*showsOuter), Xml(*Text(L"Fine", 0, 5))}));
    Tools::Paste(model, mime.get());
    // Only the offending layer is left out. Fine, which stands after it on the clipboard, is still
    // pasted, and the refusal is told in a text of its own without the usual heading.
    ASSERT_EQ(shot->Layers().size(), before + 1);
    EXPECT_EQ(shot->Layers().At(0)->Name(), L"Fine");
    EXPECT_EQ(warnings,
              QStringList{"One or more layers could not be pasted as this would have led to a cyclical dependency."});
}

TEST_F(PasteToolsTest, PastedLayersOpenTheirGroupsAsTheExpansionChoiceSaysAndLaterInsertsReadItAgain)
{
    // Tells whether the named group of a layer is open. A missing row is recorded as a failure and
    // then counts as closed, so it is never dereferenced.
    const auto opened = [this](const std::shared_ptr<ledra::AbstractLayer>& pasted, const char* group) {
        const auto row = model->Rows().FindByKey(composition::PropertyGroupFactory::GroupKey(pasted->ID(), group));
        EXPECT_TRUE(row) << group;
        // The shot panel's tree shows one shot's rows: its rows open in the timeline bit.
        return row && (row->State() & TreeItem::StateExpandedInTimeline);
    };
    const auto mime = Layers(ClipboardUtilities::WriteXmlTexts({Xml(*Text(L"One", 0, 10)), Xml(*Text(L"Two", 0, 10))}));
    // The choice goes off, on and off again, so a value remembered from an earlier paste would
    // show in either direction.
    for (const bool expand : {false, true, false}) {
        SCOPED_TRACE(expand);
        KespUserPref::SetValue("Options", "AutoExpandControlPanelItems", expand);
        Tools::Paste(model, mime.get());
        // Each paste puts its two layers on top, so positions 0 and 1 belong to the current pass
        // even though the layers of earlier passes remain below.
        for (const std::size_t at : {0u, 1u}) {
            EXPECT_EQ(opened(shot->Layers().At(at), "properties"), expand);
            EXPECT_EQ(opened(shot->Layers().At(at), "transform"), expand);
        }
        // After the paste the choice is read anew: an insert of its own follows a change.
        KespUserPref::SetValue("Options", "AutoExpandControlPanelItems", !expand);
        EXPECT_EQ(opened(AddLayer(Text(L"Alone", 0, 10)), "properties"), !expand);
    }
    // The preference is set through a static call and does not belong to the fixture. Setting it
    // here leaves it on whatever the last value in the list above was.
    KespUserPref::SetValue("Options", "AutoExpandControlPanelItems", true);
}

TEST_F(PasteToolsTest, ThreeDLayersIntoAShotWithoutCameraAskFirst)
{
    auto layer3D = Text(L"Deep", 0, 10);
    // A 3D plane needs a camera to be seen through, and this shot has none, which is what makes
    // the paste ask.
    layer3D->SetDimension(ledra::LayerDimensions_3DPlane);
    const auto mime = Layers(ClipboardUtilities::WriteXmlTexts({Xml(*layer3D)}));
    const std::size_t before = shot->Layers().size();
    const QString question =
        "The composite shot requires a camera to accommodate the layers to be pasted.\n\nDo you want to add a camera?";
    // Cancel gives up the whole paste: no layer, no camera and no step, although the clipboard
    // itself was readable.
    answer = QMessageBox::Cancel;
    Tools::Paste(model, mime.get());
    EXPECT_EQ(questions, QStringList{question});
    EXPECT_EQ(shot->Layers().size(), before);
    EXPECT_EQ(Stack().count(), 0);

    answer = QMessageBox::Yes;
    Tools::Paste(model, mime.get());
    // Two more layers for one on the clipboard: the camera is added as well and lies above the
    // pasted layer. Both belong to the one step checked below, so a single undo takes the camera
    // away with the layer.
    ASSERT_EQ(shot->Layers().size(), before + 2);
    EXPECT_EQ(shot->Layers().At(0)->Type(), ledra::LayerType_Camera);
    EXPECT_EQ(shot->Layers().At(1)->Name(), L"Deep");
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Paste Layer(s)"));
}

} // namespace

namespace {

/// The kinds of the clipboard in paste order: the first kind it holds is pasted, as one step of
/// its own text, and exactly the new objects become the selection with their rows shown.
TEST_F(PasteToolsTest, TheFirstKindInPasteOrderIsPastedAsOneStepAndItsNewObjectsSelectedAndShown)
{
    using Sel = zdtest::ToolsShotFixture::Selection;
    // The effects' plug-ins are installed (a copied effect names its plug-in, and a paste takes
    // only what an installed one can build); the text layer holds a geometry effect.
    auto plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    const qvtl::QvID geometryPlugin = qvtl::QvID::Generate();
    for (const auto& [id, name, type] : {std::tuple{visualPlugin, L"Glow", ledra::AbstractPlugin::VisualEffect},
                                         std::tuple{audioPlugin, L"Echo", ledra::AbstractPlugin::AudioEffect},
                                         std::tuple{geometryPlugin, L"Bend", ledra::AbstractPlugin::VisualEffect}})
        plugins->AddPlugin(std::make_shared<ledra::testkit::TestPlugin>(id, name, type, 1));
    document->SetPluginManager(plugins);
    const auto bend = ledra::EffectInstance::Create(geometryPlugin, ledra::EffectInstance::GeometryEffect, 1, L"Bend");
    bend->SetParentID(text->ID());
    text->GeometryDazezov().PushBack(bend);
    // The geometry effect was put into the text layer directly, not by a command, so the model is
    // reset before a case selects and copies it.
    model->Reset();
    // An audio effect shows no row in a shot (its layer's sound is edited in a sequence), so its
    // payload is written as a copy of it writes it.
    const QByteArray sound = ClipboardUtilities::WriteEffectInstances({audio});
    const auto idText = [](const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); };
    const QByteArray soundPlugin = MimeFormat::WriteTextList({idText(audioPlugin)});
    // Both kinds of effect share one format for their plug-in IDs. A clipboard that holds both
    // kinds must therefore name both plug-ins in it.
    const QByteArray bothPlugins = MimeFormat::WriteTextList({idText(visualPlugin), idText(audioPlugin)});
    struct Case {
        const char* name;
        std::vector<Sel> copied; // each copied in turn, their formats together
        QHash<QString, QByteArray> written{}; // formats written as they are
        Sel target; // the selection the paste meets
        const char* step;
        int kind;
        int count;
    };
    // Two cases put a second kind on the clipboard to prove the order: a mask beside a layer, and
    // an audio effect beside a visual one. The selected asset layer could take the losing kind
    // too, so it is the order that decides and not the target.
    const Case cases[] = {
        {"layers before masks",
         {{{TypeMask, {masks[0]->ID()}}}, {{TypeTextLayer, {text->ID()}}}},
         {},
         {{TypeAssetLayer, {layer->ID()}}},
         "Paste Layer(s)",
         TypeTextLayer,
         1},
        {"masks onto the selected layer",
         {{{TypeMask, {masks[0]->ID(), masks[1]->ID()}}}},
         {},
         {{TypeAssetLayer, {layer->ID()}}},
         "Paste Mask(s)",
         TypeMask,
         2},
        {"a tracker onto its layer",
         {{{TypeTracker, {tracker->ID()}}}},
         {},
         {{TypeTracker, {tracker->ID()}}},
         "Paste Tracker(s)",
         TypeTracker,
         1},
        {"visual effects before audio ones",
         {{{TypeVisualEffect, {visual->ID()}}}},
         {{MimeFormat::AudioEffectInstance(), sound}, {MimeFormat::EffectPluginId(), bothPlugins}},
         {{TypeAssetLayer, {layer->ID()}}},
         "Paste Effect(s)",
         TypeVisualEffect,
         1},
        {"a lone audio effect onto the layer with sound",
         {},
         {{MimeFormat::AudioEffectInstance(), sound}, {MimeFormat::EffectPluginId(), soundPlugin}},
         {{TypeAssetLayer, {layer->ID()}}},
         "Paste Effect(s)",
         TypeAudioEffect,
         1},
        {"a geometry effect onto the text layer",
         {{{TypeGeometryEffect, {bend->ID()}}}},
         {},
         {{TypeTextLayer, {text->ID()}}},
         "Paste Geometry Effect(s)",
         TypeGeometryEffect,
         1},
        {"a behaviour effect",
         {{{TypeBehaviorEffect, {behaviour->ID()}}}},
         {},
         {{TypeTextLayer, {text->ID()}}},
         "Paste Behavior Effect(s)",
         TypeBehaviorEffect,
         1},
        {"a force onto the particle layer",
         {{{TypeForce, {force->ID()}}}},
         {},
         {{TypeEffect3DLayer, {particleLayer->ID()}}},
         "Paste Force(s)",
         TypeForce,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData mime;
        for (const Sel& copied : c.copied) {
            Select(copied);
            const std::unique_ptr<QMimeData> copy(Tools::CopyToClipboard(model));
            ASSERT_TRUE(copy);
            // The copies are gathered in one object. A format that occurs in two copies keeps the
            // data of the later one.
            for (const QString& format : copy->formats())
                mime.setData(format, copy->data(format));
        }
        // Written after the copies, so these entries replace copied ones of the same format. In
        // the case with both effects, the list of two plug-ins takes the place of the copied list.
        for (auto it = c.written.cbegin(); it != c.written.cend(); ++it)
            mime.setData(it.key(), it.value());
        // Copying needed selections of its own, so the target is selected only now. The rows are
        // collapsed and their IDs noted after that, right before the paste.
        Select(c.target);
        CollapseAllRows();
        const QList<qvtl::QvID> existing = AllRowIds();
        const int steps = Stack().index();
        Tools::Paste(model, &mime);
        ASSERT_EQ(Stack().index(), steps + 1);
        EXPECT_EQ(Stack().text(steps), QString::fromLatin1(c.step));
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(' ').toStdString();
        const Sel selected = model->Selection();
        // The selection may hold one kind only: a target of another kind that stayed selected
        // would add a second key.
        ASSERT_EQ(selected.keys(), QList<int>{c.kind});
        ASSERT_EQ(selected.value(c.kind).size(), c.count);
        for (const qvtl::QvID& id : selected.value(c.kind)) {
            EXPECT_FALSE(existing.contains(id));
            if (c.kind == TypeAudioEffect) {
                // Kept by the layer with sound, as its sound's effect, without a row.
                const auto pasted = model->ObjectAs<ledra::EffectInstance>(id, TypeAudioEffect);
                EXPECT_EQ(pasted->EffectCategory(), ledra::EffectInstance::CategoryAudio);
                EXPECT_EQ(layer->Dazezov().GetByID(id), pasted);
                EXPECT_FALSE(model->Rows().FindByID(id));
                continue;
            }
            const std::shared_ptr<TreeItem> row = model->Rows().FindByID(id);
            ASSERT_TRUE(row);
            // Climbs from the pasted row and stops before the root, which has no parent, so the
            // root's own flag is not examined. One closed ancestor would be enough to hide the new
            // row.
            for (auto above = row->Parent(); above && above->Parent(); above = above->Parent())
                EXPECT_TRUE(above->State() & TreeItem::StateExpanded) << above->Label().toStdString();
        }
        Stack().undo();
        // Works on the copy of the selection taken before the undo. An audio effect has no row at
        // any time, so its removal shows only in the layer's own list.
        for (const qvtl::QvID& id : selected.value(c.kind)) {
            EXPECT_FALSE(model->Rows().FindByID(id));
            EXPECT_FALSE(layer->Dazezov().GetByID(id));
        }
    }
}

/// Copied property rows, mask shapes and curves paste together as one "Paste Properties" step
/// onto the selected rows: the copied opacity key lands on the text layer's opacity row at the
/// playhead (in the model and as the row's editor reads it), and the second mask's shape and the
/// text layer's curve gain the points they lacked.
TEST_F(PasteToolsTest, CopiedPropertiesShapesAndCurvesLandOnTheSelectedRowsInOneStep)
{
    using Point2 = qvtl::matl::QvPoint<2, float>;
    // The Curves plug-in's controls show the red curve's row.
    const auto curvesPlugin = ledra::testkit::TestControlsPlugin::Curves();
    // Adds a Curves effect to the layer and returns its path number 1, the one whose row has the
    // key curvesPath_red.
    const auto curvesOn = [&](const std::shared_ptr<ledra::AbstractLayer>& owner) {
        auto effect = ledra::EffectInstance::Create(ledra::BuiltIn2DPluginQvID::Curves2DPluginID,
                                                    ledra::EffectInstance::VisualEffect, 1, L"Curves");
        effect->AttachPlugin(*curvesPlugin);
        effect->SetParent(owner->ID(), shot->ID(), 0);
        owner->Dazezov().PushBack(effect);
        return std::dynamic_pointer_cast<ledra::Curves2DInstanceData>(effect->EffectInstanceData())->CurvePath(1);
    };
    // Both curves start with two points. The inserted one goes between them, so the copied curve
    // has three and the target has to gain one.
    const ledra::MotionPathPtr copiedCurve = curvesOn(layer), targetCurve = curvesOn(text);
    copiedCurve->Points().Insert(1, ledra::PathPoint::Create(copiedCurve->ID(), Point2{0.5f, 0.7f}));
    // The first mask's shape has a fourth point the second lacks.
    masks[0]->Path()->Points().PushBack(ledra::PathPoint::Create(masks[0]->Path()->ID(), Point2{30.0f, 5.0f}));
    model->Reset();
    AddOpacityKeyFrame(); // 50 at 400 ms
    RenumberRows();
    // Finds the row of a property by its owner. A missing row is reported with the property's name
    // and gives the null ID, so the test goes on without dereferencing nothing.
    const auto row = [this](const qvtl::QvID& owner, const std::string& property) {
        const auto found = model->ItemForKey(TreeItem::MakePropertyKey(owner, property));
        EXPECT_TRUE(found) << property;
        return found ? found->ID() : qvtl::QvID::Null();
    };
    // The row is keyed by the curve's parent, not by the ID of the curve itself.
    const auto curveRow = [&](const ledra::MotionPathPtr& curve) { return row(curve->ParentID(), "curvesPath_red"); };
    // The key frame is selected along with the opacity row; it is the key that is expected on the
    // text layer later.
    Select({{TypePropertyRow, {row(masks[0]->ID(), "motionPath"), curveRow(copiedCurve), row(layer->ID(), "opacity")}},
            {TypeKeyFrame, {keyFrame->ID()}}});
    const std::unique_ptr<QMimeData> copy(Tools::CopyToClipboard(model));
    ASSERT_TRUE(copy);
    // Each of the three kinds travels in its own format, and all three have to be present for the
    // single paste below to cover them.
    for (const QString& format :
         {MimeFormat::PropertyManager(), MimeFormat::MaskMotionPath(), MimeFormat::CurveMotionPath()})
        EXPECT_TRUE(copy->hasFormat(format)) << format.toStdString();

    const qvtl::QvID textOpacity = row(text->ID(), "opacity");
    Select({{TypePropertyRow, {row(masks[1]->ID(), "motionPath"), curveRow(targetCurve), textOpacity}}});
    model->SetPlayheadFrame(30, false); // 1,200 ms into the text layer
    Tools::Paste(model, copy.get());
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Paste Properties"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(' ').toStdString();
    const ledra::KeyFrameList& keys = text->Properties()->KeyFrames("opacity");
    ASSERT_EQ(keys.Count(), 1u);
    // The key was copied from 400 ms and must now be found at 1,200 ms. If there is none at that
    // time, the -1 makes the comparison fail without dereferencing a null key.
    EXPECT_EQ(keys.At(1200) ? boost::get<float>(keys.At(1200)->Value()) : -1.0f, 50.0f);
    // Reads the value a second time through the row, which catches a paste that changed the layer
    // but left the row's editor showing the old value.
    EXPECT_EQ(boost::any_cast<float>(TimelinePropertyTree::ReadRowValue(model, model->Rows().FindByID(textOpacity))),
              50.0f);
    // Collects the positions of a path's points in sorted order, so two paths are compared by
    // where their points lie and not by their IDs or sequence.
    const auto positions = [](const ledra::MotionPath& path) {
        std::vector<std::pair<float, float>> at;
        for (const auto& point : path.Points()) {
            const auto p = boost::get<Point2>(point->Properties()->StaticValue("position"));
            at.emplace_back(p.x, p.y);
        }
        std::sort(at.begin(), at.end());
        return at;
    };
    EXPECT_EQ(positions(*masks[1]->Path()), positions(*masks[0]->Path()));
    EXPECT_EQ(positions(*targetCurve), positions(*copiedCurve));

    // One undo takes back all three kinds: the opacity key is gone, the mask falls from four
    // points to three and the curve from three to two.
    Stack().undo();
    EXPECT_TRUE(text->Properties()->KeyFrames("opacity").IsEmpty());
    EXPECT_EQ(masks[1]->Path()->Points().size(), 3u);
    EXPECT_EQ(targetCurve->Points().size(), 2u);
}

} // namespace
