/*
 * Undo commands that change paragraph attributes on text tokens and layout or background
 * attributes on a text box. Two command templates do the shared work, and each attribute type
 * supplies its Get, Set, Id and Text, plus a Field number for box attributes. A command holds the
 * old and new values from construction on; redo writes the new ones, undo the old ones, and both
 * then report the change to the model's views. While a command's editing filter is open, a newer
 * command on the same target folds into it by handing over its value, so a run of edits becomes
 * one undo step.
 */
#include "text/commands/TextParagraphCmd.h"

#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "text/TextTools.h"

#include <QCoreApplication>

#include <cmath>

namespace kesp::ui::common {

namespace text_attributes {

// The paragraph accessors do not refresh the box themselves; the command does that once, after its
// loop over all paragraphs.
int Justification::Get(const ledra::TextToken& token) { return token.GetJustification(); }
void Justification::Set(ledra::TextToken& token, int value) { token.SetJustification(value); }
float LeftIndentation::Get(const ledra::TextToken& token) { return token.LeftIndentation(); }
void LeftIndentation::Set(ledra::TextToken& token, float value) { token.SetLeftIndentation(value); }
float RightIndentation::Get(const ledra::TextToken& token) { return token.RightIndentation(); }
void RightIndentation::Set(ledra::TextToken& token, float value) { token.SetRightIndentation(value); }
float FirstLineIndentation::Get(const ledra::TextToken& token) { return token.FirstLineIndentation(); }
void FirstLineIndentation::Set(ledra::TextToken& token, float value) { token.SetFirstLineIndentation(value); }
float SpaceBefore::Get(const ledra::TextToken& token) { return token.SpaceBefore(); }
void SpaceBefore::Set(ledra::TextToken& token, float value) { token.SetSpaceBefore(value); }
float SpaceAfter::Get(const ledra::TextToken& token) { return token.SpaceAfter(); }
void SpaceAfter::Set(ledra::TextToken& token, float value) { token.SetSpaceAfter(value); }

// The cast gives Get the same int type that Set takes, so old and new values travel through the
// template as one type.
int VerticalAlignment::Get(const ledra::TextBox& box) { return static_cast<int>(box.VerticalAlignment()); }
void VerticalAlignment::Set(ledra::TextBox& box, int value) { box.SetVerticalAlignment(value); }
float TopIndentation::Get(const ledra::TextBox& box) { return box.TopIndentation(); }
void TopIndentation::Set(ledra::TextBox& box, float value) { box.SetTopIndentation(value); }
float BottomIndentation::Get(const ledra::TextBox& box) { return box.BottomIndentation(); }
void BottomIndentation::Set(ledra::TextBox& box, float value) { box.SetBottomIndentation(value); }
ledra::KespColor BackgroundColor::Get(const ledra::TextBox& box) { return box.BackgroundColor(); }
void BackgroundColor::Set(ledra::TextBox& box, const ledra::KespColor& value) { box.SetBackgroundColor(value); }
float BackgroundOpacity::Get(const ledra::TextBox& box) { return box.BackgroundOpacity(); }
void BackgroundOpacity::Set(ledra::TextBox& box, float value) { box.SetBackgroundOpacity(value); }
float BackgroundRoundness::Get(const ledra::TextBox& box) { return box.BackgroundRoundness(); }
void BackgroundRoundness::Set(ledra::TextBox& box, float value) { box.SetBackgroundRoundness(value); }

} // namespace text_attributes

namespace {

// Looks the text up in the "TextParagraphCmd" translation context; Qt returns the source text
// itself when there is no translation.
QString UndoText(const char* text) { return QCoreApplication::translate("TextParagraphCmd", text); }

/// A value counts as changed when it differs or either is not a number.
bool Changed(float a, float b) { return a != b || std::isnan(a) || std::isnan(b); }

} // namespace

// Reports one changed field of the box without refitting its text, unlike
// TextTools::RefreshTextBox.
void NotifyTextBoxField(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                        int field)
{
    // With no model or no box there is nothing to report, so callers may pass either as null.
    if (!model || !box)
        return;
    FieldChangeMsg message;
    message.type = 1208;
    message.id = box->ID();
    message.object = box;
    message.field = field;
    message.marker = 1;
    model->Notify(message);
}

// The paragraph pointers must not be null, because they are dereferenced here and again on redo
// and undo.
template <typename Attribute>
ParagraphTokenCmd<Attribute>::ParagraphTokenCmd(const std::shared_ptr<CommonModel>& model,
                                                std::shared_ptr<ledra::TextBox> box,
                                                std::vector<std::shared_ptr<ledra::TextToken>> paragraphs, Value value)
    : CommonModelCmd(model, nullptr)
    , m_box(std::move(box))
    , m_paragraphs(std::move(paragraphs))
    , m_value(value)
{
    // Reads the member, as the parameter has been moved from. m_old gets one entry per paragraph
    // in the same order, which undo relies on.
    for (const auto& paragraph : m_paragraphs)
        m_old.push_back(Attribute::Get(*paragraph));
    // An attribute with Id -1 gets no filter, and mergeWith refuses without one, so each of its
    // edits stays a separate undo step.
    if (Attribute::Id != -1)
        m_filter = std::make_unique<EditingEventFilter>();
    setText(UndoText(Attribute::Text));
}

template <typename Attribute>
ParagraphTokenCmd<Attribute>::~ParagraphTokenCmd() = default;

// Takes over the newer value but keeps m_old. If an indentation goes from 0 to 5 and then to 8,
// the first command ends with value 8 and old value 0, so one undo goes straight back to 0. The
// stack has already run the newer command's redo by then, so nothing needs writing here.
template <typename Attribute>
bool ParagraphTokenCmd<Attribute>::mergeWith(const QUndoCommand* other)
{
    // The same class only: left and right indentation share their id.
    const auto* newer = dynamic_cast<const ParagraphTokenCmd<Attribute>*>(other);
    // The paragraph lists must hold the same tokens in the same order, since m_old is matched to
    // them by index.
    if (!newer || !m_filter || !m_filter->IsOpen() || newer->m_box != m_box || newer->m_paragraphs != m_paragraphs)
        return false;
    m_value = newer->m_value;
    return true;
}

template <typename Attribute>
void ParagraphTokenCmd<Attribute>::OnRedo()
{
    for (const auto& paragraph : m_paragraphs)
        Attribute::Set(*paragraph, m_value);
    TextTools::RefreshTextBox(model, m_box);
}

// Each paragraph gets its own earlier value back: justifications 0, 2, 1 that were all set to 1
// return to 0, 2, 1.
template <typename Attribute>
void ParagraphTokenCmd<Attribute>::OnUndo()
{
    for (std::size_t i = 0; i < m_paragraphs.size(); ++i)
        Attribute::Set(*m_paragraphs[i], m_old[i]);
    TextTools::RefreshTextBox(model, m_box);
}

// The old value comes from the caller and is not read from the box, so undo writes exactly what
// was passed in.
template <typename Attribute>
TextBoxValueCmd<Attribute>::TextBoxValueCmd(const std::shared_ptr<CommonModel>& model,
                                            std::shared_ptr<ledra::TextBox> box, Value oldValue, Value value)
    : CommonModelCmd(model, nullptr)
    , m_box(std::move(box))
    , m_old(oldValue)
    , m_value(value)
{
    if (Attribute::Id != -1)
        m_filter = std::make_unique<EditingEventFilter>();
    setText(UndoText(Attribute::Text));
}

template <typename Attribute>
TextBoxValueCmd<Attribute>::~TextBoxValueCmd() = default;

template <typename Attribute>
bool TextBoxValueCmd<Attribute>::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const TextBoxValueCmd<Attribute>*>(other);
    if (!newer || !m_filter || !m_filter->IsOpen() || newer->m_box != m_box)
        return false;
    m_value = newer->m_value;
    return true;
}

template <typename Attribute>
void TextBoxValueCmd<Attribute>::Write(const Value& value)
{
    if (!m_box)
        return;
    Attribute::Set(*m_box, value);
    // Field 0 selects the full refresh, which refits point text and reports a text change. Any
    // other number is reported as that field alone, with no refit.
    if (Attribute::Field == 0)
        TextTools::RefreshTextBox(model, m_box);
    else
        NotifyTextBoxField(model, m_box, Attribute::Field);
}

template <typename Attribute>
void TextBoxValueCmd<Attribute>::OnRedo()
{
    Write(m_value);
}

template <typename Attribute>
void TextBoxValueCmd<Attribute>::OnUndo()
{
    Write(m_old);
}

// The template members are defined in this source file, so other files can link only against the
// attributes listed here; a new attribute needs its own line.
template class ParagraphTokenCmd<text_attributes::Justification>;
template class ParagraphTokenCmd<text_attributes::LeftIndentation>;
template class ParagraphTokenCmd<text_attributes::RightIndentation>;
template class ParagraphTokenCmd<text_attributes::FirstLineIndentation>;
template class ParagraphTokenCmd<text_attributes::SpaceBefore>;
template class ParagraphTokenCmd<text_attributes::SpaceAfter>;
template class TextBoxValueCmd<text_attributes::VerticalAlignment>;
template class TextBoxValueCmd<text_attributes::TopIndentation>;
template class TextBoxValueCmd<text_attributes::BottomIndentation>;
template class TextBoxValueCmd<text_attributes::BackgroundColor>;
template class TextBoxValueCmd<text_attributes::BackgroundOpacity>;
template class TextBoxValueCmd<text_attributes::BackgroundRoundness>;

SetBackgroundExpansionCmd::SetBackgroundExpansionCmd(const std::shared_ptr<CommonModel>& model,
                                                     std::shared_ptr<ledra::TextBox> box, float y, float x)
    : CommonModelCmd(model, nullptr)
    , m_box(std::move(box))
    , m_y(y)
    , m_x(x)
{
    // Without a box, the old values keep whatever the members were initialised with, and Write
    // does nothing.
    if (m_box) {
        m_oldY = m_box->BackgroundExpansionY();
        m_oldX = m_box->BackgroundExpansionX();
    }
    const bool xChanged = Changed(m_x, m_oldX);
    const bool yChanged = Changed(m_y, m_oldY);
    // The undo text depends on the box's link state at construction. Unlinked, going from x 2, y 3
    // to x 2, y 5 gives the Y text; both changed, or neither, gives the general one.
    if (!m_box || !m_box->BackgroundExpandUnlinked())
        setText(UndoText("Text Background Uniform Expansion"));
    else if (xChanged && !yChanged)
        setText(UndoText("Text Background X Expansion"));
    else if (yChanged && !xChanged)
        setText(UndoText("Text Background Y Expansion"));
    else
        setText(UndoText("Text Background Expansion"));
}

SetBackgroundExpansionCmd::~SetBackgroundExpansionCmd() = default;

bool SetBackgroundExpansionCmd::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const SetBackgroundExpansionCmd*>(other);
    if (!newer || !m_filter.IsOpen() || newer->m_box != m_box)
        return false;
    m_y = newer->m_y;
    m_x = newer->m_x;
    return true;
}

// Each axis is written and then reported under its own field number, so the 3409 notice goes out
// before x is written.
void SetBackgroundExpansionCmd::Write(float y, float x)
{
    if (!m_box)
        return;
    m_box->SetBackgroundExpansionY(y);
    NotifyTextBoxField(model, m_box, 3409);
    m_box->SetBackgroundExpansionX(x);
    NotifyTextBoxField(model, m_box, 3408);
}

void SetBackgroundExpansionCmd::OnRedo() { Write(m_y, m_x); }

void SetBackgroundExpansionCmd::OnUndo() { Write(m_oldY, m_oldX); }

// Both modes and both sets of bounds come from the caller, so undo can restore bounds that were
// all zero before the conversion.
SetTextParagraphModeCmd::SetTextParagraphModeCmd(const std::shared_ptr<CommonModel>& model,
                                                 std::shared_ptr<ledra::TextBox> box, int oldMode, int mode,
                                                 const Bounds& oldBounds, const Bounds& bounds)
    : CommonModelCmd(model, nullptr)
    , m_box(std::move(box))
    , m_oldMode(oldMode)
    , m_mode(mode)
    , m_oldBounds(oldBounds)
    , m_bounds(bounds)
{
    setText(UndoText("Convert Text Box Mode"));
}

SetTextParagraphModeCmd::~SetTextParagraphModeCmd() = default;

// Mode and bounds must all be in place before the refresh, which refits point text to its layout;
// for mode 0 that refit may replace the bounds written here.
void SetTextParagraphModeCmd::Write(int mode, const Bounds& bounds)
{
    if (!m_box)
        return;
    m_box->SetMode(mode);
    m_box->SetMinX(bounds.minX);
    m_box->SetMinY(bounds.minY);
    m_box->SetMaxX(bounds.maxX);
    m_box->SetMaxY(bounds.maxY);
    TextTools::RefreshTextBox(model, m_box);
}

void SetTextParagraphModeCmd::OnRedo() { Write(m_mode, m_bounds); }

void SetTextParagraphModeCmd::OnUndo() { Write(m_oldMode, m_oldBounds); }

} // namespace kesp::ui::common
