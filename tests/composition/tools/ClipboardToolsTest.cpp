// Copy and cut of a composite shot's selection: the first selected kind of the priority goes to
// the clipboard formats in tree order, and a cut removes that kind as one undo step.

#include "ToolsShotFixture.h"

#include "commands/InsertKeyFrameCmd.h"
#include "common/ClipboardUtilities.h"
#include "common/MimeFormat.h"
#include "common/PanelType.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextBox.h"
#include "text/TextTools.h"

#include <QDataStream>
#include <QMimeData>

#include <functional>
#include <memory>
#include <type_traits>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace Tools = kesp::ui::composition::CompositionTools;
namespace ledra = kesp::ledra;

namespace {

using Selection = zdtest::ToolsShotFixture::Selection;

/// An object list payload: the count, then one text per object.
QStringList ReadTexts(QByteArray bytes, int perObject = 1)
{
    // Reads the count and then count * perObject texts: one visual effect with perObject 2 is a
    // count of 1 followed by two texts. A format that is absent gives empty bytes, so reading the
    // count already fails and the status check below reports it.
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    qint32 count = -1;
    stream >> count;
    QStringList texts;
    // The status test ends the loop at the first failed read, so a wrong count cannot keep it
    // running past the data.
    for (qint32 i = 0; i < count * perObject && stream.status() == QDataStream::Ok; ++i) {
        QString text;
        stream >> text;
        texts << text;
    }
    EXPECT_EQ(stream.status(), QDataStream::Ok);
    // Bytes left over mean that the payload holds more than its count says.
    EXPECT_TRUE(stream.atEnd());
    return texts;
}

// The members are public because the lambdas of the case table, which stand outside the class,
// call Xml and FindRow on the fixture.
class ClipboardToolsTest : public zdtest::ToolsShotFixture {
public:
    void SetUp() override
    {
        // The base builds the shot first, since the key frame goes onto one of its layers. Both
        // steps have to leave the undo stack empty, as the tests count entries from 0.
        ToolsShotFixture::SetUp();
        AddOpacityKeyFrame();
    }

    template <class T>
    static QString Xml(const std::shared_ptr<T>& object)
    {
        // Layers are written through their base class whatever their concrete type, so the
        // expected text of a text layer and of a particle layer comes from the same XmlText
        // instantiation. The other objects use their own type.
        if constexpr (std::is_base_of_v<ledra::AbstractLayer, T>)
            return ClipboardUtilities::XmlText<ledra::AbstractLayer>(*object);
        else
            return ClipboardUtilities::XmlText(*object);
    }

    /// The first row under the root, depth first, that passes `test`.
    std::shared_ptr<TreeItem> FindRow(const std::function<bool(const TreeItem&)>& test) const
    {
        // An explicit stack replaces recursion. The root is tested too, and siblings are visited
        // from last to first because children are pushed in order and taken from the back: with
        // children A and B, B and all its rows come before A.
        std::vector<std::shared_ptr<TreeItem>> pending{model->PropertyTreeModel().RootItem()};
        while (!pending.empty()) {
            // Copied rather than referenced, because pop_back destroys the element while the row
            // is still needed.
            std::shared_ptr<TreeItem> row = pending.back();
            pending.pop_back();
            if (test(*row))
                return row;
            for (const auto& child : row->Children())
                pending.push_back(child);
        }
        return nullptr;
    }
};

// One row of the table: what to select, which formats to expect and how to check the result. The
// table is built before any fixture exists, so whatever needs a layer or an identifier is a
// function that receives the running test. `copied` and `cut` may be null when there is nothing
// further to check.
struct Case {
    const char* name;
    std::function<Selection(ClipboardToolsTest&)> selection;
    QStringList formats;
    std::function<void(ClipboardToolsTest&, const QMimeData&)> copied;
    const char* cutText; // empty: the cut leaves no entry
    std::function<void(ClipboardToolsTest&)> cut;
};

class CopyAndCut : public ClipboardToolsTest, public ::testing::WithParamInterface<Case> { };

// Copies first and cuts second with the same selection. The copy must not touch the undo stack, or
// the cut could not be told to be the single entry, and its payload is checked while the objects
// are still in the shot.
TEST_P(CopyAndCut, CopiesTheFirstSelectedKindAndCutsItAsOneStep)
{
    const Case& row = GetParam();
    Select(row.selection(*this));
    {
        // The caller owns the returned data, so a unique_ptr takes it over.
        std::unique_ptr<QMimeData> copied(Tools::CopyToClipboard(model));
        ASSERT_TRUE(copied);
        QStringList formats = copied->formats();
        // Both lists are sorted because the order of the formats is not part of what is checked.
        formats.sort();
        QStringList expected = row.formats;
        expected.sort();
        EXPECT_EQ(formats, expected);
        if (row.copied)
            row.copied(*this, *copied);
        EXPECT_EQ(Stack().count(), 0);
    }
    std::unique_ptr<QMimeData> cut(Tools::CutToClipboard(model));
    ASSERT_TRUE(cut);
    // Looks at the first character, so a row without a cut needs an empty text here, not a null
    // pointer.
    if (!*row.cutText) {
        // Nothing of a kind a cut removes: no step and no data.
        EXPECT_TRUE(cut->formats().isEmpty());
        EXPECT_EQ(Stack().count(), 0);
        return;
    }
    // A cut has to offer the same formats as the copy. Key frames alone are the case where both
    // are empty and an undo entry is still expected.
    QStringList formats = cut->formats();
    formats.sort();
    QStringList expected = row.formats;
    expected.sort();
    EXPECT_EQ(formats, expected);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QString::fromLatin1(row.cutText));
    if (row.cut)
        row.cut(*this);
}

// The single-layer format is offered beside the list format just when one layer is copied.
QStringList Layers(bool single)
{
    QStringList formats{MimeFormat::CompositionLayer()};
    if (single)
        formats << MimeFormat::SingleLayer();
    return formats;
}

bool Holds(const ClipboardToolsTest& t, const ledra::LayerPtr& each)
{
    return t.shot->Layers().IndexOf(each) != ledra::CompositionAsset::LayerList::npos;
}

// The rows with "Before" in their name select two kinds at once and expect the data of one. Three
// of the four list the losing kind first, so the order in which kinds are given does not explain
// the result.
const Case kCases[] = {
    {"OneLayerInBothLayerFormats",
     [](ClipboardToolsTest& t) {
         return Selection{{TypeTextLayer, {t.text->ID()}}};
     },
     Layers(true),
     [](ClipboardToolsTest& t, const QMimeData& data) {
         EXPECT_EQ(ReadTexts(data.data(MimeFormat::CompositionLayer())), QStringList{t.Xml(t.text)});
         // Unlike the list format, this payload has no count in front: it is one text and nothing
         // else. The bytes need a name because the stream reads from them through a pointer.
         QByteArray single = data.data(MimeFormat::SingleLayer());
         QDataStream stream(&single, QIODevice::ReadOnly);
         QString xml;
         stream >> xml;
         EXPECT_EQ(xml, t.Xml(t.text));
         EXPECT_TRUE(stream.atEnd());
     },
     "Cut Layer(s)", [](ClipboardToolsTest& t) { EXPECT_FALSE(Holds(t, t.text)); }},
    {"LayersInTreeOrderWhateverTheSelectionOrder",
     [](ClipboardToolsTest& t) {
         // Bottom, top, middle.
         return Selection{{TypeTextLayer, {t.text->ID()}},
                          {TypeAssetLayer, {t.layer->ID()}},
                          {TypeEffect3DLayer, {t.particleLayer->ID()}}};
     },
     Layers(false),
     [](ClipboardToolsTest& t, const QMimeData& data) {
         // The selection was given as text, asset layer, particle layer, yet the payload lists
         // asset layer, particle layer, text, as they stand in the tree.
         EXPECT_EQ(ReadTexts(data.data(MimeFormat::CompositionLayer())),
                   (QStringList{t.Xml(ledra::LayerPtr(t.layer)), t.Xml(t.particleLayer), t.Xml(t.text)}));
     },
     "Cut Layer(s)",
     [](ClipboardToolsTest& t) {
         // The model layer was not selected, so it is the one left. The size check is fatal
         // because the next line reads the first element.
         ASSERT_EQ(t.shot->Layers().size(), 1u);
         EXPECT_EQ(t.shot->Layers().At(0), t.modelLayer);
     }},
    {"ALayerBeforeAMask",
     [](ClipboardToolsTest& t) {
         return Selection{{TypeTextLayer, {t.text->ID()}}, {TypeMask, {t.masks[1]->ID()}}};
     },
     Layers(true), nullptr, "Cut Layer(s)",
     [](ClipboardToolsTest& t) {
         EXPECT_FALSE(Holds(t, t.text));
         // The selected mask belongs to another layer than the one cut, so both masks have to
         // survive.
         EXPECT_EQ(t.layer->Masks().size(), 2u);
     }},
    {"AMaskBeforeATracker",
     [](ClipboardToolsTest& t) {
         return Selection{{TypeTracker, {t.tracker->ID()}}, {TypeMask, {t.masks[1]->ID(), t.masks[0]->ID()}}};
     },
     {MimeFormat::Mask()},
     [](ClipboardToolsTest& t, const QMimeData& data) {
         // The masks were selected as 1, 0 and come out as 0, 1: tree order holds inside a kind as
         // well.
         EXPECT_EQ(ReadTexts(data.data(MimeFormat::Mask())), (QStringList{t.Xml(t.masks[0]), t.Xml(t.masks[1])}));
     },
     "Cut Mask(s)",
     [](ClipboardToolsTest& t) {
         EXPECT_TRUE(t.layer->Masks().IsEmpty());
         EXPECT_EQ(t.layer->Trackers().size(), 1u);
     }},
    {"ATracker",
     [](ClipboardToolsTest& t) {
         return Selection{{TypeTracker, {t.tracker->ID()}}};
     },
     {MimeFormat::Tracker()},
     [](ClipboardToolsTest& t, const QMimeData& data) {
         EXPECT_EQ(ReadTexts(data.data(MimeFormat::Tracker())), QStringList{t.Xml(t.tracker)});
     },
     "Cut Tracker(s)",
     [](ClipboardToolsTest& t) { EXPECT_TRUE(t.layer->Trackers().IsEmpty()); }},
    {"AModelInstanceBeforeItsAnimation",
     [](ClipboardToolsTest& t) {
         return Selection{{TypeModel3DAnimationInstance, {t.animation->ID()}},
                          {TypeModel3DInstance, {t.instance->ID()}}};
     },
     {MimeFormat::ModelInstance()},
     [](ClipboardToolsTest& t, const QMimeData& data) {
         // The animation was selected too, but it gets no entry of its own; the list holds the
         // instance alone.
         EXPECT_EQ(ReadTexts(data.data(MimeFormat::ModelInstance())), QStringList{t.Xml(t.instance)});
     },
     "Cut 3D Model Instance(s)",
     [](ClipboardToolsTest& t) { EXPECT_TRUE(t.modelLayer->Model3DAssetInstances().IsEmpty()); }},
    {"AForceBeforeADeflector",
     [](ClipboardToolsTest& t) {
         return Selection{{TypeDeflector, {t.deflector->ID()}}, {TypeForce, {t.force->ID()}}};
     },
     {MimeFormat::Force()},
     [](ClipboardToolsTest& t, const QMimeData& data) {
         EXPECT_EQ(ReadTexts(data.data(MimeFormat::Force())), QStringList{t.Xml(t.force)});
     },
     "Cut Force(s)",
     [](ClipboardToolsTest& t) {
         EXPECT_TRUE(t.particles->Forces().IsEmpty());
         EXPECT_EQ(t.particles->Deflectors().size(), 1u);
     }},
    {"AVisualAndAnAudioEffect",
     [](ClipboardToolsTest& t) {
         return Selection{{TypeVisualEffect, {t.visual->ID()}}, {TypeAudioEffect, {t.audio->ID()}}};
     },
     {MimeFormat::VisualEffectInstance(), MimeFormat::EffectPluginId()},
     [](ClipboardToolsTest& t, const QMimeData& data) {
         // Each visual effect is written as two texts, its XML and its plugin's identifier. The
         // audio effect is absent here and appears only in the plugin list.
         const QStringList effect = ReadTexts(data.data(MimeFormat::VisualEffectInstance()), 2);
         // Fatal because both elements are read next. It leaves just this lambda; the test itself
         // goes on to the cut.
         ASSERT_EQ(effect.size(), 2);
         EXPECT_EQ(effect[0], t.Xml(t.visual));
         EXPECT_EQ(effect[1].size(), 36);
         EXPECT_EQ(effect[1], QString::fromStdString(t.visualPlugin.ToStdString()));
         QStringList plugins = ReadTexts(data.data(MimeFormat::EffectPluginId()));
         plugins.sort();
         QStringList expected{QString::fromStdString(t.visualPlugin.ToStdString()),
                              QString::fromStdString(t.audioPlugin.ToStdString())};
         expected.sort();
         EXPECT_EQ(plugins, expected);
     },
     "Cut Effect(s)",
     [](ClipboardToolsTest& t) { EXPECT_TRUE(t.layer->Dazezov().IsEmpty()); }},
    {"TwoEffectsOfOnePluginListItOnce",
     [](ClipboardToolsTest& t) {
         return Selection{{TypeVisualEffect, {t.visual->ID()}}, {TypeBehaviorEffect, {t.behaviour->ID()}}};
     },
     {MimeFormat::VisualEffectInstance(), MimeFormat::EffectPluginId()},
     [](ClipboardToolsTest& t, const QMimeData& data) {
         // The visual and the behaviour effect come from the same plugin, so two selected effects
         // give one identifier.
         EXPECT_EQ(ReadTexts(data.data(MimeFormat::EffectPluginId())),
                   QStringList{QString::fromStdString(t.visualPlugin.ToStdString())});
     },
     "Cut Effect(s)",
     [](ClipboardToolsTest& t) {
         // The effect that was not selected stays in this list, while the behaviour effect is
         // removed from a list of its own.
         EXPECT_EQ(t.layer->Dazezov().size(), 1u);
         EXPECT_TRUE(t.layer->BehaviorDazezov().IsEmpty());
     }},
    {"OnlyAnyKindEffectsCopyNothing",
     [](ClipboardToolsTest& t) {
         // The same effect is copied when selected as a visual effect, so it is the selected kind,
         // not the object, that decides.
         return Selection{{TypeAnyEffect, {t.visual->ID()}}};
     },
     {},
     nullptr,
     "",
     nullptr},
    {"KeyFramesAloneAreCutWithNoData",
     [](ClipboardToolsTest& t) {
         return Selection{{TypeKeyFrame, {t.keyFrame->ID()}}};
     },
     {},
     nullptr,
     "Cut KeyFrame(s)",
     [](ClipboardToolsTest& t) { EXPECT_EQ(t.layer->Properties()->KeyFrames("opacity").Count(), 0u); }},
    {"AMaskShapeRowWithNoneOfItsKeyFrames",
     [](ClipboardToolsTest& t) {
         // The pointer form of any_cast gives null for a row with another kind of editor instead
         // of throwing, so `editor` is tested before its path is read.
         const auto row = t.FindRow([&t](const TreeItem& each) {
             const auto* editor = boost::any_cast<MotionPathEditor>(&each.Editor());
             return each.Kind() == TypePropertyRow && editor && editor->path == t.masks[0]->Path();
         });
         // A fatal check cannot be used in a lambda that returns a value. The null identifier
         // below keeps a row that was not found from being dereferenced.
         EXPECT_TRUE(row);
         return Selection{{TypePropertyRow, {row ? row->ID() : qvtl::QvID::Null()}}};
     },
     // The shape travels as a path only: no property of it joins the property payload, where
     // it would take a property row's place when the rows are paired on paste.
     {MimeFormat::MaskMotionPath()},
     [](ClipboardToolsTest&, const QMimeData& data) {
         EXPECT_EQ(ReadTexts(data.data(MimeFormat::MaskMotionPath())).size(), 1);
     },
     "",
     nullptr},
};

// The case name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, CopyAndCut, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace

TEST_F(ClipboardToolsTest, RowsWithoutACopyableEditorCopyNothing)
{
    const auto row = FindRow([](const TreeItem& each) {
        return each.Kind() == TypePropertyRow && !composition::PasteUtilities::IsClipboardProperty(each.Editor());
    });
    // Which rows exist depends on the shot's properties, so the test is skipped when there is no
    // such row.
    if (!row)
        GTEST_SKIP() << "every property row of the shot can be copied";
    // The key frame is selected as well, to show that it adds no data to a row that cannot be
    // copied.
    Select({{TypePropertyRow, {row->ID()}}, {TypeKeyFrame, {keyFrame->ID()}}});
    std::unique_ptr<QMimeData> copied(Tools::CopyToClipboard(model));
    EXPECT_TRUE(copied->formats().isEmpty());
}

TEST_F(ClipboardToolsTest, AnEditedTextIsCopiedAloneWhileTheViewerWasLastActive)
{
    const auto& box = text->Text();
    box->SetText(L"Hello");
    // The tokens are taken after SetText, so that they belong to the new text. The end is set two
    // tokens past the start.
    box->SetSelectionStart(box->Tokens().Head()->Next());
    box->SetSelectionEnd(box->Tokens().Head()->Next()->Next()->Next());
    box->SetEditingMode(true);
    // A layer and a mask are selected too, so the edited text has to win over kinds that would
    // otherwise be copied.
    Select({{TypeTextLayer, {text->ID()}}, {TypeMask, {masks[0]->ID()}}});

    SetActivePanel(PanelTypeViewer);
    std::unique_ptr<QMimeData> tokens(Tools::CopyToClipboard(model));
    EXPECT_TRUE(tokens->hasFormat(TextTools::TokensMimeType()));
    EXPECT_FALSE(tokens->hasFormat(MimeFormat::CompositionLayer()));
    std::unique_ptr<QMimeData> cut(Tools::CutToClipboard(model));
    EXPECT_TRUE(cut->hasFormat(TextTools::TokensMimeType()));
    // Only the selected text is cut; the layer that holds it remains. The single entry also shows
    // that neither the edits made directly on the box nor the copy were recorded.
    EXPECT_TRUE(Holds(*this, text));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Cut Text"));

    // With the shot's panel last active the same selection copies the layer.
    SetActivePanel(PanelTypeComposition);
    std::unique_ptr<QMimeData> layers(Tools::CopyToClipboard(model));
    EXPECT_TRUE(layers->hasFormat(MimeFormat::CompositionLayer()));
    EXPECT_FALSE(layers->hasFormat(TextTools::TokensMimeType()));
}

TEST_F(ClipboardToolsTest, ACutDeclinedAtTheCameraQuestionStillReturnsTheCopy)
{
    const auto camera = AddLayer(ledra::CameraLayer::Create(L"Camera", 0, 100));
    layer->SetDimension(ledra::LayerDimensions_3DPlane);
    // Answers the question with Cancel without opening a dialog.
    Tools::QuestionBox = [](QWidget*, const QString&, QMessageBox::StandardButtons, QMessageBox::StandardButton,
                            const QString&) { return int(QMessageBox::Cancel); };
    Select({{TypeCameraLayer, {camera->ID()}}});
    std::unique_ptr<QMimeData> cut(Tools::CutToClipboard(model));
    // The hook is shared by the whole program, so it is put back as soon as the cut returns; left
    // in place, it would answer Cancel for later tests as well.
    Tools::QuestionBox = Tools::DefaultQuestionBox;
    // Declining stops the removal but not the copy: the data still holds the camera, while the
    // shot and the undo stack are unchanged.
    EXPECT_EQ(ReadTexts(cut->data(MimeFormat::CompositionLayer())), QStringList{Xml(camera)});
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_TRUE(Holds(*this, camera));
}

TEST_F(ClipboardToolsTest, AFabricatedSelectionEndsTheCutWithTheLookupsErrorAndLeavesNoEntry)
{
    // A mask's identifier selected as a tracker.
    Select({{TypeTracker, {tracker->ID(), masks[0]->ID()}}});
    // The delete disposes of the data should the call return instead of throwing.
    EXPECT_THROW(delete Tools::CutToClipboard(model), boost::bad_any_cast);
    EXPECT_EQ(Stack().count(), 0);
    // The genuine tracker comes first in the selection, yet it stays too: a failed cut removes
    // nothing.
    EXPECT_EQ(layer->Trackers().size(), 1u);
    // The cut's transaction closed on the way out: the next cut is an entry of its own.
    Select({{TypeMask, {masks[0]->ID()}}});
    // Only the effect on the undo stack matters here, so the returned data is deleted at once. A
    // transaction left open by the failed cut would keep this one from standing as a separate
    // entry with its own text.
    delete Tools::CutToClipboard(model);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Cut Mask(s)"));
}
