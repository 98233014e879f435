// The Layout panel in the real main window, end to end: three image layers written by the test
// are selected in the shot; "Align Vertical Top", "Distribute Horizontally", a Width typed twice
// as wide and "Mirror Vertical" each move them in the viewer's read-back to where the box
// arithmetic done here puts them, each as one undo step, and Ctrl+Z takes every step back.

#include "ViewerE2EFixture.h"

#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "shell/LayoutPanel.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/WindowMenu.h"
#include "viewer/OpenGLView.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

/// A box in shot coordinates: origin at the frame centre, y up.
struct Box {
    double x0, y0, x1, y1;
};

/// The three pictures: green (its left half bright, its right half dark, so that a mirror
/// shows), blue and cyan, each 40 pixels wide, each drawn centred on its layer's position.
const std::array<Box, 3> kStart = {Box{-140, 80, -100, 100}, Box{-60, 110, -20, 140}, Box{16, 70, 56, 110}};

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    std::array<qvtl::QvID, 3> pictures{};
};

QString WritePicture(zdtest::TempFolder& folder, const char* name, int width, int height, const QColor& colour,
                     const QColor& rightHalf)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(width / 2, 0, width - width / 2, height, rightHalf);
    painter.end();
    const QString path = folder.Path(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    Editor editor;
    const auto [shot, plane] = editor.NewRedPlaneShotProject();
    ids.shot = shot->ID();
    // The fixture's red plane stays out of the frame.
    plane->Properties()->SetStaticValue("position", PropertyValue(Point3{2000, 2000, 0}));
    const QString files[3] = {
        WritePicture(folder, "green.png", 40, 20, QColor(0, 255, 0), QColor(0, 120, 0)),
        WritePicture(folder, "blue.png", 40, 30, QColor(0, 0, 255), QColor(0, 0, 255)),
        WritePicture(folder, "cyan.png", 40, 40, QColor(0, 255, 255), QColor(0, 255, 255)),
    };
    for (int i = 0; i < 3; ++i) {
        const auto image = ImageAsset::Create(files[i].toStdWString());
        editor.Project()->Assets().All().PushBack(image);
        auto layer = AssetLayer::Create(image->ID(), L"Picture", 0, 50, true, false);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        layer->Properties()->SetStaticValue("position",
                                            PropertyValue(Point3{float((kStart[i].x0 + kStart[i].x1) / 2),
                                                                 float((kStart[i].y0 + kStart[i].y1) / 2), 0}));
        shot->Layers().PushBack(layer);
        ids.pictures[i] = layer->ID();
    }
    const QString path = folder.Path("layout.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

bool IsGreen(const QColor& c) { return c.green() > 90 && c.red() < 70 && c.blue() < 70; }
bool IsBlue(const QColor& c) { return c.blue() > 200 && c.red() < 70 && c.green() < 70; }
bool IsCyan(const QColor& c) { return c.green() > 200 && c.blue() > 200 && c.red() < 70; }

QRect Ink(const QImage& image, const std::function<bool(const QColor&)>& is)
{
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (is(image.pixelColor(x, y)))
                found |= QRect(x, y, 1, 1);
    return found;
}

/// Where the view draws shot point (0, 0) and how many view pixels one shot pixel takes.
struct Mapping {
    double cx = 0, cy = 0, scale = 0;
};

/// The shot's frame is the part of the view not in the grey around it.
Mapping ReadFrame(const QImage& image, int frameWidth, int frameHeight)
{
    const QRect frame = Ink(image, [](const QColor& c) {
        const bool grey =
            std::abs(c.red() - c.green()) < 8 && std::abs(c.green() - c.blue()) < 8 && c.red() > 90 && c.red() < 170;
        return !grey;
    });
    Mapping m;
    m.scale = frame.width() / double(frameWidth);
    m.cx = frame.left() + frame.width() / 2.0;
    m.cy = frame.top() + frame.height() / 2.0;
    EXPECT_NEAR(frame.height() / double(frameHeight), m.scale, 0.01);
    return m;
}

/// The picture's box as the view must show it: left, top, right and bottom edges in view pixels.
std::array<double, 4> Projected(const Mapping& m, const Box& b)
{
    return {m.cx + b.x0 * m.scale, m.cy - b.y1 * m.scale, m.cx + b.x1 * m.scale, m.cy - b.y0 * m.scale};
}

/// Compares the three pictures' inks in the view's picture with the boxes, to one view pixel.
::testing::AssertionResult Shows(viewer::OpenGLView* view, const Mapping& m, const std::array<Box, 3>& boxes)
{
    const QImage image = view->grabFramebuffer();
    const std::function<bool(const QColor&)> inks[3] = {IsGreen, IsBlue, IsCyan};
    const char* names[3] = {"green", "blue", "cyan"};
    for (int i = 0; i < 3; ++i) {
        const QRect found = Ink(image, inks[i]);
        const auto want = Projected(m, boxes[static_cast<size_t>(i)]);
        const double got[4] = {double(found.left()), double(found.top()), double(found.right() + 1),
                               double(found.bottom() + 1)};
        for (int e = 0; e < 4; ++e) {
            if (found.isEmpty() || std::fabs(got[e] - want[static_cast<size_t>(e)]) > 1.0)
                return ::testing::AssertionFailure()
                    << names[i] << " shows at (" << got[0] << ", " << got[1] << ") - (" << got[2] << ", " << got[3]
                    << "), expected (" << want[0] << ", " << want[1] << ") - (" << want[2] << ", " << want[3] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

/// Whether the green picture's bright half is on its left.
bool GreenBrightOnTheLeft(viewer::OpenGLView* view)
{
    const QImage image = view->grabFramebuffer();
    const QRect green = Ink(image, IsGreen);
    const int y = green.center().y();
    return image.pixelColor(green.left() + green.width() / 4, y).green()
        > image.pixelColor(green.right() - green.width() / 4, y).green() + 60;
}

/// Each box moved by (dx, dy).
std::array<Box, 3> Moved(std::array<Box, 3> boxes, int i, double dx, double dy)
{
    Box& b = boxes[static_cast<size_t>(i)];
    b = {b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy};
    return boxes;
}

} // namespace

TEST(LayoutEndToEnd, AlignDistributeTypedWidthAndMirrorMoveThePicturesOneUndoStepEach)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    ASSERT_TRUE(screen);
    const ShownShot shown = ShowShotInViewer(editor, screen, ids.shot);
    ASSERT_TRUE(shown.view && shown.model);
    viewer::OpenGLView* view = shown.view;
    const auto model = shown.model;

    // Window > Layout opens the panel with both editors.
    if (!screen->PanelManager().Contains(common::PanelTypeLayout)) {
        ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuWindow, {QStringLiteral("Layout")}))
            << "Window > Layout";
    }
    auto* layout = dynamic_cast<LayoutPanel*>(screen->PanelManager().Panel(common::PanelTypeLayout));
    ASSERT_TRUE(layout);
    // In front of the other panels of its container.
    ASSERT_TRUE(ShowPanelByItsTab(layout)) << "the layout panel's tab";
    QTRY_VERIFY_WITH_TIMEOUT(layout->Alignment() && layout->Alignment()->isVisible(), 10000);
    auto* transform = layout->findChild<QWidget*>(QStringLiteral("TransformWidget"));
    ASSERT_TRUE(transform && transform->isVisible());
    // A click on the tool button `name` of `in`, where the user sees it.
    auto clickButton = [&](QWidget* in, const char* name) {
        auto* button = in->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button && button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    };

    // The shot shows: its frame gives the view's scale, the pictures lie where they were put.
    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size
    QTRY_VERIFY_WITH_TIMEOUT(!Ink(view->grabFramebuffer(), IsCyan).isEmpty(), 60000);
    QTest::qWait(300);
    const Mapping m = ReadFrame(view->grabFramebuffer(), 640, 360);
    ASSERT_GT(m.scale, 0.3);
    std::array<Box, 3> boxes = kStart;
    ASSERT_TRUE(Shows(view, m, boxes));
    ASSERT_TRUE(GreenBrightOnTheLeft(view));

    // The three pictures selected by clicks on their rows, the second and third with Ctrl; none
    // by a click on the tree's empty space below the rows.
    common::TimelinePropertyTree* tree = TreeOf(screen, ids.shot);
    ASSERT_TRUE(tree);
    auto select = [&](bool all) {
        QApplication::setActiveWindow(editor.window.get());
        if (all) {
            for (std::size_t i = 0; i < 3; ++i)
                ClickRow(tree, model, ids.pictures[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
            QTRY_COMPARE(model->SelectionLayers().size(), std::size_t(3));
        } else {
            ASSERT_TRUE(ClickBelowRows(editor, tree));
            QTRY_VERIFY(model->SelectionLayers().empty());
        }
    };
    QUndoStack* undo = editor.Undo();
    std::vector<std::array<Box, 3>> states{boxes};
    // One edit of the selected pictures: one undo step; the pictures then show, unselected so
    // that no outline covers their edges, where `expected` says.
    auto step = [&](const std::function<void()>& edit, const std::array<Box, 3>& expected, const char* what) {
        SCOPED_TRACE(what);
        select(true);
        ASSERT_TRUE(transform->isEnabled());
        const int before = undo->count();
        edit();
        // A click on the panel's empty space ends the gesture.
        QTest::mouseClick(transform, Qt::LeftButton, Qt::NoModifier, QPoint(2, transform->height() - 2));
        EXPECT_EQ(undo->count(), before + 1);
        select(false);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, m, expected), 30000);
        states.push_back(expected);
    };

    // Align Vertical Top: every top on the highest one, y = 140.
    step([&] { clickButton(layout->Alignment(), "toolButtonAlignVerticalTop"); },
         {Moved(kStart, 0, 0, 40)[0], kStart[1], Moved(kStart, 2, 0, 30)[2]}, "align top");
    EXPECT_TRUE(undo->text(undo->count() - 1).contains(QStringLiteral("Position")));

    // Distribute Horizontally: the centres -120 and 36 stay, the middle one goes to -42, so the
    // gaps between the equally wide pictures are both 38.
    auto distributed = states.back();
    distributed[1] = {-62, 110, -22, 140};
    step([&] { clickButton(layout->Alignment(), "toolButtonDistributeHorizontally"); }, distributed, "distribute");

    // Width typed twice as wide, linked: the group of 196 x 40 about its centre (-42, 120)
    // becomes 392 x 80, every distance from the centre doubled.
    std::array<Box, 3> doubled;
    for (size_t i = 0; i < 3; ++i) {
        const Box& b = distributed[i];
        doubled[i] = {-42 + 2 * (b.x0 + 42), 120 + 2 * (b.y0 - 120), -42 + 2 * (b.x1 + 42), 120 + 2 * (b.y1 - 120)};
    }
    step(
        [&] {
            auto* width = transform->findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxWidth"));
            ASSERT_TRUE(width);
            ASSERT_DOUBLE_EQ(width->value(), 196);
            ASSERT_TRUE(width->isVisible());
            // The box clicked on its text, clear of its arrows, and its text replaced.
            QTest::mouseClick(width, Qt::LeftButton, Qt::NoModifier, QPoint(width->width() / 3, width->height() / 2));
            QTRY_VERIFY(width->hasFocus());
            QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(width, QStringLiteral("392"));
            QTest::keyClick(width, Qt::Key_Return);
        },
        doubled, "typed width");

    // Mirror Vertical: mirrored about the group's vertical centre line x = -42; green and cyan
    // swap places and the green picture's bright half goes to its right.
    std::array<Box, 3> mirrored;
    for (size_t i = 0; i < 3; ++i)
        mirrored[i] = {-84 - doubled[i].x1, doubled[i].y0, -84 - doubled[i].x0, doubled[i].y1};
    step([&] { clickButton(transform, "toolButtonMirrorVertical"); }, mirrored, "mirror");
    EXPECT_FALSE(GreenBrightOnTheLeft(view));

    // Ctrl+Z takes the steps back one at a time, the pictures following.
    QApplication::setActiveWindow(editor.window.get());
    // Ctrl+Z out of the number box that took the typing: a click on the tree's empty space.
    ASSERT_TRUE(ClickBelowRows(editor, tree));
    for (int back = static_cast<int>(states.size()) - 2; back >= 0; --back) {
        SCOPED_TRACE("undo to state " + std::to_string(back));
        QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(view, m, states[static_cast<size_t>(back)]), 30000);
    }
    EXPECT_TRUE(GreenBrightOnTheLeft(view));
}
