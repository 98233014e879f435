// A camera carried from one composite shot to another through an FBX file with the panel's
// "Export Camera To FBX" and "3D Camera Data (.fbx)", the file dialogs answered as a user would.

#include "support/BoxAnswerer.h"
#include "support/FileDialogAnswer.h"
#include "support/ShotModelFixture.h"
#include "support/TempFolder.h"

#include "common/CommandProcessor.h"
#include "common/SelectionChangedMsg.h"
#include "composition/actions/CompositionActions.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::composition::CompositionModel;
using kesp::ui::composition::CompositionPanelWidget;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

class CameraFbxInPanel : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 101);
        source = CameraLayer::Create(L"Flying", 0, 101);
        KeyFrameList& keys = source->Properties()->KeyFrames("position");
        keys.Add(KeyFrame::Create(0, PropertyValue(Point3{0.f, 0.f, -800.f}), KeyFrame::TemporalLinear));
        keys.Add(KeyFrame::Create(4000, PropertyValue(Point3{300.f, -150.f, 400.f}), KeyFrame::TemporalLinear));
        AddLayer(source);
        Show(model, host);

        other = CompositionAsset::Create(L"Other", shot->Settings());
        project->Assets().All().PushBack(other);
        otherModel = CompositionModel::Create(document, other);
        otherModel->SetDispatchMode(CommonModel::DispatchBroadcast);
        otherModel->Reset();
        target = CameraLayer::Create(L"Still", 0, 101);
        target->SetParentComposition(other->ID(), std::static_pointer_cast<LayerContainer>(other));
        other->Layers().PushBack(target);
        otherModel->Reset();
        Show(otherModel, otherHost);
    }
    void TearDown() override
    {
        delete panels[0];
        delete panels[1];
    }
    void Show(const std::shared_ptr<CompositionModel>& shown, QWidget& window)
    {
        auto* panel = new CompositionPanelWidget(shown, &window);
        panels[panels[0] ? 1 : 0] = panel;
        auto* box = new QVBoxLayout(&window);
        box->addWidget(panel);
        window.resize(900, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    static void SelectCamera(const std::shared_ptr<CompositionModel>& in, const std::shared_ptr<CameraLayer>& camera)
    {
        SelectionChangedMsg select({{TypeAssetLayer + 2, {camera->ID()}}}, 1000, qvtl::QvID::Null(), 0, 2);
        in->Notify(select);
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    zdtest::TempFolder folder;
    QWidget host, otherHost;
    CompositionPanelWidget* panels[2] = {nullptr, nullptr};
    std::shared_ptr<CameraLayer> source, target;
    std::shared_ptr<CompositionAsset> other;
    std::shared_ptr<CompositionModel> otherModel;
};

TEST_F(CameraFbxInPanel, ACameraExportedFromOneShotMovesTheSameInAnotherAsOneStep)
{
    SelectCamera(model, source);
    QAction* exportCamera = model->Actions()->ExportCameraToFbxAction();
    ASSERT_TRUE(exportCamera->isEnabled());
    const QString file = folder.Path(QStringLiteral("flying.fbx"));
    zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, file); },
                             [&] { exportCamera->trigger(); });
    ASSERT_TRUE(QFileInfo(file).size() > 0);
    EXPECT_EQ(Stack().count(), 0);

    SelectCamera(otherModel, target);
    QAction* importCamera = otherModel->Actions()->ImportCameraFromFbxAction();
    zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, file); },
                             [&] { importCamera->trigger(); });
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().command(0)->text(), QStringLiteral("Import 3D Camera Data (.fbx)"));
    for (int frame : {0, 50, 100}) {
        SCOPED_TRACE(frame);
        const float f = frame / 100.f;
        const Point3 expected{300.f * f, -150.f * f, -800.f + 1200.f * f};
        const Point3 got = boost::get<Point3>(target->Properties()->ValueAtTime("position", frame * 40));
        EXPECT_NEAR(got.x, expected.x, 1e-3);
        EXPECT_NEAR(got.y, expected.y, 1e-3);
        EXPECT_NEAR(got.z, expected.z, 1e-3);
    }
    Stack().undo();
    EXPECT_TRUE(target->Properties()->IsStatic("position"));
    EXPECT_EQ(target->Properties()->KeyFrames("position").Count(), 0);
}

TEST_F(CameraFbxInPanel, AFileWithoutACameraOrThatCannotBeReadChangesNothing)
{
    struct Case {
        const char* name;
        QByteArray content;
        const char* message;
    };
    const Case cases[] = {
        {"empty.fbx",
         "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n\tModel: 10, "
         "\"Model::Empty\", \"Null\" {\n\t}\n}\nConnections:  {\n\tC: \"OO\",10,0\n}\n",
         "No cameras were found in the imported file"},
        {"broken.fbx", "not a scene", "Failed to import the camera data"},
    };
    SelectCamera(otherModel, target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.Path(QString::fromLatin1(c.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        out.close();
        QStringList warned;
        const auto keep = kesp::ui::composition::CompositionTools::WarningBox;
        kesp::ui::composition::CompositionTools::WarningBox =
            [&](QWidget*, const QString& text, QMessageBox::StandardButtons, const QString&) { warned << text; };
        zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, file); },
                                 [&] { otherModel->Actions()->ImportCameraFromFbxAction()->trigger(); });
        kesp::ui::composition::CompositionTools::WarningBox = keep;
        EXPECT_EQ(warned, QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(Stack().count(), 0);
    }
}

} // namespace
