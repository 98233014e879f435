// The context menu of a text box edited on the canvas: which entries it offers and enables for
// the box's mode, its selection, the X clipboard and a template's restriction; the conversion
// between point and paragraph text as one undo step (an all-zero box taking its laid-out text's
// extents, bottom below top); the properties' size applied only when it changed; cut and paste
// through the clipboard.

#include "ControlFixture.h"
#include "TextEditFixture.h"

#include "common/CommandProcessor.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "text/TextTools.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/textcontrols/TextEditContextMenu.h"
#include "viewer/textcontrols/TextEditControl.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using TokenPtr = std::shared_ptr<ledra::TextToken>;

namespace {

// Every test starts with "ab cd" in editing, laid out as six tokens: 0 paragraph, 1 a, 2 b, 3
// space, 4 c, 5 d. No popup is opened: a test builds the menu, finds an entry by its text and
// passes the action to Perform, so the exact wording of the entries matters here.
class TextEditContextMenuTest : public zdtest::TextEditFixture<zdtest::ControlFixture> {
protected:
    void SetUp() override
    {
        // The order matters: the control is created for the layer that AddText made, and the menu
        // is then taken from that control.
        ControlFixture::SetUp();
        AddText(L"ab cd");
        StartEditing();
        menu = std::dynamic_pointer_cast<TextEditContextMenu>(control->contextMenuObject());
        ASSERT_TRUE(menu);
        EXPECT_EQ(control->contextMenuObject(), menu) << "one menu for the control's life";
    }

    // Both ends of the selection are included: tokens 1 and 2 are "ab". The caret goes after b, at
    // the selection's end.
    void SelectFirstWord()
    {
        box()->SetSelectionStart(Token(1));
        box()->SetSelectionEnd(Token(2));
        box()->SetCursor(Token(2), 0);
    }
    /// The entries' texts, a disabled one in brackets.
    static QStringList Entries(const QMenu& m)
    {
        QStringList out;
        for (const QAction* action : m.actions()) {
            if (!action->isSeparator())
                out << (action->isEnabled() ? action->text() : "[" + action->text() + "]");
        }
        return out;
    }
    // Compares the whole text and returns null when no entry bears it. A disabled entry is found
    // like an enabled one.
    static const QAction* Entry(const QMenu& m, const QString& text)
    {
        for (const QAction* action : m.actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    std::shared_ptr<TextEditContextMenu> menu;
};

TEST_F(TextEditContextMenuTest, EntriesFollowTheSelectionTheClipboardTheModeAndTheRestriction)
{
    // Tokens puts only the token format on the clipboard, without plain text, so that row shows
    // that Paste does not depend on text being there.
    enum Clip { Empty, Plain, Tokens };
    struct Case {
        const char* what;
        int mode;
        bool selection;
        Clip clipboard;
        bool restricted;
        QStringList entries;
    };
    // The lists are compared whole and in order. Without a selection Cut and Copy are disabled,
    // and an empty clipboard disables Paste. The restriction works differently: in the last row
    // the conversion and Properties are absent, not disabled, although the box is in paragraph
    // mode.
    const Case cases[] = {
        {"point text, nothing selected, an empty clipboard",
         0,
         false,
         Empty,
         false,
         {"[Cut]", "[Copy]", "[Paste]", "Convert to Paragraph Text"}},
        {"point text, a selection, plain text",
         0,
         true,
         Plain,
         false,
         {"Cut", "Copy", "Paste", "Convert to Paragraph Text"}},
        {"paragraph text, nothing selected, tokens",
         1,
         false,
         Tokens,
         false,
         {"[Cut]", "[Copy]", "Paste", "Convert to Point Text", "Properties"}},
        {"a template's paragraph text through an asset clip", 1, true, Plain, true, {"Cut", "Copy", "Paste"}},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Case& c : cases) {
        // All rows share one box, so mode and selection are set anew each time; otherwise the
        // second row's selection would still enable Cut and Copy in the third.
        box()->SetMode(c.mode);
        box()->ClearSelection();
        if (c.selection)
            SelectFirstWord();
        if (c.clipboard == Empty) {
            clipboard->clear();
        } else if (c.clipboard == Plain) {
            clipboard->setText(QStringLiteral("pasted"));
        } else {
            // Not deleted here, because setMimeData hands the object over to the clipboard.
            auto* data = new QMimeData;
            // The content is a dummy: this row checks that Paste is enabled but does not paste.
            data->setData(kesp::ui::common::TextTools::TokensMimeType(), QByteArray("x"));
            clipboard->setMimeData(data);
        }
        menu->SetRestricted(c.restricted);
        EXPECT_EQ(Entries(*menu->BuildMenu()), c.entries) << c.what;
    }
}

TEST_F(TextEditContextMenuTest, ConvertingIsOneStepAndAnAllZeroBoxTakesItsLaidOutExtents)
{
    struct Case {
        const char* what;
        bool zero;
    };
    for (const Case& c : {Case{"an all-zero box", true}, Case{"a box with extents", false}}) {
        SCOPED_TRACE(c.what);
        box()->SetMode(ledra::TextBox::TextMode_Point);
        // In the order min x, min y, max x, max y.
        const float old[4] = {c.zero ? 0.0f : -10.0f, c.zero ? 0.0f : -80.0f, c.zero ? 0.0f : 300.0f,
                              c.zero ? 0.0f : 20.0f};
        box()->SetMinX(old[0]);
        box()->SetMinY(old[1]);
        box()->SetMaxX(old[2]);
        box()->SetMaxY(old[3]);
        QPointF min;
        QPointF max;
        // Measured before the conversion, while the box is still in point mode; these are the
        // extents an all-zero box must take.
        ASSERT_TRUE(document->TextData()->GetTextBoundingBox(box().get(), min, max));
        ASSERT_LT(min.y(), max.y());
        // The index is compared, not the count, because an undone command stays on the stack. If
        // the first turn starts at index n, it ends at n again but with n + 1 commands; the second
        // turn's push then replaces the undone one, so the count would not grow.
        const int entries = Stack().index();

        const auto built = menu->BuildMenu();
        menu->Perform(Entry(*built, QStringLiteral("Convert to Paragraph Text")));
        ASSERT_EQ(Stack().index(), entries + 1);
        EXPECT_EQ(Stack().text(Stack().index() - 1), QStringLiteral("Convert Text Box Mode"));
        EXPECT_EQ(box()->Mode(), ledra::TextBox::TextMode_Paragraph);
        if (c.zero) {
            EXPECT_FLOAT_EQ(box()->MinX(), float(min.x()));
            EXPECT_FLOAT_EQ(box()->MaxX(), float(max.x()));
            EXPECT_FLOAT_EQ(box()->MinY(), float(min.y())) << "the bottom edge is the smaller y";
            EXPECT_FLOAT_EQ(box()->MaxY(), float(max.y()));
        } else {
            // Compared exactly: extents that were already set must come through untouched,
            // whatever the text measures.
            EXPECT_EQ(box()->MinX(), old[0]);
            EXPECT_EQ(box()->MinY(), old[1]);
            EXPECT_EQ(box()->MaxX(), old[2]);
            EXPECT_EQ(box()->MaxY(), old[3]);
        }
        EXPECT_LT(box()->MinY(), box()->MaxY());

        Stack().undo();
        EXPECT_EQ(box()->Mode(), ledra::TextBox::TextMode_Point) << "undo restores the mode";

        // And back: the paragraph box offers the other conversion.
        box()->SetMode(ledra::TextBox::TextMode_Paragraph);
        // Built again because the first menu was made for point mode and offers the opposite
        // conversion.
        const auto again = menu->BuildMenu();
        ASSERT_TRUE(Entry(*again, QStringLiteral("Convert to Point Text")));
        menu->Perform(Entry(*again, QStringLiteral("Convert to Point Text")));
        EXPECT_EQ(box()->Mode(), ledra::TextBox::TextMode_Point);
        Stack().undo();
        EXPECT_EQ(box()->Mode(), ledra::TextBox::TextMode_Paragraph);
    }
}

TEST_F(TextEditContextMenuTest, APropertiesSizeIsOneStepOnlyWhenItChanged)
{
    // The box spans x 0 to 200 and y -100 to 0, so its size is 200 by 100, the very size applied
    // first.
    box()->SetMode(ledra::TextBox::TextMode_Paragraph);
    box()->SetMinX(0);
    box()->SetMaxX(200);
    box()->SetMinY(-100);
    box()->SetMaxY(0);
    const int entries = Stack().count();
    menu->ApplySize(200.0f, 100.0f);
    // This width is off by about 1e-4, which is more than 1e-5 in itself but only about 5e-7 of
    // 200. The tolerance therefore has to be relative to the size for this call to record nothing.
    menu->ApplySize(200.0001f, 100.0f);
    EXPECT_EQ(Stack().count(), entries) << "the same size within 1e-5 records nothing";
    menu->ApplySize(250.0f, 100.0f);
    ASSERT_EQ(Stack().count(), entries + 1);
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Edit Text Box"));
    EXPECT_FLOAT_EQ(box()->Width(), 250.0f);
    Stack().undo();
    EXPECT_FLOAT_EQ(box()->Width(), 200.0f);
}

TEST_F(TextEditContextMenuTest, CutAndPasteGoThroughTheClipboard)
{
    SelectFirstWord();
    const int entries = Stack().count();
    // The result of BuildMenu lives until the end of the whole statement, so the action found in
    // it can still be used inside Perform.
    menu->Perform(Entry(*menu->BuildMenu(), QStringLiteral("Cut")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ab"));
    EXPECT_EQ(box()->Text(), L" cd");
    ASSERT_EQ(Stack().count(), entries + 1);
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Cut Text"));

    // Pasting at the end gives " cdab"; at the start it would give "ab cd" again, which looks as
    // if nothing had been cut.
    box()->SetCursor(box()->Tokens().Tail(), 0);
    menu->Perform(Entry(*menu->BuildMenu(), QStringLiteral("Paste")));
    EXPECT_EQ(box()->Text(), L" cdab");

    // A disabled entry does nothing: no selection, no cut.
    box()->ClearSelection();
    // Perform is called directly with the disabled action, so no popup stands in between to keep
    // the entry from being chosen.
    const auto built = menu->BuildMenu();
    const int before = Stack().count();
    menu->Perform(Entry(*built, QStringLiteral("Cut")));
    EXPECT_EQ(Stack().count(), before);
    EXPECT_EQ(box()->Text(), L" cdab");
}

} // namespace
