// The editing-sequence viewer and the layer viewer: what they ask the render manager for, the
// playback states of the sequence view, and the layer viewer's choice of layer from the selection.

#include "PlaybackStateMessage.h"
#include "support/GLTestContext.h"
#include "support/ShotModelFixture.h"

#include "common/FieldChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/TovelPlaybackData.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "render/GlarnJob.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"
#include "sequence/SequenceModel.h"
#include "viewer/LayerPanelWidget.h"
#include "viewer/OpenGLView.h"
#include "viewer/SequenceViewerPanelWidget.h"
#include "viewer/panels/ViewerToolBar.h"
#include "viewer/playback/PlaybackWidget.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

// Drives two viewer panels, shown in real windows, against a render manager that notes which view
// kinds are asked for and renders nothing. The shared fixture builds a shot whose layer shows a
// solid and installs the recording manager, and only then do the panel fixtures create a panel, so
// its jobs reach the recorder. Project metadata says what is being edited and which viewer was
// activated last. The tests change that metadata or send messages, then read back the recorded
// kinds, the breadcrumb, the enabled state and the proxy's layer.
class RecordingManager : public viewer::RenderManager {
public:
    // Mutable because PostJob is const. Kinds stay in posting order, and the tests clear the list
    // just before the step they measure.
    mutable std::vector<int> viewKinds;

protected:
    // Returns true as if the job had been taken, but drops it, so the tests depend on no rendered
    // picture. A job that is not a ConcurrentRenderJob leaves no trace in viewKinds.
    bool PostJob(const std::shared_ptr<viewer::GlarnJob>& job) const override
    {
        if (const auto concurrent = std::dynamic_pointer_cast<viewer::ConcurrentRenderJob>(job))
            viewKinds.push_back(concurrent->ViewKind());
        return true;
    }
};

class RecordedFixture : public zdtest::ShotModelFixture {
protected:
    // For the SetUp of the derived fixtures, which must call it before they create a panel. The
    // frames are the start and the exclusive end of the layer: Prepare(10, 50) gives a layer that
    // renders at 49 but not at 50.
    void Prepare(int layerStart, int layerEnd)
    {
        auto context = zdtest::SharedGLContext();
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
        BuildShot(layerStart, layerEnd);
        plane = SolidAsset::Create(L"Plane", KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 200, 100, 1.0);
        project->Assets().All().PushBack(plane);
        layer->SetAssetID(plane->ID());
        // Comes after the asset and its ID are in place, because the model has to be rebuilt to
        // take in edits made directly on the project.
        model->Reset();
        recorder = std::make_shared<RecordingManager>();
        document->SetRenderManager(recorder);
    }

    void SetMetadata(int key, int value) { project->Metadata().SetIntegerValue(project->ID(), key, value); }

    std::shared_ptr<SolidAsset> plane;
    std::shared_ptr<RecordingManager> recorder;
};

class SequencePanelTest : public RecordedFixture {
protected:
    void SetUp() override
    {
        Prepare(0, 100);
        SetMetadata(11000, 1200);
        // Keys 11000 and 11001 are set as a pair: here 1200 with the ID of the sequence, in
        // LayerPanelTest 1404 with the ID of the shot.
        project->Metadata().SetQvIDValue(project->ID(), 11001, project->Sequence()->ID());
        // 32 stands for this viewer being the one activated last. With 512, the layer viewer's
        // value, RenderViews posts nothing.
        SetMetadata(4708, 32);
        sequenceModel = kesp::ui::sequence::SequenceModel::Create(document);
        // As the panel set-up does: the model is silent until it is rebuilt from the project.
        sequenceModel->Reset();
        panel = new viewer::SequenceViewerPanelWidget(nullptr, nullptr);
        panel->resize(480, 320);
        panel->SetModel(sequenceModel);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        panel->SetCurrent(true);
        panel->Refresh();
        ASSERT_EQ(panel->Views().size(), 1u);
        // The panel owns the view and destroys it when the model is unbound, so this pointer is
        // good only while the model stays set.
        view = panel->Views().front();
        proxy = std::dynamic_pointer_cast<viewer::SequenceProxy>(view->Proxy());
        ASSERT_TRUE(proxy);
    }

    // The panel has no parent widget, so the test must delete it. GoogleTest runs TearDown even
    // after a failed assertion in SetUp; the pointer starts as null, which makes the delete
    // harmless then.
    void TearDown() override { delete panel; }

    std::shared_ptr<kesp::ui::sequence::SequenceModel> sequenceModel;
    viewer::SequenceViewerPanelWidget* panel = nullptr;
    viewer::OpenGLView* view = nullptr;
    std::shared_ptr<viewer::SequenceProxy> proxy;
};

TEST_F(SequencePanelTest, TheEditingViewerAsksOnlyForTheEditingView)
{
    // Drops what SetUp caused to be posted, so that the comparisons below see only the jobs of the
    // RenderViews calls.
    recorder->viewKinds.clear();
    proxy->SetEditingViewerMode(1001);
    panel->RenderViews();
    // Comparing the whole list also proves that no second kind was asked for: mode 1001 gives 3
    // alone, and mode 1000 then adds a single 0.
    EXPECT_EQ(recorder->viewKinds, std::vector<int>{3});
    proxy->SetEditingViewerMode(1000);
    panel->RenderViews();
    EXPECT_EQ(recorder->viewKinds, (std::vector<int>{3, 0}));

    // The layer viewer activated last: nothing.
    SetMetadata(4708, 512);
    panel->RenderViews();
    EXPECT_EQ(recorder->viewKinds.size(), 2u);
}

TEST_F(SequencePanelTest, PlaybackStatesReachTheViewEvenWhenItIsNotActive)
{
    view->SetActiveInLayout(false);
    auto data = std::make_shared<timeline::TovelPlaybackData>();
    // The message holds the same shared data object, so changing data->state is enough to send a
    // new state with the same message.
    auto message = zdtest::PlaybackStateMessage(data);
    data->state = 1;
    sequenceModel->Notify(message);
    EXPECT_TRUE(view->IsPlaying());
    data->state = 2;
    sequenceModel->Notify(message);
    EXPECT_FALSE(view->IsPlaying());
}

TEST_F(SequencePanelTest, UnbindingLeavesTheViewAreaEmpty)
{
    EXPECT_FALSE(panel->findChild<QLabel*>(QStringLiteral("dummyWidget")));
    EXPECT_EQ(panel->CentralWidget(), view);
    // A QPointer turns null when its object is destroyed. It shows that the view is gone by the
    // time SetModel returns, which the raw pointer could not tell.
    QPointer<viewer::OpenGLView> gone = view;
    panel->SetModel(nullptr);
    EXPECT_TRUE(panel->Views().empty());
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(panel->CentralWidget(), nullptr);
    EXPECT_FALSE(panel->findChild<QLabel*>(QStringLiteral("dummyWidget")));
}

class LayerPanelTest : public RecordedFixture {
protected:
    // Leaves the panel without a model, so that a test can add its layers first and call Bind when
    // it is ready.
    void SetUp() override
    {
        Prepare(10, 50);
        SetMetadata(11000, 1404);
        project->Metadata().SetQvIDValue(project->ID(), 11001, shot->ID());
        SetMetadata(4708, 512);
        panel = new viewer::LayerPanelWidget(nullptr);
        panel->resize(480, 320);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    }

    void TearDown() override { delete panel; }

    void Bind()
    {
        panel->SetModel(model);
        panel->SetCurrent(true);
        panel->Refresh();
        ASSERT_EQ(panel->Views().size(), 1u);
    }

    std::shared_ptr<AbstractLayer> AddLayer(const std::shared_ptr<AbstractLayer>& added)
    {
        // The layer learns its parent shot before it enters the list, and the model is reset last
        // so that it finds the layer complete.
        added->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(added);
        model->Reset();
        return added;
    }

    // Sends the selection through the model, the way the panel hears of it. The IDs go under key
    // 1500; an empty list leaves that key out instead of storing an empty entry.
    void Select(const QList<qvtl::QvID>& ids)
    {
        QHash<int, QList<qvtl::QvID>> selection;
        if (!ids.isEmpty())
            selection[1500] = ids;
        common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    }

    // True only when the breadcrumb, the playback bar, the tool bar and the view are enabled
    // together. Needs a bound panel, because it takes the first view.
    bool ControlsEnabled() const
    {
        return panel->Breadcrumb()->isEnabled() && panel->Playback()->isEnabled() && panel->ToolBar()->isEnabled()
            && panel->Views().front()->isEnabled();
    }

    viewer::LayerPanelWidget* panel = nullptr;
};

TEST_F(LayerPanelTest, OnlyAnAssetLayerWithPicturesIsShown)
{
    auto sound = MediaAsset::Create(L"/nowhere/voice.wav");
    // No video but sound, which makes this the asset whose layer has nothing to show.
    sound->SetMediaInfo(false, true, 0, 0, 25.0, 100);
    project->Assets().All().PushBack(sound);
    auto inner = CompositionAsset::Create(L"Inner", shot->Settings());
    project->Assets().All().PushBack(inner);
    struct Case {
        const char* name;
        std::shared_ptr<AbstractLayer> layer;
    };
    const Case cases[] = {
        {"text", TextLayer::Create(L"Title", 100.0f, 50.0f, 0, 100)},
        {"camera", CameraLayer::Create(L"Camera", 0, 100)},
        {"composite shot", AssetLayer::Create(inner->ID(), L"Nested", 0, 100, true, true)},
        {"audio only", AssetLayer::Create(sound->ID(), L"Voice", 0, 100, true, false)},
    };
    Bind();
    EXPECT_EQ(panel->BreadcrumbText(), QStringLiteral("Shot > No Selection"));
    EXPECT_FALSE(ControlsEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddLayer(c.layer);
        // Goes back to the good layer in each round, so the refusal that follows is a real change
        // from enabled to disabled and not a leftover of the previous case.
        Select({layer->ID()});
        ASSERT_EQ(panel->BreadcrumbText(), QStringLiteral("Shot > Layer"));
        EXPECT_TRUE(ControlsEnabled());
        Select({c.layer->ID()});
        EXPECT_EQ(panel->BreadcrumbText(), QStringLiteral("Shot > Invalid Layer Type"));
        EXPECT_FALSE(panel->Proxy()->Layer());
        EXPECT_FALSE(ControlsEnabled());
        EXPECT_FALSE(panel->Views().front()->IsPaintingEnabled());
    }
}

TEST_F(LayerPanelTest, SeveralLayersShowNothingAndAClearedSelectionKeepsThat)
{
    auto other = AddLayer(AssetLayer::Create(plane->ID(), L"Other", 0, 100, true, true));
    Bind();
    Select({other->ID()});
    ASSERT_EQ(panel->BreadcrumbText(), QStringLiteral("Shot > Other"));
    Select({layer->ID(), other->ID()});
    EXPECT_EQ(panel->BreadcrumbText(), QStringLiteral("Shot > Multiple Selection"));
    EXPECT_FALSE(panel->Proxy()->Layer());
    EXPECT_FALSE(ControlsEnabled());
    // An empty selection changes nothing: the text for several layers stays and does not fall back
    // to "No Selection".
    Select({});
    EXPECT_EQ(panel->BreadcrumbText(), QStringLiteral("Shot > Multiple Selection"));
    EXPECT_FALSE(panel->Proxy()->Layer());
}

TEST_F(LayerPanelTest, AClearedSelectionKeepsTheShownLayer)
{
    auto other = AddLayer(AssetLayer::Create(plane->ID(), L"Other", 0, 100, true, true));
    Bind();
    Select({other->ID()});
    ASSERT_EQ(panel->BreadcrumbText(), QStringLiteral("Shot > Other"));
    // The counterpart of the test above: here a layer is on show, and clearing the selection
    // leaves it there.
    Select({});
    EXPECT_EQ(panel->BreadcrumbText(), QStringLiteral("Shot > Other"));
    EXPECT_EQ(panel->Proxy()->Layer(), other);
}

TEST_F(LayerPanelTest, RendersTheLayerFrameOnlyInsideTheLayerWhileTheLayerViewerWasActivatedLast)
{
    Bind();
    Select({layer->ID()});
    struct Case {
        int playhead;
        int viewer;
        bool renders;
    };
    // The layer spans 10 to 50 with the end excluded: 10 and 49 are its first and last frames, 9
    // and 50 lie just outside. Frame 20 is inside, but 32 says another viewer was activated last,
    // so nothing is rendered.
    const Case cases[] = {
        {10, 512, true}, {49, 512, true}, {9, 512, false}, {50, 512, false}, {20, 32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playhead);
        SetMetadata(4708, c.viewer);
        model->SetPlayheadFrame(c.playhead, false);
        // Cleared after the playhead has moved, so that a job posted by the move itself is not
        // counted.
        recorder->viewKinds.clear();
        panel->RenderViews();
        EXPECT_EQ(recorder->viewKinds, c.renders ? std::vector<int>{2} : std::vector<int>{});
    }
}

TEST_F(LayerPanelTest, DeletingTheShownLayerShowsNoSelection)
{
    Bind();
    Select({layer->ID()});
    ASSERT_TRUE(ControlsEnabled());
    // boost::any gives its value back only as the exact type stored, hence the cast to the base
    // layer pointer before wrapping.
    common::RemoveMsg removal(1500, boost::any(std::static_pointer_cast<AbstractLayer>(layer)), shot->ID(), 0, 0);
    // Handed straight to the panel. The layer is still in the shot, so the panel must react to the
    // message itself.
    panel->OnMessage(removal);
    EXPECT_EQ(panel->BreadcrumbText(), QStringLiteral("Shot > No Selection"));
    EXPECT_FALSE(ControlsEnabled());
    EXPECT_FALSE(panel->Proxy()->Layer());
}

TEST_F(LayerPanelTest, WithoutAModelTheBreadcrumbSaysSo)
{
    Bind();
    // The null second argument yields the "No Composite Shot Selected" prefix even though a model
    // is still bound.
    panel->SetBreadcrumb(QStringLiteral("No Selection"), nullptr);
    EXPECT_EQ(panel->BreadcrumbText(), QStringLiteral("No Composite Shot Selected > No Selection"));
    panel->SetModel(nullptr);
    EXPECT_TRUE(panel->Views().empty());
}

} // namespace
