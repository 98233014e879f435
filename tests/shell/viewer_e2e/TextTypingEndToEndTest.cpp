// Typing a new text layer in the real main window, end to end, by mouse and keys alone: the
// keys go to the window as the window system delivers them (to the keyboard focus, application
// shortcuts on the way). A text layer made by the shot panel's "New Layer" > "Text", and one
// made by a click of the viewer's text tool, each show a blinking caret at once; letters, Space,
// Backspace, Delete, Return and the caret keys then edit the text, with none of the shortcuts on
// those keys firing (Space plays, Delete removes layers, the arrows step frames).

#include "ViewerE2EFixture.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/zelk/PluginManager.h"
#include "viewer/tools/ToolMode.h"

#include "support/TempFolder.h"

#include <QScreen>
#include <QToolButton>
#include <QUndoStack>
#include <QWindow>

#include <functional>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

// White, or white drawn over the red plane: the caret (the shot holds no other such pixels; the
// text box's frame is blue).
bool IsCaretWhite(const QColor& c) { return c.green() > 150 && c.blue() > 150 && std::abs(c.green() - c.blue()) < 30; }

/// One key pressed and released on the window, as the window system hands it over.
void Press(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window, key, modifiers);
}

/// The characters typed one key at a time on the window.
void Type(QWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

/// What the window system shows of the view: the window's pixels as the X server holds them,
/// without asking the view to paint.
QImage OnScreen(viewer::OpenGLView* view)
{
    QWidget* window = view->window();
    const QPoint at = view->mapTo(window, QPoint(0, 0));
    return window->windowHandle()
        ->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), view->width(), view->height())
        .toImage();
}

/// Whether the screen shows white within `area` of the view at some moment, and none at another,
/// over a little more than two blink cycles: a blinking caret (the shot holds no white).
bool ShowsBlinkingCaret(viewer::OpenGLView* view, const QRect& area)
{
    bool shown = false;
    bool hidden = false;
    for (int i = 0; i < 24 && !(shown && hidden); ++i) {
        (ColourInk(OnScreen(view), area, IsCaretWhite).isEmpty() ? hidden : shown) = true;
        QTest::qWait(100);
    }
    return shown && hidden;
}

struct Start {
    const char* what;
    /// Makes the text layer by the user's input; `at` receives where in the view it lies.
    std::function<void(Editor&, DazezovScreen*, const qvtl::QvID& shot, viewer::OpenGLView*, const ViewMapping&,
                       QPoint& at)>
        make;
};

QToolButton* VisibleButton(QWidget* within, const QString& name)
{
    for (auto* button : within->findChildren<QToolButton*>(name))
        if (button->isVisible() && button->isEnabled())
            return button;
    return nullptr;
}

const Start kStarts[] = {
    {"New Layer > Text in the shot panel",
     [](Editor&, DazezovScreen* screen, const qvtl::QvID& shot, viewer::OpenGLView*, const ViewMapping& m, QPoint& at) {
         QWidget* shotPanel = screen->PanelManager().PanelByID(shot);
         ASSERT_TRUE(shotPanel);
         // The user works in the shot's panel: a click on its layer list first.
         auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
         ASSERT_TRUE(tree);
         QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(20, tree->viewport()->height() - 5));
         QToolButton* newLayer = VisibleButton(shotPanel, QStringLiteral("toolButtonNewLayer"));
         ASSERT_TRUE(newLayer);
         ASSERT_TRUE(PickFromMenus([newLayer] { QTest::mouseClick(newLayer, Qt::LeftButton); }, {"Text"}));
         at = m.ToView(0, 0).toPoint(); // a new layer's text stands at the shot's centre
     }},
    {"a click of the viewer's text tool",
     [](Editor& editor, DazezovScreen*, const qvtl::QvID&, viewer::OpenGLView* view, const ViewMapping& m, QPoint& at) {
         QToolButton* textTool = VisibleButton(editor.window.get(), QStringLiteral("toolButtonText"));
         ASSERT_TRUE(textTool);
         QTest::mouseClick(textTool, Qt::LeftButton);
         ASSERT_EQ(view->CurrentToolMode()->Mode(), 1003);
         at = m.ToView(-200, -110).toPoint();
         ASSERT_TRUE(UserClick(view, at)) << "the click reaches the view";
     }},
};

} // namespace

// The third run makes the text while the effect runtime still loads its plug-ins, during
// which the caret is not redrawn; it blinks once they have loaded.
TEST(TextTypingEndToEnd, ANewTextLayerShowsACaretAndTakesTheKeysTypedInTheWindow)
{
    const struct {
        const Start& start;
        bool pluginsLoading;
    } runs[] = {{kStarts[0], false}, {kStarts[1], false}, {kStarts[0], true}};
    for (const auto& run : runs) {
        const Start& start = run.start;
        SCOPED_TRACE(start.what);
        SCOPED_TRACE(run.pluginsLoading ? "while the effect plug-ins load" : "plug-ins loaded");
        zdtest::TempFolder folder;
        qvtl::QvID shotId = qvtl::QvID::Null();
        QString path;
        {
            Editor writer;
            shotId = writer.NewRedPlaneShotProject().first->ID();
            path = folder.Path("typing.zavpx");
            ASSERT_TRUE(writer.window->SaveProjectToFile(path));
        }
        Editor editor;
        DazezovScreen* screen = nullptr;
        const ShownShot shown = ShowFixtureShot(editor, path, shotId, screen);
        ASSERT_TRUE(shown.view && shown.model);
        viewer::OpenGLView* view = shown.view;
        QImage image;
        ViewMapping m;
        ASSERT_NO_FATAL_FAILURE(WaitForRedPlane(view, image, m));
        QApplication::setActiveWindow(editor.window.get());
        QWindow* window = editor.window->windowHandle();
        ASSERT_TRUE(window);

        const auto shot = shown.model->Composition();
        const std::size_t layers = shot->Layers().size();
        const int playhead = shown.model->PlayheadFrame();
        QPoint at;
        const auto plugins = std::dynamic_pointer_cast<kesp::zelk::PluginManager>(editor.document->PluginManager());
        ASSERT_TRUE(plugins);
        plugins->SetLoading(run.pluginsLoading);
        ASSERT_NO_FATAL_FAILURE(start.make(editor, screen, shotId, view, m, at));
        if (run.pluginsLoading) {
            QTest::qWait(700);
            plugins->SetLoading(false);
        }
        ASSERT_EQ(shot->Layers().size(), layers + 1);
        const auto text = std::dynamic_pointer_cast<TextLayer>(shot->Layers().At(0));
        ASSERT_TRUE(text) << "the new text layer is on top";
        const auto box = text->Text();
        QTRY_VERIFY_WITH_TIMEOUT(box->IsEditingMode(), 5000);

        // The caret blinks where the text starts, before anything is typed.
        const QRect around(at - QPoint(30, 30), QSize(60, 60));
        EXPECT_TRUE(ShowsBlinkingCaret(view, around)) << "a blinking caret in the new text";

        QUndoStack* undo = editor.Undo();
        const int entries = undo->count();
        Type(window, QStringLiteral("Hello wrld"));
        EXPECT_EQ(box->Text(), L"Hello wrld");
        for (int i = 0; i < 3; ++i)
            Press(window, Qt::Key_Left);
        Type(window, QStringLiteral("o"));
        EXPECT_EQ(box->Text(), L"Hello world");
        Press(window, Qt::Key_End);
        Press(window, Qt::Key_Backspace);
        EXPECT_EQ(box->Text(), L"Hello worl");
        Press(window, Qt::Key_Home);
        Press(window, Qt::Key_Delete);
        Press(window, Qt::Key_Right);
        Type(window, QStringLiteral(" "));
        EXPECT_EQ(box->Text(), L"e llo worl");
        Press(window, Qt::Key_End);
        Press(window, Qt::Key_Return);
        Type(window, QStringLiteral("d"));
        EXPECT_EQ(box->Text(), L"e llo worl\nd") << "Return starts a paragraph";

        EXPECT_EQ(shot->Layers().size(), layers + 1) << "no layer removed";
        EXPECT_EQ(shown.model->PlayheadFrame(), playhead) << "no frame stepped, nothing played";
        EXPECT_GT(undo->count(), entries);
        EXPECT_EQ(view->DroppedInputErrors(), 0);
    }
}
