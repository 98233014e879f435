// Layers pasted into a composite shot: fresh copies at the top and at the playhead, references
// among them following the copies, the cyclic refusal and the camera question, one undo step.

#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "support/RenewedIdentifiers.h"

#include <QUndoStack>

#include <boost/variant/get.hpp>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

// Pastes layers that belong to no shot into a one-layer shot and checks the names from the top
// down, the remapped identifiers, the start frames and the undo stack. The two dialog hooks of the
// paste code are replaced by recorders for the length of a test: a test sets the answer first,
// pastes, then reads what was asked and told. The recorded lists and the collected identifiers are
// not emptied between two pastes of one test, so a later check sees what earlier pastes left
// there.
class PasteLayersTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 40);
        // The hooks live at namespace scope and outlast the fixture, so the old ones are kept here
        // to be put back at the end.
        savedQuestion = PasteUtilities::QuestionFunction;
        savedMessage = PasteUtilities::MessageFunction;
        // The recorder reads the answer when it is called, not when it is installed, so a test can
        // cancel one paste and accept the next.
        PasteUtilities::QuestionFunction = [this](QWidget*, const QString& text, QMessageBox::StandardButtons,
                                                  QMessageBox::StandardButton, const QString& key) {
            asked << text;
            keys << key;
            return answer;
        };
        PasteUtilities::MessageFunction = [this](QWidget*, const QString& text, QMessageBox::StandardButtons,
                                                 const QString&) { told << text; };
    }
    void TearDown() override
    {
        // Both recorders capture this fixture. Left installed, they would write into a destroyed
        // object as soon as a later test pasted something.
        PasteUtilities::QuestionFunction = savedQuestion;
        PasteUtilities::MessageFunction = savedMessage;
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    void Paste(const QList<std::shared_ptr<AbstractLayer>>& layers)
    {
        PasteUtilities::PasteLayers(model, layers, pasted);
    }
    static std::shared_ptr<AbstractLayer> Detached(const wchar_t* name, int start)
    {
        return TextLayer::Create(name, 100, 100, start, start + 20);
    }
    // One string holds both the number and the order of the layers, topmost first, so a single
    // comparison catches a missing, extra or misplaced layer.
    QString Names() const
    {
        QString names;
        for (const auto& each : shot->Layers())
            names += QString::fromStdWString(each->Name()) + QLatin1Char(' ');
        return names.trimmed();
    }

    // Yes unless a test changes it, so a paste that needs a camera goes ahead and gets one.
    int answer = QMessageBox::Yes;
    QStringList asked, keys, told;
    // Filled by the paste with the identifiers of the new layers, keyed by the row type of the
    // layer.
    QHash<int, QList<qvtl::QvID>> pasted;
    CompositionTools::QuestionFunction savedQuestion;
    CompositionTools::WarningFunction savedMessage;
};

// Both texts are compared in full with what the hooks received, so a change of wording in the
// paste has to be repeated here.
const QString cameraQuestion = QStringLiteral(
    "The composite shot requires a camera to accommodate the layers to be pasted.\n\nDo you want to add a camera?");
const QString cyclicWarning =
    QStringLiteral("One or more layers could not be pasted as this would have led to a cyclical dependency.");

TEST_F(PasteLayersTest, CopiesGoOnTopAtThePlayheadWithReferencesFollowingTheCopies)
{
    const auto parent = Detached(L"P", 10);
    const auto child = Detached(L"C", 25);
    // The child names the original parent. After the paste this must have become the identifier of
    // the parent's copy, while the orphan's reference below must stay as it is.
    child->SetParentLayerID(parent->ID());
    const auto orphan = Detached(L"O", 30);
    orphan->SetParentLayerID(layer->ID()); // a layer of the shot, not pasted
    model->SetPlayheadFrame(50, false);
    const int before = Stack().count();

    Paste({parent, child, orphan});

    ASSERT_EQ(Stack().count(), before + 1);
    EXPECT_EQ(Stack().undoText(), QStringLiteral("Paste Layer(s)"));
    EXPECT_EQ(Names(), QStringLiteral("P C O Layer"));
    const auto& layers = shot->Layers();
    EXPECT_NE(layers[0]->ID(), parent->ID());
    EXPECT_EQ(layers[1]->ParentLayerID(), layers[0]->ID());
    EXPECT_EQ(layers[2]->ParentLayerID(), layer->ID());
    // Both layers move by the same 50 - 10 = 40 frames: P from 10 to 50 and C from 25 to 65. The
    // paste puts P at the playhead and keeps the distance of 15 frames between them.
    EXPECT_EQ(layers[0]->StartFrame(), 50);
    EXPECT_EQ(layers[1]->StartFrame(), 65);
    // QList equality also compares the order, so the identifiers must be reported from the top
    // layer down, the order in which the layers were given.
    EXPECT_EQ(pasted.value(TypeTextLayer), (QList<qvtl::QvID>{layers[0]->ID(), layers[1]->ID(), layers[2]->ID()}));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(told.isEmpty());
    Stack().undo();
    EXPECT_EQ(Names(), QStringLiteral("Layer"));
}

// Layers read for the paste and handed over to it are renewed in place and go in themselves,
// ending as pasted copies of the same layers do: every identifier renewed alike, the references
// among them (parent, orientation target, tracker destination, effect layer pick) following the
// pasted layers alike, the reference to the shot's own layer kept.
TEST_F(PasteLayersTest, LayersHandedOverEndAsTheirCopiesWithTheirReferencesRemappedAlike)
{
    using Point2 = qvtl::matl::QvPoint<2, float>;
    const auto parent = Detached(L"P", 10);
    const auto child = AssetLayer::Create(qvtl::QvID::Generate(), L"C", 25, 60, true, true);
    const auto orphan = Detached(L"O", 30);
    child->SetParentLayerID(parent->ID());
    child->SetAutoOrientationLayerID(parent->ID());
    orphan->SetParentLayerID(layer->ID());
    const MaskPtr mask = Mask::Create(child->ID(), L"Mask");
    for (int i = 0; i < 3; ++i)
        mask->Path()->Points().PushBack(PathPoint::Create(mask->Path()->ID(), Point2{float(i), float(2 * i)}));
    child->Masks().PushBack(mask);
    const TrackerPtr tracker = Tracker::Create(child->ID(), L"Track", 20.0f, 10.0f);
    tracker->SetDestinationLayerID(parent->ID());
    child->Trackers().PushBack(tracker);
    child->Properties()
        ->KeyFrames("position")
        .Add(KeyFrame::Create(0, PropertyValue(qvtl::matl::QvPoint<3, float>{1.0f, 2.0f, 3.0f}),
                              KeyFrame::TemporalLinear));
    // The parent's effect picks the child, a layer after it in the paste.
    const EffectInstancePtr effect =
        EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"Pick");
    // P stands before C in the list, so this reference points forward: the child's new identifier
    // must be known before the parent's effect can be rewritten.
    effect->Properties()->CreateProperty("sourceLayer", PropertyValue(child->ID()), 0);
    effect->SetPickerPropertyNames({"sourceLayer"}, {});
    effect->SetParentID(parent->ID());
    parent->Dazezov().PushBack(effect);

    // Each layer is written to a document of its own and the texts are joined. The text of several
    // layers therefore has several roots and can be compared but not parsed, which is why the
    // reader below asks for one layer at a time.
    const auto textOf = [](const std::vector<std::shared_ptr<AbstractLayer>>& layers) {
        QString text;
        for (const auto& each : layers) {
            XmlDocument document;
            XmlNode root = document.AppendRootElementNode(QStringLiteral("Clipboard"));
            each->Serialize(root);
            text += document.ToXmlString();
        }
        return text;
    };
    const QString sourceText = textOf({parent, child, orphan});
    // Each call builds new objects from the same text. The copying paste and the one that takes
    // its layers over thus start from equal input, and renewing the second set in place cannot
    // touch the first or the source.
    const auto readAll = [&] {
        QList<std::shared_ptr<AbstractLayer>> read;
        // The child is held as an asset layer. Without the cast the braced list would mix pointer
        // types and the loop would not compile.
        for (const auto& each : {parent, std::static_pointer_cast<AbstractLayer>(child), orphan}) {
            XmlDocument document;
            EXPECT_TRUE(document.Read(textOf({each})));
            read << AbstractLayer::CreateFromXml(document.RootElementNode().FirstChildNode());
        }
        return read;
    };
    model->SetPlayheadFrame(50, false);
    const int before = Stack().count();

    Paste(readAll());
    // Kept in a variable because the test later checks that these very objects, not copies of
    // them, are in the shot.
    const QList<std::shared_ptr<AbstractLayer>> handed = readAll();
    PasteUtilities::PasteLayers(model, handed, pasted, PasteUtilities::LayersGiven::Taken);

    ASSERT_EQ(Stack().count(), before + 2);
    EXPECT_EQ(Names(), QStringLiteral("P C O P C O Layer"));
    // The second paste went on top of the first: indexes 0 to 2 are the layers handed over, 3 to 5
    // the copies of the first paste, and 6 is the shot's own layer.
    const auto& layers = shot->Layers();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(layers[std::size_t(i)], handed[i]) << "a handed-over layer was copied";
    zdtest::ExpectRenewedAsCopied(sourceText, textOf({layers[3], layers[4], layers[5]}),
                                  textOf({layers[0], layers[1], layers[2]}));
    // The comparison of texts sets the two pastes against each other. These checks tie the
    // references to the actual layers in the shot.
    EXPECT_EQ(layers[1]->ParentLayerID(), layers[0]->ID());
    EXPECT_EQ(layers[1]->Trackers().At(0)->DestinationLayerID(), layers[0]->ID());
    EXPECT_EQ(boost::get<qvtl::QvID>(layers[0]->Dazezov().At(0)->Properties()->StaticValue("sourceLayer")),
              layers[1]->ID());
    EXPECT_EQ(layers[2]->ParentLayerID(), layer->ID());
    EXPECT_EQ(layers[0]->StartFrame(), 50);
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(Names(), QStringLiteral("Layer"));
}

TEST_F(PasteLayersTest, AReferenceToALayerNeitherPastedNorInTheShotIsCleared)
{
    const auto child = Detached(L"C", 0);
    child->SetParentLayerID(qvtl::QvID::Generate()); // a layer of another shot
    Paste({child});
    // The identifier belongs neither to a pasted layer nor to one in the shot, so it becomes null
    // and does not dangle. The orphan of the first test kept its parent because that layer was in
    // the shot.
    EXPECT_TRUE(shot->Layers()[0]->ParentLayerID().IsNull());
}

TEST_F(PasteLayersTest, ALayerShowingTheShotItselfIsLeftOutWithOneWarningAndTheOthersGoIn)
{
    // An asset layer shows the composition whose identifier it is given, here the shot it is about
    // to be pasted into.
    const auto self = AssetLayer::Create(shot->ID(), L"Self", 0, 40, true, true);
    const auto again = AssetLayer::Create(shot->ID(), L"Again", 0, 40, true, true);
    Paste({self, Detached(L"T", 0), again});
    // Two layers are refused, yet the list must hold exactly one message. T, given between them,
    // still goes in.
    EXPECT_EQ(told, QStringList{cyclicWarning});
    EXPECT_EQ(Names(), QStringLiteral("T Layer"));
}

TEST_F(PasteLayersTest, ALayerShowingAShotThatHoldsTheTargetThroughAnotherIsLeftOutAndAnUnrelatedShotGoesIn)
{
    // outer holds middle, which holds the target shot; unrelated holds nothing.
    const auto nest = [this](const wchar_t* name, const qvtl::QvID& inner) {
        const auto holder = CompositionAsset::Create(name, shot->Settings());
        // A layer carries just the identifier of the composition it shows, so the holder is
        // registered with the project, where the nesting can be followed from one shot to the
        // next.
        project->Assets().All().PushBack(holder);
        if (!inner.IsNull()) {
            const auto showing = AssetLayer::Create(inner, name, 0, 40, true, true);
            showing->SetParentComposition(holder->ID(), std::static_pointer_cast<LayerContainer>(holder));
            holder->Layers().PushBack(showing);
        }
        return holder;
    };
    // Built from the inside out, since each holder needs the identifier of the one it shows.
    // Pasting Outer would close the ring shot, Outer, Middle, shot; pasting Middle would close the
    // shorter one.
    const auto middle = nest(L"Middle", shot->ID());
    const auto outer = nest(L"Outer", middle->ID());
    const auto unrelated = nest(L"Unrelated", qvtl::QvID::Null());
    Paste({AssetLayer::Create(outer->ID(), L"Outer", 0, 40, true, true),
           AssetLayer::Create(unrelated->ID(), L"Unrelated", 0, 40, true, true),
           AssetLayer::Create(middle->ID(), L"Middle", 0, 40, true, true)});
    EXPECT_EQ(told, QStringList{cyclicWarning});
    EXPECT_EQ(Names(), QStringLiteral("Unrelated Layer"));
}

TEST_F(PasteLayersTest, ThreeDLayersWithoutACameraAskFirstAndCancelPastesNothingAndTellsNothing)
{
    const auto deep = Detached(L"D", 0);
    // A 3D layer in a shot without a camera is what raises the question; the flat layers of the
    // other tests do not.
    deep->SetDimension(LayerDimensions_3DPlane);
    // This layer would be refused with a warning if the paste went on, so the empty message list
    // below shows that Cancel ends it before that point.
    const auto self = AssetLayer::Create(shot->ID(), L"Self", 0, 40, true, true);
    const int before = Stack().count();
    answer = QMessageBox::Cancel;
    Paste({deep, self});
    EXPECT_EQ(asked, QStringList{cameraQuestion});
    EXPECT_EQ(keys, QStringList{QStringLiteral("ShowAddCameraDialog")});
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(Stack().count(), before);
    EXPECT_EQ(Names(), QStringLiteral("Layer"));

    answer = QMessageBox::Yes;
    Paste({deep, Detached(L"F", 0)});
    // The new camera goes above the pasted layers. It belongs to the same undo step, so one undo
    // further down takes it away together with D and F.
    EXPECT_EQ(Names(), QStringLiteral("New Camera D F Layer"));
    EXPECT_EQ(Stack().count(), before + 1);
    // The added camera was not among the layers given, so it is not reported as pasted.
    EXPECT_FALSE(pasted.contains(TypeCameraLayer));
    Stack().undo();
    EXPECT_EQ(Names(), QStringLiteral("Layer"));
}

TEST_F(PasteLayersTest, ARefused3DLayerStillAsksForTheCamera)
{
    const auto self = AssetLayer::Create(shot->ID(), L"Self", 0, 40, true, true);
    // The one 3D layer is also the one refused. The question depends on the layers given, not on
    // those that go in, so the shot gets a camera although just the flat T arrives.
    self->SetDimension(LayerDimensions_3DPlane);
    Paste({self, Detached(L"T", 0)});
    EXPECT_EQ(asked, QStringList{cameraQuestion});
    EXPECT_EQ(told, QStringList{cyclicWarning});
    EXPECT_EQ(Names(), QStringLiteral("New Camera T Layer"));
}

TEST_F(PasteLayersTest, ACameraAmongThePastedLayersAsksNothingAndAnEmptyListDoesNothing)
{
    const auto deep = Detached(L"D", 0);
    deep->SetDimension(LayerDimensions_3DPlane);
    const int before = Stack().count();
    Paste({});
    EXPECT_EQ(Stack().count(), before);
    // The pasted camera itself serves the 3D layer, so there is no question and no additional
    // camera.
    Paste({CameraLayer::Create(L"Cam", 0, 40), deep});
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(Names(), QStringLiteral("Cam D Layer"));
}

// A parent that turns towards the camera cannot also carry it, as each placement would then depend
// on the other. The pasted camera drops its parent if such a layer stands anywhere above it, not
// just directly above.
TEST_F(PasteLayersTest, APastedCameraLeavesAParentWhosePlacementFollowsTheCamera)
{
    // Each case: the chain above the camera, nearest parent first, built from the detached
    // layers or the shot's own layer; and whether the pasted camera keeps its parent.
    enum Align { Plain, FacingTheCamera, TowardsTheCameraItself, FacingTheCameraButFlat };
    struct Case {
        const char* name;
        std::vector<Align> chain;
        bool inShot; // the farthest parent is the shot's layer, not pasted
        bool keepsParent;
    };
    const Case cases[] = {
        {"a plain 3D parent", {Plain}, false, true},
        {"a parent facing the active camera", {FacingTheCamera}, false, false},
        {"a parent of the shot facing the active camera", {FacingTheCamera}, true, false},
        {"a plain parent below one facing the active camera", {Plain, FacingTheCamera}, false, false},
        {"a parent aimed at the camera itself", {TowardsTheCameraItself}, false, false},
        {"a flat parent, which does not turn, facing the camera", {FacingTheCameraButFlat}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case inside the shot changes the shot's own layer directly and not through a
        // command, so the undo at the end of the pass does not restore its orientation.
        layer->SetAutoOrientation(AutoOrient_None);
        pasted.clear();
        const auto camera = CameraLayer::Create(L"Cam", 0, 40);
        // The camera comes first and its nearest parent second, which fixes their places after the
        // paste at indexes 0 and 1.
        QList<std::shared_ptr<AbstractLayer>> layers{camera};
        std::shared_ptr<AbstractLayer> below = camera;
        for (std::size_t i = 0; i < c.chain.size(); ++i) {
            const bool last = i + 1 == c.chain.size();
            // Just the farthest parent can be the shot's layer. With the chain Plain,
            // FacingTheCamera outside the shot, two detached layers are made and the camera hangs
            // below the first, the first below the second.
            const std::shared_ptr<AbstractLayer> parent = last && c.inShot ? layer : Detached(L"P", 0);
            parent->SetDimension(c.chain[i] == FacingTheCameraButFlat ? LayerDimensions_2D : LayerDimensions_3DPlane);
            if (c.chain[i] == FacingTheCamera || c.chain[i] == FacingTheCameraButFlat)
                parent->SetAutoOrientation(AutoOrient_TowardsActiveCamera);
            if (c.chain[i] == TowardsTheCameraItself) {
                parent->SetAutoOrientation(AutoOrient_TowardsLayer);
                parent->SetAutoOrientationLayerID(camera->ID());
            }
            below->SetParentLayerID(parent->ID());
            // The shot's layer is already in place; adding it to the list would paste a copy of
            // it.
            if (parent != layer)
                layers.append(parent);
            below = parent;
        }
        Paste(layers);
        const auto copy = shot->Layers()[0];
        ASSERT_EQ(copy->Type(), LayerType_Camera);
        EXPECT_EQ(!copy->ParentLayerID().IsNull(), c.keepsParent);
        if (c.keepsParent) {
            // A kept parent must be the pasted copy, not the detached layer the camera was linked
            // to.
            EXPECT_EQ(copy->ParentLayerID(), shot->Layers()[1]->ID());
        }
        // The camera the copies were made from keeps its own parent.
        EXPECT_FALSE(camera->ParentLayerID().IsNull());
        Stack().undo();
        // The next case reads its results by index, so it must start from the shot's single layer;
        // the assertion ends the test if the undo left anything behind.
        ASSERT_EQ(Names(), QStringLiteral("Layer"));
    }
}

} // namespace
