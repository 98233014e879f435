/*
 * Builds what a deferred start needs: a document with its controllers and model manager, a
 * window-system model and a main window on screen. The constructor wires them together and points
 * the context at them, and the destructor takes them down in the opposite order.
 */
#pragma once

#include "app/DeferredStart.h"
#include "common/CommandProcessor.h"
#include "common/ModelManager.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "resources/Resources.h"
#include "shell/MainAppWindow.h"
#include "shell/WindowSystemModel.h"
#include "support/NewModelManager.h"
#include "support/QtTestEnvironment.h"

#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <memory>

namespace zdtest {

/// The document, window-system model and shown main window the deferred step works with.
struct StartupEditor {
    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<kesp::ui::WindowSystemModel> model;
    std::unique_ptr<kesp::ui::MainAppWindow> window;
    kesp::ui::common::DeferredStartContext context;
    // As a member it exists before the constructor body shows the window and outlasts the
    // destructor body that closes it.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};

    StartupEditor()
    {
        kesp::ui::InitResources();
        document->SetSignalSlotController(std::make_shared<kesp::ui::common::SignalSlotController>());
        document->SetShortcutsController(kesp::ui::common::ShortcutsController::Create(5000, true));
        document->SetModelManager(zdtest::NewModelManager(document));
        model = kesp::ui::WindowSystemModel::Create(document);
        window = std::make_unique<kesp::ui::MainAppWindow>();
        document->SetMainWindow(window.get());
        window->SetModel(model);
        window->resize(1200, 800);
        window->show();
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The context gets the address of the shared pointer member itself and a raw window
        // pointer, so it must not be used after this object.
        context.document = &document;
        context.mainWindow = window.get();
    }
    ~StartupEditor()
    {
        // Nothing asks about unsaved changes while the test tears down.
        document->CommandProcessor().UndoStack()->setClean();
        window.reset();
        model.reset();
        document.reset();
    }
};

} // namespace zdtest
