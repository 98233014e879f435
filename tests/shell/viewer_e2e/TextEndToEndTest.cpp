// Text in the real main window, end to end: a saved project with a point and a paragraph text
// layer opens; in the viewer's read-back the document's text layout bounds, placed by each
// layer's position, hold all the text's ink and the laid-out lines' baselines lie on the drawn
// ones; an undoable change of the paragraph box's width wraps the drawn text anew and undo
// restores it; text typed after a double click is drawn, edited, undone and copied.

#include "ViewerE2EFixture.h"

#include "common/AssetInfo.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "engines/zelk/PluginManager.h"
#include "sequence/SequenceModel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/ViewerPanel.h"
#include "viewer/CompositionViewerPanelWidget.h"
#include "viewer/OpenGLView.h"
#include "viewer/SequenceViewerPanelWidget.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/textcontrols/TextEditControl.h"
#include "viewer/textcontrols/TextResizeControl.h"
#include "viewer/tools/ToolMode.h"

#include "support/GLTestContext.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

std::shared_ptr<TextTokenFormat> GreenFormat()
{
    auto format = std::make_shared<TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(28);
    format->SetColor(KespColor(0, 1, 0, 1, false));
    return format;
}

std::shared_ptr<TextLayer> AddTextLayer(const std::shared_ptr<CompositionAsset>& shot, const std::wstring& text,
                                        int mode, Point3 at)
{
    auto layer = TextLayer::Create(L"Text", 10, 10, 0, 50);
    auto box = TextBox::Create(GreenFormat());
    box->SetText(text, box->GetTextFormats().front());
    box->SetMode(mode);
    box->SetMinX(-60);
    box->SetMaxX(60);
    box->SetMinY(-150);
    box->SetMaxY(100);
    layer->SetText(box);
    layer->Properties()->SetStaticValue("position", PropertyValue(at));
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(layer);
    return layer;
}

const Point3 kPointAt{-220, 120, 0};
const Point3 kParagraphAt{200, -30, 0};

/// A 640 x 360 shot holding a red 200 x 100 plane at its centre (the view's scale is read from
/// it), a point text layer and a paragraph text layer.
/// `pointSize`, when not empty, is the point text layer's Width x Height.
QString WriteProject(zdtest::TempFolder& folder, qvtl::QvID& shotId, qvtl::QvID& pointId, qvtl::QvID& paragraphId,
                     const QSize& pointSize = QSize())
{
    Editor editor;
    const auto shot = editor.NewRedPlaneShotProject().first;
    shotId = shot->ID();
    const auto point = AddTextLayer(shot, L"HIH", TextBox::TextMode_Point, kPointAt);
    if (!pointSize.isEmpty()) {
        point->SetWidth(pointSize.width());
        point->SetHeight(pointSize.height());
    }
    pointId = point->ID();
    paragraphId = AddTextLayer(shot, L"HIH HIH HIH HIH HIH HIH", TextBox::TextMode_Paragraph, kParagraphAt)->ID();
    const QString path = folder.Path("text.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

bool IsGreen(const QColor& c) { return c.green() > 60 && c.red() < 60; }

/// Green pixels within a rectangle of the view.
QRect GreenInk(const QImage& image, const QRect& within) { return ColourInk(image, within, IsGreen); }

/// The box's laid-out bounds in the view, placed by the layer's position.
QRectF BoundsInView(kesp::glarn::GlarnTextData& data, const TextBox& box, Point3 at, const ViewMapping& m)
{
    QPointF min;
    QPointF max;
    EXPECT_TRUE(data.GetTextBoundingBox(&box, min, max));
    return QRectF(m.ToView(at.x + min.x(), at.y + max.y()), m.ToView(at.x + max.x(), at.y + min.y()));
}

/// The saved project opened in the main window and shown in its viewer, drawn: the text
/// layers, the document's layouts and the view's mapping read from its picture.
class TextEndToEnd : public ::testing::Test {
protected:
    /// `pointSize`: the point text layer's Width x Height as saved (see WriteProject).
    void Open(const QSize& pointSize = QSize())
    {
        const QString path = WriteProject(folder, shotId, pointId, paragraphId, pointSize);
        editor = std::make_unique<Editor>();
        screen = OpenFixtureShot(*editor, path, shotId);
        ASSERT_TRUE(screen);
        const ShownShot shown = ShowShotInViewer(*editor, screen, shotId);
        ASSERT_TRUE(shown.view && shown.model);
        view = shown.view;
        model = shown.model;
        pointLayer = std::dynamic_pointer_cast<TextLayer>(model->Composition()->Layers().GetByID(pointId));
        paragraphLayer = std::dynamic_pointer_cast<TextLayer>(model->Composition()->Layers().GetByID(paragraphId));
        ASSERT_TRUE(pointLayer && paragraphLayer);
        data = editor->document->TextData();
        ASSERT_TRUE(data);

        QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
        QTest::qWait(500);
        const QPoint centre(view->width() / 2, view->height() / 2);
        QTRY_VERIFY_WITH_TIMEOUT(view->grabFramebuffer().pixelColor(centre).red() > 200, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!GreenInk(image = view->grabFramebuffer(), image.rect()).isEmpty(), 30000);
        m = ReadMapping(image);
        ASSERT_GT(m.scale, 0.2);
    }

    zdtest::TempFolder folder;
    qvtl::QvID shotId = qvtl::QvID::Null();
    qvtl::QvID pointId = qvtl::QvID::Null();
    qvtl::QvID paragraphId = qvtl::QvID::Null();
    std::unique_ptr<Editor> editor;
    DazezovScreen* screen = nullptr;
    viewer::OpenGLView* view = nullptr;
    std::shared_ptr<composition::CompositionModel> model;
    std::shared_ptr<TextLayer> pointLayer;
    std::shared_ptr<TextLayer> paragraphLayer;
    std::shared_ptr<kesp::glarn::GlarnTextData> data;
    QImage image;
    ViewMapping m;
};

TEST_F(TextEndToEnd, TheViewerDrawsTextWhereItsLayoutSays)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const double slack = 1.0 + m.scale;

    const auto holdsInk = [&](const TextBox& box, Point3 at, const char* what) {
        SCOPED_TRACE(what);
        const QRectF bounds = BoundsInView(*data, box, at, m);
        // The ink near the box, in a margin of a line around it.
        const QRect near = bounds.adjusted(-40, -40, 40, 40).toAlignedRect();
        const QRect ink = GreenInk(image, near);
        EXPECT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), bounds.left() - slack);
        EXPECT_LE(ink.right() + 1, bounds.right() + slack);
        EXPECT_GE(ink.top(), bounds.top() - slack);
        EXPECT_LE(ink.bottom() + 1, bounds.bottom() + slack);
        // Each laid-out baseline: ink (the capitals' feet) just above it, none just below.
        std::vector<std::pair<QPointF, QPointF>> lines;
        EXPECT_TRUE(data->GetTextLines(&box, lines));
        EXPECT_FALSE(lines.empty());
        for (const auto& line : lines) {
            const QPointF from = m.ToView(at.x + line.first.x(), at.y + line.first.y());
            const QPointF to = m.ToView(at.x + line.second.x(), at.y + line.second.y());
            const int above = static_cast<int>(std::floor(from.y() - slack));
            const int below = static_cast<int>(std::ceil(from.y() + slack));
            const QRect span(static_cast<int>(from.x()), 0, static_cast<int>(to.x() - from.x()), 1);
            EXPECT_FALSE(GreenInk(image, span.translated(0, above)).isEmpty()) << from.y();
            EXPECT_TRUE(GreenInk(image, span.translated(0, below)).isEmpty()) << from.y();
        }
        return ink;
    };
    holdsInk(*pointLayer->Text(), kPointAt, "point text");
    const QRect wrapped = holdsInk(*paragraphLayer->Text(), kParagraphAt, "paragraph text");

    // A wider box wraps into fewer, longer lines: a double click on the paragraph text starts
    // editing it, and its box's corner handle dragged 50 shot pixels to the right widens the box
    // from 120 to 170 as one undo step.
    QUndoStack* undo = editor->Undo();
    const auto box = paragraphLayer->Text();
    std::vector<std::pair<QPointF, QPointF>> lines;
    ASSERT_TRUE(data->GetTextLines(box.get(), lines));
    const std::size_t narrowLines = lines.size();
    const float minY = box->MinY();
    QApplication::setActiveWindow(editor->window.get());
    ASSERT_TRUE(UserDoubleClick(view, BoundsInView(*data, *box, kParagraphAt, m).center().toPoint()))
        << "the double click reaches the view";
    ASSERT_EQ(view->CurrentToolMode()->Mode(), 1003) << "the text tool after the double click";
    QTRY_VERIFY_WITH_TIMEOUT(box->IsEditingMode(), 5000);
    std::shared_ptr<viewer::TextResizeControl> handle;
    for (const auto& control : view->CurrentToolMode()->Manager()->SortedControls(1)) {
        const auto edit = std::dynamic_pointer_cast<viewer::TextEditControl>(control);
        if (!edit || edit->EditedTextBox() != box)
            continue;
        for (const auto& child : edit->Children())
            if (const auto resize = std::dynamic_pointer_cast<viewer::TextResizeControl>(child))
                handle = resize;
    }
    ASSERT_TRUE(handle) << "the edited paragraph box shows its corner handle";
    const double ratio = view->devicePixelRatioF();
    const QPointF corner = handle->HandlePosition() / ratio;
    const QPoint grab(static_cast<int>(std::floor(corner.x())), static_cast<int>(std::floor(corner.y())));
    const int before = undo->count();
    // Past the view's count of clicks, where a third press would select the paragraph.
    QTest::qWait(2 * QApplication::doubleClickInterval());
    ASSERT_TRUE(UserDrag(view, grab, grab + QPoint(static_cast<int>(std::lround(50 * m.scale)), 0), 5))
        << "the handle's drag reaches the view";
    ASSERT_EQ(undo->count(), before + 1) << "the drag is one undo step";
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Edit Text Clip Region"));
    EXPECT_NEAR(box->MaxX() - box->MinX(), 170.f, 1.5 / m.scale);
    EXPECT_NEAR(box->MinY(), minY, 1.5 / m.scale) << "a level drag keeps the box's bottom";
    ASSERT_TRUE(data->GetTextLines(box.get(), lines));
    EXPECT_LT(lines.size(), narrowLines);
    // A click beside the edited box ends the editing and takes its outline and caret off the
    // picture.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_TRUE(UserClick(view, m.ToView(-200, -120).toPoint())) << "the click reaches the view";
    QTRY_VERIFY_WITH_TIMEOUT(!box->IsEditingMode() && NothingSelected(*model), 5000);
    const QRectF near = BoundsInView(*data, *box, kParagraphAt, m).adjusted(-40, -40, 40, 40);
    QTRY_VERIFY_WITH_TIMEOUT(GreenInk(image = view->grabFramebuffer(), wrapped.united(near.toAlignedRect())).width()
                                 > wrapped.width() + 20,
                             30000);
    holdsInk(*box, kParagraphAt, "rewrapped");

    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(box->MaxX(), 60.f);
    QTRY_VERIFY_WITH_TIMEOUT(GreenInk(image = view->grabFramebuffer(), wrapped.adjusted(-10, -40, 200, 40)) == wrapped,
                             30000);
}

// Clicks in the real viewer pick a text layer where its layout lies, not where the layer's
// Width x Height would: beside the text's start (inside the layer's Width x Height) nothing is
// picked, at the text's far end the layer is; a real drag inside the text's bounds then moves
// the layer.
TEST_F(TextEndToEnd, ClicksPickTextAndItsBoxWhereItsLayoutLies)
{
    ASSERT_NO_FATAL_FAILURE(Open(QSize(300, 200)));

    const QRectF bounds = BoundsInView(*data, *pointLayer->Text(), kPointAt, m);
    const auto picked = [&] { return model->Selection().value(1506).contains(pointId); };
    const auto click = [&](const QPointF& at) {
        ASSERT_TRUE(UserClick(view, at.toPoint())) << "the click reaches the view";
        QTest::qWait(700); // no double click of the next one
    };
    // Beside and below the text's start, within a Width x Height of 300 x 200 about the layer's
    // origin: nothing.
    ASSERT_FLOAT_EQ(pointLayer->Width(), 300.f);
    ASSERT_FLOAT_EQ(pointLayer->Height(), 200.f);
    click(m.ToView(kPointAt.x - 60, kPointAt.y - 40));
    EXPECT_FALSE(picked());
    // Near the text's far end, well outside the layer's 10 x 10: the layer.
    click(QPointF(bounds.right() - 3 * m.scale, bounds.center().y()));
    QTRY_VERIFY_WITH_TIMEOUT(picked(), 5000);

    // The text's outline stands on its laid-out bounds: a real drag from inside them moves the
    // layer by the drag in shot pixels (y upwards) and leaves its scale alone.
    QTest::qWait(500);
    const QPoint from = bounds.center().toPoint();
    const QPoint by(60, -30);
    ASSERT_TRUE(ReachesThePoint(view, from));
    UserMouse(view, QTest::MouseMove, from);
    QTest::qWait(100);
    UserMouse(view, QTest::MousePress, from);
    for (int step = 1; step <= 5; ++step) {
        UserMouse(view, QTest::MouseMove, from + by * step / 5);
        QTest::qWait(30);
    }
    UserMouse(view, QTest::MouseRelease, from + by);
    const auto position = boost::get<Point3>(pointLayer->Properties()->StaticValue("position"));
    const double slack = 2.0 / m.scale;
    EXPECT_NEAR(position.x, kPointAt.x + by.x() / m.scale, slack) << "moved right";
    EXPECT_NEAR(position.y, kPointAt.y - by.y() / m.scale, slack) << "moved up";
    const auto scale = boost::get<Scale3D>(pointLayer->Properties()->StaticValue("scale"));
    EXPECT_EQ(scale.x, 100.0);
    EXPECT_EQ(scale.y, 100.0);
}

} // namespace

namespace {

/// Text pixels: bright, and not the red plane's.
QRect Ink(const QImage& image, const QRect& within)
{
    QRect ink;
    const QRect area = within.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) > 60 && !(c.red() > 200 && c.green() < 60))
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

// The text tool in the real window's sequence viewer: a click on the empty picture makes a text
// clip at the playhead, as long as new stills are, on a free video track, one "Insert Text Clip"
// step; a drag makes a paragraph text clip whose box has the dragged rectangle's shape.
TEST(TextSequenceEndToEnd, TheTextToolMakesTextClipsInTheSequenceViewer)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("texts.zavpx");
    qvtl::QvID sequenceId = qvtl::QvID::Null();
    {
        Editor writer;
        EXPECT_TRUE(writer.NewProjectFromMenu()) << "File > New...";
        const auto project = writer.Project();
        const auto sequence = project->Sequence();
        auto& settings = sequence->Settings();
        settings.SetWidth(640);
        settings.SetHeight(360);
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(200);
        sequence->SetCurrentFrame(12);
        project->Metadata().SetIntegerValue(project->ID(), 11000, common::TypeSequence);
        project->Metadata().SetQvIDValue(project->ID(), 11001, sequence->ID());
        sequenceId = sequence->ID();
        ASSERT_TRUE(writer.window->SaveProjectToFile(path));
    }
    Editor editor;
    DazezovScreen* screen = OpenProjectsScreen(editor, path);
    ASSERT_TRUE(screen) << "File > Open... and its dialog";
    QApplication::setActiveWindow(editor.window.get());
    const auto model =
        std::dynamic_pointer_cast<sequence::SequenceModel>(screen->PanelManager().Model(common::PanelTypeEditor));
    ASSERT_TRUE(model);
    ASSERT_EQ(model->ID(), sequenceId) << "the project opens on its sequence";
    auto* viewerPanel = dynamic_cast<ViewerPanel*>(screen->PanelManager().Panel(common::PanelTypeViewer));
    ASSERT_TRUE(viewerPanel);
    // The project opens on its sequence; the viewer made the active panel by a click on its tab.
    ASSERT_TRUE(ClickPanelsTab(viewerPanel)) << "the viewer's tab";
    QTRY_VERIFY_WITH_TIMEOUT(viewerPanel->SequenceViewer() && !viewerPanel->SequenceViewer()->Views().empty(), 10000);
    viewer::OpenGLView* view = viewerPanel->SequenceViewer()->Views().front();
    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 200 && view->height() > 200, 10000);
    QTest::qWait(500);

    QToolButton* textButton = nullptr;
    for (auto* button : viewerPanel->SequenceViewer()->findChildren<QToolButton*>(QStringLiteral("toolButtonText")))
        if (button->isVisible() && button->isEnabled())
            textButton = button;
    ASSERT_TRUE(textButton) << "the sequence viewer's text tool button";
    QTest::mouseClick(textButton, Qt::LeftButton);
    ASSERT_EQ(view->CurrentToolMode()->Mode(), 1003);

    const auto sequence = editor.Project()->Sequence();
    const auto clips = [&] {
        std::vector<std::shared_ptr<TextVisualObject>> found;
        for (const auto& track : sequence->VideoTracks())
            for (const auto& clip : track->Objects())
                if (auto text = std::dynamic_pointer_cast<TextVisualObject>(clip))
                    found.push_back(text);
        return found;
    };
    ASSERT_TRUE(clips().empty());
    QUndoStack* undo = editor.Undo();
    const int entries = undo->count();
    const QPoint at(view->width() / 3, view->height() / 3);
    ASSERT_TRUE(UserClick(view, at)) << "the click reaches the view";
    ASSERT_EQ(clips().size(), 1u) << "a click makes a text clip";
    const auto clip = clips().front();
    EXPECT_EQ(clip->StartFrame(), 12) << "at the playhead";
    EXPECT_EQ(clip->EndFrame() - clip->StartFrame(), common::KespUserPref::SequenceObjectDefaultImageLength());
    ASSERT_TRUE(clip->Text());
    EXPECT_EQ(clip->Text()->Mode(), TextBox::TextMode_Point);
    ASSERT_EQ(undo->count(), entries + 1);
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Insert Text Clip"));

    // A drag of 120 x 40 view pixels elsewhere: paragraph text of that shape.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QPoint from(view->width() / 2, view->height() * 2 / 3);
    const QPoint to = from + QPoint(120, 40);
    ASSERT_TRUE(UserDrag(view, from, to, 4)) << "the drag reaches the view";
    const auto made = clips();
    ASSERT_EQ(made.size(), 2u) << "a drag makes another text clip";
    const auto paragraph = made[0] == clip ? made[1] : made[0];
    ASSERT_TRUE(paragraph->Text());
    EXPECT_EQ(paragraph->Text()->Mode(), TextBox::TextMode_Paragraph);
    ASSERT_GT(paragraph->Text()->Height(), 0.0f);
    EXPECT_NEAR(paragraph->Text()->Width() / paragraph->Text()->Height(), 3.0, 0.3);
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Insert Text Clip"));

    // Undo takes the clips back, one step each.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(clips().empty());
    EXPECT_EQ(view->DroppedInputErrors(), 0);
}

} // namespace

// Typing into a text layer of the real window: a double click with the selection tool starts
// editing it; the typed text is drawn and its point box grows; Backspace and Delete edit the
// text rather than the shot (the window's Delete keeps the layer); Ctrl+Z undoes each step;
// Ctrl+C and Ctrl+V carry a selection through the X clipboard.
TEST_F(TextEndToEnd, TypingIntoATextLayerAfterADoubleClick)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const auto box = pointLayer->Text();
    const QRectF bounds = BoundsInView(*data, *box, kPointAt, m);
    const QPoint at = bounds.center().toPoint();
    QApplication::setActiveWindow(editor->window.get());

    ASSERT_TRUE(UserDoubleClick(view, at)) << "the double click reaches the view";
    ASSERT_EQ(view->CurrentToolMode()->Mode(), 1003) << "the text tool after the double click";
    ASSERT_TRUE(box->IsEditingMode());
    QTRY_VERIFY_WITH_TIMEOUT(ViewerHasTheKeys(view), 5000);

    QUndoStack* undo = editor->Undo();
    const int entries = undo->count();
    // The laid-out width of the text before typing (the saved box is wider than its text).
    QPointF laidMin;
    QPointF laidMax;
    ASSERT_TRUE(data->GetTextBoundingBox(box.get(), laidMin, laidMax));
    const double width = std::abs(laidMax.x() - laidMin.x());
    const QRect before = Ink(image, bounds.adjusted(-10, -10, 400, 10).toAlignedRect());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hello"));
    EXPECT_EQ(box->Text(), L"HIHHello");
    ASSERT_EQ(undo->count(), entries + 1) << "one merged step";
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Insert Text"));
    EXPECT_GT(box->MaxX() - box->MinX(), width + 20) << "the point box refitted to the longer text";
    QTRY_VERIFY_WITH_TIMEOUT(
        Ink(image = view->grabFramebuffer(), bounds.adjusted(-10, -10, 400, 10).toAlignedRect()).width()
            > before.width() + 20,
        30000);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(box->Text(), L"HIHHell");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->Text(), L"HIHHello");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(box->Text(), L"HIHHell") << "Delete edits the text";
    EXPECT_TRUE(model->Composition()->Layers().GetByID(pointId)) << "the layer stays";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->Text(), L"HIHHello");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Hello"));
    EXPECT_EQ(box->Text(), L"HIHHello");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->Text(), L"HIH") << "the typing undone";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->Text(), L"HIHHello") << "pasted back";
    EXPECT_EQ(undo->text(undo->index() - 1), QStringLiteral("Paste Text"));
    EXPECT_EQ(view->DroppedInputErrors(), 0);
}

// The text tool of the real window: its toolbar button, a click on empty canvas making point
// text "New Text" where the click lies in the shot, typed and composed text drawn there, the
// input method's queries answered by the viewer panel, undo, and a drag making paragraph text
// whose box covers the dragged rectangle.
TEST_F(TextEndToEnd, TheTextToolMakesTextThatIsTypedComposedAndUndone)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    auto* panel = qobject_cast<viewer::CompositionViewerPanelWidget*>(view->parentWidget());
    for (QWidget* up = view->parentWidget(); up && !panel; up = up->parentWidget())
        panel = qobject_cast<viewer::CompositionViewerPanelWidget*>(up);
    ASSERT_TRUE(panel);
    QToolButton* textButton = nullptr;
    for (auto* button : editor->window->findChildren<QToolButton*>(QStringLiteral("toolButtonText"))) {
        if (button->isVisible() && button->isEnabled())
            textButton = button;
    }
    ASSERT_TRUE(textButton) << "the viewer's text tool button";
    QTest::mouseClick(textButton, Qt::LeftButton);
    ASSERT_EQ(view->CurrentToolMode()->Mode(), 1003);

    QApplication::setActiveWindow(editor->window.get());
    QUndoStack* undo = editor->Undo();
    const int entries = undo->count();
    const std::size_t layers = model->Composition()->Layers().size();
    const QPoint at = m.ToView(-250, -100).toPoint();
    const QRect area = QRectF(m.ToView(-260, -90), m.ToView(-120, -170)).normalized().toAlignedRect();
    image = view->grabFramebuffer();
    ASSERT_TRUE(Ink(image, area).isEmpty()) << "nothing drawn there yet";
    ASSERT_TRUE(UserClick(view, at)) << "the click reaches the view";

    ASSERT_EQ(model->Composition()->Layers().size(), layers + 1);
    const auto made = std::dynamic_pointer_cast<TextLayer>(model->Composition()->Layers().At(0));
    ASSERT_TRUE(made) << "the new text layer is on top";
    EXPECT_EQ(made->Name(), L"New Text");
    EXPECT_EQ(made->Text()->Mode(), TextBox::TextMode_Point);
    ASSERT_EQ(undo->count(), entries + 1);
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Insert Layer"));
    const Point3 position = boost::get<Point3>(made->Properties()->StaticValue("position"));
    EXPECT_NEAR(position.x, -250.0f, 2.0f / m.scale + 1.0f) << "the click's place in the shot";
    EXPECT_NEAR(position.y, -100.0f, 2.0f / m.scale + 1.0f);
    const auto box = made->Text();
    QTRY_VERIFY_WITH_TIMEOUT(box->IsEditingMode(), 5000);

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hello"));
    EXPECT_EQ(box->Text(), L"Hello");
    QTRY_VERIFY_WITH_TIMEOUT(Ink(image = view->grabFramebuffer(), area).width() > 20, 30000);
    const QRect hello = Ink(image, area);

    // A composition through the panel, as the platform's input method sends it.
    QTRY_VERIFY_WITH_TIMEOUT(panel->IsEditing() && panel->EditingControl(), 5000);
    const QRect caretBefore = panel->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QInputMethodEvent composing(QStringLiteral("你"), {});
    QCoreApplication::sendEvent(panel, &composing);
    EXPECT_EQ(box->PreEdit(), L"你");
    EXPECT_EQ(box->Text(), L"Hello") << "a composition is not text yet";
    EXPECT_EQ(panel->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("Hello"));
    EXPECT_EQ(panel->inputMethodQuery(Qt::ImCursorPosition).toInt(), 5);
    const QRect caret = panel->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(caret.x(), caretBefore.x()) << "the composition is drawn after the caret";
    const QPoint inkEnd = panel->mapFromGlobal(view->mapToGlobal(QPoint(hello.right(), hello.center().y())));
    EXPECT_GE(caret.x(), inkEnd.x() - 2) << "the caret rectangle lies right of the \"o\"";
    EXPECT_LE(caret.x(), inkEnd.x() + 20);
    // The composition is drawn by the renderer after the "o", before it is committed: ink in
    // the upper half of the caret's line right of it (the caret and the frame's baseline drawn
    // over the picture lie elsewhere).
    const QRect caretInView(view->mapFromGlobal(panel->mapToGlobal(caret.topLeft())), caret.size());
    ASSERT_GT(caretInView.height(), 8);
    const QRect beyond(caretInView.right() + 5, caretInView.top(), 60, caretInView.height() / 2);
    QTRY_VERIFY_WITH_TIMEOUT(Ink(image = view->grabFramebuffer(), beyond).width() > 4, 30000);

    QInputMethodEvent committing(QString(), {});
    committing.setCommitString(QStringLiteral("你好"));
    QCoreApplication::sendEvent(panel, &committing);
    EXPECT_EQ(box->Text(), L"Hello你好");
    EXPECT_TRUE(box->PreEdit().empty());
    // The commit joins the typing's merged step; undo takes it back, redo brings it again.
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Insert Text"));
    ASSERT_TRUE(editor->UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(box->Text().find(L"你好"), std::wstring::npos) << "undo takes the committed text back";
    ASSERT_TRUE(editor->RedoFromMenu()) << "Edit > Redo";
    EXPECT_EQ(box->Text(), L"Hello你好");

    // A drag on empty canvas: paragraph text over the dragged rectangle.
    const QPoint from = m.ToView(-250, 170).toPoint();
    const QPoint to = m.ToView(-150, 140).toPoint();
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_TRUE(UserClick(view, m.ToView(250, -150).toPoint())) << "the click reaches the view";
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_FALSE(box->IsEditingMode()) << "a click beside the edited box ends the editing";
    const std::size_t before = model->Composition()->Layers().size();
    ASSERT_TRUE(UserDrag(view, from, to, 4)) << "the drag reaches the view";
    ASSERT_EQ(model->Composition()->Layers().size(), before + 1);
    const auto paragraph = std::dynamic_pointer_cast<TextLayer>(model->Composition()->Layers().At(0));
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->Text()->Mode(), TextBox::TextMode_Paragraph);
    EXPECT_NEAR(paragraph->Text()->Width(), 100.0f, 3.0f / m.scale + 1.0f);
    EXPECT_NEAR(paragraph->Text()->Height(), 30.0f, 3.0f / m.scale + 1.0f);
    EXPECT_EQ(view->DroppedInputErrors(), 0);
}
