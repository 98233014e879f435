/*
 * Sets up what the docking tests share and renders the resulting widget tree as a short string
 * that can be compared in one assertion. SetUp builds the document and the model and connects the
 * message recorder, but makes no widgets, so a test can still change the project or model before
 * it calls Show. The helpers that reach the screen, its panels or its containers need Show to have
 * run first. TearDown destroys the window, runs the pending deletions and then looks for floating
 * containers that were left behind.
 */
#pragma once

// A document with a project of two composite shots, its window-system model and an effects
// screen in a real shown top-level window; `Tree` describes the docking tree as text.

#include "common/FieldChangeMsg.h"
#include "common/ModelManager.h"
#include "common/ModelObserverAdaptor.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "shell/AbstractPanel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/WindowSystemModel.h"
#include "shell/docking/Container.h"
#include "shell/docking/ContainerGroup.h"
#include "shell/docking/ContainerLayout.h"
#include "shell/docking/ContainerManager.h"
#include "shell/docking/ContainerSplitter.h"
#include "shell/docking/ScreenDropEdgeOverlay.h"
#include "support/NewModelManager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace screentest {

using namespace kesp::ui;
namespace ledra = kesp::ledra;

/// The field changes of kind 2201 that reach an observer of the window-system model.
class PanelMessages : public common::ModelObserverAdaptor<WindowSystemModel> {
public:
    void OnMessage(const common::Message& message) override
    {
        // Must come before the cast below: static_cast does not check the object's real type.
        if (message.Type() != 4)
            return;
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        if (change.type == WindowSystemModel::KindWindowPanel)
            fields.emplace_back(change.field, change.id);
    }
    int Count(int field) const
    {
        int n = 0;
        for (const auto& entry : fields)
            n += entry.first == field ? 1 : 0;
        return n;
    }
    // Field and id of each recorded change, in order of arrival with repeats kept. Nothing here
    // empties it, so a test interested in later changes has to clear it or compare counts.
    std::vector<std::pair<int, qvtl::QvID>> fields;
};

/// "V[...]" and "H[...]" for groups by their layout's orientation, "C(types in tab order)" for
/// containers, "|" for splitters.
inline std::string Tree(const ContainerLayout* layout)
{
    std::string out;
    for (int i = 0; i < layout->count(); ++i) {
        // Null for an item that holds no widget; the casts below then all give null and the item
        // shows as "?". Two containers with a splitter between them come out as
        // "C(1,128)|C(2056)".
        QWidget* widget = layout->itemAt(i)->widget();
        if (auto* container = qobject_cast<Container*>(widget)) {
            out += "C(";
            bool first = true;
            for (AbstractPanel* panel : container->PanelsInTabOrder()) {
                out += (first ? "" : ",") + std::to_string(int(panel->Type()));
                first = false;
            }
            out += ")";
        } else if (auto* group = qobject_cast<ContainerGroup*>(widget)) {
            out += group->Layout()->Orientation() == 2 ? "V[" : "H[";
            out += Tree(group->Layout());
            out += "]";
        } else if (qobject_cast<ContainerSplitter*>(widget)) {
            out += "|";
        } else {
            out += "?";
        }
    }
    return out;
}

/// Runs posted events (layout requests, deferred deletions) until none is left.
inline void Settle()
{
    // Handling one event may post another, for example a deletion that asks for a new layout, so
    // the pair runs five times. Deferred deletions are named in a call of their own because the
    // plain call may hold them back until control returns to an event loop.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class ScreenTest : public ::testing::Test {
public:
    void SetUp() override
    {
        document = std::make_shared<common::KespDocument>();
        document->SetSignalSlotController(std::make_shared<common::SignalSlotController>());
        document->SetShortcutsController(common::ShortcutsController::Create(5000, true));
        document->SetModelManager(zdtest::NewModelManager(document));
        project = ledra::Project::Create(ledra::AudioVideoSettings());
        // The ids are kept in creation order: shots[0] is "Opening" and shots[1] is "Credits".
        for (const wchar_t* name : {L"Opening", L"Credits"}) {
            ledra::AudioVideoSettings settings;
            settings.SetFrameCount(100);
            auto shot = ledra::CompositionAsset::Create(name, settings);
            shots.push_back(shot->ID());
            project->Assets().All().PushBack(shot);
        }
        document->SetProject(project);
        model = WindowSystemModel::Create(document);
        messages.SetModel(model);
    }
    void TearDown() override
    {
        // Deletes the screen too, as its child. Settle has to follow before the check, or a
        // container only waiting for its deferred deletion would be reported as left over.
        window.reset();
        Settle();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<Container*>(top))
                ADD_FAILURE() << "a floating container outlived its screen";
        }
    }

    /// Makes the screen in a shown 1400 x 900 window.
    void Show(DazezovScreen::Arrangement arrangement = DazezovScreen::Arrangement::FromModel)
    {
        window = std::make_unique<QWidget>();
        auto* box = new QHBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        screen = new DazezovScreen(model, window.get(), arrangement);
        box->addWidget(screen);
        window->resize(1400, 900);
        window->show();
        // A failed assertion leaves only this method; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        Settle();
    }

    /// The root's tree, wrapped in its orientation.
    std::string Tree() const
    {
        // The free function lists only the items inside a layout, so the root's own letter is
        // added here. The qualified name is needed because this method hides it.
        return (screen->RootLayout()->Orientation() == 2 ? "V[" : "H[") + screentest::Tree(screen->RootLayout()) + "]";
    }
    common::SignalSlotController& Hub() const { return *document->SignalSlotController(); }
    AbstractPanel* Panel(common::PanelType type) const { return screen->PanelManager().Panel(type); }
    Container* ContainerOf(common::PanelType type) const
    {
        // Contains is asked first, so a type without a panel gives null, whereas Panel above
        // passes the request straight on.
        AbstractPanel* panel = screen->PanelManager().Contains(type) ? screen->PanelManager().Panel(type) : nullptr;
        return panel ? screen->Containers().FindContainerOfPanel(panel->ID()) : nullptr;
    }
    bool HasEntry(int key) const
    {
        return project->Metadata().HasIntegerValue(project->ID(), key)
            || project->Metadata().HasQvIDValue(project->ID(), key);
    }

    // Members are destroyed in reverse order, so the window and the observer go before the model
    // and the document.
    std::shared_ptr<common::KespDocument> document;
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<WindowSystemModel> model;
    std::vector<qvtl::QvID> shots;
    PanelMessages messages;
    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt's parent link: null before Show and no longer valid after
    // TearDown.
    DazezovScreen* screen = nullptr;
};

} // namespace screentest
