// "Make Composite Shot" from the panel: the dialog proposes a name from the selection; the
// answer makes the shot, warns when its frames do not fit the graphics card, and opens it all
// the same.

#include "support/GLTestContext.h"
#include "support/QtTestEnvironment.h"
#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/ModelManager.h"
#include "common/QvIDMetaType.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "composition/actions/CompositionActions.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/project/Project.h"
#include "media/AssetEditing.h"
#include "support/NewModelManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>

using namespace kesp::ui;
using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

class MakeCompositeShotFlowTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 40);
        document->SetSignalSlotController(std::make_shared<SignalSlotController>());
        // Layer moves look their shot's model up in the document.
        document->SetModelManager(zdtest::NewModelManager(document));
        document->ModelManager()->Remove(shot->ID());
        document->ModelManager()->Add(model);
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        document->SetMainWindow(&window);
        actions = composition::CompositionActions::Create(model, &window, shot->ID());
    }
    void TearDown() override
    {
        AssetEditing::SetBufferCheck(nullptr);
        actions.reset();
        document->SetMainWindow(nullptr);
    }
    /// Runs "Make Composite Shot"; the dialog's proposed name is noted and the dialog answered
    /// with its OK (accept) or Escape. Message boxes meanwhile are noted and closed with Ok.
    QString Run(bool accept)
    {
        QString proposed;
        bool answered = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed())
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                warnings << box->text();
                box->button(QMessageBox::Ok)->click();
                return;
            }
            if (auto* name = modal->findChild<QLineEdit*>(QStringLiteral("lineEditName")); name && proposed.isNull())
                proposed = name->text();
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (answered)
                return;
            answered = true;
            // Queued: the warning it leads to opens after this poll has returned, to be answered.
            if (dialog && accept)
                QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
            else
                QTest::keyClick(modal, Qt::Key_Escape);
        });
        poll.start();
        actions->Action(composition::CompositionActions::MakeComposition)->trigger();
        return proposed;
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    QWidget window;
    std::shared_ptr<composition::CompositionActions> actions;
    QStringList warnings;
    // A box answered at once closes before the X server has mapped it; with no window manager
    // Qt's focus request for it then fails with this error.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
};

TEST_F(MakeCompositeShotFlowTest, TheProposedNameFollowsTheSelection)
{
    layer->SetName(L"Title");
    SelectLayers({layer});
    EXPECT_EQ(Run(false), QStringLiteral("Title Composite Shot"));
    EXPECT_EQ(Stack().count(), 0);

    // Three layers in a project with two shots.
    project->Assets().All().PushBack(CompositionAsset::Create(L"Other", shot->Settings()));
    const auto second = AddLayer(PointLayer::Create(L"Second", 0, 40));
    const auto third = AddLayer(PointLayer::Create(L"Third", 0, 40));
    SelectLayers({layer, second, third});
    EXPECT_EQ(Run(false), QStringLiteral("Composite Shot 3"));
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(MakeCompositeShotFlowTest, AShotTooLargeForTheCardIsWarnedAboutAndOpensAnyway)
{
    zdtest::SharedGLContext();
    ASSERT_TRUE(QOpenGLContext::currentContext());
    int asked = 0;
    AssetEditing::SetBufferCheck([&](int, int, int, int) {
        ++asked;
        return false;
    });
    QSignalSpy opened(document->SignalSlotController().get(), &SignalSlotController::SignalOpenComposition);
    const std::size_t shots = project->Assets().GetByType(AssetType_Composition).size();
    SelectLayers({AddLayer(PointLayer::Create(L"Point", 0, 40))});
    Run(true);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0],
              QStringLiteral("Your video card does not have enough memory to support the current settings.\n\nReduce "
                             "the project bit depth or change the antialiasing mode.\nLower the composite shot "
                             "resolution.\n\nYou are very likely to experience visual problems if you continue to work "
                             "with the project using the current settings."));
    ASSERT_EQ(project->Assets().GetByType(AssetType_Composition).size(), shots + 1);
    ASSERT_EQ(opened.count(), 1);
    // The opened shot is the new one, shown by the layer that took the point's place.
    const qvtl::QvID openedId = opened[0][0].value<qvtl::QvID>();
    EXPECT_NE(openedId, shot->ID());
    const auto made = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(shot->Layers().size() - 1));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->AssetID(), openedId);
    EXPECT_EQ(opened[0][1].toDouble(), -100.0);
    EXPECT_EQ(Stack().count(), 1);
}

} // namespace
