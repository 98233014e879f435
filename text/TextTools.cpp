/*
 * Edits a text box held as a linked list of tokens, for typing, caret movement, selection,
 * clipboard and format changes. The caret is a token and stands just after it, while a selection
 * is an inclusive run of tokens, so a selection that begins at a caret begins with that token's
 * next. Movement methods find their stop through ParagraphBoundaryFinder or take it from the
 * caller, then set caret and selection directly on the box and notify. Insertions and deletions
 * gather tokens and push a command instead. Typed text takes its format from one static typing
 * format shared by every box, which SyncTypingFormat refreshes from the timeline model.
 */
#include "text/TextTools.h"

#include "common/CommandProcessor.h"
#include "common/CommonModel.h"
#include "common/CommonModelCmd.h"
#include "common/NewTextFormatCopy.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "text/commands/TextParagraphCmd.h"
#include "text/commands/TextTokenCmd.h"

#include <QColor>
#include <QCoreApplication>
#include <QDataStream>
#include <QStringList>

#include <algorithm>
#include <unordered_map>

namespace kesp::ui::common {

namespace {

// Field number passed to NotifyTextBoxField. MoveToLineEdge and MoveVertically pass the same
// number as a literal, so the three must stay equal.
constexpr int kTextField = 3400;

// The branch is chosen at compile time by T; a type other than bool and int goes through the float
// conversion. A value that does not convert becomes false or zero rather than leaving the
// attribute as it was.
template <typename T>
T Converted(const QVariant& value)
{
    bool ok = false;
    if constexpr (std::is_same_v<T, bool>) {
        return value.canConvert<bool>() ? value.toBool() : false;
    } else if constexpr (std::is_same_v<T, int>) {
        const int v = value.toInt(&ok);
        return ok ? v : 0;
    } else {
        const float v = value.toFloat(&ok);
        return ok ? v : 0.0f;
    }
}

} // namespace

// A point-mode box takes its bounds from its laid-out text, so they are measured again here; in
// other modes the stored bounds stay. The notification is sent in both cases, and a null model
// skips just the measuring.
void TextTools::RefreshTextBox(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box)
{
    if (!box)
        return;
    const auto document = model ? model->Document() : nullptr;
    if (box->Mode() == ledra::TextBox::TextMode_Point && document && document->TextData()) {
        QPointF a;
        QPointF b;
        document->TextData()->GetTextBoundingBox(box.get(), a, b);
        // The two corners may come in either order, so each axis is sorted: x values 120 and 0
        // give MinX 0 and MaxX 120.
        box->SetMinX(static_cast<float>(std::min(a.x(), b.x())));
        box->SetMaxX(static_cast<float>(std::max(a.x(), b.x())));
        box->SetMinY(static_cast<float>(std::min(a.y(), b.y())));
        box->SetMaxY(static_cast<float>(std::max(a.y(), b.y())));
    }
    NotifyTextBoxField(model, box, kTextField);
}

// Changes the mode through a command that receives the old and new mode and bounds together. A box
// with some nonzero edge keeps its bounds; one whose four edges are zero has no frame yet and
// takes the measured text's box. If measuring fails, the new bounds stay zero like the old ones.
void TextTools::ConvertTextBoxMode(const std::shared_ptr<CommonModel>& model,
                                   const std::shared_ptr<ledra::TextBox>& box, int mode)
{
    if (!model || !box)
        return;
    using Bounds = SetTextParagraphModeCmd::Bounds;
    // The braces fill the struct by position, so this order must match the declaration of Bounds.
    const Bounds old{box->MinX(), box->MinY(), box->MaxX(), box->MaxY()};
    Bounds bounds = old;
    const auto zero = [](float v) { return v == 0.0f; }; // plus or minus zero
    if (zero(old.minX) && zero(old.minY) && zero(old.maxX) && zero(old.maxY)) {
        // The laid-out text's box; its lower edge, the smaller y, is MinY.
        const auto document = model->Document();
        const auto& data = document ? document->TextData() : nullptr;
        QPointF min;
        QPointF max;
        if (data && data->GetTextBoundingBox(box.get(), min, max)) {
            bounds.minX = static_cast<float>(std::min(min.x(), max.x()));
            bounds.maxX = static_cast<float>(std::max(min.x(), max.x()));
            bounds.minY = static_cast<float>(std::min(min.y(), max.y()));
            bounds.maxY = static_cast<float>(std::max(min.y(), max.y()));
        }
    }
    CommonModel::Push(model, new SetTextParagraphModeCmd(model, box, box->Mode(), mode, old, bounds));
}

// Formats are not changed in place, since other tokens may hold the same one. The token's
// attributes are copied to locals, the one named by the code is replaced, and the box is asked for
// a format with the full set. A missing box or format, or an unknown code, leaves the token
// untouched. The change is applied directly, without pushing a command.
void TextTools::SetTokenFormatField(const std::shared_ptr<ledra::TextBox>& box,
                                    const std::shared_ptr<ledra::TextToken>& token, int code, const QVariant& value)
{
    using Format = ledra::TextTokenFormat;
    const ledra::TextTokenFormatPtr format = token ? token->Format() : nullptr;
    if (!box || !format)
        return;
    std::wstring family = format->FamilyName();
    std::wstring face = format->FaceName();
    std::wstring key = format->FaceKey();
    int size = format->Size();
    ledra::KespColor colour = format->Color();
    std::vector<Format::Outline> outlines = format->Outlines();
    float characterSpacing = format->CharacterSpacing();
    float lineSpacing = format->LineSpacing();
    auto capitalization = format->Capitalization();
    auto script = format->Script();
    bool underline = format->Underline();
    bool strikethrough = format->Strikethrough();
    float verticalScale = format->VerticalScale();
    float horizontalScale = format->HorizontalScale();
    float baselineShift = format->BaselineShift();
    auto strokeLocation = format->GetStrokeLocation();
    switch (code) {
    case 0: {
        // Family, face and face key, or nothing at all.
        const QStringList names = value.toStringList();
        if (names.size() != 3)
            return;
        family = names[0].toStdWString();
        face = names[1].toStdWString();
        key = names[2].toStdWString();
        break;
    }
    case 1: size = Converted<int>(value); break;
    case 2: {
        const QColor c = value.value<QColor>();
        colour = ledra::KespColor(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()), false);
        break;
    }
    // A value that is not an outline list clears the outlines instead of keeping the old ones.
    case 3:
        outlines = value.canConvert<std::vector<Format::Outline>>() ? value.value<std::vector<Format::Outline>>()
                                                                    : std::vector<Format::Outline>();
        break;
    case 4: characterSpacing = Converted<float>(value); break;
    case 5: lineSpacing = Converted<float>(value); break;
    // An unconvertible value becomes the enumerator numbered 0; the same holds for the script and
    // stroke location codes.
    case 6: capitalization = static_cast<Format::CapitalizationType>(Converted<int>(value)); break;
    case 7: script = static_cast<Format::ScriptType>(Converted<int>(value)); break;
    case 8: underline = Converted<bool>(value); break;
    case 9: strikethrough = Converted<bool>(value); break;
    case 10: verticalScale = Converted<float>(value); break;
    case 11: horizontalScale = Converted<float>(value); break;
    case 12: baselineShift = Converted<float>(value); break;
    case 13: strokeLocation = static_cast<Format::StrokeLocation>(Converted<int>(value)); break;
    default: return;
    }
    token->SetFormat(box->TextFormat(family, face, key, size, colour, outlines, characterSpacing, lineSpacing,
                                     capitalization, script, underline, strikethrough, verticalScale, horizontalScale,
                                     baselineShift, strokeLocation));
}

namespace {

// ID of the format from which the typing format was last taken. SyncTypingFormat compares it with
// the model's current format to tell whether a new copy is needed. It is static, so it outlives
// individual boxes, just as the typing format does.
qvtl::QvID& TypingSource()
{
    static qvtl::QvID id = qvtl::QvID::Null();
    return id;
}

// The cast gives null both for a null model and for one that is not a timeline, and then
// justification 0 is used.
int CurrentJustificationOf(const std::shared_ptr<CommonModel>& model)
{
    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    return timeline ? timeline->CurrentJustification() : 0;
}

/// The box's own format with the attributes of `format`.
ledra::TextTokenFormatPtr OwnCopy(ledra::TextBox& box, const ledra::TextTokenFormat& format)
{
    return box.GetOrAddFormat(text::NewTextFormatCopy(format));
}

// Callers build the command with new and give it up here. Without a model there is nothing to run
// it, so it is deleted and the edit does not happen.
void Push(const std::shared_ptr<CommonModel>& model, AbstractCommand* command)
{
    if (model)
        CommonModel::Push(model, command);
    else
        delete command;
}

/// The tokens from `first` to `last` inclusive (by next links); empty when `last` is not reached.
TextTools::Tokens Run(const TextTools::TokenPtr& first, const TextTools::TokenPtr& last)
{
    TextTools::Tokens run;
    for (auto t = first; t; t = t->Next()) {
        run.push_back(t);
        if (t == last)
            return run;
    }
    // The list ended before `last` turned up, so `last` is null, lies before `first` or belongs to
    // another list. Returning the partial run would make a deletion take everything up to the end
    // of the text.
    return {};
}

// Counts from the head, which is 0; -1 stands for a null token or one not in this box. The walk is
// linear, and ExtendSelection uses the results to compare the order of tokens.
int PositionOf(const ledra::TextBox& box, const TextTools::TokenPtr& token)
{
    if (!token)
        return -1;
    int i = 0;
    for (auto t = box.Tokens().Head(); t; t = t->Next(), ++i)
        if (t == token)
            return i;
    return -1;
}

void Select(ledra::TextBox& box, const TextTools::TokenPtr& first, const TextTools::TokenPtr& last)
{
    box.SetSelectionStart(first);
    box.SetSelectionEnd(last);
}

} // namespace

// Keeps the caret out of the middle of a character built from several code points. For a paragraph
// token followed by "e" and a combining accent, a caret after "e" is at offset 2, which is no
// boundary; the next one is 3, and its entry is the accent token. The move is thus forward, to the
// end of the cluster.
TextTools::TokenPtr TextTools::SnapToGrapheme(const std::shared_ptr<ledra::TextBox>& box, const TokenPtr& token)
{
    if (!box || !token)
        return token;
    const ParagraphView view = ParagraphBoundaryFinder(token, 0);
    if (view.text.isEmpty() || view.finder->isAtBoundary())
        return token;
    const int next = view.finder->toNextBoundary();
    if (next >= 0 && next < int(view.caret.size()))
        return view.caret[std::size_t(next)];
    return box->Tokens().Tail();
}

void TextTools::MoveCursorToToken(const std::shared_ptr<ledra::TextBox>& box, const TokenPtr& token)
{
    if (box && token)
        box->SetCursor(SnapToGrapheme(box, token), 0);
}

// Selects the word around the caret position just after the token. In "abc def", the token "b"
// gives a position inside the first word, so the run from "a" to "c" is selected and the caret
// ends on "c". If the position already is a word boundary, the segment that begins there is taken.
void TextTools::SelectWordAt(const std::shared_ptr<ledra::TextBox>& box, const TokenPtr& token)
{
    if (!box || !token)
        return;
    // A paragraph token carries no character, so the search starts from the token that follows it.
    const TokenPtr at = token->IsParagraph() ? token->Next() : token;
    if (!at || at->IsParagraph()) {
        // No character to start from: the caret goes after the paragraph token's next token.
        box->ClearSelection();
        const TokenPtr next = token->Next();
        MoveCursorToToken(box, next ? next : box->Tokens().Tail());
        return;
    }
    const ParagraphView view = ParagraphBoundaryFinder(at, 1);
    const int size = int(view.caret.size());
    const int position = view.finder->position();
    const int start = view.finder->isAtBoundary() ? position : view.finder->toPreviousBoundary();
    // toPreviousBoundary moved the finder, so it is put back before looking for the end; otherwise
    // the search would start from the word's beginning.
    view.finder->setPosition(position);
    const int end = view.finder->toNextBoundary();
    // The table gives the token before an offset, so the first selected token is the next of the
    // start's entry, whereas the end's entry is itself the last selected token.
    const TokenPtr before = start >= 0 && start < size ? view.caret[std::size_t(start)] : nullptr;
    const TokenPtr first = before ? before->Next() : nullptr;
    const TokenPtr last = end >= 0 && end < size ? view.caret[std::size_t(end)] : box->Tokens().Tail();
    if (first && last) {
        Select(*box, first, last);
        box->SetCursor(last, 0);
    } else {
        box->ClearSelection();
        box->SetCursor(token, 0);
    }
}

// Both ends are inclusive. The caret is not moved and no notification is sent, so that is left to
// the caller.
void TextTools::SelectRange(const std::shared_ptr<ledra::TextBox>& box, TokenPtr first, TokenPtr last)
{
    if (!box)
        return;
    // Snapping works on caret positions, so the start is turned into the caret before it, snapped,
    // and turned back with Next below. For tokens a, b, c and a range from b to c, the start goes
    // to a and returns to b. The head has no previous token, so a range starting there begins with
    // the token after the head.
    if (first && first->Previous())
        first = first->Previous();
    if (first) {
        first = SnapToGrapheme(box, first);
        last = SnapToGrapheme(box, last);
        first = first->Next();
    }
    Select(*box, first, last);
}

// Adjusts the selection for a caret that moves from `from` to `to`, without moving the caret
// itself. The end the caret was on follows it and the opposite end stays; if the caret passes the
// opposite end, the selection turns over, and if it lands exactly there, the selection is cleared.
void TextTools::ExtendSelection(const std::shared_ptr<ledra::TextBox>& box, TokenPtr from, TokenPtr to)
{
    if (!box)
        return;
    // Positions are taken before snapping, so the comparisons below use the tokens as the caller
    // passed them.
    const int b = PositionOf(*box, to);
    const int c = PositionOf(*box, from);
    if (from && to) {
        from = SnapToGrapheme(box, from);
        to = SnapToGrapheme(box, to);
    }
    if (!HasSelection(box)) {
        // With tokens numbered from 0 at the head, moving from 3 to 1 or from 1 to 3 selects 2 to
        // 3 either way, because the token at the lower caret lies before the selection.
        if (b < c && to)
            Select(*box, to->Next(), from);
        else if (b == c)
            box->ClearSelection();
        else if (from)
            Select(*box, from->Next(), to);
        return;
    }
    const TokenPtr s = box->SelectionStart(true);
    const TokenPtr e = box->SelectionEnd(true);
    const int d = PositionOf(*box, s);
    const int f = PositionOf(*box, e);
    // The new caret is at or beyond the selection's end. Coming from the end, the selection grows;
    // coming from the start, it is emptied or turned over. With 2 to 4 selected and the caret on
    // 1, a move to 6 selects 5 to 6.
    if (b >= d && b >= f) {
        if (c >= f)
            Select(*box, s, b == c ? e : to);
        else if (b == f)
            box->ClearSelection();
        else
            Select(*box, e->Next(), to);
    } else if (b >= d) { // d <= b < e
        // The new caret is inside the selection: coming from the left it trims the start, coming
        // from the right it trims the end.
        if (c < b)
            Select(*box, to->Next(), e);
        else if (c > b)
            Select(*box, s, to);
    } else { // b < d
        // The new caret is before the selection. With 3 to 5 selected and the caret on 5, a move
        // to 0 turns the selection over to 1 to 2, while a move to 2 reaches the old start and
        // clears it.
        if (c < d)
            Select(*box, b == c ? s : to->Next(), e);
        else if (d == b + 1)
            box->ClearSelection();
        else
            Select(*box, to->Next(), s->Previous());
    }
}

// Steps back one grapheme, or to the previous word boundary with Ctrl. With Shift the selection
// follows the caret, otherwise it is dropped. The notification is sent even when the caret could
// not move.
void TextTools::MoveBackward(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                             Qt::KeyboardModifiers modifiers)
{
    if (!box || !box->Cursor())
        return;
    const TokenPtr caret = box->Cursor();
    TokenPtr n = caret->Previous();
    const ParagraphView view = ParagraphBoundaryFinder(caret, modifiers & Qt::ControlModifier ? 1 : 0);
    const int at = view.finder->toPreviousBoundary();
    // The entry is null when the boundary lies before the head. Then `n` is null too, and both the
    // Shift branch and the caret move are skipped.
    if (at >= 0 && at < int(view.caret.size()))
        n = view.caret[std::size_t(at)];
    if (!(modifiers & Qt::ShiftModifier)) {
        box->ClearSelection();
    } else if (n && n->Next()) {
        const TokenPtr end = box->SelectionEnd(false);
        // The caret is on the selection's end, so stepping back shrinks it. With b to c selected,
        // the first step leaves b; on the second, the token after the new caret is the start
        // itself, so nothing remains and the selection is cleared.
        if (end && caret == end) {
            if (n->Next() == box->SelectionStart(false))
                box->ClearSelection();
            else
                box->SetSelectionEnd(n);
        } else {
            // Extends at the start side. If there was no selection, the old caret also becomes its
            // end.
            const bool hadEnd = bool(end);
            box->SetSelectionStart(n->Next());
            if (!hadEnd)
                box->SetSelectionEnd(caret);
        }
    }
    if (n)
        box->SetCursor(n, 0);
    NotifyTextBoxField(model, box, kTextField);
}

// Mirror of MoveBackward: a caret just before the selection's start shrinks it from the left,
// another caret pushes the end forward. At the end of the text there is no next token, so the
// caret stays.
void TextTools::MoveForward(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                            Qt::KeyboardModifiers modifiers)
{
    if (!box || !box->Cursor())
        return;
    const TokenPtr caret = box->Cursor();
    TokenPtr n = caret->Next();
    const ParagraphView view = ParagraphBoundaryFinder(caret, modifiers & Qt::ControlModifier ? 1 : 0);
    const int at = view.finder->toNextBoundary();
    if (at >= 0 && at < int(view.caret.size()))
        n = view.caret[std::size_t(at)];
    else if (at >= 0 && !view.caret.empty() && view.caret.back())
        n = view.caret.back()->Next();
    if (!(modifiers & Qt::ShiftModifier)) {
        box->ClearSelection();
        if (n)
            box->SetCursor(n, 0);
    } else if (n && caret->Next()) {
        const TokenPtr start = box->SelectionStart(false);
        if (start && start->Previous() == caret) {
            // Reaching the last selected token means the whole selection has been passed over.
            if (n == box->SelectionEnd(false))
                box->ClearSelection();
            else
                box->SetSelectionStart(n->Next());
        } else {
            box->SetSelectionEnd(n);
            if (!start)
                box->SetSelectionStart(caret->Next());
        }
        box->SetCursor(n, 0);
    }
    NotifyTextBoxField(model, box, kTextField);
}

namespace {

void MoveToLineEdge(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                    Qt::KeyboardModifiers modifiers, const TextTools::TokenPtr& target, int placement,
                    const TextTools::TokenPtr& edge)
{
    if (!box)
        return;
    // The old caret is read before SetCursor because ExtendSelection needs to know which side the
    // selection is growing from.
    const TextTools::TokenPtr caret = box->Cursor();
    // Ctrl goes to the edge of the whole text and ignores the line target and its placement.
    // Without Ctrl and without a target, nothing moves.
    if (modifiers & Qt::ControlModifier) {
        if (!(modifiers & Qt::ShiftModifier))
            box->ClearSelection();
        else if (caret != edge)
            TextTools::ExtendSelection(box, caret, edge);
        box->SetCursor(edge, 0);
    } else if (target) {
        box->SetCursor(target, placement);
        if (!(modifiers & Qt::ShiftModifier))
            box->ClearSelection();
        else if (caret != target)
            TextTools::ExtendSelection(box, caret, target);
    }
    NotifyTextBoxField(model, box, 3400);
}

// Without a target, neither caret nor selection changes and no notification is sent. The target
// comes from the caller; this code knows nothing of lines.
void MoveVertically(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                    Qt::KeyboardModifiers modifiers, const TextTools::TokenPtr& target, bool down)
{
    if (!box || !target)
        return;
    const TextTools::TokenPtr caret = box->Cursor();
    TextTools::MoveCursorToToken(box, target);
    if (!(modifiers & Qt::ShiftModifier)) {
        box->ClearSelection();
    } else if (target != caret) {
        const bool has = TextTools::HasSelection(box);
        // Moving up to the token just before the selection's start, or down onto its end, brings
        // the caret to the opposite end, so nothing is left selected.
        if (!down && has && target->Next() == box->SelectionStart(false))
            box->ClearSelection();
        else if (down && has && target == box->SelectionEnd(false))
            box->ClearSelection();
        else if (!has && !down)
            Select(*box, target->Next(), caret);
        else if (!has && down && caret)
            Select(*box, caret->Next(), target);
        else
            TextTools::ExtendSelection(box, caret, target);
    }
    NotifyTextBoxField(model, box, 3400);
}

} // namespace

void TextTools::MoveToLineStart(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                                Qt::KeyboardModifiers modifiers, const TokenPtr& target, int placement)
{
    if (box)
        MoveToLineEdge(model, box, modifiers, target, placement, box->Tokens().Head());
}

void TextTools::MoveToLineEnd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                              Qt::KeyboardModifiers modifiers, const TokenPtr& target, int placement)
{
    if (box)
        MoveToLineEdge(model, box, modifiers, target, placement, box->Tokens().Tail());
}

void TextTools::MoveUp(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                       Qt::KeyboardModifiers modifiers, const TokenPtr& target)
{
    MoveVertically(model, box, modifiers, target, false);
}

void TextTools::MoveDown(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                         Qt::KeyboardModifiers modifiers, const TokenPtr& target)
{
    MoveVertically(model, box, modifiers, target, true);
}

// Printable text is inserted before the key code is looked at. Backspace, Return and similar keys
// carry control characters or no text, so they fall through to the switch. The line targets and
// placement come from the caller and serve Home, End, Up and Down.
void TextTools::HandleKeyPress(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                               const QKeyEvent& event, const TokenPtr& target, int placement, int direction)
{
    const QString text = event.text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        // Done before inserting, so the new characters use the format currently set in the model.
        SyncTypingFormat(model, box);
        if (HasSelection(box)) {
            CommandProcessor* processor = model ? CommonModelCmd::ProcessorOf(model) : nullptr;
            // The deletion and the insertion are two commands; the transaction groups them as one
            // step. It is opened and closed under the same condition.
            if (processor)
                processor->BeginTransaction(QCoreApplication::translate("TextTools", "Replace Character"));
            DeleteSelection(model, box);
            InsertText(model, box, text);
            if (processor)
                processor->EndTransaction();
        } else {
            InsertText(model, box, text);
        }
        return;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    switch (event.key()) {
    case Qt::Key_Backspace: Backspace(model, box); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SyncTypingFormat(model, box);
        InsertParagraph(model, box);
        break;
    case Qt::Key_Delete: DeleteForward(model, box); break;
    case Qt::Key_Home: MoveToLineStart(model, box, modifiers, target, placement); break;
    case Qt::Key_End: MoveToLineEnd(model, box, modifiers, target, placement); break;
    case Qt::Key_Left:
        // Direction 1 swaps the two arrows, so Left moves forward through the tokens; a value
        // other than 0 and 1 leaves the caret alone.
        if (direction == 0)
            MoveBackward(model, box, modifiers);
        else if (direction == 1)
            MoveForward(model, box, modifiers);
        break;
    case Qt::Key_Right:
        if (direction == 0)
            MoveForward(model, box, modifiers);
        else if (direction == 1)
            MoveBackward(model, box, modifiers);
        break;
    case Qt::Key_Up: MoveUp(model, box, modifiers, target); break;
    case Qt::Key_Down: MoveDown(model, box, modifiers, target); break;
    default: break;
    }
}

// Builds the paragraph's text and a table from UTF-16 offsets to tokens, where entry i is the
// token a caret at offset i stands on. A code point outside the basic plane takes two offsets,
// both with the same entry. The table is one longer than the text, for the offset at its end. The
// finder is placed just after the given token; type 1 looks for words, other values for graphemes.
TextTools::ParagraphView TextTools::ParagraphBoundaryFinder(const TokenPtr& token, int type)
{
    ParagraphView view;
    const auto kind = type == 1 ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme;
    const TokenPtr start = ParagraphTokenOf(token);
    if (!start) {
        // Callers use the finder without a null check, so one without text is supplied even when
        // no paragraph is found.
        view.finder = std::make_unique<QTextBoundaryFinder>();
        return view;
    }
    int position = -1;
    TokenPtr last;
    bool passed = false; // the given token lies behind
    for (TokenPtr t = start; t; t = t->Next()) {
        // When the token after the given one comes up, the text so far ends exactly at the caret,
        // so its length is the caret's offset.
        if (t == token->Next())
            position = view.text.size();
        const TokenPtr before = t->Previous();
        if (t->IsParagraph()) {
            view.text += QChar(0x000A);
            // The paragraph token's entry is the last token of the preceding paragraph, which lets
            // a step back cross into it. For the head it is null.
            view.caret.push_back(before);
        } else {
            const char32_t code = t->CodePoint();
            const QString unit = QString::fromUcs4(&code, 1);
            view.text += unit;
            for (int i = 0; i < unit.size(); ++i)
                view.caret.push_back(before);
        }
        last = t;
        // The range ends with the first paragraph token after the given token.
        if (passed && t->IsParagraph())
            break;
        // Updated after the test above, so a given token that is itself a paragraph token does not
        // end the range at once.
        passed = passed || t == token;
    }
    view.caret.push_back(last);
    // The given token is the last in the list, so its next was not met and the caret is at the end
    // of the text.
    if (position < 0)
        position = view.text.size();
    view.finder = std::make_unique<QTextBoundaryFinder>(kind, view.text);
    view.finder->setPosition(position);
    return view;
}

// Null until the first sync or insertion. It is returned by reference so that callers can replace
// it, and the replacement applies to every box.
std::shared_ptr<ledra::TextTokenFormat>& TextTools::TypingFormat()
{
    static std::shared_ptr<ledra::TextTokenFormat> format;
    return format;
}

// Copies the model's current format into the box unless the typing format already stems from it.
// Without a timeline, a current format or a box, the typing format is left as it is.
void TextTools::SyncTypingFormat(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box)
{
    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    const auto current = timeline ? timeline->CurrentTextFormat() : nullptr;
    if (!current || !box || (TypingFormat() && current->ID() == TypingSource()))
        return;
    TypingSource() = current->ID();
    TypingFormat() = OwnCopy(*box, *current);
}

// Inserts after the caret, one token for each code point, so a surrogate pair becomes a single
// token. Separators become paragraph tokens with the timeline's current justification.
void TextTools::InsertText(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                           const QString& text)
{
    if (!box || text.isEmpty() || !box->Cursor())
        return;
    // With nothing synced yet, typing continues in the caret token's format, or in the box's first
    // one if that token has none; in that last case the box must hold a format.
    if (!TypingFormat())
        TypingFormat() = box->Cursor()->Format() ? box->Cursor()->Format() : box->GetTextFormats().front();
    // A format whose family has every character typed.
    const auto document = model ? model->Document() : nullptr;
    if (document && document->TextData()) {
        const auto found = document->TextData()->GetFormatForString(TypingFormat(), text.toStdWString());
        if (found && found->ID() != TypingFormat()->ID()) {
            // The substitute's ID is recorded as the source, so a later SyncTypingFormat notices
            // that the model's current format differs and returns to it.
            TypingSource() = found->ID();
            TypingFormat() = box->GetOrAddFormat(found);
        }
    }
    Tokens tokens;
    TokenPtr previous = box->Cursor();
    for (const uint code : text.toUcs4()) {
        const char32_t c = code;
        TokenPtr token = glarn::GlarnTextData::IsCharacterParagraphSeparator(c)
            ? CreateParagraphToken(CurrentJustificationOf(model))
            : CreateCharacterToken(c, TypingFormat());
        // Tokens are chained by their previous links, starting at the caret, before the command
        // receives them; the first link tells where the run belongs.
        token->SetPrevious(previous);
        tokens.push_back(token);
        previous = token;
    }
    if (!tokens.empty())
        Push(model, new InsertTokenCmd(model, box, tokens));
}

// Only the first token is attached, to the caret; the others keep the links they came with.
void TextTools::InsertTokens(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                             const Tokens& tokens)
{
    if (!box || tokens.empty() || !box->Cursor())
        return;
    tokens.front()->SetPrevious(box->Cursor());
    Push(model, new InsertTokenCmd(model, box, tokens));
}

// The new paragraph takes its indents and spacing from the paragraph the caret is in, but its
// justification from the timeline model.
void TextTools::InsertParagraph(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box)
{
    if (!box || !box->Cursor())
        return;
    if (!TypingFormat())
        TypingFormat() = box->Cursor()->Format() ? box->Cursor()->Format() : box->GetTextFormats().front();
    const TokenPtr token = CreateParagraphToken(CurrentJustificationOf(model));
    if (const TokenPtr paragraph = ParagraphTokenOf(box->Cursor())) {
        token->SetFirstLineIndentation(paragraph->FirstLineIndentation());
        token->SetLeftIndentation(paragraph->LeftIndentation());
        token->SetRightIndentation(paragraph->RightIndentation());
        token->SetSpaceBefore(paragraph->SpaceBefore());
        token->SetSpaceAfter(paragraph->SpaceAfter());
    }
    token->SetPrevious(box->Cursor());
    Push(model, new InsertTokenCmd(model, box, {token}));
}

// Deletes the selection if there is one, otherwise the grapheme before the caret: a letter with a
// combining accent goes as two tokens in one command. A list with just its head has nothing to
// delete. With the caret on a later paragraph token, that token is removed, which joins the two
// paragraphs.
void TextTools::Backspace(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box)
{
    if (!box || !box->Tokens().Head() || !box->Tokens().Head()->Next())
        return;
    const TokenPtr caret = box->Cursor();
    if (HasSelection(box)) {
        Push(model, new BackspaceTokenCmd(model, box, SelectedTokens(box), caret));
        return;
    }
    if (!caret)
        return;
    const ParagraphView view = ParagraphBoundaryFinder(caret, 0);
    const int at = view.finder->toPreviousBoundary();
    // A null entry means the boundary lies before the head, so the head is not deleted.
    if (at < 0 || at >= int(view.caret.size()) || !view.caret[std::size_t(at)])
        return;
    const Tokens run = Run(view.caret[std::size_t(at)]->Next(), caret);
    if (!run.empty())
        Push(model, new BackspaceTokenCmd(model, box, run, caret));
}

// Counterpart of Backspace for the grapheme after the caret. The deleted run starts with the
// caret's next token, so the caret token itself is not part of it.
void TextTools::DeleteForward(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box)
{
    if (!box)
        return;
    const TokenPtr caret = box->Cursor();
    if (HasSelection(box)) {
        Push(model, new DeleteTokenCmd(model, box, SelectedTokens(box), caret));
        return;
    }
    if (!caret)
        return;
    const ParagraphView view = ParagraphBoundaryFinder(caret, 0);
    const int at = view.finder->toNextBoundary();
    if (at < 0)
        return;
    const TokenPtr end = at < int(view.caret.size()) ? view.caret[std::size_t(at)] : box->Tokens().Tail();
    if (!end || !caret->Next())
        return;
    const Tokens run = Run(caret->Next(), end);
    if (!run.empty())
        Push(model, new DeleteTokenCmd(model, box, run, caret));
}

void TextTools::DeleteSelection(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box)
{
    if (HasSelection(box))
        Push(model, new DeleteTokenCmd(model, box, SelectedTokens(box), box->Cursor()));
}

// The application version is part of the type, so tokens copied by a different version are not
// recognized and PasteText uses the plain text instead.
QString TextTools::TokensMimeType()
{
    return QStringLiteral("application/kesp-text-tokens-") + QCoreApplication::applicationVersion();
}

// Offers the selection in two forms: serialized tokens, which PasteText prefers, and plain text
// for other programs. Without a selection the object is empty but not null. The caller owns it.
QMimeData* TextTools::CreateTokensMimeData(const std::shared_ptr<ledra::TextBox>& box)
{
    auto* data = new QMimeData();
    if (!HasSelection(box))
        return data;
    const TokenPtr start = box->SelectionStart(true);
    const TokenPtr end = box->SelectionEnd(true);
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // PasteText reads this back as a single QString, so the two streams must stay in step.
        stream << box->SerializeTokens(start, end);
    }
    data->setData(TokensMimeType(), bytes);
    QString text;
    for (const TokenPtr& t : Run(start, end)) {
        if (t->IsParagraph()) {
            text += QChar(0x000A);
        } else if (t->CodePoint() <= 0x10FFFF) {
            const char32_t code = t->CodePoint();
            text += QString::fromUcs4(&code, 1);
        }
    }
    if (!text.isEmpty())
        data->setText(text);
    return data;
}

QMimeData* TextTools::CutText(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box)
{
    // The data is taken before the deletion, while the selection still exists.
    QMimeData* data = CreateTokensMimeData(box);
    CommandProcessor* processor = model ? CommonModelCmd::ProcessorOf(model) : nullptr;
    if (processor)
        processor->BeginTransaction(QCoreApplication::translate("TextTools", "Cut Text"));
    DeleteSelection(model, box);
    if (processor)
        processor->EndTransaction();
    return data;
}

// Tries the application's own tokens first and the plain text second. The selection is deleted
// only once there is something to insert, so unusable data leaves it in place.
void TextTools::PasteText(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                          const QMimeData* data)
{
    if (!box || !data)
        return;
    CommandProcessor* processor = model ? CommonModelCmd::ProcessorOf(model) : nullptr;
    if (processor)
        processor->BeginTransaction(QCoreApplication::translate("TextTools", "Paste Text"));
    Tokens tokens;
    if (data->hasFormat(TokensMimeType())) {
        QString serialized;
        QDataStream stream(data->data(TokensMimeType()));
        stream >> serialized;
        // Catching here also ensures that the transaction opened above is closed.
        try {
            tokens = box->DeserializeTokens(serialized);
        } catch (const std::exception&) {
            tokens.clear(); // not ours: the plain text beside it, if any
        }
    }
    if (!tokens.empty()) {
        DeleteSelection(model, box);
        InsertTokens(model, box, tokens);
    } else if (data->hasText() && !data->text().isEmpty()) {
        // Plain text has no format of its own, so the typing format is brought up to date;
        // deserialized tokens skip this.
        SyncTypingFormat(model, box);
        DeleteSelection(model, box);
        InsertText(model, box, data->text());
    }
    if (processor)
        processor->EndTransaction();
}

// The head is left out of the selection and receives the caret. The caret is therefore on the
// start side, and a following Shift+Right shrinks the selection from the left.
void TextTools::SelectAll(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box)
{
    if (!box || !box->Tokens().Head())
        return;
    const TokenPtr head = box->Tokens().Head();
    if (!head->Next()) {
        box->ClearSelection();
        box->SetCursor(head, 0);
    } else {
        box->SetSelectionStart(head->Next());
        box->SetSelectionEnd(box->Tokens().Tail());
        box->SetCursor(head, 0);
    }
    NotifyTextBoxField(model, box, kTextField);
}

bool TextTools::HasSelection(const std::shared_ptr<ledra::TextBox>& box) { return box && box->SelectionStart(false); }

// Kinds are 0 for characters and 1 for paragraph tokens; an empty list keeps both. The tokens come
// in text order even if the selection was made backwards.
TextTools::Tokens TextTools::CollectSelectedTokens(const std::shared_ptr<ledra::TextBox>& box,
                                                   const std::vector<int>& kinds)
{
    if (!HasSelection(box))
        return {};
    // One ordering of the two ends: each ordered end walks the token list.
    const TokenPtr start = box->SelectionStart(true);
    // If the ordered start is not the stored one, the stored ends are reversed, so the stored
    // start is the ordered end.
    const TokenPtr end = start == box->SelectionStart(false) ? box->SelectionEnd(false) : box->SelectionStart(false);
    Tokens tokens = Run(start, end);
    if (kinds.empty())
        return tokens;
    tokens.erase(std::remove_if(tokens.begin(), tokens.end(),
                                [&kinds](const TokenPtr& t) {
                                    const int kind = t->IsParagraph() ? 1 : 0;
                                    return std::find(kinds.begin(), kinds.end(), kind) == kinds.end();
                                }),
                 tokens.end());
    return tokens;
}

TextTools::Tokens TextTools::SelectedTokens(const std::shared_ptr<ledra::TextBox>& box)
{
    return CollectSelectedTokens(box, {});
}

// Paragraph settings apply to the paragraph a selection starts in, although its token lies before
// the selection. With P1 a b P2 c and b to c selected, the result is P1 and P2. Without a
// selection it is the caret's paragraph.
TextTools::Tokens TextTools::SelectedParagraphs(const std::shared_ptr<ledra::TextBox>& box)
{
    Tokens paragraphs;
    if (!box)
        return paragraphs;
    if (!HasSelection(box)) {
        if (const TokenPtr p = ParagraphTokenOf(box->Cursor()))
            paragraphs.push_back(p);
        return paragraphs;
    }
    const TokenPtr start = box->SelectionStart(true);
    // A start that is itself a paragraph token is collected by the loop below, so adding it here
    // would list it twice.
    if (!start->IsParagraph())
        if (const TokenPtr p = ParagraphTokenOf(start))
            paragraphs.push_back(p);
    for (const TokenPtr& t : CollectSelectedTokens(box, {1}))
        paragraphs.push_back(t);
    return paragraphs;
}

// A paragraph token comes before its characters, so the search goes backwards and may return the
// given token itself. Null means that none precedes it.
TextTools::TokenPtr TextTools::ParagraphTokenOf(const TokenPtr& token)
{
    for (TokenPtr t = token; t; t = t->Previous())
        if (t->IsParagraph())
            return t;
    return nullptr;
}

TextTools::TokenPtr TextTools::CreateCharacterToken(char32_t code,
                                                    const std::shared_ptr<ledra::TextTokenFormat>& format)
{
    return ledra::TextToken::CreateCharacter(code, format);
}

// Uses the shared typing format as it stands, so InsertText and InsertParagraph fill it in before
// calling this.
TextTools::TokenPtr TextTools::CreateParagraphToken(int justification)
{
    return ledra::TextToken::CreateParagraph(justification, TypingFormat());
}

} // namespace kesp::ui::common
