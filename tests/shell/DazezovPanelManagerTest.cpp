/*
 * Checks the panel manager through a real effects screen, without a main window. The fixture
 * builds a document, a project, a window-system model and a screen, and the tests ask that
 * screen's manager for panels by type, by identifier or by composite shot. The first request for a
 * known type builds a widget parented to the screen, later ones return the same pointer, and
 * closing deletes the widget and forgets its entry. Much of the checking is about the difference
 * between an entry in the manager and a living panel, because the two can come apart. Other cases
 * drop the model or the document first, to see that a request throws and leaves nothing behind.
 */
#include "shell/DazezovPanelManager.h"
#include "common/CommandProcessor.h"
#include "common/ModelManager.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "dazezov/DazezovPanelTreeWidget.h"
#include "dazezov/EffectTreeItemModel.h"
#include "dialogs/HistoryWidget.h"
#include "dialogs/LibraryWebView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "shell/AbstractPanel.h"
#include "shell/CompositionTimelinePanel.h"
#include "shell/DazezovScreen.h"
#include "shell/WindowSystemModel.h"
#include "support/NewModelManager.h"

#include <QAction>
#include <QPointer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

// A document with a project of two composite shots, its window-system model and an effects
// screen with its factory.
class PanelFactory : public ::testing::Test {
protected:
    // Each object is passed into the next one: the document goes to the model manager and the
    // window-system model, and that model goes to the screen. The project is set before the model
    // and the screen exist.
    void SetUp() override
    {
        m_document = std::make_shared<KespDocument>();
        m_document->SetShortcutsController(ShortcutsController::Create(5000, true));
        m_document->SetModelManager(zdtest::NewModelManager(m_document));
        auto project = ledra::Project::Create(ledra::AudioVideoSettings());
        // The identifiers are pushed in loop order, so m_shots[0] is "Opening" and m_shots[1] is
        // "Credits". Each shot is 100 frames long, which puts a position of 1e6 far past its end.
        for (const wchar_t* name : {L"Opening", L"Credits"}) {
            ledra::AudioVideoSettings settings;
            settings.SetFrameCount(100);
            auto shot = ledra::CompositionAsset::Create(name, settings);
            m_shots.push_back(shot->ID());
            project->Assets().All().PushBack(shot);
        }
        m_document->SetProject(project);
        m_model = WindowSystemModel::Create(m_document);
        // The empty arrangement starts the screen with no panels. Tests that expect
        // findChildren<AbstractPanel*>() to be empty after a refused request depend on this.
        m_screen = std::make_unique<DazezovScreen>(m_model, nullptr, DazezovScreen::Arrangement::Empty);
    }

    DazezovPanelManager& Manager() { return m_screen->PanelManager(); }

    // Members are destroyed in reverse order, so the screen and its panels go before the model,
    // and the model before the document. Tests that reset m_document or m_model count on these
    // being the last strong references; another owner would keep the object alive and the expected
    // std::bad_weak_ptr would not come.
    std::shared_ptr<KespDocument> m_document;
    std::shared_ptr<WindowSystemModel> m_model;
    std::unique_ptr<DazezovScreen> m_screen;
    std::vector<qvtl::QvID> m_shots;
};

// What a freshly built panel of one type must report. A new panel type needs a row in the list
// below to be covered.
struct TypeCase {
    PanelType type;
    const char* title;
    const char* helpPage;
    const char* id; // null: the panel's identifier is its timeline's
    bool closable;
    bool draggable;
    bool followsWindowSystem;
};

class EveryPanelType : public PanelFactory, public ::testing::WithParamInterface<TypeCase> { };

TEST_P(EveryPanelType, IsBuiltOnceOnTheScreen)
{
    const TypeCase& c = GetParam();
    AbstractPanel* panel = Manager().Panel(c.type);
    ASSERT_NE(panel, nullptr);
    // The second request must return the same pointer; a rebuilt panel would leave two widgets
    // with one identifier.
    EXPECT_EQ(Manager().Panel(c.type), panel);
    EXPECT_EQ(panel->Type(), c.type);
    EXPECT_EQ(panel->Title(), QString::fromUtf8(c.title));
    EXPECT_EQ(panel->HelpPage(), QString::fromUtf8(c.helpPage));
    if (c.id) {
        EXPECT_EQ(panel->ID(), qvtl::QvID(c.id));
    } else {
        // This identifier comes from the project's sequence, so it differs between projects, while
        // the other rows have a fixed one.
        EXPECT_EQ(panel->ID(), m_document->Project()->Sequence()->ID());
    }
    EXPECT_EQ(panel->parentWidget(), m_screen.get());
    EXPECT_EQ(panel->Screen(), m_screen.get());
    // The viewer hands the focus to its views.
    EXPECT_EQ(panel->focusPolicy(), c.type == PanelTypeViewer ? Qt::NoFocus : Qt::ClickFocus);
    EXPECT_EQ(panel->IsClosable(), c.closable);
    EXPECT_EQ(panel->IsDraggable(), c.draggable);
    // The four states are joined with "or" inside one EXPECT_FALSE, so a single true one fails the
    // check.
    EXPECT_FALSE(panel->IsActive() || panel->IsActivationRequested() || panel->IsCurrent() || panel->IsUndocked());
    EXPECT_TRUE(Manager().Contains(c.type));
    EXPECT_EQ(Manager().PanelID(c.type), panel->ID());
    EXPECT_EQ(Manager().PanelByID(panel->ID()), panel);
    // Panels that never follow the window-system model need not observe it at all.
    auto* observer = dynamic_cast<ModelObserverAdaptor<WindowSystemModel>*>(panel);
    // A panel that does not derive from the adaptor gives a null observer, so the left side is
    // false and matches a row with followsWindowSystem false. A panel that does derive from it but
    // observes no model, or a different one, counts as false too.
    EXPECT_EQ(observer && observer->Model() == m_model, c.followsWindowSystem);
}

// The generated names use the numeric type because a test name may not contain spaces, as the
// titles "Audio Mixer" and "360 Viewer" do. Names must also be unique, so each type may appear in
// one row.
INSTANTIATE_TEST_SUITE_P(
    Types, EveryPanelType,
    ::testing::Values(
        TypeCase{PanelTypeMedia, "Media", "media-panel", "697297A8-138C-4CD2-95E0-1DAC7BCD5708", false, true, false},
        TypeCase{PanelTypeControls, "Controls", "controls-panel", "E70724E7-DD8E-49C1-9F80-8A3A6AD7F158", true, true,
                 true},
        TypeCase{PanelTypeDazezov, "Dazezov", "dazezov-panel", "EFBED35F-F4AA-48AF-8079-E75F2881561C", true, true,
                 false},
        TypeCase{PanelTypeEditor, "Editor", "editor-panel", nullptr, false, true, true},
        TypeCase{PanelTypeViewer, "Viewer", "viewer-panel", "DD1D1651-A726-45A0-9802-EFA2F290EB15", false, false, true},
        TypeCase{PanelTypeText, "Text", "text-panel", "AB787CB8-4606-4539-BFE0-0FEEBD9F44C6", false, true, true},
        TypeCase{PanelTypeHistory, "History", "history-panel", "78C829D5-64C7-4E70-B9B6-642421A8C51A", true, true,
                 false},
        TypeCase{PanelTypeLayer, "Layer", "layer-panel", "CA5BB83D-F5F0-47E3-8D4B-78B1F0B49192", true, false, true},
        TypeCase{PanelTypeTrack, "Track", "track-panel", "E86EDB44-F592-4D6A-BB63-0813F465B108", true, true, true},
        TypeCase{PanelTypeLifetime, "Lifetime", "lifetime-panel", "77A7D828-CC2B-4EC8-83EA-A9EBC87088FC", true, true,
                 true},
        TypeCase{PanelTypeTrimmer, "Trimmer", "trimmer-panel", "71F3E7E0-A365-4A5D-B260-2D32B8D62795", true, true,
                 false},
        TypeCase{PanelTypeAudioMeters, "Meters", "meters-panel", "5CA1E377-48DC-4B6C-9BFD-312E6AC7D147", true, true,
                 false},
        TypeCase{PanelTypeAudioMixer, "Audio Mixer", "audio-mixer-panel", "440C7443-B0F9-4177-912D-E9B2E41BCEA1", true,
                 true, true},
        TypeCase{PanelTypeScopes, "Scopes", "scopes-panel", "F41C2B03-FCDE-4F49-B194-A02E215D3F7F", true, true, true},
        TypeCase{PanelTypePreview360, "360 Viewer", "360video-panel", "33FBE537-8CC1-4E49-AACE-0AA4C8C2FB5A", true,
                 true, true},
        TypeCase{PanelTypeLayout, "Layout", "transform-panel", "922C4CC2-1C49-4C07-A0D2-516CC9065958", true, true,
                 true},
        TypeCase{PanelTypeStart, "Start", "start-panel", "CA85EAD3-64D1-4CF8-AB2B-BACE9A65AA61", false, false, true},
        TypeCase{PanelTypeExport, "Export", "export-panel", "03132028-79DC-4693-A14E-6448F8693327", true, true, false},
        TypeCase{PanelTypeLibrary, "Library", "library-panel", "B33159D2-3F8A-45A6-A73F-972285F6B129", true, true,
                 false}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return "Type" + std::to_string(int(info.param.type)); });

TEST_F(PanelFactory, CodesThatAreNoPanelGiveNull)
{
    // These two codes are refused without leaving an entry, so Contains stays false.
    // Composite-shot panels are requested through CompositionPanel, which needs to know the shot.
    for (const int code : {int(PanelTypeNone), int(PanelTypeComposition)}) {
        EXPECT_EQ(Manager().Panel(PanelType(code)), nullptr) << code;
        EXPECT_FALSE(Manager().Contains(PanelType(code))) << code;
    }
    // Other codes are remembered as asked for, holding nothing.
    for (const int code : {2049, 2058, 3, 70000}) {
        // Here Contains turns true although Panel returned null: it reports that an entry exists,
        // not that a panel does. Callers still have to check the pointer, and PanelID gives a null
        // identifier for such an entry.
        EXPECT_EQ(Manager().Panel(PanelType(code)), nullptr) << code;
        EXPECT_TRUE(Manager().Contains(PanelType(code))) << code;
        EXPECT_TRUE(Manager().PanelID(PanelType(code)).IsNull()) << code;
    }
    EXPECT_TRUE(m_screen->findChildren<AbstractPanel*>().isEmpty());
}

TEST_F(PanelFactory, HistoryPanelShowsTheDocumentsUndoStack)
{
    AbstractPanel* panel = Manager().Panel(PanelTypeHistory);
    ASSERT_NE(panel, nullptr);
    auto* history = panel->findChild<HistoryWidget*>();
    ASSERT_NE(history, nullptr);
    // The pointers must be equal: a widget with a stack of its own would stay empty while the
    // document's commands went elsewhere.
    EXPECT_EQ(history->stack(), m_document->CommandProcessor().UndoStack());
    auto* box = qobject_cast<QVBoxLayout*>(panel->layout());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->contentsMargins(), QMargins());
    EXPECT_EQ(box->spacing(), 0);
}

TEST_F(PanelFactory, DazezovPanelHoldsTheEffectsBrowserAsItsOnlyChild)
{
    AbstractPanel* panel = Manager().Panel(PanelTypeDazezov);
    ASSERT_NE(panel, nullptr);
    auto* box = qobject_cast<QVBoxLayout*>(panel->layout());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 1);
    auto* browser = qobject_cast<kesp::ui::effects::DazezovPanelTreeWidget*>(box->itemAt(0)->widget());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(box->contentsMargins(), QMargins());
    EXPECT_EQ(box->spacing(), 0);
    // With the proxy set, focus given to the panel lands in the browser.
    EXPECT_EQ(panel->focusProxy(), browser);
    // Its favourites folders come from the document's manager.
    EXPECT_EQ(browser->Model()->index(0, 0).data().toString(), "Recents");
}

TEST_F(PanelFactory, LibraryPanelShowsTheProgramsLibraryView)
{
    auto* view = new LibraryWebView(m_document);
    LibraryWebView::SetShared(view);
    AbstractPanel* panel = Manager().Panel(PanelTypeLibrary);
    ASSERT_NE(panel, nullptr);
    // The view was created without a parent; building the panel adopts it and puts it first in the
    // layout.
    EXPECT_EQ(view->parentWidget(), panel);
    EXPECT_EQ(panel->layout()->indexOf(view), 0);
    Manager().ClosePanel(PanelTypeLibrary);
    delete LibraryWebView::Shared();

    // Without a view the panel is empty.
    LibraryWebView::SetShared(nullptr);
    // The shared view was set to null before this request, so the panel is built anew and must
    // cope with having nothing to show: it still gets a layout, with no items in it.
    panel = Manager().Panel(PanelTypeLibrary);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->layout()->count(), 0);
}

TEST_F(PanelFactory, CloseThenReopenKeepsTheIdentifierAndRemembersTheContainer)
{
    AbstractPanel* first = Manager().Panel(PanelTypeScopes);
    ASSERT_NE(first, nullptr);
    const qvtl::QvID id = first->ID();
    const qvtl::QvID container;
    first->SetContainerID(container);
    QAction action;
    // The action is registered under the panel's identifier so that the test can see closing clean
    // up the shortcuts that belong to that identifier.
    m_document->ShortcutsController()->RegisterAction(1, &action, id);
    ASSERT_EQ(m_document->ShortcutsController()->FindAction(1, id), &action);

    QPointer<AbstractPanel> guard(first);
    // Close is called on the panel, which is handed the manager to remove itself from. The guard
    // is checked right after the call with no event loop in between, so the deletion has to be
    // immediate; first dangles from here on.
    first->Close(Manager());
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(Manager().Contains(PanelTypeScopes));
    EXPECT_EQ(Manager().LastContainer().value(PanelTypeScopes), container);
    EXPECT_EQ(m_document->ShortcutsController()->FindAction(1, id), nullptr);
    // The action lives on the test's stack and outlasts the panel. Closing has to unregister it
    // and take away its key sequences, not delete it.
    EXPECT_TRUE(action.shortcuts().isEmpty());

    AbstractPanel* second = Manager().Panel(PanelTypeScopes);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ID(), id);

    // Closing what is not open does nothing.
    Manager().ClosePanel(PanelTypeExport);
    // Closing a type that was never opened must not add a container entry for it.
    EXPECT_FALSE(Manager().LastContainer().contains(PanelTypeExport));
}

TEST_F(PanelFactory, SharedModelsOutliveTheirPanels)
{
    const auto sequence = Manager().Model(PanelTypeEditor);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->ModelKind(), CommonModel::ModelEditingSequence);
    EXPECT_EQ(Manager().Model(PanelTypeEditor), sequence);
    ASSERT_NE(Manager().Panel(PanelTypeEditor), nullptr);
    Manager().ClosePanel(PanelTypeEditor);
    // The model belongs to the manager and not to the panel, so closing the editor panel and
    // asking again gives the same object. The model was also available before the panel was first
    // built.
    EXPECT_EQ(Manager().Model(PanelTypeEditor), sequence);

    EXPECT_EQ(Manager().Model(PanelTypeMedia)->ModelKind(), CommonModel::ModelMediaBin);
    EXPECT_EQ(Manager().Model(PanelTypeTrimmer)->ModelKind(), CommonModel::ModelTrimmer);
    // A type without a shared model gives null. Asking twice checks that the first request leaves
    // nothing behind that changes the second answer.
    EXPECT_EQ(Manager().Model(PanelTypeControls), nullptr);
    EXPECT_EQ(Manager().Model(PanelTypeControls), nullptr);
}

TEST_F(PanelFactory, OneCompositeShotPanelPerCompositeShot)
{
    CompositionTimelinePanel* opening = Manager().CompositionPanel(m_shots[0], -100);
    ASSERT_NE(opening, nullptr);
    // Panels are looked up by shot; the position plays no part in the lookup. The same panel comes
    // back for -100 here and for 1e6 further down.
    EXPECT_EQ(Manager().CompositionPanel(m_shots[0], -100), opening);
    CompositionTimelinePanel* credits = Manager().CompositionPanel(m_shots[1], -100);
    ASSERT_NE(credits, nullptr);
    EXPECT_NE(credits, opening);
    EXPECT_EQ(opening->ID(), m_shots[0]);
    EXPECT_EQ(opening->Type(), PanelTypeComposition);
    EXPECT_EQ(opening->Title(), QStringLiteral("Opening"));
    EXPECT_EQ(opening->Model(), m_model);
    EXPECT_EQ(opening->CompositionModel(), Manager().CompositionModel(m_shots[0]));
    EXPECT_EQ(Manager().PanelByID(m_shots[1]), credits);
    EXPECT_EQ(Manager().CompositionPanels().size(), 2u);
    // Composite-shot panels are kept apart from those stored by type, so Contains stays false for
    // their type even with two of them open. They are reached through CompositionPanels, or
    // through PanelByID with the shot's identifier.
    EXPECT_FALSE(Manager().Contains(PanelTypeComposition));
    // A position past the end of the composite shot leaves its playhead alone.
    EXPECT_EQ(Manager().CompositionPanel(m_shots[0], 1e6), opening);

    QPointer<CompositionTimelinePanel> guard(opening);
    opening->Close(Manager());
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(Manager().PanelByID(m_shots[0]), nullptr);
    EXPECT_EQ(Manager().CompositionPanels(), std::list<AbstractPanel*>{credits});
    // The remembered containers are keyed by type, and closing a composite-shot panel adds none.
    EXPECT_TRUE(Manager().LastContainer().isEmpty());
    // No panel has this identifier. The call has no expectation of its own; it must simply return
    // without throwing.
    Manager().CloseCompositionPanel(qvtl::QvID());
}

TEST_F(PanelFactory, UnknownCompositeShotThrowsAndBuildsNothing)
{
    // The lookup of the shot has to fail before a widget is created or listed, otherwise a
    // half-made panel would remain on the screen.
    EXPECT_THROW(Manager().CompositionPanel(qvtl::QvID(), -100), std::out_of_range);
    EXPECT_TRUE(m_screen->findChildren<AbstractPanel*>().isEmpty());
    EXPECT_TRUE(Manager().CompositionPanels().empty());
}

TEST_F(PanelFactory, ActivePanelNeedsAParentAndUnplacedPanelsClose)
{
    AbstractPanel* text = Manager().Panel(PanelTypeText);
    AbstractPanel* layer = Manager().Panel(PanelTypeLayer);
    ASSERT_TRUE(text && layer);
    // Without a parent widget nothing would delete the panel, so this pointer owns it while it is
    // detached.
    std::unique_ptr<AbstractPanel> loose(layer);
    layer->setParent(nullptr);
    layer->SetActive(true);
    // The layer panel is active but has no parent, so it is passed over and the result is null.
    // Once the text panel is active as well, that one is returned, since it is still a child of
    // the screen.
    EXPECT_EQ(Manager().ActivePanel(), nullptr);
    text->SetActive(true);
    EXPECT_EQ(Manager().ActivePanel(), text);

    QPointer<AbstractPanel> guard(layer);
    // Ownership is given up before the call because CloseUnplacedPanels deletes the parentless
    // panel; keeping it would delete the panel twice. The text panel still has its parent and
    // stays open.
    loose.release();
    Manager().CloseUnplacedPanels();
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(Manager().Contains(PanelTypeLayer));
    EXPECT_TRUE(Manager().Contains(PanelTypeText));
}

TEST_F(PanelFactory, PanelDestroyedBehindTheFactorysBackIsSkipped)
{
    AbstractPanel* panel = Manager().Panel(PanelTypeTrack);
    ASSERT_NE(panel, nullptr);
    const qvtl::QvID id = panel->ID();
    delete panel;
    // Deleting the widget directly leaves its entry in the manager. A request then finds the entry
    // and returns null instead of building a new panel, while Contains stays true.
    EXPECT_EQ(Manager().Panel(PanelTypeTrack), nullptr);
    EXPECT_TRUE(Manager().Contains(PanelTypeTrack));
    EXPECT_EQ(Manager().PanelByID(id), nullptr);
    EXPECT_EQ(Manager().ActivePanel(), nullptr);
    // ClosePanel has to work on an entry whose widget is already gone. Removing that entry is what
    // lets the next request build a fresh panel.
    Manager().ClosePanel(PanelTypeTrack);
    EXPECT_FALSE(Manager().Contains(PanelTypeTrack));
    EXPECT_NE(Manager().Panel(PanelTypeTrack), nullptr);
}

// One request made after a service is gone: dropModel true releases the window-system model, false
// the document. The name becomes the test's name, so it must be unique and free of spaces.
struct GoneCase {
    const char* name;
    bool dropModel;
    PanelType type;
};

class ServicesGone : public PanelFactory, public ::testing::WithParamInterface<GoneCase> { };

TEST_P(ServicesGone, RequestThrowsAndLeavesNoPanel)
{
    if (GetParam().dropModel)
        m_model.reset();
    else
        m_document.reset();
    // std::bad_weak_ptr is what the standard library throws when a shared_ptr is made from an
    // expired weak_ptr. In the document rows the model is still alive, so the model must not keep
    // the document alive by itself.
    EXPECT_THROW(Manager().Panel(GetParam().type), std::bad_weak_ptr);
    // A request that throws leaves no entry, unlike an unknown code, which returns null and is
    // remembered.
    EXPECT_FALSE(Manager().Contains(GetParam().type));
    EXPECT_TRUE(m_screen->findChildren<AbstractPanel*>().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Requests, ServicesGone,
                         ::testing::Values(GoneCase{"ModelGoneControls", true, PanelTypeControls},
                                           GoneCase{"ModelGoneViewer", true, PanelTypeViewer},
                                           GoneCase{"DocumentGoneHistory", false, PanelTypeHistory},
                                           GoneCase{"DocumentGoneMedia", false, PanelTypeMedia},
                                           GoneCase{"DocumentGoneExport", false, PanelTypeExport}),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

TEST_F(PanelFactory, CompositeShotRequestAfterTheModelIsGoneThrows)
{
    m_model.reset();
    // The shot's identifier is a valid one, so the exception comes from the missing model; an
    // unknown shot would give std::out_of_range instead.
    EXPECT_THROW(Manager().CompositionPanel(m_shots[0], -100), std::bad_weak_ptr);
    EXPECT_TRUE(m_screen->findChildren<AbstractPanel*>().isEmpty());
}

TEST_F(PanelFactory, PanelOutsideAnEffectsScreenHasNoScreen)
{
    // Declared first so that it is destroyed last: the panel becomes its child below and is
    // deleted with it, after the manager has gone.
    QWidget host;
    m_screen.reset();
    // The factory outlived its screen: new panels have no parent and no screen.
    auto manager = std::make_shared<DazezovPanelManager>(nullptr, m_model);
    AbstractPanel* panel = manager->Panel(PanelTypeText);
    ASSERT_NE(panel, nullptr);
    std::unique_ptr<AbstractPanel> owner(panel);
    EXPECT_EQ(panel->Screen(), nullptr);
    EXPECT_EQ(panel->parentWidget(), nullptr);
    // The host takes the panel before the unique_ptr lets go, so it has an owner throughout.
    // Keeping both would delete it twice.
    panel->setParent(&host);
    owner.release();
    // Having a parent is not enough: the host is a plain widget and not an effects screen, so
    // Screen still gives null.
    EXPECT_EQ(panel->Screen(), nullptr);
}

} // namespace
