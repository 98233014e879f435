// The Text panel in the real main window, end to end: a shot holding "Hello World" in green;
// in the viewer the last word is selected with Shift+Ctrl+Left and the docked panel shows its
// format; a mouse drag on the size box, the Underline button and an added (red) outline are one
// undo step each; once the editing is left, the viewer's read-back shows the word larger,
// underlined and outlined; Ctrl+Z three times brings back the first picture and what the panel
// showed.

#include "TextLayerProject.h"
#include "ViewerE2EFixture.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "shell/TimelineFollowerPanel.h"
#include "text/TextPanelWidget.h"
#include "viewer/tools/ToolMode.h"

#include "support/TempFolder.h"

#include <QMouseEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QUndoStack>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

const Point3 kTextAt{-60, 110, 0};

QString WriteProject(zdtest::TempFolder& folder, qvtl::QvID& shotId, qvtl::QvID& textId)
{
    return WriteTextLayerProject(folder, QStringLiteral("panel.zavpx"), L"Hello World", KespColor(0, 1, 0, 1, false),
                                 kTextAt, shotId, textId);
}

bool IsGreen(const QColor& c) { return c.green() > 100 && c.red() < 90; }
bool IsRed(const QColor& c) { return c.red() > 150 && c.green() < 90; }

QRect Ink(const QImage& image, const QRect& within, bool (*is)(const QColor&)) { return ColourInk(image, within, is); }

// Fill, outline or their blend at an edge, over the black shot.
bool IsInk(const QColor& c) { return c.red() + c.green() > 100 && c.blue() < 80; }

/// The longest run of text pixels (fill or outline) in one row of the area.
int LongestInkRun(const QImage& image, const QRect& within)
{
    int best = 0;
    const QRect area = within.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            run = IsInk(image.pixelColor(x, y)) ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

/// Pixels whose channels differ by more than `tolerance` somewhere.
int Differing(const QImage& a, const QImage& b, const QRect& within, int tolerance)
{
    int count = 0;
    const QRect area = within.intersected(a.rect()).intersected(b.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance
                || std::abs(p.blue() - q.blue()) > tolerance)
                ++count;
        }
    return count;
}

} // namespace

TEST(TextPanelEndToEnd, ScrubUnderlineAndOutlineTheSelectedWord)
{
    zdtest::TempFolder folder;
    qvtl::QvID shotId = qvtl::QvID::Null();
    qvtl::QvID textId = qvtl::QvID::Null();
    const QString path = WriteProject(folder, shotId, textId);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, shotId);
    ASSERT_TRUE(screen);
    const ShownShot shown = ShowShotInViewer(editor, screen, shotId);
    ASSERT_TRUE(shown.view && shown.model);
    viewer::OpenGLView* view = shown.view;
    const auto layer = std::dynamic_pointer_cast<TextLayer>(shown.model->Composition()->Layers().GetByID(textId));
    ASSERT_TRUE(layer);
    const auto box = layer->Text();

    // The Text panel, docked beside the media panel, brought to the front of its tabs.
    auto* textPanel = dynamic_cast<TimelineFollowerPanel*>(screen->PanelManager().Panel(common::PanelTypeText));
    ASSERT_TRUE(textPanel);
    editor.model->PostPanelChange(textPanel->ID(), WindowSystemModel::FieldCurrentPanel);
    auto* panel = qobject_cast<common::TextPanelWidget*>(textPanel->Content());
    ASSERT_TRUE(panel);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 10000);

    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    QImage first;
    QTRY_VERIFY_WITH_TIMEOUT(!Ink(first = view->grabFramebuffer(), first.rect(), IsGreen).isEmpty(), 60000);
    const QRect hello = Ink(first, first.rect(), IsGreen);
    // Around the text, clear of the red plane below it.
    const QRect area = hello.adjusted(-80, -40, 200, 30);
    ASSERT_TRUE(Ink(first, area, IsRed).isEmpty()) << "the plane lies apart";

    // A double click on the text starts editing it; End, then Shift+Ctrl+Left picks "World".
    QApplication::setActiveWindow(editor.window.get());
    const QPoint at = hello.center();
    ASSERT_TRUE(UserDoubleClick(view, at)) << "the double click reaches the view";
    ASSERT_TRUE(box->IsEditingMode());
    QTRY_VERIFY_WITH_TIMEOUT(ViewerHasTheKeys(view), 5000);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_TRUE(box->HasSelection());
    std::wstring selected;
    for (auto t = box->SelectionStart(true); t; t = t->Next()) {
        if (t->IsCharacter())
            selected += wchar_t(t->CodePoint());
        if (t == box->SelectionEnd(true))
            break;
    }
    EXPECT_EQ(selected, L"World");

    ASSERT_EQ(panel->CurrentTextBox(), box);
    auto* size = panel->findChild<QSpinBox*>(QStringLiteral("spinBoxFontSize"));
    auto* underline = panel->findChild<QToolButton*>(QStringLiteral("toolButtonUnderline"));
    auto* addOutline = panel->findChild<QToolButton*>(QStringLiteral("toolButtonAddOutline"));
    ASSERT_TRUE(size && underline && addOutline);
    EXPECT_EQ(size->value(), 48);
    EXPECT_FALSE(underline->isChecked());

    QUndoStack* undo = editor.Undo();
    const int entries = undo->count();
    // A drag on the size box: one pixel a step, 48 to 72.
    const QPoint start(6, size->height() / 2);
    QTest::mousePress(size, Qt::LeftButton, Qt::NoModifier, start);
    for (int dx = 2; dx <= 24; dx += 2) {
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)),
                         QPointF(size->mapToGlobal(start + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(size, &move);
    }
    QTest::mouseRelease(size, Qt::LeftButton, Qt::NoModifier, start + QPoint(24, 0));
    EXPECT_EQ(size->value(), 72);
    ASSERT_EQ(undo->count(), entries + 1) << "the drag is one step";
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Set Text Format"));

    QTest::mouseClick(underline, Qt::LeftButton);
    ASSERT_EQ(undo->count(), entries + 2);
    QTest::mouseClick(addOutline, Qt::LeftButton);
    ASSERT_EQ(undo->count(), entries + 3);

    std::vector<std::shared_ptr<TextToken>> chars;
    for (auto t = box->Tokens().Head(); t; t = t->Next())
        if (t->IsCharacter())
            chars.push_back(t);
    ASSERT_EQ(chars.size(), 11u);
    EXPECT_EQ(chars[0]->Format()->Size(), 48);
    EXPECT_EQ(chars[6]->Format()->Size(), 72);
    EXPECT_TRUE(chars[10]->Format()->Underline());
    ASSERT_EQ(chars[10]->Format()->Outlines().size(), 1u);

    // The read-backs are of the text alone, as the first one: Escape clears the selection,
    // which ends the editing, and the selection tool takes the text tool's frame, selection,
    // caret and outline off the picture.
    ASSERT_TRUE(ClickViewerForKeys(view)) << "a click on the viewer's playback bar gives the viewer the keys";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!box->IsEditingMode() && shown.model->Selection().value(1506).isEmpty(), 5000);
    // The selection tool button of the view's own viewer.
    QToolButton* pointer = nullptr;
    viewer::ViewerPanelWidget* viewerPanel = ViewerPanelOf(view);
    ASSERT_TRUE(viewerPanel);
    for (auto* button : viewerPanel->findChildren<QToolButton*>(QStringLiteral("toolButtonPointer")))
        if (button->isVisible() && button->isEnabled())
            pointer = button;
    ASSERT_TRUE(pointer) << "the viewer's selection tool button";
    QTest::mouseClick(pointer, Qt::LeftButton);
    ASSERT_EQ(view->CurrentToolMode()->Mode(), viewer::ToolModeSelection);

    // The read-back: "World" larger, with a long underline and red outline ink around it.
    QImage edited;
    QTRY_VERIFY_WITH_TIMEOUT(Ink(edited = view->grabFramebuffer(), area, IsRed).width() > 40, 30000);
    QTest::qWait(200);
    edited = view->grabFramebuffer();
    // The outline is drawn over the fill (stroke location 0), so the word is measured by its
    // fill and outline together.
    const QRect inkAfter = Ink(edited, area, IsInk);
    EXPECT_GT(inkAfter.height(), hello.height() + 8) << "the larger word is taller";
    EXPECT_GT(inkAfter.width(), hello.width() + 20);
    const QRect redInk = Ink(edited, area, IsRed);
    EXPECT_GT(redInk.left(), hello.left() + hello.width() / 3) << "only the selected word is outlined";
    // About the baseline (the bottom of the unchanged "He") the underline runs across the whole
    // word; the letters alone meet it only in places.
    const QRect he = Ink(edited, QRect(hello.left(), area.top(), hello.width() / 5, area.height()), IsGreen);
    const QRect baseline(redInk.left() - 4, he.bottom() - 3, redInk.width() + 8, 10);
    EXPECT_GT(LongestInkRun(edited, baseline), redInk.width() * 8 / 10) << "an underline across the word";
    EXPECT_LT(LongestInkRun(first, baseline), redInk.width() / 4) << "no line there before";

    // Three undo steps give back the first picture and, once the layer is picked again, what
    // the panel showed for the word.
    ASSERT_TRUE(ClickViewerForKeys(view)) << "a click on the viewer's playback bar gives the viewer the keys";
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo->index(), entries);
    EXPECT_EQ(chars[6]->Format()->Size(), 48);
    QImage back;
    QTRY_VERIFY_WITH_TIMEOUT(Differing(back = view->grabFramebuffer(), first, area, 24) < 20, 30000);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_TRUE(UserClick(view, at)) << "the click reaches the view";
    QTRY_VERIFY_WITH_TIMEOUT(panel->CurrentTextBox() == box, 5000);
    EXPECT_EQ(size->value(), 48);
    EXPECT_FALSE(underline->isChecked());
}
