// Parent layers in the real main window, end to end: the layer row's parent combo links a green
// plane to the moved red one as one undo entry and the viewer shows it where it was; moving the
// parent then carries the green plane along; "None" clears the link, again one entry, and the green
// plane stays where it was shown while the red one moves on alone.

#include "ViewerE2EFixture.h"

#include "common/CommandProcessor.h"
#include "composition/CompositionModel.h"
#include "composition/rows/LayerPropertyTreeLayerWidget.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyEditing.h"
#include "inspector/editors/LayerComboBox.h"
#include "support/ComboBoxPick.h"

#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <functional>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

/// The green plane: 40 x 40 at this place of the 640 x 360 shot, clear of the red plane.
const Point3 kGreenAt{150, 80, 0};

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID red = qvtl::QvID::Null();
    qvtl::QvID green = qvtl::QvID::Null();
};

QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    Editor editor;
    const auto [shot, plane] = editor.NewRedPlaneShotProject();
    ids.shot = shot->ID();
    ids.red = plane->ID();
    auto solid = SolidAsset::Create(L"Green", KespColor(0, 1, 0, 1, false), 40, 40, 1.0);
    editor.Project()->Assets().All().PushBack(solid);
    auto green = AssetLayer::Create(solid->ID(), L"Green", 0, 50, true, true);
    green->Properties()->SetStaticValue("position", PropertyValue(kGreenAt));
    green->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(green);
    ids.green = green->ID();
    const QString path = folder.Path("parents.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

/// Whether a parent combo's entry names the layer (its text is the layer's number and name).
std::function<bool(const QString&)> NamesLayer(const QString& name)
{
    return [name](const QString& text) { return text.endsWith(QStringLiteral(". ") + name); };
}

bool IsGreen(const QColor& c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; }
bool IsRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

TEST(ParentsEndToEnd, TheParentComboLinksAndClearsWithoutMovingAndAParentCarriesItsChild)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    DazezovScreen* screen = nullptr;
    const ShownShot shown = ShowFixtureShot(editor, path, ids.shot, screen);
    ASSERT_TRUE(shown.view && shown.model);
    viewer::OpenGLView* view = shown.view;
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    ASSERT_TRUE(shotPanel);

    QImage image;
    ViewMapping m;
    ASSERT_NO_FATAL_FAILURE(WaitForRedPlane(view, image, m));
    const auto at = [&](double x, double y) {
        const QPointF v = m.ToView(x, y);
        return QPoint(int(std::lround(v.x())), int(std::lround(v.y())));
    };
    ASSERT_TRUE(IsGreen(image.pixelColor(at(kGreenAt.x, kGreenAt.y))));

    const auto red = shown.model->Composition()->Layers().GetByID(ids.red);
    const auto green = shown.model->Composition()->Layers().GetByID(ids.green);
    ASSERT_TRUE(red && green);
    QUndoStack* stack = editor.document->CommandProcessor().UndoStack();
    composition::LayerPropertyTreeLayerWidget* greenRow = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((greenRow = LayerRowOf(shotPanel, ids.green)) != nullptr, 10000);
    common::LayerComboBox* combo = greenRow->Controls().parentCombo.data();
    ASSERT_TRUE(combo);
    QTRY_VERIFY_WITH_TIMEOUT(combo->IsInitialized(), 10000);

    const auto moveRed = [&](float x) {
        common::PropertyEditing::SetValue(shown.model, common::PropertyEditing::PropertyOwner(LayerPtr(red)),
                                          "position", PropertyValue(Point3{x, 0, 0}));
    };
    // The red plane (200 wide) 60 px to the right first, so that linking has an offset to keep.
    moveRed(60);
    QTRY_VERIFY_WITH_TIMEOUT(!IsRed(view->grabFramebuffer().pixelColor(at(-90, 0))), 30000);

    // The red plane as the green one's parent: one entry, nothing moves.
    const int before = stack->count();
    ASSERT_TRUE(zdtest::PickFromComboBox(combo, NamesLayer(QStringLiteral("Plane")))) << "the red plane from the list";
    ASSERT_EQ(green->ParentLayerID(), ids.red);
    ASSERT_EQ(stack->count(), before + 1);
    EXPECT_EQ(stack->text(stack->count() - 1), QStringLiteral("Set Layer Parent(s)"));

    // The parent 60 px further: its child follows it by as much (a link that had moved the
    // child would show it 60 px further still).
    moveRed(120);
    const double carriedX = kGreenAt.x + 60;
    QTRY_VERIFY_WITH_TIMEOUT(IsRed((image = view->grabFramebuffer()).pixelColor(at(210, 0))), 30000);
    EXPECT_TRUE(IsGreen(image.pixelColor(at(carriedX, kGreenAt.y))));
    EXPECT_FALSE(IsGreen(image.pixelColor(at(kGreenAt.x - 15, kGreenAt.y)))) << "nothing is left where it stood";
    EXPECT_FALSE(IsGreen(image.pixelColor(at(carriedX + 25, kGreenAt.y))));

    // "None": one entry; the picture stays as it is.
    const int linked = stack->count();
    EXPECT_TRUE(combo->ShownText().endsWith(QStringLiteral("Plane"))) << "the closed combo names the parent";
    ASSERT_TRUE(zdtest::PickFromComboBox(combo, QStringLiteral("None"))) << "None from the list";
    ASSERT_TRUE(green->ParentLayerID().IsNull());
    ASSERT_EQ(stack->count(), linked + 1);
    EXPECT_EQ(stack->text(stack->count() - 1), QStringLiteral("Set Layer Parent(s)"));

    // The red plane back to the centre alone: the green one stays where it was shown.
    moveRed(0);
    QTRY_VERIFY_WITH_TIMEOUT(IsRed((image = view->grabFramebuffer()).pixelColor(at(-90, 0))), 30000);
    EXPECT_TRUE(IsGreen(image.pixelColor(at(carriedX, kGreenAt.y))));
    EXPECT_TRUE(IsGreen(image.pixelColor(at(carriedX - 18, kGreenAt.y + 18))));
    EXPECT_TRUE(IsGreen(image.pixelColor(at(carriedX + 18, kGreenAt.y - 18))));
    EXPECT_FALSE(IsGreen(image.pixelColor(at(carriedX + 23, kGreenAt.y)))) << "its right edge stays put";
}

} // namespace
