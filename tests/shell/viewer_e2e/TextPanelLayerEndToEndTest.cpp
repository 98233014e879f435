// The Text panel with a text layer selected and not being edited, in the real main window, end
// to end by mouse and keys alone: a white "Hello" is picked in the viewer with the selection
// tool; a colour chosen in the font colour swatch's dialog, a drag on the size box and a new
// family chosen in the family box each change the whole text in one undo step. The new family
// shows its regular face ("Book" for the DejaVu families), not the first face of its sorted list
// ("Bold"). The viewer's read-back shows the text in the chosen colour (within 12 levels a
// channel), taller after the size step; Ctrl+Z three times brings back white "Hello" at 48.

#include "TextLayerProject.h"
#include "ViewerE2EFixture.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "shell/TimelineFollowerPanel.h"
#include "shell/docking/Tab.h"
#include "text/TextPanelWidget.h"

#include "support/ModalDialogAnswer.h"
#include "support/TempFolder.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QUndoStack>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

const Point3 kTextAt{-170, 110, 0};
const QColor kChosen(255, 128, 0);
constexpr int kTolerance = 12;

QString WriteProject(zdtest::TempFolder& folder, qvtl::QvID& shotId, qvtl::QvID& textId)
{
    return WriteTextLayerProject(folder, QStringLiteral("layer.zavpx"), L"Hello", KespColor(1, 1, 1, 1, false), kTextAt,
                                 shotId, textId);
}

// The text's pixels over the black shot: bright, not the red plane.
bool IsText(const QColor& c) { return c.red() + c.green() + c.blue() > 200 && !(c.red() > 150 && c.green() < 60); }
bool IsWhite(const QColor& c)
{
    return c.red() > 255 - kTolerance && c.green() > 255 - kTolerance && c.blue() > 255 - kTolerance;
}
bool IsChosen(const QColor& c)
{
    return std::abs(c.red() - kChosen.red()) <= kTolerance && std::abs(c.green() - kChosen.green()) <= kTolerance
        && std::abs(c.blue() - kChosen.blue()) <= kTolerance;
}

int Count(const QImage& image, const QRect& within, bool (*is)(const QColor&))
{
    int count = 0;
    const QRect area = within.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += is(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

std::vector<std::shared_ptr<TextToken>> Characters(const TextBox& box)
{
    std::vector<std::shared_ptr<TextToken>> chars;
    for (auto t = box.Tokens().Head(); t; t = t->Next())
        if (t->IsCharacter())
            chars.push_back(t);
    return chars;
}

} // namespace

TEST(TextPanelLayerEndToEnd, ColourSizeAndFamilyChangeTheWholeTextOfTheSelectedLayer)
{
    zdtest::TempFolder folder;
    qvtl::QvID shotId = qvtl::QvID::Null();
    qvtl::QvID textId = qvtl::QvID::Null();
    const QString path = WriteProject(folder, shotId, textId);
    Editor editor;
    DazezovScreen* screen = nullptr;
    const ShownShot shown = ShowFixtureShot(editor, path, shotId, screen);
    ASSERT_TRUE(shown.view && shown.model);
    viewer::OpenGLView* view = shown.view;
    const auto layer = std::dynamic_pointer_cast<TextLayer>(shown.model->Composition()->Layers().GetByID(textId));
    ASSERT_TRUE(layer);
    const auto box = layer->Text();
    QApplication::setActiveWindow(editor.window.get());

    // The Text panel, brought to the front of its tabs by a click on its tab.
    auto* textPanel = dynamic_cast<TimelineFollowerPanel*>(screen->PanelManager().Panel(common::PanelTypeText));
    ASSERT_TRUE(textPanel);
    for (Tab* tab : editor.window->findChildren<Tab*>())
        if (tab->Panel() == textPanel && tab->isVisible())
            QTest::mouseClick(tab, Qt::LeftButton);
    auto* panel = qobject_cast<common::TextPanelWidget*>(textPanel->Content());
    ASSERT_TRUE(panel);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 10000);

    QImage image;
    ViewMapping m;
    ASSERT_NO_FATAL_FAILURE(WaitForRedPlane(view, image, m));
    // Within the shot's frame, clear of the view's grey surround.
    const QRect shotFrame = QRectF(m.ToView(-318, 178), m.ToView(318, -178)).normalized().toAlignedRect();
    const QRect near = QRectF(m.ToView(kTextAt.x - 40, kTextAt.y + 80), m.ToView(kTextAt.x + 260, kTextAt.y - 60))
                           .normalized()
                           .toAlignedRect()
                           .intersected(shotFrame);
    QTRY_VERIFY_WITH_TIMEOUT(Count(image = view->grabFramebuffer(), near, IsWhite) > 30, 30000);
    const QRect hello = ColourInk(image, near, IsText);

    // The layer picked with the selection tool (the viewer's default): no caret in its text.
    ASSERT_TRUE(UserClick(view, hello.center())) << "the click reaches the view";
    QTRY_VERIFY_WITH_TIMEOUT(panel->CurrentTextBox() == box, 5000);
    ASSERT_FALSE(box->IsEditingMode());
    ASSERT_FALSE(box->HasSelection());

    auto* colour = panel->findChild<QWidget*>(QStringLiteral("fontColor"));
    auto* size = panel->findChild<QSpinBox*>(QStringLiteral("spinBoxFontSize"));
    auto* family = panel->findChild<QComboBox*>(QStringLiteral("comboBoxFontFamily"));
    auto* face = panel->findChild<QComboBox*>(QStringLiteral("comboBoxFontStyle"));
    ASSERT_TRUE(colour && size && family && face);
    EXPECT_EQ(size->value(), 48);
    EXPECT_EQ(family->currentText(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(face->currentText(), QStringLiteral("Book"));
    QUndoStack* undo = editor.Undo();
    const int entries = undo->count();

    // The colour: the swatch's dialog, its HTML field typed, then its OK button clicked.
    bool answered = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&answered, &poll] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        for (auto* field : dialog->findChildren<QLineEdit*>()) {
            if (qobject_cast<QAbstractSpinBox*>(field->parentWidget()) || !field->isVisible())
                continue;
            QApplication::setActiveWindow(dialog);
            EXPECT_TRUE(zdtest::TypeIntoField(field, kChosen.name(), Qt::Key_Tab)) << "the HTML text";
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QAbstractButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        answered = ok != nullptr;
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll.start();
    QTest::mouseClick(colour, Qt::LeftButton);
    ASSERT_TRUE(answered) << "the colour dialog";
    ASSERT_EQ(undo->count(), entries + 1) << "the colour is one step";
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Set Text Format"));
    const auto chars = Characters(*box);
    ASSERT_EQ(chars.size(), 5u);
    for (const auto& c : chars) {
        const KespColor& k = c->Format()->Color();
        EXPECT_NEAR(k.R(false), 1.0, 0.01);
        EXPECT_NEAR(k.G(false), 128 / 255.0, 0.01);
        EXPECT_NEAR(k.B(false), 0.0, 0.01);
    }

    // The size: a drag on the size box, one pixel a step, 48 to 72.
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
    ASSERT_EQ(undo->count(), entries + 2) << "the drag is one step";
    for (const auto& c : chars)
        EXPECT_EQ(c->Format()->Size(), 72);

    // The family: its box opened by a click, "DejaVu Serif" clicked in the list.
    QTest::mouseClick(family, Qt::LeftButton);
    QAbstractItemView* list = family->view();
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 5000);
    const int row = family->findText(QStringLiteral("DejaVu Serif"));
    ASSERT_GE(row, 0);
    // The open list shows the families it holds at once: the row lies in view, to be clicked.
    ASSERT_TRUE(list->viewport()->rect().contains(list->visualRect(family->model()->index(row, 0)).center()))
        << "the family's row in view";
    // The list takes no release within a double-click time of its opening.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    const QRect item = list->visualRect(family->model()->index(row, 0));
    ASSERT_TRUE(UserClick(list->viewport(), item.center())) << "the click reaches the list";
    QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 5000);
    EXPECT_EQ(family->currentText(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(face->currentText(), QStringLiteral("Book")) << "the family's regular face";
    ASSERT_EQ(undo->count(), entries + 3) << "the family is one step";
    for (const auto& c : chars) {
        EXPECT_EQ(c->Format()->FamilyName(), L"DejaVu Serif");
        EXPECT_EQ(c->Format()->FaceKey(), L"Book");
    }

    // The read-back, of the text alone: a click on empty canvas takes the selection's outline
    // and handles off the picture. The text is in the chosen colour, no white is left, and it
    // is taller than before.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QPoint empty = m.ToView(220, -150).toPoint();
    ASSERT_TRUE(UserClick(view, empty)) << "the click reaches the view";
    QTRY_VERIFY_WITH_TIMEOUT(shown.model->Selection().value(1506).isEmpty(), 5000);
    const QRect wide = near.adjusted(0, -40, 120, 40).intersected(shotFrame);
    QTRY_VERIFY_WITH_TIMEOUT(
        Count(image = view->grabFramebuffer(), wide, IsChosen) > 40 && Count(image, wide, IsWhite) == 0, 30000);
    EXPECT_GT(ColourInk(image, wide, IsText).height(), hello.height() + 8) << "the larger text is taller";

    // Three undo steps from the Edit menu give back white "Hello" at 48 in its first family. (A
    // key sent to the window goes where the focus is and reaches the window's shortcuts only while
    // the window is active, both of which the colour dialog's closing leaves to the X server.)
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo, step " << i + 1;
    EXPECT_EQ(undo->index(), entries);
    for (const auto& c : chars) {
        EXPECT_EQ(c->Format()->Size(), 48);
        EXPECT_EQ(c->Format()->FamilyName(), L"DejaVu Sans");
        EXPECT_NEAR(c->Format()->Color().B(false), 1.0, 0.01);
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        Count(image = view->grabFramebuffer(), wide, IsChosen) == 0 && Count(image, wide, IsWhite) > 30, 30000);
}
