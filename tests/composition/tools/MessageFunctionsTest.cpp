// The tools' two message functions: the default question answers a remembered choice at once
// and always shows a box without a key; a replaced function answers for every tool; and the
// rule that a 3D composite shot keeps a camera, asked through it.

#include "support/BoxAnswerer.h"
#include "support/ShotModelFixture.h"
#include "support/TempFolder.h"

#include "app/KespEventFilter.h"
#include "common/CommandProcessor.h"
#include "common/ModelManager.h"
#include "common/settings/KespUserPref.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "support/NewModelManager.h"

#include <QApplication>
#include <QSettings>
#include <QUndoStack>

#include <functional>

using namespace kesp::ui;
using namespace kesp::ledra;
namespace Tools = kesp::ui::composition::CompositionTools;

namespace {

// The whole text is compared with what the tool asks, line breaks included, so rewording the
// question in the tool means changing it here too.
const QString CameraQuestion = QStringLiteral(
    "3D composite shots must have at least one camera.\n\nAll 3D layers will be converted to 2D or removed if all "
    "cameras are removed.\n\nDo you want to continue?");

/// A shot with the fixture's 2D layer and, per test, cameras, lights and 3D planes; the user's
/// preferences in a temporary home and the application's event filter installed.
class MessageFunctionsTest : public zdtest::ShotModelFixture {
protected:
    // The home folder and both application names are set before the first QSettings object is
    // made, because a default-constructed QSettings takes its organisation and application from
    // QCoreApplication at that moment. Clearing it then starts the test without choices left over
    // from an earlier run.
    void SetUp() override
    {
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.Path().toUtf8());
        oldOrganisation = QCoreApplication::organizationName();
        oldApplication = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
        QCoreApplication::setApplicationName(QStringLiteral("Zavora Dazezov"));
        QSettings().clear();
        qApp->installEventFilter(&filter);
        BuildShot(0, 100);
        // The new manager has any model under the shot's id replaced by the fixture's, so a lookup
        // through the document and the `model` the tests pass to the tools mean the same object.
        document->SetModelManager(zdtest::NewModelManager(document));
        document->ModelManager()->Remove(shot->ID());
        document->ModelManager()->Add(model);
    }

    // The two message functions outlive the test, and the one installed by Answer() captures
    // `this`. They must be put back here, or a later question would call into a destroyed fixture.
    void TearDown() override
    {
        Tools::QuestionBox = Tools::DefaultQuestionBox;
        Tools::WarningBox = Tools::DefaultWarningBox;
        qApp->removeEventFilter(&filter);
        // Clear while the test's names and home are still in force; after the next lines a
        // QSettings object would refer to the settings of the surrounding application.
        QSettings().clear();
        QCoreApplication::setOrganizationName(oldOrganisation);
        QCoreApplication::setApplicationName(oldApplication);
        qputenv("HOME", oldHome);
    }

public:
    using ShotModelFixture::layer;
    // Public, like `layer` above, because the case builders further down reach the fixture through
    // a MessageFunctionsTest reference, and protected members are not accessible that way from the
    // derived class that TEST_F makes.
    LayerPtr Add(const LayerPtr& added) { return AddLayer(added); }
    LayerPtr Camera() { return Add(CameraLayer::Create(L"Camera", 0, 100)); }
    LayerPtr Light() { return Add(LightLayer::Create(L"Light", LightType_Point, 0, 100)); }
    LayerPtr Plane()
    {
        // The null id names no asset. The tests using this layer depend on its dimension, not on a
        // picture.
        auto plane = AssetLayer::Create(qvtl::QvID::Null(), L"Plane", 0, 100, true, true);
        plane->SetDimension(LayerDimensions_3DPlane);
        return Add(plane);
    }

    /// Replaces the question by one that notes its text and answers `answer`.
    void Answer(int answer)
    {
        // `answer` is copied into the function, so it stays valid after Answer() returns. The two
        // expectations run on every call, which means a tool that offers other buttons or another
        // default fails in whichever test triggers it.
        Tools::QuestionBox = [this, answer](QWidget*, const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton, const QString& key) {
            asked << text;
            keys << key;
            EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::Cancel);
            EXPECT_EQ(defaultButton, QMessageBox::Yes);
            return answer;
        };
    }

protected:
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    // IndexOf gives npos for a layer that is not in the list, so this follows the shot's present
    // state through removal, undo and redo.
    bool Holds(const LayerPtr& each) const { return shot->Layers().IndexOf(each) != CompositionAsset::LayerList::npos; }

    zdtest::TempFolder home;
    QByteArray oldHome;
    QString oldOrganisation, oldApplication;
    common::KespEventFilter filter;
    // Filled in step by the function from Answer(), so asked[i] and keys[i] belong to the same
    // question. The table test clears `asked` alone between rows, so `keys` must not be indexed by
    // row there.
    QStringList asked, keys;
};

} // namespace

TEST_F(MessageFunctionsTest, ARememberedChoiceAnswersAtOnceAndNoKeyAlwaysAsks)
{
    // The answerer would press No, so a Yes from the first call can come from the stored choice
    // and not from a box.
    zdtest::BoxAnswerer answerer(QMessageBox::No);
    ASSERT_TRUE(common::KespUserPref::SetValue("Options", "ShowSomeQuestion", int(QMessageBox::Yes)));
    EXPECT_EQ(Tools::QuestionBox(nullptr, QStringLiteral("Remembered?"), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes, QStringLiteral("ShowSomeQuestion")),
              QMessageBox::Yes);
    EXPECT_TRUE(answerer.texts.isEmpty());

    // No key: the box is shown even though a choice is stored under an empty name.
    EXPECT_EQ(Tools::QuestionBox(nullptr, QStringLiteral("Always?"), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes, QString()),
              QMessageBox::No);
    // One text in the list proves both halves: the first question never reached a box and the
    // second did.
    EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("Always?")});
}

TEST_F(MessageFunctionsTest, AReplacedQuestionAnswersForEveryTool)
{
    Answer(QMessageBox::Cancel);
    // The dimension change asks about a missing camera, the removal about the last one.
    Tools::SetLayerDimensions(model, {layer}, LayerDimensions_3DPlane);
    // The plane and the camera are added through the fixture and not through a tool, so they ask
    // nothing and leave no undo entry. That is why two questions and an empty stack can be
    // expected below.
    Plane();
    const LayerPtr camera = Camera();
    Tools::RemoveLayers(model, {camera});
    // This must stop the test on a mismatch, since the next line reads asked[1].
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], CameraQuestion);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("ShowAddCameraDialog"), QStringLiteral("ShowRemoveCameraDialog")}));
    // Both questions were cancelled, so neither tool may have pushed a command, and the layer that
    // was to become a 3D plane is still 2D.
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(layer->Dimension(), LayerDimensions_2D);
}

TEST_F(MessageFunctionsTest, TheLastCameraOfA3DShotGoesOnlyWhenTheUserAgrees)
{
    // One row is a shot, the layers to remove and the user's answer. `asks` says whether the
    // question must appear and `removes` whether the layers must go. A builder puts into `kept3D`
    // the planes that have to stay 3D afterwards.
    struct Case {
        const char* name;
        int answer;
        // Builds the shot and returns the layers to remove.
        std::function<std::vector<LayerPtr>(MessageFunctionsTest&, std::vector<LayerPtr>& kept3D)> build;
        bool asks;
        bool removes;
    };
    const std::vector<Case> cases{
        {"OnlyCameraWithAPlaneAndALight", QMessageBox::Yes,
         [](MessageFunctionsTest& t, std::vector<LayerPtr>&) {
             const LayerPtr camera = t.Camera();
             t.Plane();
             t.Light();
             return std::vector<LayerPtr>{camera};
         },
         true, true},
        {"Cancelled", QMessageBox::Cancel,
         [](MessageFunctionsTest& t, std::vector<LayerPtr>&) {
             // The selection also holds the plain 2D layer, to show that Cancel stops the whole
             // removal and not just the camera's part of it.
             const LayerPtr camera = t.Camera();
             t.Plane();
             return std::vector<LayerPtr>{camera, t.layer};
         },
         true, false},
        {"OneOfTwoCameras", QMessageBox::Cancel,
         [](MessageFunctionsTest& t, std::vector<LayerPtr>& kept3D) {
             // A second camera stays behind, so no question is due. The row's answer is Cancel on
             // purpose: had the tool asked, nothing would have been removed and the row would
             // fail.
             const LayerPtr camera = t.Camera();
             t.Camera();
             kept3D.push_back(t.Plane());
             t.Light();
             return std::vector<LayerPtr>{camera};
         },
         false, true},
        {"AShotWithoutCameraIsNot3D", QMessageBox::Cancel,
         [](MessageFunctionsTest& t, std::vector<LayerPtr>& kept3D) {
             // A 3D plane alone does not make the shot 3D. Without a camera there is none to lose,
             // so the light goes unasked and the plane keeps its dimension.
             kept3D.push_back(t.Plane());
             return std::vector<LayerPtr>{t.Light()};
         },
         false, true},
        {"EveryLayer", QMessageBox::Cancel,
         [](MessageFunctionsTest& t, std::vector<LayerPtr>&) {
             // Nothing would remain to be converted, so the last camera may go without a question.
             // Braced initialisers run left to right, which fixes the order in which the layers
             // are added.
             return std::vector<LayerPtr>{t.Camera(), t.Plane(), t.Light(), t.layer};
         },
         false, true},
        {"TheCameraWithTheOnly3DLayer", QMessageBox::Yes,
         [](MessageFunctionsTest& t, std::vector<LayerPtr>&) {
             // What remains is already 2D, yet the question still comes, because a layer stays
             // behind in a shot that loses its last camera.
             return std::vector<LayerPtr>{t.Camera(), t.Plane()};
         },
         true, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh shot, so the new model has to be registered again, and the stack
        // and the noted questions are emptied to make the counts below belong to this row alone.
        BuildShot(0, 100);
        document->ModelManager()->Remove(shot->ID());
        document->ModelManager()->Add(model);
        Stack().clear();
        asked.clear();
        Answer(row.answer);
        std::vector<LayerPtr> kept3D;
        const std::vector<LayerPtr> removed = row.build(*this, kept3D);
        const std::vector<LayerPtr> before(shot->Layers().begin(), shot->Layers().end());
        std::vector<LayerDimensions> dimensions;
        // Noted before the removal and parallel to `before`, so that the undo can be checked for
        // dimensions as well as for order.
        for (const LayerPtr& each : before)
            dimensions.push_back(each->Dimension());

        Tools::RemoveLayers(model, removed);
        EXPECT_EQ(asked.size(), row.asks ? 1 : 0);
        if (!row.removes) {
            EXPECT_EQ(Stack().count(), 0);
            EXPECT_EQ(std::vector<LayerPtr>(shot->Layers().begin(), shot->Layers().end()), before);
            continue;
        }
        // The conversion to 2D and the removal of the lights must share one entry with the
        // camera's removal; a second entry would leave a half-converted shot after one undo.
        ASSERT_EQ(Stack().count(), 1);
        EXPECT_EQ(Stack().text(0), QStringLiteral("Remove Layer(s)"));
        for (const LayerPtr& each : removed)
            EXPECT_FALSE(Holds(each));
        // Rows where the user was asked and refused have already left the loop, so a question
        // asked here means that the last camera is gone.
        const bool lastCameraGone = row.asks;
        for (const LayerPtr& each : shot->Layers()) {
            // With the last camera gone no light stays and every layer is 2D.
            if (lastCameraGone) {
                EXPECT_NE(each->Type(), LayerType_Light);
                EXPECT_EQ(each->Dimension(), LayerDimensions_2D);
            }
        }
        for (const LayerPtr& each : kept3D)
            EXPECT_EQ(each->Dimension(), LayerDimensions_3DPlane);
        // One undo puts every layer back as it was.
        Stack().undo();
        // The comparison is by pointer: undo has to bring back the same layer objects in the same
        // places, not equal copies.
        ASSERT_EQ(std::vector<LayerPtr>(shot->Layers().begin(), shot->Layers().end()), before);
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(before[i]->Dimension(), dimensions[i]);
    }
}

// Lights scattered through the shot go with its last camera: a layer parented to one of them
// lets go of it, a light parented to another light keeps its parent while both are away, and
// one undo and a redo give back each state whole.
TEST_F(MessageFunctionsTest, LightsGoingWithTheLastCameraLetGoOfTheLayersParentedToThem)
{
    Answer(QMessageBox::Yes);
    const LayerPtr camera = Camera();
    const LayerPtr first = Light();
    const LayerPtr plane = Plane();
    const LayerPtr second = Light();
    const LayerPtr third = Light();
    // The list is now layer, camera, first, plane, second, third, at 0 to 5. Removing the camera
    // also takes 2, 4 and 5, so the lights are not neighbours, and the layers at 0 and 3 are each
    // parented to a light that goes.
    plane->SetParentLayerID(first->ID());
    third->SetParentLayerID(second->ID());
    layer->SetParentLayerID(third->ID());
    const std::vector<LayerPtr> before(shot->Layers().begin(), shot->Layers().end());

    Tools::RemoveLayers(model, {camera});
    ASSERT_EQ(asked.size(), 1);
    ASSERT_EQ(Stack().count(), 1);
    // Shared by the first removal and the redo, so both must end in the same state. The last check
    // reads a light that is no longer in the shot: its parent went with it, so the link is kept.
    const auto afterRemoval = [&] {
        EXPECT_EQ(std::vector<LayerPtr>(shot->Layers().begin(), shot->Layers().end()),
                  (std::vector<LayerPtr>{layer, plane}));
        EXPECT_TRUE(plane->ParentLayerID().IsNull());
        EXPECT_TRUE(layer->ParentLayerID().IsNull());
        EXPECT_EQ(plane->Dimension(), LayerDimensions_2D);
        EXPECT_EQ(third->ParentLayerID(), second->ID());
    };
    afterRemoval();

    Stack().undo();
    EXPECT_EQ(std::vector<LayerPtr>(shot->Layers().begin(), shot->Layers().end()), before);
    EXPECT_EQ(plane->ParentLayerID(), first->ID());
    EXPECT_EQ(third->ParentLayerID(), second->ID());
    EXPECT_EQ(layer->ParentLayerID(), third->ID());
    EXPECT_EQ(plane->Dimension(), LayerDimensions_3DPlane);

    Stack().redo();
    afterRemoval();
}

TEST_F(MessageFunctionsTest, ARememberedYesRemovesTheLastCameraSilently)
{
    // A box would be answered with Cancel and the camera would stay, so its removal shows that the
    // stored Yes was used.
    zdtest::BoxAnswerer answerer(QMessageBox::Cancel);
    ASSERT_TRUE(common::KespUserPref::SetValue("Options", "ShowRemoveCameraDialog", int(QMessageBox::Yes)));
    const LayerPtr camera = Camera();
    const LayerPtr light = Light();
    Tools::RemoveLayers(model, {camera});
    EXPECT_TRUE(answerer.texts.isEmpty());
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_FALSE(Holds(camera));
    EXPECT_FALSE(Holds(light));
}

TEST_F(MessageFunctionsTest, ARememberedYesAddsTheCameraForPasted3DLayersWithoutAsking)
{
    zdtest::BoxAnswerer answerer(QMessageBox::Cancel);
    ASSERT_TRUE(common::KespUserPref::SetValue("Options", "ShowAddCameraDialog", int(QMessageBox::Yes)));
    // Without this precondition the paste would have no reason to add a camera, and the test would
    // pass or fail for the wrong cause.
    ASSERT_FALSE(shot->Is3D());
    const auto deep = TextLayer::Create(L"Deep", 100, 100, 0, 20);
    deep->SetDimension(LayerDimensions_3DPlane);
    QHash<int, QList<qvtl::QvID>> pasted;
    composition::PasteUtilities::PasteLayers(model, {deep}, pasted);
    EXPECT_TRUE(answerer.texts.isEmpty());
    // The camera and the pasted layer come in one undo step. The count of three below is the
    // fixture's layer, the pasted text and the new camera, with the camera placed above the text.
    ASSERT_EQ(Stack().count(), 1);
    ASSERT_EQ(shot->Layers().Count(), 3u);
    EXPECT_EQ(shot->Layers().At(0)->Type(), LayerType_Camera);
    EXPECT_EQ(shot->Layers().At(1)->Name(), std::wstring(L"Deep"));
}
