// The panel family in the effects screen, shown under Xvfb: the current timeline, the shortcut
// scopes, text-key forwarding and the viewer panel. Each panel sits in a docking container of its
// own; activation travels as the window-system model's field changes, which the containers
// deliver to the panels. The screen starts empty and the fixture places the containers in a grid
// on a plain widget inside it, so that each panel has a container of its own.

#include "support/GLTestContext.h"

#include "commands/TrackCommands.h"
#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/ModelManager.h"
#include "common/ModelObserverAdaptor.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/testing/SampleProject.h"
#include "engines/ledra/text/TextBox.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "shell/AbstractPanel.h"
#include "shell/AudioMetersPanel.h"
#include "shell/CompositionTimelinePanel.h"
#include "shell/ControlsPanel.h"
#include "shell/CurrentTimeline.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/LayoutPanel.h"
#include "shell/SequenceTimelinePanel.h"
#include "shell/TimelineControlPanel.h"
#include "shell/TimelineFollowerPanel.h"
#include "shell/ViewerPanel.h"
#include "shell/WindowSystemModel.h"
#include "shell/docking/Container.h"
#include "shell/docking/ContainerManager.h"
#include "support/NewModelManager.h"
#include "text/TextPanelWidget.h"
#include "timeline/AudioMetersWidget.h"
#include "timeline/AudioMixerPanelWidget.h"
#include "timeline/ScaleControlWidget.h"
#include "timeline/SetTimelineViewActive.h"
#include "timeline/TimebarGraphicsView.h"
#include "viewer/CompositionViewerPanelWidget.h"
#include "viewer/LayerPanelWidget.h"
#include "viewer/OpenGLView.h"
#include "viewer/SequenceViewerPanelWidget.h"
#include "viewer/actions/ViewerActions.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QGridLayout>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

// Records the window-system messages that make a panel active.
class ActivationLog : public ModelObserverAdaptor<WindowSystemModel> {
public:
    void OnMessage(const Message& message) override
    {
        if (message.Type() != 4)
            return;
        const auto& change = static_cast<const FieldChangeMsg&>(message);
        if (change.type == WindowSystemModel::KindWindowPanel && change.field == WindowSystemModel::FieldActivePanel)
            activated.push_back(change.id);
    }
    std::vector<qvtl::QvID> activated;
};

class PanelFamilyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_gl = zdtest::SharedGLContext();
        m_document = std::make_shared<KespDocument>();
        m_document->SetShortcutsController(ShortcutsController::Create(5000, true));
        m_document->SetSignalSlotController(std::make_shared<SignalSlotController>());
        m_document->SetModelManager(zdtest::NewModelManager(m_document));
        m_project = ledra::testkit::SampleProject::Create();
        for (const wchar_t* name : {L"Opening", L"Credits"}) {
            ledra::AudioVideoSettings settings;
            settings.SetFrameCount(100);
            auto shot = ledra::CompositionAsset::Create(name, settings);
            m_shots.push_back(shot->ID());
            m_project->Assets().All().PushBack(shot);
        }
        m_document->SetProject(m_project);
        m_document->ModelManager()->Rebuild();
        for (const auto& [id, model] : m_document->ModelManager()->All())
            model->SetDispatchMode(CommonModel::DispatchLocal);
        m_model = WindowSystemModel::Create(m_document);
        m_containerRegistry = std::make_unique<ContainerManager>(m_model);
        m_screen = std::make_unique<DazezovScreen>(m_model, nullptr, DazezovScreen::Arrangement::Empty);

        // Every panel the tests use, each the visible tab of a container of its own.
        for (const PanelType type :
             {PanelTypeMedia, PanelTypeControls, PanelTypeEditor, PanelTypeViewer, PanelTypeText, PanelTypeLayer,
              PanelTypeTrack, PanelTypeLifetime, PanelTypeAudioMixer, PanelTypeLayout, PanelTypeStart})
            m_panels.push_back(Manager().Panel(type));
        m_panels.push_back(Manager().CompositionPanel(m_shots[0], -100));
        m_panels.push_back(Manager().CompositionPanel(m_shots[1], -100));
        // The screen owns its factory; the containers hold it weakly through this alias.
        m_panelsShared = std::shared_ptr<DazezovPanelManager>(m_keepAlive, &Manager());
        auto* host = new QWidget(m_screen.get());
        auto* grid = new QGridLayout(host);
        for (std::size_t i = 0; i < m_panels.size(); ++i) {
            ASSERT_NE(m_panels[i], nullptr) << i;
            auto* container = new Container(m_model, m_panelsShared, false, false, m_screen.get());
            m_containerRegistry->AddContainer(container);
            container->AddPanel(-1, m_panels[i]);
            m_containers.push_back(container);
            grid->addWidget(container, int(i / 5), int(i % 5));
            m_model->PostPanelChange(m_panels[i]->ID(), WindowSystemModel::FieldCurrentPanel);
        }
        m_screen->resize(1500, 700);
        host->setGeometry(0, 0, 1500, 700);
        m_screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_screen.get()));
    }

    // Makes the screen Qt's active window without waiting for the X server, whose input focus
    // other test programs on the same display may take at any moment; shortcuts need it.
    void MakeActive()
    {
        QApplication::setActiveWindow(m_screen.get());
        ASSERT_EQ(QApplication::activeWindow(), m_screen.get());
    }

    void TearDown() override
    {
        m_containerRegistry.reset();
        m_screen.reset();
        m_model.reset();
    }

    DazezovPanelManager& Manager() { return m_screen->PanelManager(); }

    template <class T>
    T* PanelOf(PanelType type)
    {
        return dynamic_cast<T*>(Manager().Panel(type));
    }
    CompositionTimelinePanel* Shot(std::size_t i) { return Manager().CompositionPanel(m_shots[i], -100); }
    ViewerPanel* Viewer() { return PanelOf<ViewerPanel>(PanelTypeViewer); }

    // Makes the panel the screen's active panel, as the screen does after a press inside it.
    void Activate(AbstractPanel* active)
    {
        m_model->PostPanelChange(active->ID(), WindowSystemModel::FieldActivePanel);
        ASSERT_TRUE(active->IsActive());
        ASSERT_EQ(Manager().ActivePanel(), active);
    }

    Container* ContainerOf(AbstractPanel* panel)
    {
        for (Container* container : m_containers) {
            if (container->HoldsPanel(panel->ID()))
                return container;
        }
        return nullptr;
    }

    std::shared_ptr<CommonModel> ContentModel(PanelType type)
    {
        auto* panel = PanelOf<TimelineFollowerPanel>(type);
        if (!panel)
            return nullptr;
        // The layout panel's editors observe timeline models.
        if (auto* timeline = dynamic_cast<ModelObserverAdaptor<TimelineModel>*>(panel->Content()))
            return timeline->Model();
        if (auto* shot = dynamic_cast<ModelObserverAdaptor<kesp::ui::composition::CompositionModel>*>(panel->Content()))
            return shot->Model();
        auto* content = dynamic_cast<ModelObserverAdaptor<CommonModel>*>(panel->Content());
        return content ? content->Model() : nullptr;
    }
    bool ContentShown(PanelType type)
    {
        auto* panel = PanelOf<TimelineFollowerPanel>(type);
        return panel && panel->Content() && panel->Content()->isVisible();
    }

    std::shared_ptr<CommonModel> ShotModel(std::size_t i) { return Manager().CompositionModel(m_shots[i]); }
    std::shared_ptr<CommonModel> SequenceModel() { return Manager().Model(PanelTypeEditor); }

    std::shared_ptr<KespRenderContext> m_gl;
    std::shared_ptr<KespDocument> m_document;
    std::shared_ptr<ledra::Project> m_project;
    std::vector<qvtl::QvID> m_shots;
    std::shared_ptr<WindowSystemModel> m_model;
    std::unique_ptr<DazezovScreen> m_screen;
    std::vector<AbstractPanel*> m_panels;
    std::shared_ptr<int> m_keepAlive = std::make_shared<int>(0);
    std::shared_ptr<DazezovPanelManager> m_panelsShared;
    std::vector<Container*> m_containers;
    std::unique_ptr<ContainerManager> m_containerRegistry;
};

} // namespace

TEST_F(PanelFamilyTest, TheCurrentTimelineFollowsTheActiveTimelinePanel)
{
    const auto& metadata = m_project->Metadata();
    const qvtl::QvID projectId = m_project->ID();
    struct Row {
        AbstractPanel* active;
        int kind; // 0: no current timeline
        qvtl::QvID id;
        std::shared_ptr<CommonModel> shotContent; // track, lifetime and layer
        std::shared_ptr<CommonModel> sequenceContent; // audio mixer
        std::shared_ptr<CommonModel> content; // controls, text, layout
    };
    const Row rows[] = {
        {Shot(0), 1404, m_shots[0], ShotModel(0), nullptr, ShotModel(0)},
        {Manager().Panel(PanelTypeEditor), 1200, m_project->Sequence()->ID(), nullptr, SequenceModel(),
         SequenceModel()},
        {Shot(1), 1404, m_shots[1], ShotModel(1), nullptr, ShotModel(1)},
        {Manager().Panel(PanelTypeStart), 0, qvtl::QvID::Null(), nullptr, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        Activate(row.active);
        SCOPED_TRACE(row.active->Title().toStdString());
        EXPECT_EQ(metadata.HasIntegerValue(projectId, 11000), row.kind != 0);
        EXPECT_EQ(metadata.HasQvIDValue(projectId, 11001), row.kind != 0);
        if (row.kind != 0) {
            EXPECT_EQ(metadata.IntegerValue(projectId, 11000), row.kind);
            EXPECT_EQ(metadata.QvIDValue(projectId, 11001), row.id);
        }
        for (const PanelType type : {PanelTypeTrack, PanelTypeLifetime, PanelTypeLayer})
            EXPECT_EQ(ContentModel(type), row.shotContent) << type;
        // The track and lifetime editors show themselves only while a tracker or a particle
        // object is selected, which none is here.
        EXPECT_EQ(ContentShown(PanelTypeLayer), row.shotContent != nullptr);
        EXPECT_FALSE(ContentShown(PanelTypeTrack));
        EXPECT_FALSE(ContentShown(PanelTypeLifetime));
        EXPECT_EQ(ContentModel(PanelTypeAudioMixer), row.sequenceContent);
        EXPECT_EQ(ContentShown(PanelTypeAudioMixer), row.sequenceContent != nullptr);
        EXPECT_EQ(ContentModel(PanelTypeControls), row.content);
        // The controls show themselves only while they show an object, and nothing is selected.
        EXPECT_FALSE(ContentShown(PanelTypeControls));
        // The text panel and the layout panel's two editors observe the active timeline's model
        // where it is a timeline model (a composite shot's); they are shown for any active
        // timeline.
        const auto timeline = std::dynamic_pointer_cast<TimelineModel>(row.content);
        EXPECT_EQ(ContentModel(PanelTypeText), std::static_pointer_cast<CommonModel>(timeline));
        EXPECT_EQ(ContentShown(PanelTypeText), row.content != nullptr);
        auto* layout = PanelOf<LayoutPanel>(PanelTypeLayout);
        EXPECT_EQ(ContentModel(PanelTypeLayout), std::static_pointer_cast<CommonModel>(timeline));
        EXPECT_EQ(ContentShown(PanelTypeLayout), row.content != nullptr);
        auto* alignment = dynamic_cast<ModelObserverAdaptor<TimelineModel>*>(layout->Alignment());
        ASSERT_NE(alignment, nullptr);
        EXPECT_EQ(alignment->Model(), timeline);
        EXPECT_EQ(layout->Alignment()->isVisible(), row.content != nullptr);
    }
    // The timeline panels tell their views whether they are active.
    Activate(Shot(0));
    for (QGraphicsView* view : Shot(0)->Content()->TimelineViews())
        EXPECT_TRUE(timeline::IsTimelineViewActive(view));
    for (QGraphicsView* view : Shot(1)->Content()->TimelineViews())
        EXPECT_FALSE(timeline::IsTimelineViewActive(view));
    EXPECT_EQ(Shot(0)->Content()->ActivationCount(), 2);
}

TEST_F(PanelFamilyTest, KeysThatNameNoTimelineCountAsNone)
{
    Activate(Shot(0));
    ASSERT_TRUE(ContentShown(PanelTypeLayer));
    struct Row {
        int kind;
        qvtl::QvID id;
    };
    // A null identifier, an unknown kind, and a composite shot the document holds no model for
    // (the lookup would throw): none of them is a current timeline, and the project stays.
    for (const Row& row : {Row{1404, qvtl::QvID::Null()}, Row{1200, qvtl::QvID::Null()}, Row{77, m_shots[0]},
                           Row{1404, qvtl::QvID::Generate()}}) {
        Activate(Shot(0));
        ASSERT_TRUE(ContentShown(PanelTypeText));
        CurrentTimeline::Write(*m_model, row.kind, row.id);
        for (const PanelType type : {PanelTypeTrack, PanelTypeText, PanelTypeControls, PanelTypeLayer})
            EXPECT_FALSE(ContentShown(type)) << type << " kind " << row.kind;
        EXPECT_FALSE(Viewer()->CompositionViewer()->isVisible());
        EXPECT_EQ(Viewer()->CompositionViewer()->Model(), nullptr);
        EXPECT_EQ(m_document->Project(), m_project);
    }
}

TEST_F(PanelFamilyTest, APinnedControlsPanelKeepsItsContent)
{
    auto* controls = PanelOf<ControlsPanel>(PanelTypeControls);
    Activate(Shot(0));
    auto* content = qobject_cast<TimelineControlPanel*>(controls->Content());
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->Model(), ShotModel(0));

    content->PinButton()->setChecked(true);
    EXPECT_TRUE(controls->IsLocked());
    struct Posts : CommonModel::Observer {
        using CommonModel::Observer::SetObservedModel;
        void OnMessage(const Message& message) override
        {
            if (const auto* selection = dynamic_cast<const SelectionChangedMsg*>(&message))
                last = *selection;
        }
        SelectionChangedMsg last{{}, 0, qvtl::QvID::Generate(), 9, 9};
    } posts;
    posts.SetObservedModel(ShotModel(0));
    SelectionChangedMsg select(TypeAssetLayer, qvtl::QvID::Generate(), qvtl::QvID::Null());
    ShotModel(0)->Notify(select);
    ASSERT_FALSE(ShotModel(0)->Selection().isEmpty());
    Activate(Manager().Panel(PanelTypeEditor));
    EXPECT_EQ(content->Model(), ShotModel(0));
    // The selected identifier names no layer of the shot: there is no object to show.
    EXPECT_FALSE(content->isVisible());
    // Instead of following, the pinned panel posts an empty selection on what it shows.
    EXPECT_TRUE(ShotModel(0)->Selection().isEmpty());
    EXPECT_TRUE(posts.last.selection.isEmpty());
    EXPECT_EQ(posts.last.primaryType, 1000);
    EXPECT_TRUE(posts.last.primaryID.IsNull());
    EXPECT_EQ(posts.last.modifiers, 0);
    EXPECT_EQ(posts.last.command, 0);
    EXPECT_TRUE(posts.last.broadcast);

    content->PinButton()->setChecked(false);
    EXPECT_EQ(content->Model(), SequenceModel());
}

namespace {

bool ApplicationWide(const std::vector<QAction*>& actions)
{
    bool all = true;
    bool none = true;
    for (const QAction* action : actions) {
        all = all && action->shortcutContext() == Qt::ApplicationShortcut;
        none = none && action->shortcutContext() == Qt::WidgetWithChildrenShortcut;
    }
    EXPECT_TRUE(all || none);
    return all;
}

} // namespace

TEST_F(PanelFamilyTest, ShortcutScopesFollowTheActivePanel)
{
    Activate(Shot(0)); // builds the layer and viewer content
    std::vector<QAction*> editorActions;
    for (QAction* action : PanelOf<SequenceTimelinePanel>(PanelTypeEditor)->Content()->Actions()->EditingActions()) {
        if (action)
            editorActions.push_back(action);
    }
    const std::vector<QAction*>& shotActions = Shot(0)->Content()->Actions();
    auto* layer = qobject_cast<viewer::LayerPanelWidget*>(PanelOf<TimelineFollowerPanel>(PanelTypeLayer)->Content());
    ASSERT_NE(layer, nullptr);
    const std::vector<QAction*> layerActions = layer->Actions()->ShortcutActions(true);
    const std::vector<QAction*> viewerActions = Viewer()->CompositionViewer()->Actions()->ShortcutActions(false);
    // The layer viewer leaves out the five transport actions.
    ASSERT_EQ(layerActions.size(), 15u);
    ASSERT_EQ(viewerActions.size(), 20u);

    struct Row {
        PanelType active;
        bool editor, shot, layer, viewer;
    };
    const Row rows[] = {
        {PanelTypeComposition, false, true, true, true}, {PanelTypeEditor, true, false, false, true},
        {PanelTypeMedia, false, false, false, false},    {PanelTypeText, true, true, true, true},
        {PanelTypeViewer, true, true, false, true},      {PanelTypeStart, false, false, false, false},
        {PanelTypeAudioMixer, true, false, true, true},
    };
    for (const Row& row : rows) {
        Activate(row.active == PanelTypeComposition ? Shot(1) : Manager().Panel(row.active));
        SCOPED_TRACE(row.active);
        EXPECT_EQ(ApplicationWide(editorActions), row.editor);
        EXPECT_EQ(ApplicationWide(shotActions), row.shot);
        EXPECT_EQ(ApplicationWide(layerActions), row.layer);
        EXPECT_EQ(ApplicationWide(viewerActions), row.viewer);
    }

    // A viewer that is not its container's visible tab still serves the editor's playback keys,
    // and a layer panel that is not the visible tab keeps its keys to itself.
    Viewer()->SetCurrent(false);
    Viewer()->CurrentChanged(false);
    auto* layerPanel = Manager().Panel(PanelTypeLayer);
    layerPanel->SetCurrent(false);
    layerPanel->CurrentChanged(false);
    Activate(Manager().Panel(PanelTypeEditor));
    EXPECT_TRUE(ApplicationWide(viewerActions));
    Activate(Manager().Panel(PanelTypeText));
    EXPECT_FALSE(ApplicationWide(viewerActions));
    EXPECT_FALSE(ApplicationWide(layerActions));
}

TEST_F(PanelFamilyTest, ShortcutsFireFromTheFocusedPanel)
{
    Activate(Shot(0));
    std::vector<QAction*> editorActions;
    for (QAction* action : PanelOf<SequenceTimelinePanel>(PanelTypeEditor)->Content()->Actions()->EditingActions()) {
        if (action)
            editorActions.push_back(action);
    }
    // The panels' own actions carry no keys of their own; the test gives their first actions one
    // that nothing else uses (Space is the viewer's transport key, live once the sequence viewer
    // plays the editing sequence) to see where a key goes.
    // The shot's probe is "Collapse All", which no selection turns off.
    QAction* shotProbe = nullptr;
    for (QAction* action : Shot(0)->Content()->Actions()) {
        if (action->text() == QStringLiteral("Collapse All"))
            shotProbe = action;
    }
    ASSERT_TRUE(shotProbe);
    // The editor's probe is the first of its editing actions that is on and lives on the panel's
    // widget: its clip actions follow the selection, its key-frame actions the animated rows.
    QAction* editorProbe = nullptr;
    QWidget* editorWidget = PanelOf<SequenceTimelinePanel>(PanelTypeEditor)->Content();
    for (QAction* action : editorActions) {
        if (!editorProbe && action->isEnabled() && action->associatedWidgets().contains(editorWidget))
            editorProbe = action;
    }
    ASSERT_TRUE(editorProbe);
    editorProbe->setShortcut(QKeySequence(Qt::Key_F13));
    shotProbe->setShortcut(QKeySequence(Qt::Key_F13));
    QSignalSpy editorPlay(editorProbe, &QAction::triggered);
    QSignalSpy shotPlay(shotProbe, &QAction::triggered);

    // The media panel has the focus; only application-wide keys reach beyond it.
    AbstractPanel* media = Manager().Panel(PanelTypeMedia);
    MakeActive();
    media->setFocus();
    ASSERT_TRUE(media->hasFocus());

    Activate(Manager().Panel(PanelTypeEditor));
    // The sequence viewer is the one shown now; only a shown viewer's keys count.
    // "Scale to Fit"; the viewer here is made without the document's shortcuts, so the test
    // gives it its key.
    QAction* scaleToFit = Viewer()->SequenceViewer()->Actions()->ShortcutActions(false).at(17);
    scaleToFit->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F));
    QSignalSpy fitInView(scaleToFit, &QAction::triggered);
    MakeActive();
    media->setFocus();
    QTest::keyClick(media, Qt::Key_F13);
    QTest::keyClick(media, Qt::Key_F, Qt::ShiftModifier);
    EXPECT_EQ(editorPlay.count(), 1);
    EXPECT_EQ(shotPlay.count(), 0);
    EXPECT_EQ(fitInView.count(), 1);

    Activate(media);
    MakeActive();
    media->setFocus();
    QTest::keyClick(media, Qt::Key_F13);
    QTest::keyClick(media, Qt::Key_F, Qt::ShiftModifier);
    EXPECT_EQ(editorPlay.count(), 1);
    EXPECT_EQ(shotPlay.count(), 0);
    EXPECT_EQ(fitInView.count(), 1);

    // Inside the composite-shot panel its own keys work whatever their scope.
    MakeActive();
    Shot(0)->Content()->TimelineViews().front()->setFocus();
    QTest::keyClick(Shot(0)->Content()->TimelineViews().front(), Qt::Key_F13);
    EXPECT_EQ(shotPlay.count(), 1);
}

TEST_F(PanelFamilyTest, TypedLettersReachTheViewerWhileATextBoxIsEdited)
{
    Activate(Shot(0));
    ActivationLog log;
    log.SetModel(m_model);
    auto* textPanel = PanelOf<TimelineFollowerPanel>(PanelTypeText);
    auto* text = qobject_cast<TextPanelWidget*>(textPanel->Content());
    ASSERT_NE(text, nullptr);
    viewer::OpenGLView* view = Viewer()->CompositionViewer()->Views().front();
    auto shot = std::static_pointer_cast<TimelineModel>(ShotModel(0));

    // Without a text box the key goes nowhere.
    QTest::keyClick(textPanel, Qt::Key_A);
    EXPECT_TRUE(view->TypedText().isEmpty());
    EXPECT_TRUE(log.activated.empty());

    // Selecting a text layer of the shot makes its box the one edited.
    auto asset = std::dynamic_pointer_cast<ledra::CompositionAsset>(m_project->Assets().GetByID(m_shots[0]));
    ASSERT_TRUE(asset);
    auto layer = ledra::TextLayer::Create(L"Title", 400, 100, 0, 100);
    layer->SetParentComposition(asset->ID(), std::static_pointer_cast<ledra::LayerContainer>(asset));
    asset->Layers().PushBack(layer);
    InsertMsg insert(1506, std::shared_ptr<ledra::AbstractLayer>(layer), asset->ID(), int(asset->Layers().size()) - 1);
    shot->Notify(insert);
    SelectionChangedMsg select({{1506, {layer->ID()}}}, 1000, qvtl::QvID::Null(), 0, 0);
    shot->Notify(select);
    ASSERT_EQ(text->CurrentTextBox(), layer->Text());
    QTest::keyClick(textPanel, Qt::Key_A);
    QTest::keyClick(textPanel, Qt::Key_Left);
    EXPECT_EQ(view->TypedText(), "a");
    ASSERT_EQ(log.activated.size(), 2u);
    EXPECT_EQ(log.activated.front(), Viewer()->ID());
    EXPECT_EQ(shot->KeyEvent().key(), Qt::Key_Left);

    // Return is swallowed and clears the pending key.
    QTest::keyClick(textPanel, Qt::Key_Return);
    EXPECT_EQ(view->TypedText(), "a");
    EXPECT_EQ(log.activated.size(), 2u);
    EXPECT_EQ(shot->KeyEvent().type(), QEvent::None);
    EXPECT_EQ(shot->KeyEvent().key(), 0);
}

TEST_F(PanelFamilyTest, TheControlsDockShowsTheSelectedLayerOfTheActiveShotAndKeepsItWhilePinned)
{
    auto* controls = PanelOf<ControlsPanel>(PanelTypeControls);
    Activate(Shot(0));
    auto* content = qobject_cast<TimelineControlPanel*>(controls->Content());
    ASSERT_NE(content, nullptr);
    const auto shot = std::dynamic_pointer_cast<TimelineModel>(ShotModel(0));
    ASSERT_TRUE(shot);
    EXPECT_FALSE(content->isVisible()) << "nothing selected";

    auto asset = std::dynamic_pointer_cast<ledra::CompositionAsset>(m_project->Assets().GetByID(m_shots[0]));
    ASSERT_TRUE(asset);
    std::vector<std::shared_ptr<ledra::TextLayer>> layers;
    for (const wchar_t* name : {L"Title", L"Subtitle"}) {
        auto layer = ledra::TextLayer::Create(name, 400, 100, 0, 50);
        layer->SetParentComposition(asset->ID(), std::static_pointer_cast<ledra::LayerContainer>(asset));
        asset->Layers().PushBack(layer);
        InsertMsg insert(1506, std::shared_ptr<ledra::AbstractLayer>(layer), asset->ID(),
                         int(asset->Layers().size()) - 1);
        shot->Notify(insert);
        layers.push_back(layer);
    }
    const auto select = [&](const std::shared_ptr<ledra::TextLayer>& layer) {
        SelectionChangedMsg message({{1506, {layer->ID()}}}, 1000, qvtl::QvID::Null(), 0, 0);
        shot->Notify(message);
    };
    shot->SetTimeDisplayFormat(1001);
    select(layers[0]);
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(content->CurrentRow(), shot->ItemForObject(layers[0]->ID()));
    EXPECT_EQ(content->Breadcrumb()->text(), QStringLiteral("Opening > Title [50]"));

    // The pin, clicked as the user does, keeps the first layer and locks the dock.
    QTest::mouseClick(content->PinButton(), Qt::LeftButton);
    EXPECT_TRUE(controls->IsLocked());
    select(layers[1]);
    EXPECT_EQ(content->CurrentRow(), shot->ItemForObject(layers[0]->ID()));
    QTest::mouseClick(content->PinButton(), Qt::LeftButton);
    EXPECT_FALSE(controls->IsLocked());
    EXPECT_EQ(content->CurrentRow(), shot->ItemForObject(layers[1]->ID()));
    EXPECT_EQ(content->Breadcrumb()->text(), QStringLiteral("Opening > Subtitle [50]"));

    // The sequence becomes the active timeline: the shot's object goes, the panel hides.
    Activate(Manager().Panel(PanelTypeEditor));
    EXPECT_EQ(content->Model(), SequenceModel());
    EXPECT_FALSE(content->CurrentRow());
    EXPECT_FALSE(content->isVisible());
}

TEST_F(PanelFamilyTest, ViewersAreMadeOnceAndFollowTheTimeline)
{
    ViewerPanel* panel = Viewer();
    EXPECT_EQ(panel->CompositionViewer(), nullptr);
    EXPECT_EQ(panel->SequenceViewer(), nullptr);

    Activate(Shot(0));
    QPointer<viewer::CompositionViewerPanelWidget> shotViewer = panel->CompositionViewer();
    ASSERT_TRUE(shotViewer);
    EXPECT_TRUE(shotViewer->isVisible());
    EXPECT_EQ(shotViewer->Model(), ShotModel(0));
    EXPECT_EQ(panel->focusProxy(), shotViewer.data());

    Activate(Manager().Panel(PanelTypeEditor));
    ASSERT_NE(panel->SequenceViewer(), nullptr);
    EXPECT_TRUE(panel->SequenceViewer()->isVisible());
    EXPECT_EQ(panel->SequenceViewer()->Model(), SequenceModel());
    EXPECT_EQ(shotViewer->Model(), nullptr);
    EXPECT_EQ(panel->focusProxy(), panel->SequenceViewer());

    Activate(Shot(1));
    EXPECT_EQ(panel->CompositionViewer(), shotViewer.data());
    EXPECT_EQ(shotViewer->Model(), ShotModel(1));
    EXPECT_EQ(panel->SequenceViewer()->Model(), nullptr);

    // Deleting the shown composite shot hides its viewer at once, although the keys still name it.
    RemoveMsg removed(1404, m_shots[1], boost::any());
    m_model->Notify(removed);
    EXPECT_FALSE(shotViewer->isVisible());
    EXPECT_EQ(shotViewer->Model(), nullptr);
    EXPECT_EQ(m_project->Metadata().QvIDValue(m_project->ID(), 11001), m_shots[1]);

    Activate(Manager().Panel(PanelTypeStart));
    EXPECT_FALSE(panel->SequenceViewer()->isVisible());
    EXPECT_EQ(panel->SequenceViewer()->Model(), nullptr);
}

TEST_F(PanelFamilyTest, TheTextToolPausesAndResumesWithTheActivePanel)
{
    ViewerPanel* panel = Viewer();
    Activate(Shot(0));
    viewer::CompositionViewerPanelWidget* shotViewer = panel->CompositionViewer();
    ASSERT_NE(shotViewer, nullptr);
    EXPECT_EQ(m_project->Metadata().IntegerValue(m_project->ID(), 4700), 1001);
    Activate(panel);
    EXPECT_EQ(shotViewer->TextEditingPauses() + shotViewer->TextEditingResumes(), 0);

    m_project->Metadata().SetIntegerValue(m_project->ID(), 4700, 1003);
    Activate(Manager().Panel(PanelTypeMedia));
    EXPECT_EQ(shotViewer->TextEditingPauses(), 1);
    Activate(panel);
    EXPECT_EQ(shotViewer->TextEditingResumes(), 1);
    Activate(Shot(0));
    EXPECT_EQ(shotViewer->TextEditingPauses(), 2);
}

TEST_F(PanelFamilyTest, AViewerThatIsNotTheVisibleTabStopsRendering)
{
    ViewerPanel* panel = Viewer();
    Activate(Shot(0));
    viewer::CompositionViewerPanelWidget* shotViewer = panel->CompositionViewer();
    ASSERT_TRUE(shotViewer->IsCurrent() && shotViewer->IsRendering());
    panel->SetCurrent(false);
    panel->CurrentChanged(false);
    EXPECT_FALSE(shotViewer->IsCurrent() || shotViewer->IsRendering());
    m_project->Metadata().SetIntegerValue(m_project->ID(), 4708, 0);
    panel->SetCurrent(true);
    panel->CurrentChanged(true);
    EXPECT_TRUE(shotViewer->IsRendering());
    EXPECT_EQ(m_project->Metadata().IntegerValue(m_project->ID(), 4708), 32);
    Manager().Panel(PanelTypeLayer)->CurrentChanged(true);
    EXPECT_EQ(m_project->Metadata().IntegerValue(m_project->ID(), 4708), 512);
}

namespace {

// The view's frame, with the GL error state checked in the view's own context.
QImage Frame(viewer::OpenGLView* view)
{
    QImage frame = view->grabFramebuffer();
    view->makeCurrent();
    EXPECT_EQ(view->context()->functions()->glGetError(), GLenum(GL_NO_ERROR));
    view->doneCurrent();
    return frame;
}

} // namespace

TEST_F(PanelFamilyTest, ViewsShareTheRenderContextAndSurviveAMoveToAnotherWindow)
{
    Activate(Shot(0));
    Activate(Manager().Panel(PanelTypeEditor));
    ViewerPanel* panel = Viewer();
    ASSERT_FALSE(panel->SequenceViewer()->Views().empty());
    Activate(Shot(0));
    // A viewer makes its views anew at each binding; the sequence viewer, unbound now, holds none.
    EXPECT_TRUE(panel->SequenceViewer()->Views().empty());
    ASSERT_FALSE(panel->CompositionViewer()->Views().empty());
    viewer::OpenGLView* shown = panel->CompositionViewer()->Views().front();
    QTRY_VERIFY(shown->FrameCount() > 0);
    ASSERT_NE(m_gl->Context(), nullptr);
    EXPECT_TRUE(QOpenGLContext::areSharing(shown->context(), m_gl->Context()));
    EXPECT_EQ(Frame(shown).pixelColor(5, 5), shown->ClearColor());

    // The panel moves to a floating container and back.
    Container* home = ContainerOf(panel);
    ASSERT_NE(home, nullptr);
    auto* floating = new Container(m_model, m_panelsShared, false, true, m_screen.get());
    m_containerRegistry->AddContainer(floating);
    floating->resize(400, 300);
    panel->BeforeUndock();
    EXPECT_FALSE(shown->IsDrawingAllowed());
    home->RemovePanel(panel);
    floating->AddPanel(-1, panel);
    floating->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(floating));
    panel->AfterUndock();
    EXPECT_TRUE(panel->IsUndocked());
    EXPECT_EQ(panel->window(), floating);
    EXPECT_TRUE(shown->IsDrawingAllowed());
    EXPECT_EQ(Frame(shown).pixelColor(5, 5), shown->ClearColor());
    EXPECT_TRUE(QOpenGLContext::areSharing(shown->context(), m_gl->Context()));

    panel->BeforeMove();
    floating->RemovePanel(panel);
    home->AddPanel(-1, panel);
    panel->AfterMove();
    QPointer<Container> closing = floating;
    floating->close();
    QTRY_VERIFY(!closing);
    ASSERT_EQ(panel->window(), m_screen.get());
    EXPECT_FALSE(panel->IsUndocked());
    EXPECT_EQ(Frame(shown).pixelColor(5, 5), shown->ClearColor());
    EXPECT_EQ(panel->CompositionViewer()->Views().front(), shown);
}

TEST_F(PanelFamilyTest, TheAudioMixerShowsTheSequencesTracksAndMutesOneByItsButton)
{
    Activate(Manager().Panel(PanelTypeEditor));
    auto* mixer = Manager().Panel(PanelTypeAudioMixer)->findChild<AudioMixerPanelWidget*>();
    ASSERT_NE(mixer, nullptr);
    const auto& sequence = m_project->Sequence();
    EXPECT_EQ(mixer->Strips().size(), sequence->AudioTracks().size() + 1);
    auto track = kesp::ledra::AudioTrack::Create(L"Voice");
    TrackCommands::InsertTrack(track, sequence, 0, SequenceModel());
    ASSERT_EQ(mixer->Strips().size(), sequence->AudioTracks().size() + 1);
    AudioMixingTrackWidget* strip = mixer->Strips().front();
    ASSERT_EQ(strip->Track(), track);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mixer->window()));
    QTest::mouseClick(strip->MuteButton(), Qt::LeftButton);
    EXPECT_TRUE(track->IsMuted());
    QUndoStack* undo = m_document->CommandProcessor().UndoStack();
    EXPECT_EQ(undo->text(undo->count() - 1), "Set Audio Track Muted");
    undo->undo();
    EXPECT_FALSE(track->IsMuted());
    EXPECT_FALSE(strip->MuteButton()->isChecked());
}

TEST_F(PanelFamilyTest, TheMetersShowTheMasterOutput)
{
    auto* meters = dynamic_cast<AudioMetersPanel*>(Manager().Panel(PanelTypeAudioMeters));
    ASSERT_NE(meters, nullptr);
    ASSERT_NE(meters->Content(), nullptr);
    EXPECT_EQ(meters->layout()->contentsMargins(), QMargins(10, 15, 10, 10));
    EXPECT_EQ(meters->Content()->Document(), m_document);
    EXPECT_TRUE(meters->Content()->UseMaster());
    EXPECT_EQ(meters->Content()->TrackIndex(), -1);
    EXPECT_EQ(meters->focusProxy(), meters->Content());
}

TEST_F(PanelFamilyTest, TheLayerViewerShowsTheCurrentShotAndSurvivesAMove)
{
    Activate(Shot(0));
    auto* panel = PanelOf<TimelineFollowerPanel>(PanelTypeLayer);
    auto* layer = qobject_cast<viewer::LayerPanelWidget*>(panel->Content());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Model(), ShotModel(0));
    EXPECT_TRUE(layer->IsCurrent() && layer->IsRendering());
    EXPECT_EQ(panel->focusProxy(), layer);
    viewer::OpenGLView* view = layer->Views().front();
    QTRY_VERIFY(view->FrameCount() > 0);

    Container* home = ContainerOf(panel);
    ASSERT_NE(home, nullptr);
    auto* floating = new Container(m_model, m_panelsShared, false, true, m_screen.get());
    m_containerRegistry->AddContainer(floating);
    floating->resize(300, 200);
    panel->BeforeMove();
    EXPECT_FALSE(view->IsDrawingAllowed());
    home->RemovePanel(panel);
    floating->AddPanel(-1, panel);
    floating->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(floating));
    panel->AfterMove();
    EXPECT_TRUE(view->IsDrawingAllowed());
    EXPECT_EQ(Frame(view).pixelColor(5, 5), view->ClearColor());
    EXPECT_TRUE(QOpenGLContext::areSharing(view->context(), m_gl->Context()));

    panel->BeforeUndock();
    floating->RemovePanel(panel);
    home->AddPanel(-1, panel);
    panel->AfterUndock();
    QPointer<Container> closing = floating;
    floating->close();
    QTRY_VERIFY(!closing);
    EXPECT_EQ(Frame(view).pixelColor(5, 5), view->ClearColor());

    // A layer panel that is not its container's visible tab stops rendering.
    panel->SetCurrent(false);
    panel->CurrentChanged(false);
    EXPECT_FALSE(layer->IsRendering());
}

TEST_F(PanelFamilyTest, APanelLoadedAsActiveBuildsItsContent)
{
    Activate(Shot(0));
    // A lifetime panel opened later, as a layout loads it with IsActive 1: no active panel given.
    Container* home = ContainerOf(Manager().Panel(PanelTypeLifetime));
    ASSERT_NE(home, nullptr);
    AbstractPanel* old = Manager().Panel(PanelTypeLifetime);
    home->RemovePanel(old);
    m_panels.erase(std::remove(m_panels.begin(), m_panels.end(), old), m_panels.end());
    Manager().ClosePanel(PanelTypeLifetime);
    auto* lifetime = PanelOf<TimelineFollowerPanel>(PanelTypeLifetime);
    ASSERT_NE(lifetime, nullptr);
    EXPECT_EQ(lifetime->Content(), nullptr);
    lifetime->SetActive(true);
    lifetime->ActiveChanged(true, nullptr);
    ASSERT_NE(lifetime->Content(), nullptr);
    EXPECT_EQ(ContentModel(PanelTypeLifetime), ShotModel(0));
    // Its identifier is fixed: the same as the panel it replaced.
    EXPECT_EQ(lifetime->ID(), qvtl::QvID("77A7D828-CC2B-4EC8-83EA-A9EBC87088FC"));
}

TEST_F(PanelFamilyTest, TheEditorPanelsButtonsAndZoomWorkInTheWindow)
{
    auto* editor = PanelOf<SequenceTimelinePanel>(PanelTypeEditor);
    ASSERT_NE(editor, nullptr);
    Activate(editor);
    sequence::EditorSequenceWidget* content = editor->Content();
    ASSERT_NE(content, nullptr);
    const auto model = content->Model();
    ASSERT_TRUE(model);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(content->window()));

    // The tool buttons set the sequence's tool.
    const std::pair<const char*, int> tools[] = {
        {"toolButtonSlip", 1003}, {"toolButtonRipple", 1005}, {"toolButtonHand", 1001}, {"toolButtonPointer", 1000}};
    for (const auto& [name, tool] : tools) {
        SCOPED_TRACE(name);
        QToolButton* button = content->Button(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(model->TimelineTool(), tool);
    }

    // Ctrl with the wheel over the video timeline zooms the time bar and both timelines alike.
    QSlider* slider = content->ScaleControl()->Slider();
    ASSERT_TRUE(content->ScaleControl()->isEnabled()) << "the sequence fits the view";
    const int before = slider->value();
    QWidget* viewport = content->VideoTimeline()->viewport();
    QWheelEvent wheel(QPointF(10, 10), QPointF(viewport->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(slider->value(), before - 5);
    EXPECT_DOUBLE_EQ(content->Timebar()->ScalePower(), slider->value() / 100.0);
    EXPECT_DOUBLE_EQ(content->VideoTimeline()->ScalePower(), slider->value() / 100.0);
    EXPECT_DOUBLE_EQ(content->AudioTimeline()->ScalePower(), slider->value() / 100.0);
}
