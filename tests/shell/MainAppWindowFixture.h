#pragma once

// The real main window of the editor tests: a document with the services the effects screen
// needs, its window-system model and the window, shown, with the model attached.

#include "common/CommandProcessor.h"
#include "common/ModelManager.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "resources/Resources.h"
#include "shell/MainAppWindow.h"
#include "shell/VolumeSpace.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/WindowSystemModel.h"
#include "support/FileDialogAnswer.h"
#include "support/MenuPick.h"
#include "support/NewModelManager.h"
#include "support/PrivateXServer.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"
#include "widgets/KespMenuBar.h"
#include "widgets/MenuEventFilter.h"

#include <QDir>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTest>
#include <QUndoCommand>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

using kesp::ui::common::KespUserPref;

/// A document with the services the effects screen needs, its window-system model and the real
/// main window, shown, with the model attached.
struct Editor {
    // First, so that it goes last: the document's media jobs and cache database write into it
    // until the document is gone.
    zdtest::TempFolder folder;
    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<kesp::ui::WindowSystemModel> model;
    std::unique_ptr<kesp::ui::MainAppWindow> window;
    // The progress, file and message dialogs close at once; without a window manager the X
    // server refuses the focus hand-back to a window that is no longer mapped.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};

    /// `customShortcuts`: the user's shortcut file counts, as in the editor itself. `edition`: the
    /// product edition the window is made for, with its shortcut set and layouts.
    explicit Editor(bool customShortcuts = false, int edition = 5000)
    {
        document->SetProductEdition(edition);
        kesp::ui::InitResources();
        // The first project asks how much room the timeline cache has; the tests that look at
        // that answer set their own probe.
        kesp::ui::VolumeSpace::SetProbe([](const QString&) {
            return kesp::ui::VolumeSpace{qint64(4) << 30, QStringLiteral("/")};
        });
        KespUserPref::SetValue("Options", "AutoSavePath", folder.Path("AutoSave"));
        QDir().mkpath(folder.Path("AutoSave"));
        document->SetSignalSlotController(std::make_shared<kesp::ui::common::SignalSlotController>());
        document->SetShortcutsController(kesp::ui::common::ShortcutsController::Create(edition, !customShortcuts));
        document->SetModelManager(zdtest::NewModelManager(document));
        // The playback library on the null output, whose clock runs in real time, with its media
        // cache in the test's folder (the document takes one library, this one).
        auto library = kesp::tovel::Tovel::Create();
        library->SetAudioOutput(std::make_shared<kesp::tovel::NullAudioOutput>());
        EXPECT_EQ(library->Initialize(folder.Path("MediaCache")), kesp::tovel::Tovel::InitResult_Ok);
        document->SetTovel(library);
        model = kesp::ui::WindowSystemModel::Create(document, kesp::ui::common::KespProductEdition(edition));
        window = std::make_unique<kesp::ui::MainAppWindow>();
        document->SetMainWindow(window.get());
        window->SetModel(model);
        window->resize(1400, 900);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        if (zdtest::PrivateXServer::Running()) {
            // On a server of its own the window takes the keyboard focus for real, as a click
            // does under a window manager. Without it the application is active only while a
            // test says so, and the window system takes that back each time a menu closes: an
            // inactive application stops playback, and the step after a menu pick finds it so.
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
    }
    ~Editor()
    {
        // Nothing asks about unsaved changes while the test tears down.
        document->CommandProcessor().UndoStack()->setClean();
        window.reset();
        kesp::ui::VolumeSpace::SetProbe(nullptr);
    }
    QUndoStack* Undo() const { return document->CommandProcessor().UndoStack(); }
    /// An undoable change that touches nothing but the stack.
    void Edit() const { Undo()->push(new QUndoCommand("edit")); }
    std::shared_ptr<kesp::ledra::Project> Project() const { return document->Project(); }
    QWidget* CurrentScreen() const { return window->ScreenStack()->currentWidget(); }

    /// Clicks `menu` in the window's menu bar and picks the entries of `path`, as a user does.
    bool PickFromMenuBar(QMenu* menu, const QStringList& path) const
    {
        QApplication::setActiveWindow(window.get());
        return zdtest::PickFromMenuBar(window->Header()->menuBar, menu, path);
    }

    /// Clicks `menu` in the window's menu bar, opens the sub-menus of `path` and hands the last
    /// one to `whileOpen` while it is shown, as zdtest::ShowFromMenuBar does.
    bool ShowFromMenuBar(QMenu* menu, const QStringList& path, const std::function<void(QMenu*)>& whileOpen) const
    {
        QApplication::setActiveWindow(window.get());
        return zdtest::ShowFromMenuBar(window->Header()->menuBar, menu, path, whileOpen);
    }

    /// File > New... from the menu bar, whatever comes of it (a question, a failure shown).
    bool PickNewFromMenu() const { return PickFromMenuBar(window->Header()->menuFile, {QStringLiteral("New...")}); }

    /// Edit > Undo (its entry names the step it undoes) from the menu bar.
    bool UndoFromMenu() const
    {
        return PickFromMenuBar(window->Header()->menuEdit, {window->Header()->actionUndo->text()});
    }
    /// Edit > Redo from the menu bar.
    bool RedoFromMenu() const
    {
        return PickFromMenuBar(window->Header()->menuEdit, {window->Header()->actionRedo->text()});
    }

    /// File > New... from the menu bar: true once a new project is open.
    bool NewProjectFromMenu() const
    {
        const auto before = Project();
        if (!PickNewFromMenu())
            return false;
        return QTest::qWaitFor([&] { return Project() && Project() != before; }, 10000);
    }

    /// File > Open... from the menu bar with `path` typed into its file dialog: whether the menu
    /// entry and the dialog were both there, whatever comes of the opening.
    bool PickOpenFromMenu(const QString& path) const
    {
        bool picked = false;
        bool typed = false;
        zdtest::AnswerFileDialog(
            [&](QFileDialog* dialog) { typed = zdtest::TypeIntoFileDialog(dialog, path, QDialogButtonBox::Open); },
            [&] { picked = PickFromMenuBar(window->Header()->menuFile, {window->Header()->actionOpen->text()}); });
        return picked && typed;
    }

    /// File > Open... from the menu bar with `path` typed: true once the project of that file is
    /// open, a project other than the one open before (a file opened again is loaded anew).
    bool OpenProjectFromMenu(const QString& path) const
    {
        const auto before = Project();
        if (!PickOpenFromMenu(path))
            return false;
        const QString file = QFileInfo(path).absoluteFilePath();
        return QTest::qWaitFor(
            [&] {
                const auto project = Project();
                return project && project != before && QString::fromStdWString(project->Filename()) == file;
            },
            20000);
    }

    /// A new project holding a 640 x 360 shot of 50 frames at 25 per second with the red plane.
    std::pair<std::shared_ptr<kesp::ledra::CompositionAsset>, std::shared_ptr<kesp::ledra::AssetLayer>>
    NewRedPlaneShotProject() const
    {
        EXPECT_TRUE(NewProjectFromMenu()) << "File > New...";
        kesp::ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(50);
        settings.SetWidth(640);
        settings.SetHeight(360);
        return AddRedPlaneShot(settings);
    }

    /// A solid plane of `width` x `height` added to the project, and a layer of it in the centre
    /// of `shot` over frames 0 to 50: on top of the shot's layers, or under them.
    std::shared_ptr<kesp::ledra::AssetLayer> AddPlaneLayer(const std::shared_ptr<kesp::ledra::CompositionAsset>& shot,
                                                           const wchar_t* name, const kesp::ledra::KespColor& colour,
                                                           int width, int height, bool onTop) const
    {
        using namespace kesp::ledra;
        auto solid = SolidAsset::Create(name, colour, width, height, 1.0);
        Project()->Assets().All().PushBack(solid);
        auto layer = AssetLayer::Create(solid->ID(), name, 0, 50, true, true);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        if (onTop)
            shot->Layers().Insert(0, layer);
        else
            shot->Layers().PushBack(layer);
        return layer;
    }

    /// A composite shot of `settings` holding one layer of a red 200 x 100 plane over its whole
    /// length, added with the plane to the project and filed in the bin.
    std::pair<std::shared_ptr<kesp::ledra::CompositionAsset>, std::shared_ptr<kesp::ledra::AssetLayer>> AddRedPlaneShot(
        const kesp::ledra::AudioVideoSettings& settings) const
    {
        using namespace kesp::ledra;
        auto shot = CompositionAsset::Create(L"Shot", settings);
        auto plane = SolidAsset::Create(L"Plane", KespColor(1.0f, 0.0f, 0.0f, 1.0f, false), 200, 100, 1.0);
        Project()->Assets().All().PushBack(plane);
        Project()->Assets().All().PushBack(shot);
        auto layer = AssetLayer::Create(plane->ID(), L"Plane", 0, static_cast<int>(settings.FrameCount()), true, true);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        // Filed in the bin, as a shot the user makes is, where the user finds it to open it.
        Project()->Bin()->AppendAsset(shot);
        return {shot, layer};
    }
};

} // namespace
