#pragma once

#include "engines/ledra/text/TextTokenFormat.h"
#include "text/TextOutlineStream.h"

#include <QKeyEvent>
#include <QMetaType>
#include <QMimeData>
#include <QString>
#include <QTextBoundaryFinder>
#include <QVariant>

#include <memory>
#include <vector>

namespace kesp::ledra {
class TextBox;
class TextToken;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// What every text command does around its change of a text box.
class TextTools {
public:
    /// Refits point text to the bounds its layout gives (the document's text layouts) and tells
    /// the model's views that the box's text changed (field 3400 of the text box).
    static void RefreshTextBox(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box);
    /// Converts the box to point (0) or paragraph (1) text as one undo step "Convert Text Box
    /// Mode", also when it has that mode already. A box whose four bounds are zero takes the
    /// bounds of its laid-out text (the document's text layouts; the lower edge the smaller y);
    /// any other keeps its bounds.
    static void ConvertTextBoxMode(const std::shared_ptr<CommonModel>& model,
                                   const std::shared_ptr<ledra::TextBox>& box, int mode);
    /// Gives the token the box's format equal to its own with one attribute replaced:
    /// 0 family, face and face key (three strings), 1 size, 2 colour, 3 outlines, 4 character
    /// spacing, 5 line spacing, 6 capitalization, 7 script, 8 underline, 9 strikethrough,
    /// 10 vertical scale, 11 horizontal scale, 12 baseline shift, 13 stroke location. A value that
    /// does not convert gives 0, false or no outlines; a token without a format is left alone.
    static void SetTokenFormatField(const std::shared_ptr<ledra::TextBox>& box,
                                    const std::shared_ptr<ledra::TextToken>& token, int code, const QVariant& value);

    using TokenPtr = std::shared_ptr<ledra::TextToken>;
    using Tokens = std::vector<TokenPtr>;

    /// A paragraph's text for Qt's boundary finder: from the token's paragraph token up to and
    /// including the next paragraph token after it (or the end), a paragraph token as U+000A.
    /// `caret[i]` is the token the caret stands after at text position i (one more entry at the
    /// end: the range's last token); the finder stands after the token.
    struct ParagraphView {
        QString text;
        Tokens caret;
        std::unique_ptr<QTextBoundaryFinder> finder;
    };
    /// Type 0 grapheme clusters, 1 words.
    static ParagraphView ParagraphBoundaryFinder(const TokenPtr& token, int type);

    /// The format new tokens are typed in: one for the whole program, made from the timeline
    /// model's current text format by `SyncTypingFormat`.
    static std::shared_ptr<ledra::TextTokenFormat>& TypingFormat();
    /// Makes the typing format the box's own copy of the timeline model's current text format,
    /// when that format is another than the one it was last made from.
    static void SyncTypingFormat(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box);

    /// One "Insert Text" step of a token per code point after the caret, in a format whose
    /// family has the characters; paragraph separators start paragraphs. Empty text: nothing.
    static void InsertText(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                           const QString& text);
    /// One "Insert Text" step of detached tokens (linked among themselves) after the caret.
    static void InsertTokens(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                             const Tokens& tokens);
    /// A new paragraph at the caret, with the caret paragraph's indentations and spacing.
    static void InsertParagraph(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box);
    /// The selection, else the grapheme before the caret (at a paragraph's start: the paragraph
    /// token, joining two paragraphs); nothing at the very start.
    static void Backspace(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box);
    /// The selection, else the grapheme after the caret (at a paragraph's end: the next
    /// paragraph token); nothing at the very end.
    static void DeleteForward(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box);
    static void DeleteSelection(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box);
    /// The selection as token data (under `TokensMimeType`) and plain text (a paragraph token a
    /// line feed); empty without a selection. The caller owns it.
    static QMimeData* CreateTokensMimeData(const std::shared_ptr<ledra::TextBox>& box);
    /// The copy's data, the selection then deleted in one "Cut Text" step.
    static QMimeData* CutText(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box);
    /// One "Paste Text" step over the selection: this version's token data, else the plain text.
    static void PasteText(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                          const QMimeData* data);
    /// "application/kesp-text-tokens-" and the running program's version.
    static QString TokensMimeType();
    /// Selects all text, the caret at the start; a lone paragraph token selects nothing.
    static void SelectAll(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box);

    /// One key press: printable text is typed (over a selection: one "Replace Character" step),
    /// Backspace, Return and Enter, Delete edit; Home, End, Up and Down move to the caller's
    /// target (from the layout), Left and Right by grapheme (Ctrl: word) in the paragraph's
    /// direction (0 left to right, 1 right to left); Shift extends the selection.
    static void HandleKeyPress(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                               const QKeyEvent& event, const TokenPtr& target, int placement, int direction);
    static void MoveBackward(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                             Qt::KeyboardModifiers modifiers);
    static void MoveForward(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                            Qt::KeyboardModifiers modifiers);
    static void MoveToLineStart(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                                Qt::KeyboardModifiers modifiers, const TokenPtr& target, int placement);
    static void MoveToLineEnd(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                              Qt::KeyboardModifiers modifiers, const TokenPtr& target, int placement);
    static void MoveUp(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                       Qt::KeyboardModifiers modifiers, const TokenPtr& target);
    static void MoveDown(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                         Qt::KeyboardModifiers modifiers, const TokenPtr& target);
    /// Puts the caret after the token, snapped to a grapheme boundary.
    static void MoveCursorToToken(const std::shared_ptr<ledra::TextBox>& box, const TokenPtr& token);
    /// Selects the word around the token (a paragraph token: the word after it), the caret after
    /// its last token; without a word the selection is cleared and the caret goes to the token.
    static void SelectWordAt(const std::shared_ptr<ledra::TextBox>& box, const TokenPtr& token);
    /// Selects from the first token to the last, both ends snapped to grapheme boundaries.
    static void SelectRange(const std::shared_ptr<ledra::TextBox>& box, TokenPtr first, TokenPtr last);
    /// Moves the selection's moving end from the old caret to the new one.
    static void ExtendSelection(const std::shared_ptr<ledra::TextBox>& box, TokenPtr from, TokenPtr to);
    /// The token snapped to a grapheme boundary (the next one when inside a cluster).
    static TokenPtr SnapToGrapheme(const std::shared_ptr<ledra::TextBox>& box, const TokenPtr& token);

    static bool HasSelection(const std::shared_ptr<ledra::TextBox>& box);
    /// The selected tokens whose kind is listed (every kind for an empty list), in text order.
    static Tokens CollectSelectedTokens(const std::shared_ptr<ledra::TextBox>& box, const std::vector<int>& kinds);
    static Tokens SelectedTokens(const std::shared_ptr<ledra::TextBox>& box);
    /// The paragraph tokens the selection touches, else the caret's paragraph token.
    static Tokens SelectedParagraphs(const std::shared_ptr<ledra::TextBox>& box);
    /// The token itself when it is a paragraph token, else the nearest paragraph token before it.
    static TokenPtr ParagraphTokenOf(const TokenPtr& token);
    static TokenPtr CreateCharacterToken(char32_t code, const std::shared_ptr<ledra::TextTokenFormat>& format);
    /// A paragraph token of that justification, no indentation or spacing, in the typing format.
    static TokenPtr CreateParagraphToken(int justification);
};

} // namespace kesp::ui::common
