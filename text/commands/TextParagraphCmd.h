#pragma once

#include "commands/EditingEventFilter.h"
#include "common/CommonModelCmd.h"
#include "engines/ledra/core/KespColor.h"

#include <QString>

#include <memory>
#include <vector>

namespace kesp::ledra {
class TextBox;
class TextToken;
} // namespace kesp::ledra

namespace kesp::ui::common {

namespace text_attributes {

// One attribute each: its value type, how it is read and written, the command's merge id
// (-1: never merges), its undo text, whether the command's edit has a filter (else it never
// merges) and what it tells the views (0: the box is refreshed; else that field's message).
struct Justification {
    using Value = int;
    static Value Get(const ledra::TextToken& token);
    static void Set(ledra::TextToken& token, Value value);
    static constexpr int Id = -1;
    static constexpr const char* Text = "Set Paragraph Justification";
};
struct LeftIndentation {
    using Value = float;
    static Value Get(const ledra::TextToken& token);
    static void Set(ledra::TextToken& token, Value value);
    static constexpr int Id = 13;
    static constexpr const char* Text = "Set Paragraph Left Indentation";
};
struct RightIndentation {
    using Value = float;
    static Value Get(const ledra::TextToken& token);
    static void Set(ledra::TextToken& token, Value value);
    static constexpr int Id = 13;
    static constexpr const char* Text = "Set Paragraph Right Indentation";
};
struct FirstLineIndentation {
    using Value = float;
    static Value Get(const ledra::TextToken& token);
    static void Set(ledra::TextToken& token, Value value);
    static constexpr int Id = 15;
    static constexpr const char* Text = "Set Paragraph First Line Indentation";
};
struct SpaceBefore {
    using Value = float;
    static Value Get(const ledra::TextToken& token);
    static void Set(ledra::TextToken& token, Value value);
    static constexpr int Id = 16;
    static constexpr const char* Text = "Set Paragraph First Line Indentation";
};
struct SpaceAfter {
    using Value = float;
    static Value Get(const ledra::TextToken& token);
    static void Set(ledra::TextToken& token, Value value);
    static constexpr int Id = 17;
    static constexpr const char* Text = "Set Paragraph First Line Indentation";
};

struct VerticalAlignment {
    using Value = int;
    static Value Get(const ledra::TextBox& box);
    static void Set(ledra::TextBox& box, Value value);
    static constexpr int Id = -1;
    static constexpr int Field = 0;
    static constexpr const char* Text = "Set Text Vertical Alignment";
};
struct TopIndentation {
    using Value = float;
    static Value Get(const ledra::TextBox& box);
    static void Set(ledra::TextBox& box, Value value);
    static constexpr int Id = 11;
    static constexpr int Field = 0;
    static constexpr const char* Text = "Set Text Top Indentation";
};
struct BottomIndentation {
    using Value = float;
    static Value Get(const ledra::TextBox& box);
    static void Set(ledra::TextBox& box, Value value);
    static constexpr int Id = 12;
    static constexpr int Field = 0;
    static constexpr const char* Text = "Set Text Bottom Indentation";
};
struct BackgroundColor {
    using Value = ledra::KespColor;
    static Value Get(const ledra::TextBox& box);
    static void Set(ledra::TextBox& box, const Value& value);
    static constexpr int Id = 18;
    static constexpr int Field = 3412;
    static constexpr const char* Text = "Text Background Color";
};
struct BackgroundOpacity {
    using Value = float;
    static Value Get(const ledra::TextBox& box);
    static void Set(ledra::TextBox& box, Value value);
    static constexpr int Id = 23;
    static constexpr int Field = 3407;
    static constexpr const char* Text = "Text Background Opacity";
};
struct BackgroundRoundness {
    using Value = float;
    static Value Get(const ledra::TextBox& box);
    static void Set(ledra::TextBox& box, Value value);
    static constexpr int Id = 20;
    static constexpr int Field = 3411;
    static constexpr const char* Text = "Text Background Roundness";
};

} // namespace text_attributes

/// Posts the text box's field message (DataType 1208, flag 1) through the model.
void NotifyTextBoxField(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box,
                        int field);

/// Sets one attribute of a set of paragraph tokens; undo gives each its own old value. Steps of
/// one edit on the same box, tokens and attribute fold into the first while its filter is open.
template <typename Attribute>
class ParagraphTokenCmd : public CommonModelCmd {
public:
    using Value = typename Attribute::Value;
    ParagraphTokenCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::TextBox> box,
                      std::vector<std::shared_ptr<ledra::TextToken>> paragraphs, Value value);
    ~ParagraphTokenCmd() override;
    int id() const override { return Attribute::Id; }
    bool mergeWith(const QUndoCommand* other) override;
    void OnRedo() override;
    void OnUndo() override;

private:
    std::shared_ptr<ledra::TextBox> m_box;
    std::vector<std::shared_ptr<ledra::TextToken>> m_paragraphs;
    std::vector<Value> m_old;
    Value m_value;
    std::unique_ptr<EditingEventFilter> m_filter; // none for attributes that never merge
};

/// Sets one attribute of a text box from an old to a new value; merges as `ParagraphTokenCmd`.
template <typename Attribute>
class TextBoxValueCmd : public CommonModelCmd {
public:
    using Value = typename Attribute::Value;
    TextBoxValueCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::TextBox> box, Value oldValue,
                    Value value);
    ~TextBoxValueCmd() override;
    int id() const override { return Attribute::Id; }
    bool mergeWith(const QUndoCommand* other) override;
    void OnRedo() override;
    void OnUndo() override;

private:
    void Write(const Value& value);

    std::shared_ptr<ledra::TextBox> m_box;
    Value m_old;
    Value m_value;
    std::unique_ptr<EditingEventFilter> m_filter;
};

using SetJustificationTokenCmd = ParagraphTokenCmd<text_attributes::Justification>;
using SetLeftIndentationTokenCmd = ParagraphTokenCmd<text_attributes::LeftIndentation>;
using SetRightIndentationTokenCmd = ParagraphTokenCmd<text_attributes::RightIndentation>;
using SetFirstLineIndentationTokenCmd = ParagraphTokenCmd<text_attributes::FirstLineIndentation>;
using SetSpaceBeforeParagraphTokenCmd = ParagraphTokenCmd<text_attributes::SpaceBefore>;
using SetSpaceAfterParagraphTokenCmd = ParagraphTokenCmd<text_attributes::SpaceAfter>;
using SetTextVerticalAlignmentCmd = TextBoxValueCmd<text_attributes::VerticalAlignment>;
using SetTextTopIndentationCmd = TextBoxValueCmd<text_attributes::TopIndentation>;
using SetTextBottomIndentationCmd = TextBoxValueCmd<text_attributes::BottomIndentation>;
using SetBackgroundColorCmd = TextBoxValueCmd<text_attributes::BackgroundColor>;
using SetBackgroundOpacityCmd = TextBoxValueCmd<text_attributes::BackgroundOpacity>;
using SetBackgroundRoundnessCmd = TextBoxValueCmd<text_attributes::BackgroundRoundness>;

/// The x and y expansion of a box's background; its undo text says which changed.
class SetBackgroundExpansionCmd : public CommonModelCmd {
public:
    static constexpr int MergeId = 21;
    SetBackgroundExpansionCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::TextBox> box, float y,
                              float x);
    ~SetBackgroundExpansionCmd() override;
    int id() const override { return MergeId; }
    bool mergeWith(const QUndoCommand* other) override;
    void OnRedo() override;
    void OnUndo() override;

private:
    void Write(float y, float x);

    std::shared_ptr<ledra::TextBox> m_box;
    float m_oldY = 0;
    float m_y = 0;
    float m_oldX = 0;
    float m_x = 0;
    EditingEventFilter m_filter;
};

/// Converts a box between point and paragraph text: mode and bounds; undo restores both exactly
/// (point text then refits to its layout).
class SetTextParagraphModeCmd : public CommonModelCmd {
public:
    struct Bounds {
        float minX = 0;
        float minY = 0;
        float maxX = 0;
        float maxY = 0;
    };
    SetTextParagraphModeCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::TextBox> box, int oldMode,
                            int mode, const Bounds& oldBounds, const Bounds& bounds);
    ~SetTextParagraphModeCmd() override;
    void OnRedo() override;
    void OnUndo() override;

private:
    void Write(int mode, const Bounds& bounds);

    std::shared_ptr<ledra::TextBox> m_box;
    int m_oldMode = 0;
    int m_mode = 0;
    Bounds m_oldBounds;
    Bounds m_bounds;
};

} // namespace kesp::ui::common
