/*
 * Mirrors the selected text in the text panel and turns edits made there into commands. A message
 * picks the text box; Refresh walks its tokens, notes which values differ and loads the rest into
 * a row model that widget mappers and buttons follow. An edit travels the other way: a control
 * writes a row, and the model's change signal becomes a format, paragraph or background command.
 * The loading and acceptsEdits flags keep the two directions apart, since both pass through the
 * same rows. The typing format held by the timeline is updated from the rows along the way.
 */
#include "text/TextPanelWidget.h"

#include "ui_TextPanelWidget.h"

#include "commands/EditingEventFilter.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/NewTextFormatCopy.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "text/FontFamilyListModel.h"
#include "text/FontStyleListModel.h"
#include "text/TextOutlineItemDelegate.h"
#include "text/TextOutlineListModel.h"
#include "text/TextOutlineListView.h"
#include "text/TextPanelWidgetModel.h"
#include "text/TextTools.h"
#include "text/commands/TextParagraphCmd.h"
#include "text/commands/TextTokenCmd.h"

#include <QApplication>
#include <QDataWidgetMapper>
#include <QFontInfo>
#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QStringList>

#include <boost/any.hpp>

#include <stdexcept>
#include <utility>

namespace kesp::ui::common {

namespace {

Q_LOGGING_CATEGORY(lcTextPanel, "zd.text.panel")

using Row = TextPanelWidgetModel::Row;
using Format = ledra::TextTokenFormat;
using FormatPtr = std::shared_ptr<ledra::TextTokenFormat>;
using TokenPtr = std::shared_ptr<ledra::TextToken>;
using Outline = Format::Outline;

// The message type that makes ResolveSelection look the selection up again. The two constants
// after it are a metadata key and the value compared with it, which decide whether the groups stay
// enabled when no text box can be shown.
constexpr int kSelectionChangedType = 10;
constexpr int kToolModeKey = 4700;
constexpr int kTextToolMode = 1003;

// The bits of the mixed mask: which values differ across the selected text.
enum Mixed : quint32 {
    // Each value is a single bit, so that a mask can be gathered with | and one value can be
    // tested or cleared without touching the others.
    MixedFamily = 0x1,
    MixedFace = 0x2,
    MixedSize = 0x4,
    MixedColor = 0x8,
    MixedOutlines = 0x10,
    MixedCharacterSpacing = 0x40,
    MixedLineSpacing = 0x80,
    MixedJustification = 0x100,
    MixedLeftIndent = 0x200,
    MixedRightIndent = 0x400,
    MixedFirstLineIndent = 0x800,
    MixedSpaceBefore = 0x1000,
    MixedSpaceAfter = 0x2000,
    MixedCapitalization = 0x4000,
    MixedScript = 0x8000,
    MixedUnderline = 0x10000,
    MixedStrikethrough = 0x20000,
    MixedVerticalScale = 0x40000,
    MixedHorizontalScale = 0x80000,
    MixedBaselineShift = 0x100000,
    MixedStrokeLocation = 0x200000,
};

// The mixed bit of a character-format row.
quint32 MixedBitOfRow(int row)
{
    // Family and face have no case here and give 0: their commands are pushed without
    // ownFormatEdit, so the notice that follows them leads to a full Refresh.
    switch (row) {
    case Row::RowSize: return MixedSize;
    case Row::RowColor: return MixedColor;
    case Row::RowCharacterSpacing: return MixedCharacterSpacing;
    case Row::RowLineSpacing: return MixedLineSpacing;
    case Row::RowCapitalization: return MixedCapitalization;
    case Row::RowScript: return MixedScript;
    case Row::RowUnderline: return MixedUnderline;
    case Row::RowStrikethrough: return MixedStrikethrough;
    case Row::RowVerticalScale: return MixedVerticalScale;
    case Row::RowHorizontalScale: return MixedHorizontalScale;
    case Row::RowBaselineShift: return MixedBaselineShift;
    case Row::RowStrokeLocation: return MixedStrokeLocation;
    default: return 0;
    }
}

// Format attribute codes of the format commands, by panel row.
int FormatAttribute(int row)
{
    // Codes 0 and 3 belong to no single row: 0 goes with the font value pushed for family and
    // face, 3 with the outline list. A result of -1 sends OnModelDataChanged on to its paragraph
    // branch.
    switch (row) {
    case Row::RowSize: return 1;
    case Row::RowColor: return 2;
    case Row::RowCharacterSpacing: return 4;
    case Row::RowLineSpacing: return 5;
    case Row::RowCapitalization: return 6;
    case Row::RowScript: return 7;
    case Row::RowUnderline: return 8;
    case Row::RowStrikethrough: return 9;
    case Row::RowVerticalScale: return 10;
    case Row::RowHorizontalScale: return 11;
    case Row::RowBaselineShift: return 12;
    case Row::RowStrokeLocation: return 13;
    default: return -1;
    }
}

// The caller supplies alpha: the text colour passes its own, while the background colour passes
// 1.0 because its opacity has a separate row.
QColor ToQColor(const ledra::KespColor& color, qreal alpha)
{
    return QColor::fromRgbF(color.R(false), color.G(false), color.B(false), alpha);
}

// Digits, punctuation and letters of scripts without case give false, so a selection such as 123
// leaves the case buttons disabled in Refresh.
bool IsCased(char32_t codePoint)
{
    switch (QChar::category(uint(codePoint))) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase: return true;
    default: return false;
    }
}

// The bits in which a character's format differs from the reference format.
quint32 FormatDifferences(const Format& a, const Format& b)
{
    // Contents are compared, not objects, so two separate formats with the same values give 0.
    // Formats that differ in size and underline give 0x4 | 0x10000, which is 0x10004.
    quint32 mask = 0;
    if (a.FamilyName() != b.FamilyName())
        mask |= MixedFamily;
    if (a.FaceName() != b.FaceName())
        mask |= MixedFace;
    if (a.Size() != b.Size())
        mask |= MixedSize;
    if (a.Color() != b.Color())
        mask |= MixedColor;
    if (a.Outlines() != b.Outlines())
        mask |= MixedOutlines;
    if (a.CharacterSpacing() != b.CharacterSpacing())
        mask |= MixedCharacterSpacing;
    if (a.LineSpacing() != b.LineSpacing())
        mask |= MixedLineSpacing;
    if (a.Capitalization() != b.Capitalization())
        mask |= MixedCapitalization;
    if (a.Script() != b.Script())
        mask |= MixedScript;
    if (a.Underline() != b.Underline())
        mask |= MixedUnderline;
    if (a.Strikethrough() != b.Strikethrough())
        mask |= MixedStrikethrough;
    if (a.VerticalScale() != b.VerticalScale())
        mask |= MixedVerticalScale;
    if (a.HorizontalScale() != b.HorizontalScale())
        mask |= MixedHorizontalScale;
    if (a.BaselineShift() != b.BaselineShift())
        mask |= MixedBaselineShift;
    if (a.GetStrokeLocation() != b.GetStrokeLocation())
        mask |= MixedStrokeLocation;
    return mask;
}

// Compares the tokens themselves, since paragraph values are read from the token and not from its
// format. Its bits do not overlap those of FormatDifferences, so Refresh can gather both in one
// mask.
quint32 ParagraphDifferences(const ledra::TextToken& a, const ledra::TextToken& b)
{
    quint32 mask = 0;
    if (a.GetJustification() != b.GetJustification())
        mask |= MixedJustification;
    if (a.LeftIndentation() != b.LeftIndentation())
        mask |= MixedLeftIndent;
    if (a.RightIndentation() != b.RightIndentation())
        mask |= MixedRightIndent;
    if (a.FirstLineIndentation() != b.FirstLineIndentation())
        mask |= MixedFirstLineIndent;
    if (a.SpaceBefore() != b.SpaceBefore())
        mask |= MixedSpaceBefore;
    if (a.SpaceAfter() != b.SpaceAfter())
        mask |= MixedSpaceAfter;
    return mask;
}

// Restores a flag on every way out.
class FlagGuard {
public:
    // The old value is saved rather than assumed to be false, so guards can nest: the one inside
    // Refresh leaves loading set for the outer guard that ResolveSelection may hold.
    FlagGuard(bool& flag, bool value)
        : m_flag(flag)
        , m_saved(flag)
    {
        m_flag = value;
    }
    // A copy would restore the flag a second time, possibly while the first guard is still needed.
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;
    ~FlagGuard() { m_flag = m_saved; }

private:
    bool& m_flag;
    bool m_saved;
};

} // namespace

// The panel's controls, models and state. The plain pointers made in the constructor are owned by
// the widget, their QObject parent; textBox is a shared pointer, so the box stays alive as long as
// the panel refers to it.
struct TextPanelWidget::Private {
    explicit Private(TextPanelWidget* widget);

    std::shared_ptr<ledra::FontCache> FontCache() const;
    void Refresh();
    void LoadCharacterFormat(const FormatPtr& format, const TokenPtr& start, const TokenPtr& end);
    void LoadParagraph(const TokenPtr& paragraph);
    void SelectDefaultFontFamily();
    void ReloadFontStyles();
    bool FamilyHasFace(const QString& family, const QString& face) const;
    void UpdateTypingFormat();
    void OpenOutlineEditors();
    void SetParagraphControlsEnabled(bool enabled);
    void SetGroupsEnabled(bool enabled);
    void ShowOutlineArea(bool any);
    /// Whether the panel edits the whole text of the current box: the box is not being edited in
    /// the viewer (its layer or clip is selected, but no caret stands in it).
    bool WholeText() const { return textBox && !textBox->IsEditingMode(); }
    /// The tokens a character-format change applies to: the whole text, else the selected text.
    std::vector<TokenPtr> Targets() const;
    /// The paragraphs a paragraph change applies to: every one of the whole text, else those the
    /// selection touches or the caret's.
    std::vector<TokenPtr> Paragraphs() const;
    QStringList FontValue() const;
    bool Mixed(quint32 bit) const { return (mixedMask & bit) != 0; }

    Ui::TextPanelWidget ui;
    FontFamilyListModel* families = nullptr;
    FontStyleListModel* faces = nullptr;
    TextPanelWidgetModel* model = nullptr;
    TextOutlineListModel* outlines = nullptr;
    TextOutlineItemDelegate* outlineDelegate = nullptr;
    QDataWidgetMapper* mapperA = nullptr;
    QDataWidgetMapper* mapperB = nullptr;
    std::shared_ptr<ledra::TextBox> textBox;
    TextPanelWidget* q = nullptr;
    // Bits of the last Refresh, less those cleared by the panel's own edits. LoadCharacterFormat,
    // LoadParagraph and UpdateTypingFormat consult it, so it has to be set before they run.
    quint32 mixedMask = 0;
    // Set until the first model arrives and the font lists are filled; a later change of model
    // leaves the lists alone.
    bool needsFontLists = true;
    // True while rows or outlines are written by code and not by the user. OnModelDataChanged and
    // OnOutlinesChanged then return at once.
    bool loading = false;
    // False while a message is handled. OnModelDataChanged then pushes no command for the current
    // box; its branch for a missing box comes before the test and still runs.
    bool acceptsEdits = true;
    /// The outline list changed during a drag of one of its rows; the drag's end makes the command.
    bool outlinesMoved = false;
    /// While a format command of one of the panel's own rows is pushed: the mixed bit of that
    /// value. The command's notice that the box's text changed then clears only that bit, since
    /// every targeted token now holds what the row shows; nothing else is reloaded.
    quint32 ownFormatEdit = 0;
};

TextPanelWidget::Private::Private(TextPanelWidget* widget)
    : q(widget)
{
    // Registered before an outline can be dragged, because a model's item data is written to the
    // drag through the meta-type stream operators.
    RegisterTextOutlineStreams();
    families = new FontFamilyListModel(widget);
    faces = new FontStyleListModel(widget);
    model = new TextPanelWidgetModel(widget);
    outlines = new TextOutlineListModel(widget);
    outlineDelegate = new TextOutlineItemDelegate(widget);
    mapperA = new QDataWidgetMapper(widget);
    mapperB = new QDataWidgetMapper(widget);
}

// Null without a timeline or document, so callers have to test the result; they then skip the font
// work or continue with an empty font.
std::shared_ptr<ledra::FontCache> TextPanelWidget::Private::FontCache() const
{
    const auto timeline = q->Model();
    const auto document = timeline ? timeline->Document() : nullptr;
    if (!document)
        return nullptr;
    document->CreateFontCache();
    return document->FontCache();
}

void TextPanelWidget::Private::SetGroupsEnabled(bool enabled)
{
    ui.groupBoxCharacter->setEnabled(enabled);
    ui.groupBoxParagraph->setEnabled(enabled);
    ui.groupBoxBackground->setEnabled(enabled);
}

// These controls are usable only for a box in mode 1. Left, centre and right alignment, the
// first-line indent and the paragraph spacing are not in the list and stay as they are in either
// mode.
void TextPanelWidget::Private::SetParagraphControlsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui.toolButtonAlignLeftJustify, ui.toolButtonAlignCenterJustify, ui.toolButtonAlignRightJustify,
             ui.toolButtonAlignJustify, ui.verticalAlignment, ui.doubleSpinBoxIndentTop, ui.doubleSpinBoxIndentBottom,
             ui.doubleSpinBoxIndentLeft, ui.doubleSpinBoxIndentRight, ui.labelIndentLeft, ui.labelIndentRight,
             ui.labelIndentTop, ui.labelIndentBottom})
        control->setEnabled(enabled);
}

// Swaps two labels: one appears together with the list, the other stands alone when there are no
// outlines. The stroke order box follows the same condition.
void TextPanelWidget::Private::ShowOutlineArea(bool any)
{
    ui.labelFontOutlineSize1->setVisible(any);
    ui.listViewOutlines->setVisible(any);
    ui.labelFontOutlineSize2->setVisible(!any);
    ui.comboBoxStrokeOrder->setEnabled(any);
}

// Loads the panel in three steps: the box's own values, then the mixed mask gathered over the
// tokens, then the character format, background and paragraph. The mask has to be complete before
// the loaders run, because they ask it which values to skip. Without a box the rows keep what they
// show.
void TextPanelWidget::Private::Refresh()
{
    if (!textBox)
        return;
    const bool paragraphText = textBox->Mode() == 1;
    SetParagraphControlsEnabled(paragraphText);
    {
        FlagGuard guard(loading, true);
        model->SetRow(Row::RowVerticalAlignment, paragraphText ? int(textBox->VerticalAlignment()) : -1);
        model->SetRow(Row::RowTopIndent, paragraphText ? textBox->TopIndentation() : 0.0f);
        model->SetRow(Row::RowBottomIndent, paragraphText ? textBox->BottomIndentation() : 0.0f);
    }
    const QList<QWidget*> caseButtons{ui.toolButtonAllCaps, ui.toolButtonSmallCaps, ui.toolButtonTitleCase,
                                      ui.toolButtonLowerCase};
    // The walk runs in text order, whichever end the user dragged from; over the whole text
    // when the box is not being edited.
    const bool whole = WholeText() && textBox->Tokens().Head() && textBox->Tokens().Head()->Next();
    // A text that consists of its head token alone has nothing to walk, so it takes the selection
    // route and, without a selection, the caret branch below.
    const TokenPtr start = whole ? textBox->Tokens().Head() : textBox->SelectionStart(true);
    const TokenPtr end = whole ? textBox->Tokens().Tail() : textBox->SelectionEnd(true);
    const std::vector<TokenPtr> paragraphs = Paragraphs();
    if (!start && !end) {
        mixedMask = 0;
        // The format comes from the caret's token if that is a character, from the next token if
        // the caret is on a paragraph token followed by a character, and otherwise from the format
        // stored on the caret's token. With the caret on the paragraph token that starts Hello,
        // the panel shows the format of H.
        if (const TokenPtr cursor = textBox->Cursor()) {
            if (cursor->IsCharacter()) {
                if (const FormatPtr format = cursor->Format())
                    LoadCharacterFormat(format, nullptr, nullptr);
            } else if (cursor->Next() && cursor->Next()->IsCharacter()) {
                if (const FormatPtr format = cursor->Next()->Format())
                    LoadCharacterFormat(format, nullptr, nullptr);
            } else if (const FormatPtr format = cursor->StoredFormat()) {
                LoadCharacterFormat(format, nullptr, nullptr);
            }
        }
        if (!paragraphs.empty())
            LoadParagraph(paragraphs.front());
        // There is no selection to search for cased letters, so the case buttons stay usable for
        // text typed next.
        for (QWidget* button : caseButtons)
            button->setEnabled(true);
        model->LoadBackground(*textBox);
        return;
    }
    const TokenPtr reference = paragraphs.empty() ? nullptr : paragraphs.front();
    // The format shown is that of the first token in the walk, whatever its kind, while
    // differences are measured against the first character that has a format.
    FormatPtr referenceFormat = start ? start->Format() : nullptr;
    FormatPtr characterReference;
    quint32 mask = 0;
    bool cased = false;
    for (TokenPtr token = start; token; token = token->Next()) {
        // A paragraph token in the walk is compared with the first of the paragraphs concerned,
        // which can begin before the selection does.
        if (token->IsParagraph()) {
            if (reference)
                mask |= ParagraphDifferences(*token, *reference);
        } else if (token->IsCharacter()) {
            const FormatPtr format = token->Format();
            if (format) {
                // Characters that share a format object need no comparison. For three characters
                // of size 12, 12 and 20, alike in the rest, the third sets MixedSize and the mask
                // is 0x4. Bits are only added, so a later match does not clear one.
                if (!characterReference)
                    characterReference = format;
                else if (format != characterReference)
                    mask |= FormatDifferences(*format, *characterReference);
            }
            if (!cased)
                cased = IsCased(token->CodePoint());
        }
        // The end token belongs to the walk, so the test comes after the token has been examined.
        // Without an end token the walk runs to the end of the text.
        if (token == end)
            break;
    }
    for (QWidget* button : caseButtons)
        button->setEnabled(cased);
    mixedMask = mask;
    if (referenceFormat)
        LoadCharacterFormat(referenceFormat, nullptr, nullptr);
    model->LoadBackground(*textBox);
    if (reference)
        LoadParagraph(reference);
}

// Writes a format to the rows, skipping or replacing the values marked as mixed. The loading flag
// keeps the change handlers from pushing commands, and the style box is silenced because its list
// may be refilled. The earlier states of the observer block and the signal block are saved and put
// back, so a caller that had set them keeps them.
void TextPanelWidget::Private::LoadCharacterFormat(const FormatPtr& format, const TokenPtr& start, const TokenPtr& end)
{
    const bool comboSignals = ui.comboBoxFontStyle->blockSignals(true);
    const bool observerBlocked = q->IsBlocked();
    q->SetBlocked(true);
    {
        FlagGuard guard(loading, true);
        const auto cache = FontCache();
        // The family and face lists are searched with the names the cache returns, not with those
        // in the format. Without a cache a default-constructed font takes their place.
        const auto font = [&] {
            return cache ? cache->GetFont(format->FaceKey(), format->FamilyName(), format->FaceName())
                         : ledra::FontCache::Font{};
        };
        // A row of -1 leaves the family box without a current entry, and the style box is disabled
        // because there is no single family whose faces it could list. A family missing from the
        // list is treated the same way.
        if (Mixed(MixedFamily)) {
            model->SetRow(Row::RowFamily, -1);
            ui.comboBoxFontStyle->setEnabled(false);
        } else {
            ui.comboBoxFontStyle->setEnabled(true);
            const int index = families->Families().indexOf(QString::fromStdWString(font().familyName));
            if (index < 0) {
                model->SetRow(Row::RowFamily, -1);
                ui.comboBoxFontStyle->setEnabled(false);
            } else if (index != model->Stored().family) {
                // The face list depends on the family row, so it is refilled as soon as that row
                // changes and before the face is looked up below.
                model->SetRow(Row::RowFamily, index);
                ReloadFontStyles();
            }
        }
        if (Mixed(MixedFace)) {
            model->SetRow(Row::RowFace, -1);
        } else {
            const ledra::FontCache::Font found = font();
            const QString family = QString::fromStdWString(found.familyName);
            const QString face = QString::fromStdWString(found.faceName);
            int row = -1;
            // A face the family has is found by name or key; if it is missing from the list the
            // row stays -1. For a face the family lacks, the regular face is shown, or row 0 if
            // there is no regular one.
            if (FamilyHasFace(family, face)) {
                for (int i = 0; i < faces->rowCount(); ++i) {
                    const QModelIndex at = faces->index(i);
                    if (at.data(FontStyleListModel::FaceNameRole).toString() == face
                        || at.data(FontStyleListModel::FaceKeyRole).toString() == face) {
                        row = i;
                        break;
                    }
                }
            } else {
                row = std::max(faces->IndexOfRegular(), 0);
            }
            model->SetRow(Row::RowFace, row);
        }
        // A mixed size leaves the row at its old value. Further down, mixed choices fall to 0, and
        // mixed underline or strikethrough shows as on, so that the next click switches it off for
        // the whole selection.
        if (!Mixed(MixedSize))
            model->SetRow(Row::RowSize, format->Size());
        model->SetRow(Row::RowCapitalization, Mixed(MixedCapitalization) ? 0 : int(format->Capitalization()));
        model->SetRow(Row::RowScript, Mixed(MixedScript) ? 0 : int(format->Script()));
        model->SetRow(Row::RowUnderline, Mixed(MixedUnderline) || format->Underline());
        model->SetRow(Row::RowStrikethrough, Mixed(MixedStrikethrough) || format->Strikethrough());
        // These rows are written in scaled units while formats hold factors: a vertical scale of
        // 1.2 is written as 120. Character spacing is scaled by 1000, so 0.05 is written as 50.
        if (!Mixed(MixedVerticalScale))
            model->SetRow(Row::RowVerticalScale, double(format->VerticalScale()) * 100.0);
        if (!Mixed(MixedHorizontalScale))
            model->SetRow(Row::RowHorizontalScale, double(format->HorizontalScale()) * 100.0);
        if (!Mixed(MixedBaselineShift))
            model->SetRow(Row::RowBaselineShift, double(format->BaselineShift()) * 100.0);
        model->SetRow(Row::RowStrokeLocation, Mixed(MixedStrokeLocation) ? 0 : int(format->GetStrokeLocation()));
        if (!Mixed(MixedLineSpacing))
            model->SetRow(Row::RowLineSpacing, double(format->LineSpacing()) * 100.0);
        if (!Mixed(MixedCharacterSpacing))
            model->SetRow(Row::RowCharacterSpacing, double(format->CharacterSpacing()) * 1000.0);

        // Outlines that differ are not shown one by one: Refresh passes no start token, so the
        // count becomes 0, the list is emptied and the outline area is hidden.
        std::size_t count = format->Outlines().size();
        if (Mixed(MixedOutlines)) {
            count = 0;
            if (start) {
                bool first = true;
                for (TokenPtr token = start; token && token != end; token = token->Next()) {
                    const FormatPtr tokenFormat = token->IsCharacter() ? token->Format() : nullptr;
                    if (!tokenFormat)
                        continue;
                    count = first ? tokenFormat->Outlines().size() : std::min(count, tokenFormat->Outlines().size());
                    first = false;
                }
            }
        }
        if (int(count) != outlines->rowCount()) {
            std::vector<Outline> cut = format->Outlines();
            cut.resize(std::min(count, cut.size()));
            outlines->SetOutlines(cut, false);
            ui.listViewOutlines->UpdateScrollBarPolicy();
        }
        // isVisibleTo tells whether the label would show if the panel itself were visible, so the
        // test also holds while the panel is hidden.
        if (ui.labelFontOutlineSize1->isVisibleTo(q) != (count > 0))
            ShowOutlineArea(count > 0);
        // Replacing the list resets its model, and a reset drops the view's persistent editors, so
        // they are opened again for the new rows.
        if (!Mixed(MixedOutlines)) {
            outlines->SetOutlines(format->Outlines(), false);
            OpenOutlineEditors();
        }
        if (!Mixed(MixedColor))
            model->SetRow(Row::RowColor, ToQColor(format->Color(), format->Color().A()));
        // Comes after the rows are loaded, because it builds the typing format from them, and
        // still under the guard.
        UpdateTypingFormat();
    }
    // Fills the mapped widgets from the rows while the style box is still silent, so a refilled
    // list does not pass for a choice made by the user.
    mapperA->toFirst();
    q->SetBlocked(observerBlocked);
    ui.comboBoxFontStyle->blockSignals(comboSignals);
}

// Does not set loading itself: the rows written here cause no command because acceptsEdits is
// false while OnMessage runs. A caller outside a message would have to hold the loading flag.
void TextPanelWidget::Private::LoadParagraph(const TokenPtr& paragraph)
{
    if (!paragraph)
        return;
    if (Mixed(MixedJustification)) {
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
                 ui.toolButtonAlignLeft, ui.toolButtonAlignCenter, ui.toolButtonAlignRight,
                 ui.toolButtonAlignLeftJustify, ui.toolButtonAlignCenterJustify, ui.toolButtonAlignRightJustify,
                 ui.toolButtonAlignJustify}) {
            // An exclusive group does not let its checked button be unchecked, so exclusivity is
            // lifted for the moment it takes to clear the button.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    } else {
        model->SetRow(Row::RowJustification, paragraph->GetJustification());
        if (const auto timeline = q->Model())
            timeline->SetCurrentJustification(paragraph->GetJustification());
    }
    // Each entry ties a mixed bit to its row, its spin box and the paragraph's value. For a mixed
    // value only the text in the box is cleared; the row is not written and keeps its earlier
    // number.
    const struct {
        quint32 bit;
        int row;
        QDoubleSpinBox* box;
        float value;
    } values[] = {
        {MixedLeftIndent, Row::RowLeftIndent, ui.doubleSpinBoxIndentLeft, paragraph->LeftIndentation()},
        {MixedRightIndent, Row::RowRightIndent, ui.doubleSpinBoxIndentRight, paragraph->RightIndentation()},
        {MixedFirstLineIndent, Row::RowFirstLineIndent, ui.doubleSpinBoxIndentFirstLine,
         paragraph->FirstLineIndentation()},
        {MixedSpaceBefore, Row::RowSpaceBefore, ui.doubleSpinBoxSpaceBeforeParagraph, paragraph->SpaceBefore()},
        {MixedSpaceAfter, Row::RowSpaceAfter, ui.doubleSpinBoxSpaceAfterParagraph, paragraph->SpaceAfter()},
    };
    for (const auto& v : values) {
        if (Mixed(v.bit))
            v.box->clear();
        else
            model->SetRow(v.row, v.value);
    }
}

void TextPanelWidget::Private::SelectDefaultFontFamily()
{
    const QStringList& names = families->Families();
    int index = names.indexOf(QStringLiteral("Arial"));
    if (index < 0)
        index = names.indexOf(QStringLiteral("Helvetica"));
    if (index < 0) {
        // Neither is usually installed here: take what the system gives for sans-serif.
        QFont sans(QStringLiteral("sans-serif"));
        sans.setStyleHint(QFont::SansSerif);
        // QFontInfo names the family the system really uses for the request, whereas the QFont
        // would only repeat the name it was given.
        index = names.indexOf(QFontInfo(sans).family());
    }
    // A name found nowhere gives -1, which is raised to 0, the first family in the list.
    model->SetRow(Row::RowFamily, std::max(index, 0));
}

// Fills the face list for the family row as stored, so that row has to be written first. Callers
// hold the loading flag, because the face row written here would otherwise become a command of its
// own.
void TextPanelWidget::Private::ReloadFontStyles()
{
    const auto cache = FontCache();
    const QString family = families->FamilyAt(model->Stored().family);
    if (cache)
        faces->Reload(*cache, family);
    else
        faces->Reload(std::set<ledra::FontCache::Font>{}, family);
    model->SetRow(Row::RowFace, std::max(faces->IndexOfRegular(), 0));
    // The refilled face box starts at its first face; it shows the row also when the row kept
    // its value.
    ui.comboBoxFontStyle->setCurrentIndex(model->Stored().face);
}

// False without a cache. A name or a key counts as a match, just as in the search of the face list
// that follows in LoadCharacterFormat.
bool TextPanelWidget::Private::FamilyHasFace(const QString& family, const QString& face) const
{
    const auto cache = FontCache();
    if (!cache)
        return false;
    const std::wstring wanted = face.toStdWString();
    for (const auto& font : cache->FontStyles(family.toStdWString()))
        if (font.faceName == wanted || font.faceKey == wanted)
            return true;
    return false;
}

// Builds the format for text typed next: a copy of the timeline's current format with the rows
// written over it. Most mixed values keep what the current format had; with MixedSize set, a
// current size of 24 stays even if the row holds 48. The current object is not altered, since a
// changed copy takes its place.
void TextPanelWidget::Private::UpdateTypingFormat()
{
    const auto timeline = q->Model();
    if (!timeline || !timeline->CurrentTextFormat()) {
        ui.listViewOutlines->UpdateScrollBarPolicy();
        OpenOutlineEditors();
        return;
    }
    const FormatPtr current = timeline->CurrentTextFormat();
    Format copy = *current;
    const TextPanelWidgetModel::Values& v = model->Stored();
    // A face belongs to one family, so both are resolved together; if either is mixed, both stay
    // as they were.
    if (!Mixed(MixedFamily) && !Mixed(MixedFace)) {
        const QString family = families->FamilyAt(v.family);
        const QModelIndex face = faces->index(v.face);
        const QString faceName = face.data(FontStyleListModel::FaceNameRole).toString();
        const QString faceKey = face.data(FontStyleListModel::FaceKeyRole).toString();
        if (const auto cache = FontCache()) {
            // What the cache returns is stored, and not the text of the lists, so that family
            // name, face name and key describe the same font.
            const auto font = cache->GetFont(faceKey.toStdWString(), family.toStdWString(), faceName.toStdWString());
            copy.SetFamilyName(font.familyName);
            copy.SetFaceName(font.faceName);
            copy.SetFaceKey(font.faceKey);
        }
    }
    if (!Mixed(MixedSize))
        copy.SetSize(v.size);
    if (!Mixed(MixedColor))
        copy.SetColor(ledra::KespColor(float(v.color.redF()), float(v.color.greenF()), float(v.color.blueF()),
                                       float(v.color.alphaF()), false));
    if (!Mixed(MixedOutlines))
        copy.SetOutlines(outlines->Outlines());
    if (!Mixed(MixedCharacterSpacing))
        copy.SetCharacterSpacing(float(v.characterSpacing));
    if (!Mixed(MixedLineSpacing))
        copy.SetLineSpacing(float(v.lineSpacing));
    // Unlike the other values, mixed capitalization and script are not kept from the current
    // format but written as none, as the rows show them.
    copy.SetCapitalization(Mixed(MixedCapitalization) ? Format::Capitalization_None
                                                      : Format::CapitalizationType(v.capitalization));
    copy.SetScript(Mixed(MixedScript) ? Format::Script_None : Format::ScriptType(v.script));
    if (!Mixed(MixedUnderline))
        copy.SetUnderline(v.underline);
    if (!Mixed(MixedStrikethrough))
        copy.SetStrikethrough(v.strikethrough);
    if (!Mixed(MixedVerticalScale))
        copy.SetVerticalScale(float(v.verticalScale));
    if (!Mixed(MixedHorizontalScale))
        copy.SetHorizontalScale(float(v.horizontalScale));
    if (!Mixed(MixedBaselineShift))
        copy.SetBaselineShift(float(v.baselineShift));
    if (!Mixed(MixedStrokeLocation))
        copy.SetStrokeLocation(Format::StrokeLocation(v.strokeLocation));

    // The face key takes no part: the same face under another key is no change.
    const bool same = FormatDifferences(copy, *current) == 0;
    // Without a difference the existing object stays in place, and a refresh that changes nothing
    // leaves the timeline alone. A changed format is handed to the timeline and the document's
    // text data, so that both hold the same object.
    if (!same) {
        const FormatPtr fresh = text::NewTextFormatCopy(copy);
        timeline->SetCurrentTextFormat(fresh);
        if (const auto document = timeline->Document(); document && document->TextData())
            document->TextData()->SetCurrentTextTokenFormat(fresh);
    }
    ui.listViewOutlines->UpdateScrollBarPolicy();
    OpenOutlineEditors();
}

void TextPanelWidget::Private::OpenOutlineEditors()
{
    if (!textBox)
        return;
    ui.listViewOutlines->UpdateScrollBarPolicy();
    // columnCount is private in QAbstractListModel, hence the call through the base class. Rows
    // whose editor is already open are passed over, so this can be called after any change of the
    // list.
    for (int row = 0; row < outlines->rowCount(); ++row)
        for (int column = 0; column < static_cast<const QAbstractItemModel*>(outlines)->columnCount(); ++column) {
            const QModelIndex at = outlines->index(row, column);
            if (!ui.listViewOutlines->isPersistentEditorOpen(at))
                ui.listViewOutlines->openPersistentEditor(at);
        }
}

std::vector<TokenPtr> TextPanelWidget::Private::Targets() const
{
    if (WholeText()) {
        std::vector<TokenPtr> all;
        // Paragraph tokens are taken along with the characters, so a format change to the whole
        // text reaches them too.
        for (TokenPtr token = textBox->Tokens().Head(); token; token = token->Next())
            all.push_back(token);
        return all;
    }
    std::vector<TokenPtr> targets = TextTools::SelectedTokens(textBox);
    // A caret on the last paragraph token, with nothing after it, makes that token the target, so
    // an empty last line can be given a format before text is typed. In other cases without a
    // selection the result stays empty, and a format change then affects the typing format alone.
    if (targets.empty() && textBox) {
        const TokenPtr cursor = textBox->Cursor();
        if (cursor && cursor->IsParagraph() && !cursor->Next())
            targets.push_back(cursor);
    }
    return targets;
}

std::vector<TokenPtr> TextPanelWidget::Private::Paragraphs() const
{
    if (!WholeText())
        return TextTools::SelectedParagraphs(textBox);
    // Gathered in text order, because Refresh and PushParagraphValue take the first entry as their
    // reference.
    std::vector<TokenPtr> all;
    for (TokenPtr token = textBox->Tokens().Head(); token; token = token->Next())
        if (token->IsParagraph())
            all.push_back(token);
    return all;
}

// The value that goes with attribute code 0: family, face name and face key, in this order. A face
// row of -1 gives an invalid index and so two empty strings.
QStringList TextPanelWidget::Private::FontValue() const
{
    const TextPanelWidgetModel::Values& v = model->Stored();
    const QModelIndex face = faces->index(v.face);
    return {families->FamilyAt(v.family), face.data(FontStyleListModel::FaceNameRole).toString(),
            face.data(FontStyleListModel::FaceKeyRole).toString()};
}

namespace {

// One entry for each target, at the same position, so the command can match them up. A token
// without a format keeps its place as a null entry. It has to be called before the command runs,
// while the tokens still hold their earlier formats.
std::vector<FormatPtr> OldFormats(const std::vector<TokenPtr>& targets)
{
    std::vector<FormatPtr> formats;
    formats.reserve(targets.size());
    for (const TokenPtr& token : targets)
        formats.push_back(token->Format());
    return formats;
}

} // namespace

// Builds the form, binds rows to widgets, connects the handlers and loads the defaults last.
// setupUi comes first because it creates the controls the rest relies on. The groups stay disabled
// until a model arrives.
TextPanelWidget::TextPanelWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>(this))
{
    Ui::TextPanelWidget& ui = d->ui;
    ui.setupUi(this);
    ui.listViewOutlines->setModel(d->outlines);
    ui.listViewOutlines->setItemDelegate(d->outlineDelegate);
    ui.fontColor->SetDialogOptions(1);
    ui.backgroundColor->SetDialogOptions(2);
    // Setting the model or the orientation clears a mapper's mappings, so both come before the
    // addMapping calls. Each mapper gets its own delegate, since one instance should not be shared
    // between mappers.
    for (QDataWidgetMapper* mapper : {d->mapperA, d->mapperB}) {
        mapper->setModel(d->model);
        mapper->setOrientation(Qt::Vertical);
        mapper->setItemDelegate(new kivo::WidgetMapperDelegate(this));
    }
    ui.doubleSpinBoxLetterSpacing->SetDisplayDecimals(0);
    d->ShowOutlineArea(false);

    ui.comboBoxFontFamily->setModel(d->families);
    ui.comboBoxFontStyle->setModel(d->faces);
    QDataWidgetMapper* a = d->mapperA;
    // Bound through currentIndex because the row stores a position in the list and not the text
    // shown.
    a->addMapping(ui.comboBoxFontFamily, Row::RowFamily, "currentIndex");
    a->addMapping(ui.comboBoxFontStyle, Row::RowFace, "currentIndex");
    a->addMapping(ui.spinBoxFontSize, Row::RowSize);
    a->addMapping(ui.doubleSpinBoxLineHeight, Row::RowLineSpacing);
    a->addMapping(ui.doubleSpinBoxLetterSpacing, Row::RowCharacterSpacing);
    a->addMapping(ui.fontColor, Row::RowColor);
    a->addMapping(ui.doubleSpinBoxIndentTop, Row::RowTopIndent);
    a->addMapping(ui.doubleSpinBoxIndentBottom, Row::RowBottomIndent);
    a->addMapping(ui.doubleSpinBoxIndentLeft, Row::RowLeftIndent);
    a->addMapping(ui.doubleSpinBoxIndentRight, Row::RowRightIndent);
    a->addMapping(ui.doubleSpinBoxIndentFirstLine, Row::RowFirstLineIndent);
    a->addMapping(ui.doubleSpinBoxSpaceBeforeParagraph, Row::RowSpaceBefore);
    a->addMapping(ui.doubleSpinBoxSpaceAfterParagraph, Row::RowSpaceAfter);
    a->addMapping(ui.doubleSpinBoxVerticalScale, Row::RowVerticalScale);
    a->addMapping(ui.doubleSpinBoxHorizontalScale, Row::RowHorizontalScale);
    a->addMapping(ui.doubleSpinBoxBaselineShift, Row::RowBaselineShift);
    a->addMapping(ui.checkBoxEnableBackground, Row::RowBackgroundEnabled);
    a->addMapping(ui.doubleSpinBoxBackgroundOpacity, Row::RowBackgroundOpacity);
    a->addMapping(ui.doubleSpinBoxBackgroundExpansionX, Row::RowExpansionX);
    a->addMapping(ui.doubleSpinBoxBackgroundExpansionY, Row::RowExpansionY);
    a->addMapping(ui.toolButtonExpansionLinked, Row::RowExpansionLinked);
    a->addMapping(ui.doubleSpinBoxBackgroundRoundness, Row::RowBackgroundRoundness);
    a->addMapping(ui.backgroundColor, Row::RowBackgroundColor);
    // The background row drives two things: the check box through the first mapper, and through
    // this one whether the basic background controls are enabled.
    d->mapperB->addMapping(ui.widgetBackgroundBasics, Row::RowBackgroundEnabled, "enabled");

    // 1. Pipettes.
    connect(ui.toolButtonBackgroundColorPipette, &kivo::ColorPickerToolButton::ColorChanged, this,
            [this](const QColor& color) { WriteRow(Row::RowBackgroundColor, color); });
    // The pipette writes the row and not the colour block, so the block follows through the mapper
    // and the edit takes the same path as one made in the block.
    connect(ui.toolButtonFontColorPipette, &kivo::ColorPickerToolButton::ColorChanged, this,
            [this](const QColor& color) { WriteRow(Row::RowColor, color); });
    // 2. Outlines.
    connect(ui.toolButtonAddOutline, &QToolButton::clicked, this, [this] { AddOutline(); });
    // 3. Case buttons: at most one checked; a second click writes 0.
    const QList<QToolButton*> caseButtons{ui.toolButtonAllCaps, ui.toolButtonSmallCaps, ui.toolButtonTitleCase,
                                          ui.toolButtonLowerCase};
    // The others are cleared by hand, since an exclusive group would not let a second click leave
    // none checked. setChecked emits no clicked signal, so this writes no row. The position gives
    // the value: all caps 1, small caps 2, title case 3, lower case 4.
    for (int i = 0; i < caseButtons.size(); ++i) {
        QToolButton* button = caseButtons.at(i);
        connect(button, &QToolButton::clicked, this, [this, caseButtons, button, i] {
            for (QToolButton* other : caseButtons)
                if (other != button)
                    other->setChecked(false);
            WriteRow(Row::RowCapitalization, button->isChecked() ? i + 1 : 0);
        });
    }
    // 4. Lines.
    connect(ui.toolButtonUnderline, &QToolButton::clicked, this,
            [this](bool checked) { WriteRow(Row::RowUnderline, checked); });
    connect(ui.toolButtonStrikethrough, &QToolButton::clicked, this,
            [this](bool checked) { WriteRow(Row::RowStrikethrough, checked); });
    // 5. Stroke location.
    connect(ui.comboBoxStrokeOrder, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { WriteRow(Row::RowStrokeLocation, index); });
    // 6. Script.
    connect(ui.toolButtonSuperscript, &QToolButton::clicked, this, [this](bool checked) {
        // The two script buttons exclude each other, yet both may be off: the row holds 2 for
        // superscript, 1 for subscript and 0 for neither.
        d->ui.toolButtonSubscript->setChecked(false);
        WriteRow(Row::RowScript, checked ? 2 : 0);
    });
    connect(ui.toolButtonSubscript, &QToolButton::clicked, this, [this](bool checked) {
        d->ui.toolButtonSuperscript->setChecked(false);
        WriteRow(Row::RowScript, checked ? 1 : 0);
    });
    // 7. Alignment.
    const QList<QToolButton*> justification{ui.toolButtonAlignLeft,          ui.toolButtonAlignCenter,
                                            ui.toolButtonAlignRight,         ui.toolButtonAlignLeftJustify,
                                            ui.toolButtonAlignCenterJustify, ui.toolButtonAlignRightJustify,
                                            ui.toolButtonAlignJustify};
    // The row value is the button's position, from 0 for left to 6 for the last justify button.
    // SyncCheckButtons lists the buttons in the same order, and the two lists have to stay alike.
    for (int i = 0; i < justification.size(); ++i)
        connect(justification.at(i), &QToolButton::clicked, this, [this, i] { WriteRow(Row::RowJustification, i); });
    const QList<QToolButton*> vertical{ui.toolButtonAlignTop, ui.toolButtonAlignMiddle, ui.toolButtonAlignBottom};
    for (int i = 0; i < vertical.size(); ++i)
        connect(vertical.at(i), &QToolButton::clicked, this, [this, i] { WriteRow(Row::RowVerticalAlignment, i); });
    // 8. Row changes become commands, before the buttons follow them (10).
    connect(d->model, &TextPanelWidgetModel::dataChanged, this,
            [this](const QModelIndex& topLeft) { OnModelDataChanged(topLeft); });
    // 9. Outline list changes.
    connect(d->outlines, &TextOutlineListModel::dataChanged, this, [this] { OnOutlinesChanged(); });
    connect(d->outlines, &TextOutlineListModel::rowsInserted, this, [this] { OnOutlinesChanged(); });
    // The stroke order box is handled here and not in OnOutlinesChanged, which returns early
    // during a load or a drag.
    connect(d->outlines, &TextOutlineListModel::rowsRemoved, this, [this] {
        OnOutlinesChanged();
        if (d->outlines->rowCount() == 0)
            d->ui.comboBoxStrokeOrder->setEnabled(false);
    });
    // A reordering drag (insert, fill, remove) becomes one change when it ends.
    connect(ui.listViewOutlines, &TextOutlineListView::DragFinished, this, [this] {
        // The flag is cleared before the handler runs, and a drag that changed nothing leads to no
        // command.
        if (std::exchange(d->outlinesMoved, false))
            OnOutlinesChanged();
    });
    // 10.
    connect(d->model, &TextPanelWidgetModel::dataChanged, this,
            [this](const QModelIndex& topLeft) { SyncCheckButtons(topLeft.row()); });
    // 11.
    connect(d->model, &TextPanelWidgetModel::modelReset, d->mapperA, &QDataWidgetMapper::toFirst);
    // A reset invalidates the index a mapper stands on, so it is sent to the first one again,
    // which also fills its widgets.
    connect(d->model, &TextPanelWidgetModel::modelReset, d->mapperB, &QDataWidgetMapper::toFirst);

    // Stored values are factors for line spacing and the two scales, so 1.0 means 100 percent,
    // whereas the background opacity is held as 100 itself.
    TextPanelWidgetModel::Values defaults;
    defaults.size = 48;
    defaults.lineSpacing = 1.0;
    defaults.color = Qt::white;
    defaults.verticalScale = 1.0;
    defaults.horizontalScale = 1.0;
    defaults.backgroundOpacity = 100.0f;
    defaults.backgroundColor = Qt::white;
    defaults.expansionRatio = 1.0f;
    // Comes after the modelReset connections, so that the mappers carry these defaults to the
    // widgets.
    d->model->Reset(defaults);
    d->SetGroupsEnabled(false);
}

TextPanelWidget::~TextPanelWidget()
{
    // Ends the panel's share in the text box before it is detached. The models and controls are
    // children of the widget and live on until QWidget deletes them.
    d.reset();
    Detach();
}

const std::shared_ptr<ledra::TextBox>& TextPanelWidget::CurrentTextBox() const { return d->textBox; }

// The route for controls without a mapping. The row's dataChanged does the rest: first the
// command, then the state of the buttons.
void TextPanelWidget::WriteRow(int row, const QVariant& value) { d->model->SetRow(row, value); }

void TextPanelWidget::ModelChanged(const std::shared_ptr<TimelineModel>&,
                                   const std::shared_ptr<TimelineModel>& newModel)
{
    // When the model goes away the panel keeps its lists, rows and enabled state.
    if (!newModel)
        return;
    if (d->needsFontLists) {
        if (const auto document = newModel->Document(); document && document->Signals())
            connect(document->Signals().get(), &KespSignals::FontCacheReloaded, this, [this] { ReloadFontLists(); });
        // The order matters: the families are loaded before a default can be chosen among them,
        // and the family row must be set before its faces are listed. The guard keeps both row
        // writes from being taken for edits.
        FlagGuard guard(d->loading, true);
        if (const auto cache = d->FontCache())
            d->families->Reload(*cache);
        d->SelectDefaultFontFamily();
        d->ReloadFontStyles();
        d->needsFontLists = false;
    }
    d->UpdateTypingFormat();
    d->OpenOutlineEditors();
    d->SetGroupsEnabled(true);
}

void TextPanelWidget::ReloadFontLists()
{
    // The family is remembered by name and the face by label, because rows can shift in a reload:
    // a family at row 5 is at row 6 once another has been added above it.
    FlagGuard guard(d->loading, true);
    const QString family = d->families->FamilyAt(d->model->Stored().family);
    const QString face = d->faces->LabelAt(d->model->Stored().face);
    if (const auto cache = d->FontCache())
        d->families->Reload(*cache);
    const int index = d->families->Families().indexOf(family);
    if (index >= 0)
        d->model->SetRow(Row::RowFamily, index);
    else
        d->SelectDefaultFontFamily();
    // A family that went away: the faces are those of the family now shown.
    const QString shown = index >= 0 ? family : d->families->FamilyAt(d->model->Stored().family);
    if (const auto cache = d->FontCache())
        d->faces->Reload(*cache, shown);
    // A label missing from the new list gives way to the regular face, and that to row 0.
    int faceRow = d->faces->IndexOfLabel(face);
    if (faceRow < 0)
        faceRow = d->faces->IndexOfRegular();
    d->model->SetRow(Row::RowFace, std::max(faceRow, 0));
    // The refilled boxes show the rows again, also where the rows kept their values.
    d->mapperA->toFirst();
}

// Edits are refused for as long as the message is handled, because the rows written meanwhile
// repeat what the text already holds, and a command made from them would change the document in
// answer to news about it. The two exception types caught here end in a warning; others go on to
// the caller, with the flag restored on either way.
void TextPanelWidget::OnMessage(const Message& message)
{
    FlagGuard accepting(d->acceptsEdits, false);
    try {
        ResolveSelection(message);
    } catch (const boost::bad_any_cast& error) {
        // A selected object that is not what its kind says: keep what is shown.
        qCWarning(lcTextPanel) << "The text panel ignored a selection it could not read:" << error.what();
    } catch (const std::invalid_argument& error) {
        qCWarning(lcTextPanel) << "The text panel ignored a selection it could not read:" << error.what();
    }
}

// Works in two stages. A field change of the current box is first copied to the rows it concerns.
// A selection change, or a change that may concern another text, then chooses the box anew from
// the selection.
void TextPanelWidget::ResolveSelection(const Message& message)
{
    const auto timeline = Model();
    bool fullRefresh = message.Type() == kSelectionChangedType;
    if (const auto* field = dynamic_cast<const FieldChangeMsg*>(&message)) {
        if (field->marker == 1) {
            if (field->field == 3400) {
                if (!d->textBox)
                    return;
                // This is the notice of the panel's own command, whose value the row shows
                // already, so only its mixed bit is cleared. With size and colour mixed the mask
                // is 0xC; setting the size clears 0x4 and leaves 0x8.
                if (field->id == d->textBox->ID() && d->ownFormatEdit != 0) {
                    d->mixedMask &= ~d->ownFormatEdit;
                    // The outline area shows exactly while the list holds outlines.
                    const bool anyOutline = d->outlines->rowCount() > 0;
                    if ((d->ownFormatEdit & MixedOutlines) != 0
                        && d->ui.labelFontOutlineSize1->isVisibleTo(this) != anyOutline)
                        d->ShowOutlineArea(anyOutline);
                } else if (field->id == d->textBox->ID()) {
                    d->Refresh();
                    d->model->LoadBackground(*d->textBox);
                } else {
                    // The text of a box other than the current one changed, so the selection is
                    // resolved again.
                    fullRefresh = true;
                }
            } else if (field->field == 11000) {
                fullRefresh = true;
            }
        }
        // Each of these fields goes to its one row, without a walk over the tokens. The guard
        // marks the writes as a load.
        if (d->textBox && field->id == d->textBox->ID()) {
            FlagGuard guard(d->loading, true);
            const ledra::TextBox& box = *d->textBox;
            switch (field->field) {
            case 3406: d->model->SetRow(Row::RowBackgroundEnabled, box.BackgroundEnable()); break;
            case 3407: d->model->SetRow(Row::RowBackgroundOpacity, box.BackgroundOpacity()); break;
            case 3408: d->model->SetRow(Row::RowExpansionX, box.BackgroundExpansionX()); break;
            case 3409: d->model->SetRow(Row::RowExpansionY, box.BackgroundExpansionY()); break;
            // The box holds the opposite of what the button shows, hence the inversion.
            case 3410: d->model->SetRow(Row::RowExpansionLinked, !box.BackgroundExpandUnlinked()); break;
            case 3411: d->model->SetRow(Row::RowBackgroundRoundness, box.BackgroundRoundness()); break;
            case 3412: d->model->SetRow(Row::RowBackgroundColor, ToQColor(box.BackgroundColor(), 1.0)); break;
            default: break;
            }
        }
    }
    // Field changes that are fully dealt with above end here, as does everything while there is no
    // timeline to resolve a selection with.
    if (!fullRefresh || !timeline)
        return;

    const auto* selectionMessage = dynamic_cast<const SelectionChangedMsg*>(&message);
    // A selection message brings the new selection with it; for other messages the one stored in
    // the timeline is used.
    const QHash<int, QList<qvtl::QvID>> selection =
        selectionMessage ? selectionMessage->selection : timeline->StoredSelection();
    const auto project = timeline->Project();
    const bool textTool = project && project->Metadata().IntegerValue(project->ID(), kToolModeKey) == kTextToolMode;
    // Without a box later edits go to the typing format only. If the text tool is active the
    // groups stay enabled, so the format of text to come can still be set.
    const auto clear = [&] {
        d->textBox.reset();
        d->SetGroupsEnabled(textTool);
    };

    int kind = 0;
    qvtl::QvID id;
    // Two kinds together are accepted only as visual clips with audio clips, and the first visual
    // clip is taken. Another kind in the pair, or an empty list of visual clips, clears the panel.
    // The hash has no fixed order, so both entries are examined without relying on which comes
    // first.
    if (selection.size() == 2) {
        for (auto it = selection.cbegin(); it != selection.cend(); ++it) {
            if (it.key() == TypeVisualClip && kind == 0 && !it.value().isEmpty()) {
                kind = TypeVisualClip;
                id = it.value().first();
            } else if (it.key() != TypeVisualClip && it.key() != TypeAudioClip) {
                clear();
                return;
            }
        }
        if (kind == 0) {
            clear();
            return;
        }
    } else if (selection.size() == 1) {
        const auto it = selection.cbegin();
        // A kind selected on its own must hold exactly one object: two text layers clear the
        // panel, although in the pair above several visual clips are allowed.
        if (it.value().size() != 1) {
            clear();
            return;
        }
        kind = it.key();
        id = it.value().first();
    } else {
        clear();
        return;
    }

    const auto show = [&](const std::shared_ptr<ledra::TextBox>& box) {
        d->textBox = box;
        d->SetGroupsEnabled(true);
        d->Refresh();
    };
    if (kind == TypeTextLayer) {
        FlagGuard guard(d->loading, true);
        // The cast throws if the object has another type, and so does the check below if the layer
        // is not a text layer. OnMessage catches both, and since the box has not been replaced
        // yet, the panel keeps what it showed.
        const auto layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(timeline->Object(id, TypeNone));
        const auto text = std::dynamic_pointer_cast<ledra::TextLayer>(layer);
        if (!text)
            throw boost::bad_any_cast();
        show(text->Text());
    } else if (kind == TypeVisualClip) {
        const auto clip = timeline->ObjectAs<ledra::AbstractSequenceObject>(id, 1206);
        const auto visual = std::dynamic_pointer_cast<ledra::VisualObject>(clip);
        if (!visual)
            return;
        // A clip that shows an asset can have one of the layers inside it selected. The way leads
        // from the clip to its asset, from there to the composition's layers, and by the
        // sub-selection id to the text layer.
        if (!visual->SubSelectionID().IsNull()
            && visual->SourceKind() == ledra::AbstractSequenceObject::Content_Asset) {
            FlagGuard guard(d->loading, true);
            const auto assetClip = std::dynamic_pointer_cast<ledra::AssetVisualObject>(visual);
            const auto asset = assetClip && project ? project->Assets().GetByID(assetClip->AssetID()) : nullptr;
            if (const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset)) {
                // Turns the id of a layer that does not exist into the exception OnMessage
                // reports, before the lookup is tried.
                if (!shot->Layers().Exists(visual->SubSelectionID()))
                    throw std::invalid_argument("ID not found");
                const auto layer = shot->Layers().GetByID(visual->SubSelectionID());
                if (const auto text = std::dynamic_pointer_cast<ledra::TextLayer>(layer))
                    show(text->Text());
            }
        }
        if (visual->SourceKind() == ledra::AbstractSequenceObject::Content_Text) {
            FlagGuard guard(d->loading, true);
            if (const auto text = std::dynamic_pointer_cast<ledra::TextVisualObject>(visual)) {
                show(text->Text());
                d->model->LoadBackground(*d->textBox);
            }
        }
        if (visual->SourceKind() == ledra::AbstractSequenceObject::Content_Grade)
            d->SetGroupsEnabled(true);
    }
}

// Brings the controls that no mapper covers in line with the row that changed. setChecked emits
// toggled but not clicked, and the buttons' handlers listen to clicked, so nothing is written
// back.
void TextPanelWidget::SyncCheckButtons(int row)
{
    Ui::TextPanelWidget& ui = d->ui;
    const QVariant value = d->model->RowValue(row);
    switch (row) {
    case Row::RowJustification: {
        const QList<QToolButton*> buttons{ui.toolButtonAlignLeft,          ui.toolButtonAlignCenter,
                                          ui.toolButtonAlignRight,         ui.toolButtonAlignLeftJustify,
                                          ui.toolButtonAlignCenterJustify, ui.toolButtonAlignRightJustify,
                                          ui.toolButtonAlignJustify};
        const int index = value.toInt();
        // An index out of range leaves the buttons as they are.
        if (index >= 0 && index < buttons.size())
            buttons.at(index)->setChecked(true);
        break;
    }
    case Row::RowVerticalAlignment: {
        const QList<QToolButton*> buttons{ui.toolButtonAlignTop, ui.toolButtonAlignMiddle, ui.toolButtonAlignBottom};
        const int index = value.toInt();
        if (index >= 0 && index < buttons.size()) {
            buttons.at(index)->setChecked(true);
        } else {
            // Reached for the -1 that Refresh writes outside mode 1. The buttons must all be off
            // then, which an exclusive group permits only while exclusivity is lifted.
            for (QToolButton* button : buttons) {
                button->setAutoExclusive(false);
                button->setChecked(false);
                button->setAutoExclusive(true);
            }
        }
        break;
    }
    case Row::RowCapitalization: {
        const QList<QToolButton*> buttons{ui.toolButtonAllCaps, ui.toolButtonSmallCaps, ui.toolButtonTitleCase,
                                          ui.toolButtonLowerCase};
        for (int i = 0; i < buttons.size(); ++i)
            buttons.at(i)->setChecked(value.toInt() == i + 1);
        break;
    }
    case Row::RowScript:
        ui.toolButtonSubscript->setChecked(value.toInt() == 1);
        ui.toolButtonSuperscript->setChecked(value.toInt() == 2);
        break;
    case Row::RowUnderline: ui.toolButtonUnderline->setChecked(value.toBool()); break;
    case Row::RowStrikethrough: ui.toolButtonStrikethrough->setChecked(value.toBool()); break;
    case Row::RowStrokeLocation: {
        // currentIndexChanged also fires when code sets the index, so the box is silenced here or
        // it would write the row again.
        const bool blocked = ui.comboBoxStrokeOrder->blockSignals(true);
        ui.comboBoxStrokeOrder->setCurrentIndex(value.toInt());
        ui.comboBoxStrokeOrder->blockSignals(blocked);
        break;
    }
    default: break;
    }
}

// The new outline takes the width of the last one, or 4 if it is the first. The first is red, the
// second white, and from the third on each repeats the colour two places before it, so an
// untouched list runs red, white, red, white.
void TextPanelWidget::AddOutline()
{
    std::vector<Outline> list = d->outlines->Outlines();
    const std::size_t n = list.size();
    Outline added;
    added.size = n > 0 ? list.back().size : 4.0f;
    if (n >= 2)
        added.color = list[n - 2].color;
    else if (n % 2 == 0)
        added.color = ledra::KespColor(1.0f, 0.0f, 0.0f, 1.0f, false);
    else
        added.color = ledra::KespColor(1.0f, 1.0f, 1.0f, 1.0f, false);
    list.push_back(added);
    // Added incrementally, so the rows already there keep their open editors. The insertion signal
    // leads to OnOutlinesChanged, which makes the command.
    d->outlines->SetOutlines(list, true);
    d->ui.listViewOutlines->UpdateScrollBarPolicy();
    if (list.size() == 1)
        d->ShowOutlineArea(true);
    // OpenOutlineEditors does nothing without a text box, so the new row's editor is opened here.
    // With a box it may be open already, which the check allows for.
    const int last = d->outlines->rowCount() - 1;
    for (int column = 0; column < static_cast<const QAbstractItemModel*>(d->outlines)->columnCount(); ++column) {
        const QModelIndex at = d->outlines->index(last, column);
        if (!d->ui.listViewOutlines->isPersistentEditorOpen(at))
            d->ui.listViewOutlines->openPersistentEditor(at);
    }
}

// Decides what a changed row means: nothing during a load, a new typing format if there is no text
// box or nothing to apply a format to, and otherwise a command on the box. The command's side
// effects are kept out by the flags, so their tests have to stay ahead of every push.
void TextPanelWidget::OnModelDataChanged(const QModelIndex& topLeft)
{
    if (d->loading)
        return;
    const int row = topLeft.row();
    if (!d->textBox) {
        // Another family has other faces, so the list is refilled and the old label looked up in
        // it: Bold stays Bold if the new family has a face of that label. Failing that, the
        // regular face or row 0 is taken. The guard keeps the nested row writes from entering this
        // method again.
        if (row == Row::RowFamily) {
            const QString label = d->faces->LabelAt(d->model->Stored().face);
            FlagGuard guard(d->loading, true);
            d->ReloadFontStyles();
            int face = d->faces->IndexOfLabel(label);
            if (face < 0)
                face = d->faces->IndexOfRegular();
            d->model->SetRow(Row::RowFace, std::max(face, 0));
        }
        d->UpdateTypingFormat();
        d->OpenOutlineEditors();
        return;
    }
    const std::vector<TokenPtr> targets = d->Targets();
    if (!d->acceptsEdits)
        return;
    const auto timeline = Model();
    if (!timeline)
        return;
    // There are no tokens to give a character format to, but background and paragraph edits still
    // reach the box, the latter through the caret's paragraph.
    if (targets.empty()) {
        d->UpdateTypingFormat();
        ApplyBackgroundRow(row);
        // The range test relies on the paragraph rows lying together in the Row enum, from
        // RowJustification to RowSpaceAfter.
        if (row >= Row::RowJustification && row <= Row::RowSpaceAfter)
            ApplyParagraphRow(row);
        return;
    }
    // Called for whatever row changed; rows that are not background rows fall through its switch
    // without effect.
    ApplyBackgroundRow(row);
    if (row == Row::RowFamily) {
        OnFontFamilyChanged();
    } else if (row == Row::RowFace) {
        // Family, face name and key travel together as attribute 0, so a change of face sends the
        // family again.
        auto* command = new SetFormatTokenCmd(timeline, d->textBox, targets, OldFormats(targets), 0, d->FontValue());
        command->setText(tr("Set Text Format"));
        CommonModel::Push(timeline, command);
    } else if (const int attribute = FormatAttribute(row); attribute >= 0) {
        QVariant value;
        const TextPanelWidgetModel::Values& v = d->model->Stored();
        // These five rows are shown scaled by 100 or 1000, so the command takes the plain factor
        // from the stored values. The remaining rows pass on what they show.
        switch (row) {
        case Row::RowLineSpacing: value = v.lineSpacing; break;
        case Row::RowCharacterSpacing: value = v.characterSpacing; break;
        case Row::RowVerticalScale: value = v.verticalScale; break;
        case Row::RowHorizontalScale: value = v.horizontalScale; break;
        case Row::RowBaselineShift: value = v.baselineShift; break;
        default: value = d->model->RowValue(row); break;
        }
        auto* command = new MergeFormatTokenCmd(timeline, d->textBox, targets, OldFormats(targets), attribute, value);
        command->setText(tr("Set Text Format"));
        {
            // Each step of a drag changes one value of the targeted tokens: the panel shows it already.
            const QScopedValueRollback<quint32> own(d->ownFormatEdit, MixedBitOfRow(row));
            // The rollback ends with this block, so only a notice that arrives during the push is
            // taken as the panel's own.
            CommonModel::Push(timeline, command);
        }
        // The panel's own notice skips the reload that would have updated the typing format, so
        // that is done here.
        d->UpdateTypingFormat();
        d->OpenOutlineEditors();
    } else if (row >= Row::RowJustification && row <= Row::RowSpaceAfter) {
        ApplyParagraphRow(row);
    }
}

// The faces are refilled first, so that FontValue pairs the new family with one of its own faces,
// the regular one if there is one. The loading flag keeps this face write from pushing a separate
// command. The transaction is opened before either step and covers the whole change.
void TextPanelWidget::OnFontFamilyChanged()
{
    const auto timeline = Model();
    if (!timeline)
        return;
    CommandTransaction transaction(timeline, tr("Set Text Format"));
    {
        FlagGuard guard(d->loading, true);
        d->ReloadFontStyles();
    }
    const std::vector<TokenPtr> targets = d->Targets();
    if (!targets.empty()) {
        auto* command = new SetFormatTokenCmd(timeline, d->textBox, targets, OldFormats(targets), 0, d->FontValue());
        command->setText(tr("Set Text Format"));
        CommonModel::Push(timeline, command);
    }
    d->UpdateTypingFormat();
    d->OpenOutlineEditors();
}

namespace {

// A paragraph command only when some selected paragraph lacks the value.
template <typename Command, typename Attribute>
void PushParagraphValue(const std::shared_ptr<TimelineModel>& timeline, const std::shared_ptr<ledra::TextBox>& box,
                        const std::vector<TokenPtr>& paragraphs, typename Attribute::Value value)
{
    if (paragraphs.empty())
        return;
    // The value is missing somewhere if the first paragraph lacks it or another differs from the
    // first. For values 10, 10, 20 and a new value of 10 the third paragraph makes the difference;
    // for 10, 10, 10 nothing is pushed.
    const auto first = Attribute::Get(*paragraphs.front());
    bool differs = !(first == value);
    for (const TokenPtr& paragraph : paragraphs)
        differs = differs || !(Attribute::Get(*paragraph) == first);
    if (differs)
        CommonModel::Push(timeline, new Command(timeline, box, paragraphs, value));
}

} // namespace

// Paragraph values go to all that Paragraphs() returns, whereas vertical alignment and the top and
// bottom indents belong to the box and are compared with it directly. In both cases a value
// already in place pushes no command.
void TextPanelWidget::ApplyParagraphRow(int row)
{
    const auto timeline = Model();
    if (!timeline || !d->textBox)
        return;
    namespace attr = text_attributes;
    const TextPanelWidgetModel::Values& v = d->model->Stored();
    const std::vector<TokenPtr> paragraphs = d->Paragraphs();
    ledra::TextBox& box = *d->textBox;
    switch (row) {
    case Row::RowJustification:
        // Set even if no paragraph needs a command, so the timeline follows the choice in any
        // case.
        timeline->SetCurrentJustification(v.justification);
        PushParagraphValue<SetJustificationTokenCmd, attr::Justification>(timeline, d->textBox, paragraphs,
                                                                          v.justification);
        break;
    case Row::RowVerticalAlignment:
        // A value of -1 stands for no alignment to show and is kept from the box.
        if (v.verticalAlignment >= 0 && v.verticalAlignment != int(box.VerticalAlignment())) {
            auto* command = new SetTextVerticalAlignmentCmd(timeline, d->textBox, int(box.VerticalAlignment()),
                                                            v.verticalAlignment);
            CommonModel::Push(timeline, command);
        }
        break;
    case Row::RowTopIndent:
        if (v.topIndent != box.TopIndentation())
            CommonModel::Push(timeline,
                              new SetTextTopIndentationCmd(timeline, d->textBox, box.TopIndentation(), v.topIndent));
        break;
    case Row::RowBottomIndent:
        if (v.bottomIndent != box.BottomIndentation())
            CommonModel::Push(
                timeline,
                new SetTextBottomIndentationCmd(timeline, d->textBox, box.BottomIndentation(), v.bottomIndent));
        break;
    case Row::RowLeftIndent:
        PushParagraphValue<SetLeftIndentationTokenCmd, attr::LeftIndentation>(timeline, d->textBox, paragraphs,
                                                                              v.leftIndent);
        break;
    case Row::RowRightIndent:
        PushParagraphValue<SetRightIndentationTokenCmd, attr::RightIndentation>(timeline, d->textBox, paragraphs,
                                                                                v.rightIndent);
        break;
    case Row::RowFirstLineIndent:
        PushParagraphValue<SetFirstLineIndentationTokenCmd, attr::FirstLineIndentation>(timeline, d->textBox,
                                                                                        paragraphs, v.firstLineIndent);
        break;
    case Row::RowSpaceBefore:
        PushParagraphValue<SetSpaceBeforeParagraphTokenCmd, attr::SpaceBefore>(timeline, d->textBox, paragraphs,
                                                                               v.spaceBefore);
        break;
    case Row::RowSpaceAfter:
        PushParagraphValue<SetSpaceAfterParagraphTokenCmd, attr::SpaceAfter>(timeline, d->textBox, paragraphs,
                                                                             v.spaceAfter);
        break;
    default: break;
    }
}

// Pushes for each background row it is given, without comparing the value with the box first. Rows
// loaded from the box must therefore be written while loading is set or acceptsEdits is false.
void TextPanelWidget::ApplyBackgroundRow(int row)
{
    const auto timeline = Model();
    if (!timeline || !d->textBox)
        return;
    const TextPanelWidgetModel::Values& v = d->model->Stored();
    ledra::TextBox& box = *d->textBox;
    switch (row) {
    case Row::RowBackgroundEnabled:
        CommonModel::Push(timeline,
                          new SetFieldCmd(timeline, TypeTextBox, boost::any(d->textBox), 3406,
                                          boost::any(v.backgroundEnabled), boost::any(), nullptr));
        break;
    case Row::RowBackgroundOpacity:
        CommonModel::Push(
            timeline, new SetBackgroundOpacityCmd(timeline, d->textBox, box.BackgroundOpacity(), v.backgroundOpacity));
        break;
    // Either row sends both expansions in one command, with Y ahead of X in the argument list.
    case Row::RowExpansionX:
    case Row::RowExpansionY:
        CommonModel::Push(timeline, new SetBackgroundExpansionCmd(timeline, d->textBox, v.expansionY, v.expansionX));
        break;
    case Row::RowExpansionLinked: {
        // The block on this panel lasts until the push is done. The value sent is the stored
        // unlinked flag, the opposite of the button's state, which matches the inversion in
        // ResolveSelection.
        BlockGuard block(this);
        CommonModel::Push(timeline,
                          new SetFieldCmd(timeline, TypeTextBox, boost::any(d->textBox), 3410,
                                          boost::any(v.expansionUnlinked), boost::any(), nullptr));
        break;
    }
    case Row::RowBackgroundRoundness:
        CommonModel::Push(
            timeline,
            new SetBackgroundRoundnessCmd(timeline, d->textBox, box.BackgroundRoundness(), v.backgroundRoundness));
        break;
    case Row::RowBackgroundColor: {
        // Alpha is fixed at 1, since the opacity has its own row and command.
        const ledra::KespColor color(float(v.backgroundColor.redF()), float(v.backgroundColor.greenF()),
                                     float(v.backgroundColor.blueF()), 1.0f, false);
        CommonModel::Push(timeline, new SetBackgroundColorCmd(timeline, d->textBox, box.BackgroundColor(), color));
        break;
    }
    default: break;
    }
}

// Any change of the list becomes one command that carries the entire list. A drag inserts the
// moved row before it removes the old one, so moving A in A, B passes through A, B, A on the way
// to B, A. Such states are only noted, and DragFinished leads here again once the list is final.
void TextPanelWidget::OnOutlinesChanged()
{
    if (d->loading)
        return;
    if (d->ui.listViewOutlines->IsDragging()) {
        d->outlinesMoved = true;
        return;
    }
    const auto timeline = Model();
    // Without a text box there are no targets, and the list then only feeds the typing format
    // below.
    const std::vector<TokenPtr> targets = d->textBox ? d->Targets() : std::vector<TokenPtr>{};
    if (d->textBox && timeline && !targets.empty()) {
        auto* command = new MergeFormatTokenCmd(timeline, d->textBox, targets, OldFormats(targets), 3,
                                                QVariant::fromValue(d->outlines->Outlines()));
        command->setText(tr("Set Text Format"));
        // With this bit set the notice clears the mixed state and adjusts the outline area. A full
        // reload would reset the list and close the editor in use.
        const QScopedValueRollback<quint32> own(d->ownFormatEdit, MixedOutlines);
        CommonModel::Push(timeline, command);
    }
    d->UpdateTypingFormat();
    d->OpenOutlineEditors();
}

} // namespace kesp::ui::common
