/*
 * Holds formatted text as a linked list of paragraph and character tokens, next to a pool of
 * formats that the tokens share by pointer. Formats enter through `GetOrAddFormat`, which folds
 * equal ones together, so comparing pointers is enough to tell whether a format is in use. The
 * same token reader and writer serve both the whole box and a run of tokens passed as text; tokens
 * name their format by ID, so formats must be read before tokens. Property setters raise the
 * change count and notify observers, while cursor, selection and composition changes send no
 * notification.
 */
#include "engines/ledra/text/TextBox.h"

#include "engines/ledra/observe/ChangeObserver.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <algorithm>
#include <map>

namespace kesp::ledra {

namespace {

// Shared by `WriteToken` and `ReadToken`, so the attribute name cannot drift apart between them.
const QString kFormat = QStringLiteral("Format");

// Builds a new object on each call; passing it through `GetOrAddFormat` replaces it with an equal
// format the box already has.
TextTokenFormatPtr DefaultFormat()
{
    return std::make_shared<TextTokenFormat>(
        L"DejaVu Sans", L"DejaVu Sans", L"Book", 48, KespColor(1.0f, 1.0f, 1.0f, 1.0f, false),
        std::vector<TextTokenFormat::Outline>{}, 0.0f, 1.0f, TextTokenFormat::Capitalization_None,
        TextTokenFormat::Script_None, false, false, 1.0f, 1.0f, 0.0f, TextTokenFormat::StrokeLocation_Over);
}

float FloatAttribute(const XmlNode& node, const QString& name)
{
    bool ok = false;
    const double value = node.Attribute(name).toDouble(&ok);
    if (!ok)
        XmlHelper::ThrowInvalidValue(node);
    return static_cast<float>(value);
}

int IntAttribute(const XmlNode& node, const QString& name)
{
    bool ok = false;
    const int value = node.Attribute(name).toInt(&ok);
    if (!ok)
        XmlHelper::ThrowInvalidValue(node);
    return value;
}

TextTokenFormatPtr FindFormat(const std::vector<TextTokenFormatPtr>& formats, const QString& idText)
{
    // A token without a format is written with an empty attribute, and this turns it back into
    // null.
    if (idText.isEmpty())
        return nullptr;
    for (const TextTokenFormatPtr& format : formats) {
        // Only the searched text is put in lower case, so the match relies on `QvIDText` giving
        // lower-case text.
        if (XmlHelper::QvIDText(format->ID()) == idText.toLower())
            return format;
    }
    // An unknown ID is not an error: the token is then created without a format.
    return nullptr;
}

} // namespace

TextBox::TextBox(Private)
    : m_observer(ChangeObserver::Create())
{
    // Forwards the token list's changes to the box's own observers, so edits made directly on the
    // list are reported as well.
    m_tokens.Observer()->SetConnection(m_observer, ChangeObserver::Connect);
    // Every token insertion, removal or change reaches the list's hub, even while the box's
    // own hub is muted.
    m_tokens.Observer()->AddObserver([this](const NotificationData&) { ++m_changeCount; });
}

std::shared_ptr<TextBox> TextBox::Create(const TextTokenFormatPtr& format)
{
    auto box = std::make_shared<TextBox>(Private{});
    // The token must get the pooled format that is returned, not the argument, or later pointer
    // comparisons would miss it.
    TextTokenFormatPtr own = box->GetOrAddFormat(format ? format : DefaultFormat());
    // Even an empty box holds one paragraph token, which gives the cursor a place to stand and
    // carries the format and justification.
    box->m_tokens.Append(TextToken::CreateParagraph(TextToken::Justification_Left, own));
    box->m_cursor = box->m_tokens.Head();
    return box;
}

void TextBox::FormatsChanged() { NotifyValue(); }

void TextBox::NotifyValue()
{
    // Raised before the observers run, so they already see the new count.
    ++m_changeCount;
    NotificationData data;
    data.valueChanged = true;
    data.renderChanged = true;
    m_observer->NotifyObservers(data);
}

// Returns the box's own format that equals the given one, or adds the given object itself. Callers
// have to go on with the result. A new entry raises the change count but sends no notification;
// null stays null.
TextTokenFormatPtr TextBox::GetOrAddFormat(const TextTokenFormatPtr& format)
{
    if (!format)
        return nullptr;
    for (const TextTokenFormatPtr& own : m_formats) {
        if (own == format || own->IsSameFormat(*format))
            return own;
    }
    ++m_changeCount;
    m_formats.push_back(format);
    return format;
}

TextTokenFormatPtr TextBox::TextFormat(const std::wstring& familyName, const std::wstring& faceName,
                                       const std::wstring& faceKey, int size, const KespColor& color,
                                       const std::vector<TextTokenFormat::Outline>& outlines, float characterSpacing,
                                       float lineSpacing, TextTokenFormat::CapitalizationType capitalization,
                                       TextTokenFormat::ScriptType script, bool underline, bool strikethrough,
                                       float verticalScale, float horizontalScale, float baselineShift,
                                       TextTokenFormat::StrokeLocation strokeLocation)
{
    // Asking twice with equal values gives the same pooled object, and the second new object is
    // dropped.
    return GetOrAddFormat(std::make_shared<TextTokenFormat>(
        familyName, faceName, faceKey, size, color, outlines, characterSpacing, lineSpacing, capitalization, script,
        underline, strikethrough, verticalScale, horizontalScale, baselineShift, strokeLocation));
}

void TextBox::RemoveUnusedFormats()
{
    std::vector<TextTokenFormatPtr> used;
    for (const TextTokenFormatPtr& format : m_formats) {
        // The composition's format may be used by no token yet, so it is kept explicitly if it is
        // in the pool.
        bool inUse = format == m_preEditFormat;
        // Bare pointers are enough for the walk because the list keeps its tokens alive.
        for (const TextToken* token = m_tokens.Head().get(); token && !inUse; token = token->Next().get())
            inUse = token->StoredFormat() == format;
        if (inUse)
            used.push_back(format);
    }
    // Formats are only ever dropped here, so equal sizes mean that nothing changed and the count
    // can stay.
    if (used.size() != m_formats.size())
        ++m_changeCount;
    m_formats.swap(used);
}

// Restores the rule that the list begins with a paragraph, which token lists read from XML need
// not follow. Does nothing if the rule already holds.
void TextBox::EnsureHeadParagraph()
{
    const TextTokenPtr& head = m_tokens.Head();
    if (head && head->IsParagraph())
        return;
    // The new paragraph takes the format of the character it is put before; failing that, the
    // first pooled format, and the default only when the pool is empty.
    TextTokenFormatPtr format = head ? head->StoredFormat() : nullptr;
    if (!format)
        format = m_formats.empty() ? GetOrAddFormat(DefaultFormat()) : m_formats.front();
    m_tokens.InsertAfter(nullptr, TextToken::CreateParagraph(TextToken::Justification_Left, format));
}

std::wstring TextBox::Text() const
{
    std::wstring text;
    for (const TextToken* token = m_tokens.Head().get(); token; token = token->Next().get()) {
        if (token->IsCharacter())
            text.push_back(static_cast<wchar_t>(token->CodePoint()));
        else if (token != m_tokens.Head().get())
            text.push_back(L'\n');
    }
    return text;
}

// Replaces all tokens, with one format for the whole text. Formats used before stay in the pool
// until `RemoveUnusedFormats` is called.
void TextBox::SetText(const std::wstring& text, const TextTokenFormatPtr& format)
{
    TextTokenFormatPtr own = GetOrAddFormat(format ? format : DefaultFormat());
    // Read before the list is cleared, since the head paragraph that holds it goes away. Only the
    // justification carries over; indentations and spacing of the old paragraphs do not.
    const int justification = m_tokens.Head() ? m_tokens.Head()->GetJustification() : 0;
    m_tokens.Clear();
    // "a\nb" becomes four tokens: this paragraph, 'a', a second paragraph and 'b'. Empty text
    // leaves just this one.
    m_tokens.Append(TextToken::CreateParagraph(justification, own));
    for (wchar_t ch : text) {
        if (ch == L'\n')
            m_tokens.Append(TextToken::CreateParagraph(justification, own));
        else
            m_tokens.Append(TextToken::CreateCharacter(static_cast<char32_t>(ch), own));
    }
    // The old cursor and selection refer to tokens that are no longer in the list, so the cursor
    // moves to the last token and the selection is dropped.
    m_cursor = m_tokens.Tail();
    m_cursorPlacement = CursorPlacement_After;
    m_selectionStart.reset();
    m_selectionEnd.reset();
}

void TextBox::WriteToken(XmlNode& parent, const TextToken& token)
{
    const TextTokenFormatPtr format = token.StoredFormat();
    // Only the ID is written here; the format itself has to be written separately by the caller.
    const QString formatText = format ? XmlHelper::QvIDText(format->ID()) : QString();
    if (token.IsParagraph()) {
        XmlNode node = parent.AppendElementNode(QStringLiteral("Paragraph"));
        node.SetAttribute(kFormat, formatText);
        node.SetAttribute(QStringLiteral("Justification"), QString::number(token.GetJustification()));
        node.SetAttribute(QStringLiteral("Left"), XmlHelper::DoubleText(token.LeftIndentation()));
        node.SetAttribute(QStringLiteral("Right"), XmlHelper::DoubleText(token.RightIndentation()));
        node.SetAttribute(QStringLiteral("FirstLine"), XmlHelper::DoubleText(token.FirstLineIndentation()));
        node.SetAttribute(QStringLiteral("Before"), XmlHelper::DoubleText(token.SpaceBefore()));
        node.SetAttribute(QStringLiteral("After"), XmlHelper::DoubleText(token.SpaceAfter()));
    } else {
        XmlNode node = parent.AppendElementNode(QStringLiteral("Character"));
        node.SetAttribute(kFormat, formatText);
        // Written as a decimal number, 'A' as 65, so that spaces and control characters survive
        // XML.
        node.SetAttribute(QStringLiteral("Code"), QString::number(static_cast<quint32>(token.CodePoint())));
    }
}

TextTokenPtr TextBox::ReadToken(const XmlNode& node, const std::vector<TextTokenFormatPtr>& formats)
{
    // Looked up in the list handed in, not in a box's pool, because `DeserializeTokens` reads
    // formats that are not pooled yet.
    const TextTokenFormatPtr format = FindFormat(formats, node.Attribute(kFormat));
    if (node.Name() == QLatin1String("Paragraph")) {
        auto token = TextToken::CreateParagraph(IntAttribute(node, QStringLiteral("Justification")), format);
        token->SetLeftIndentation(FloatAttribute(node, QStringLiteral("Left")));
        token->SetRightIndentation(FloatAttribute(node, QStringLiteral("Right")));
        token->SetFirstLineIndentation(FloatAttribute(node, QStringLiteral("FirstLine")));
        token->SetSpaceBefore(FloatAttribute(node, QStringLiteral("Before")));
        token->SetSpaceAfter(FloatAttribute(node, QStringLiteral("After")));
        return token;
    }
    if (node.Name() == QLatin1String("Character")) {
        bool ok = false;
        const uint code = node.Attribute(QStringLiteral("Code")).toUInt(&ok);
        // Refuses numbers above the Unicode range and the surrogate halves, which are not
        // characters on their own: 55296 (0xD800) fails, 65 passes.
        if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            XmlHelper::ThrowInvalidValue(node);
        return TextToken::CreateCharacter(static_cast<char32_t>(code), format);
    }
    // Unknown elements stop the reading instead of being skipped, so no token is lost silently.
    throw XmlParseException(XmlParseException::UnexpectedElement,
                            "Expected: Paragraph or Character\nFound: " + node.Name().toStdString());
}

// Element names and nesting have to match what `CreateFromXml` reads. Cursor, selection and
// composition are editing state and are not written.
XmlNode TextBox::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("TextBox"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("Mode"), int(m_mode));
    XmlHelper::Append(element, QStringLiteral("MinX"), double(m_minX));
    XmlHelper::Append(element, QStringLiteral("MaxX"), double(m_maxX));
    XmlHelper::Append(element, QStringLiteral("MinY"), double(m_minY));
    XmlHelper::Append(element, QStringLiteral("MaxY"), double(m_maxY));
    XmlHelper::Append(element, QStringLiteral("VerticalAlignment"), int(m_verticalAlignment));
    XmlHelper::Append(element, QStringLiteral("TopIndentation"), double(m_topIndentation));
    XmlHelper::Append(element, QStringLiteral("BottomIndentation"), double(m_bottomIndentation));
    XmlHelper::Append(element, QStringLiteral("Direction"), int(m_direction));
    XmlNode background = element.AppendElementNode(QStringLiteral("Background"));
    XmlHelper::Append(background, QStringLiteral("Enabled"), m_backgroundEnabled);
    TextTokenFormat::WriteColor(background, QStringLiteral("Color"), m_backgroundColor);
    XmlHelper::Append(background, QStringLiteral("Opacity"), double(m_backgroundOpacity));
    XmlHelper::Append(background, QStringLiteral("Roundness"), double(m_backgroundRoundness));
    XmlHelper::Append(background, QStringLiteral("ExpansionX"), double(m_backgroundExpansionX));
    XmlHelper::Append(background, QStringLiteral("ExpansionY"), double(m_backgroundExpansionY));
    XmlHelper::Append(background, QStringLiteral("ExpandUnlinked"), m_backgroundExpandUnlinked);
    // The whole pool is written, including formats that no token uses at the moment.
    XmlNode formats = element.AppendElementNode(QStringLiteral("Formats"));
    for (const TextTokenFormatPtr& format : m_formats)
        format->Serialize(formats);
    XmlNode tokens = element.AppendElementNode(QStringLiteral("Tokens"));
    for (const TextToken* token = m_tokens.Head().get(); token; token = token->Next().get())
        WriteToken(tokens, *token);
    return element;
}

void TextBox::ReadTokens(const XmlNode& tokens)
{
    // `m_formats` must be filled before this runs, as each token looks its format up there by ID.
    for (XmlNode node = tokens.FirstChildNode(); !node.IsNull(); node = node.NextSiblingNode())
        m_tokens.Append(ReadToken(node, m_formats));
    EnsureHeadParagraph();
}

std::shared_ptr<TextBox> TextBox::CreateFromXml(const XmlNode& element)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("TextBox"));
    // Members are set directly rather than through the setters, so loading does not notify once
    // per property.
    auto box = std::make_shared<TextBox>(Private{});
    box->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    // Numbers other than 1 are read as point mode, so an unknown mode does not fail.
    box->m_mode = XmlHelper::ReadInt(element, QStringLiteral("Mode")) == 1 ? TextMode_Paragraph : TextMode_Point;
    box->m_minX = float(XmlHelper::ReadDouble(element, QStringLiteral("MinX")));
    box->m_maxX = float(XmlHelper::ReadDouble(element, QStringLiteral("MaxX")));
    box->m_minY = float(XmlHelper::ReadDouble(element, QStringLiteral("MinY")));
    box->m_maxY = float(XmlHelper::ReadDouble(element, QStringLiteral("MaxY")));
    box->m_verticalAlignment = TextAlignment(XmlHelper::ReadInt(element, QStringLiteral("VerticalAlignment")));
    box->m_topIndentation = float(XmlHelper::ReadDouble(element, QStringLiteral("TopIndentation")));
    box->m_bottomIndentation = float(XmlHelper::ReadDouble(element, QStringLiteral("BottomIndentation")));
    box->m_direction = TextDirection(XmlHelper::ReadInt(element, QStringLiteral("Direction")));
    const XmlNode background = XmlHelper::RequiredChild(element, QStringLiteral("Background"));
    box->m_backgroundEnabled = XmlHelper::ReadBool(background, QStringLiteral("Enabled"));
    box->m_backgroundColor = TextTokenFormat::ReadColor(background, QStringLiteral("Color"));
    box->m_backgroundOpacity = float(XmlHelper::ReadDouble(background, QStringLiteral("Opacity")));
    box->m_backgroundRoundness = float(XmlHelper::ReadDouble(background, QStringLiteral("Roundness")));
    box->m_backgroundExpansionX = float(XmlHelper::ReadDouble(background, QStringLiteral("ExpansionX")));
    box->m_backgroundExpansionY = float(XmlHelper::ReadDouble(background, QStringLiteral("ExpansionY")));
    box->m_backgroundExpandUnlinked = XmlHelper::ReadBool(background, QStringLiteral("ExpandUnlinked"));
    const XmlNode formats = XmlHelper::RequiredChild(element, QStringLiteral("Formats"));
    for (XmlNode node = formats.ChildNode(QStringLiteral("TextTokenFormat")); !node.IsNull();
         node = node.NextSiblingNode(QStringLiteral("TextTokenFormat")))
        box->m_formats.push_back(TextTokenFormat::CreateFromXml(node));
    box->ReadTokens(XmlHelper::RequiredChild(element, QStringLiteral("Tokens")));
    // The XML holds no cursor, so it starts at the leading paragraph.
    box->m_cursor = box->m_tokens.Head();
    return box;
}

// Makes an independent box: tokens and formats are both copied, so editing the copy leaves this
// box alone. The box's ID, selection and composition are not taken over, and the cursor starts at
// the head.
std::shared_ptr<TextBox> TextBox::Copy() const
{
    auto box = std::make_shared<TextBox>(Private{});
    // Maps each original format to its copy, so that tokens that shared a format here share one in
    // the copy too.
    std::map<const TextTokenFormat*, TextTokenFormatPtr> formatCopies;
    for (const TextTokenFormatPtr& format : m_formats) {
        TextTokenFormatPtr copy = format->Copy();
        formatCopies[format.get()] = copy;
        // The copies keep the order of the pool, so a format can also be found by its place, as
        // `TakeCompositionOf` does.
        box->m_formats.push_back(copy);
    }
    for (const TextToken* token = m_tokens.Head().get(); token; token = token->Next().get()) {
        TextTokenPtr copy = token->Copy();
        const TextTokenFormatPtr format = token->StoredFormat();
        const auto found = format ? formatCopies.find(format.get()) : formatCopies.end();
        // Without this step the copied token could still refer to this box's format. A format
        // outside the pool has no copy and becomes null.
        copy->SetFormat(found != formatCopies.end() ? found->second : nullptr);
        box->m_tokens.Append(copy);
    }
    box->m_mode = m_mode;
    box->m_minX = m_minX;
    box->m_maxX = m_maxX;
    box->m_minY = m_minY;
    box->m_maxY = m_maxY;
    box->m_verticalAlignment = m_verticalAlignment;
    box->m_topIndentation = m_topIndentation;
    box->m_bottomIndentation = m_bottomIndentation;
    box->m_direction = m_direction;
    box->m_backgroundEnabled = m_backgroundEnabled;
    box->m_backgroundColor = m_backgroundColor;
    box->m_backgroundOpacity = m_backgroundOpacity;
    box->m_backgroundRoundness = m_backgroundRoundness;
    box->m_backgroundExpansionX = m_backgroundExpansionX;
    box->m_backgroundExpansionY = m_backgroundExpansionY;
    box->m_backgroundExpandUnlinked = m_backgroundExpandUnlinked;
    box->EnsureHeadParagraph();
    box->m_cursor = box->m_tokens.Head();
    return box;
}

// Writes the tokens from one end to the other, both included, along with the formats they use. If
// either end is null the whole list is written; if an end is not in this list, the run stays
// empty.
QString TextBox::SerializeTokens(const TextTokenPtr& first, const TextTokenPtr& last) const
{
    std::vector<const TextToken*> run;
    if (first && last) {
        int firstIndex = m_tokens.IndexOf(first);
        int lastIndex = m_tokens.IndexOf(last);
        if (firstIndex >= 0 && lastIndex >= 0) {
            // The ends may come in either order, as in a selection dragged backwards: first at
            // index 5 and last at index 2 writes tokens 2 to 5.
            const TextToken* from = firstIndex <= lastIndex ? first.get() : last.get();
            const TextToken* to = firstIndex <= lastIndex ? last.get() : first.get();
            for (const TextToken* token = from; token; token = token->Next().get()) {
                run.push_back(token);
                if (token == to)
                    break;
            }
        }
    } else {
        for (const TextToken* token = m_tokens.Head().get(); token; token = token->Next().get())
            run.push_back(token);
    }
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("TextTokens"));
    XmlNode formats = root.AppendElementNode(QStringLiteral("Formats"));
    std::vector<const TextTokenFormat*> written;
    for (const TextToken* token : run) {
        const TextTokenFormatPtr format = token->StoredFormat();
        // Each format is written once, at its first use, however many tokens share it.
        if (format && std::find(written.begin(), written.end(), format.get()) == written.end()) {
            written.push_back(format.get());
            format->Serialize(formats);
        }
    }
    XmlNode tokens = root.AppendElementNode(QStringLiteral("Tokens"));
    for (const TextToken* token : run)
        WriteToken(tokens, *token);
    return document.ToXmlString(XmlDocument::ScratchFile);
}

// Reads what `SerializeTokens` wrote and returns the tokens linked to each other but not yet in
// the box's list; inserting them is up to the caller.
std::vector<TextTokenPtr> TextBox::DeserializeTokens(const QString& text)
{
    XmlDocument document;
    if (!document.Read(text))
        throw XmlParseException(XmlParseException::UnreadableDocument, document.ErrorText().toStdString());
    const XmlNode root = document.RootElementNode();
    XmlHelper::ExpectNodeName(root, QStringLiteral("TextTokens"));
    // Collected apart from the pool, so text that fails to parse throws before the box has
    // changed.
    std::vector<TextTokenFormatPtr> formats;
    const XmlNode formatsNode = XmlHelper::RequiredChild(root, QStringLiteral("Formats"));
    for (XmlNode node = formatsNode.ChildNode(QStringLiteral("TextTokenFormat")); !node.IsNull();
         node = node.NextSiblingNode(QStringLiteral("TextTokenFormat")))
        formats.push_back(TextTokenFormat::CreateFromXml(node));
    std::vector<TextTokenPtr> tokens;
    const XmlNode tokensNode = XmlHelper::RequiredChild(root, QStringLiteral("Tokens"));
    for (XmlNode node = tokensNode.FirstChildNode(); !node.IsNull(); node = node.NextSiblingNode())
        tokens.push_back(ReadToken(node, formats));
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // Swaps each read format for the box's equal one or adds it to the pool. This happens only
        // after all tokens were read.
        tokens[i]->SetFormat(GetOrAddFormat(tokens[i]->StoredFormat()));
        if (i > 0) {
            // Links both directions. The first token gets no previous and the last no next here,
            // and an empty list passes through untouched.
            tokens[i]->SetPrevious(tokens[i - 1]);
            tokens[i - 1]->SetNext(tokens[i]);
        }
    }
    return tokens;
}

void TextBox::SetMode(int mode)
{
    // Numbers other than the paragraph mode select point mode, as when reading XML. Like the
    // setters below, this notifies even if the value stays the same.
    m_mode = mode == TextMode_Paragraph ? TextMode_Paragraph : TextMode_Point;
    NotifyValue();
}

void TextBox::SetMinX(float value)
{
    // Stored as given; the setter does not compare it with `m_maxX`, so the two can be set in
    // either order.
    m_minX = value;
    NotifyValue();
}

void TextBox::SetMaxX(float value)
{
    m_maxX = value;
    NotifyValue();
}

void TextBox::SetMinY(float value)
{
    m_minY = value;
    NotifyValue();
}

void TextBox::SetMaxY(float value)
{
    m_maxY = value;
    NotifyValue();
}

void TextBox::SetVerticalAlignment(int alignment)
{
    m_verticalAlignment = TextAlignment(alignment);
    NotifyValue();
}

void TextBox::SetTopIndentation(float value)
{
    m_topIndentation = value;
    NotifyValue();
}

void TextBox::SetBottomIndentation(float value)
{
    m_bottomIndentation = value;
    NotifyValue();
}

void TextBox::SetDirection(int direction)
{
    // Anything but right-to-left counts as left-to-right.
    m_direction = direction == TextDirection_RightToLeft ? TextDirection_RightToLeft : TextDirection_LeftToRight;
    NotifyValue();
}

void TextBox::SetBackgroundEnabled(bool enabled)
{
    m_backgroundEnabled = enabled;
    NotifyValue();
}

void TextBox::SetBackgroundColor(const KespColor& color)
{
    m_backgroundColor = color;
    NotifyValue();
}

void TextBox::SetBackgroundOpacity(float value)
{
    m_backgroundOpacity = value;
    NotifyValue();
}

void TextBox::SetBackgroundRoundness(float value)
{
    m_backgroundRoundness = value;
    NotifyValue();
}

void TextBox::SetBackgroundExpansionX(float value)
{
    m_backgroundExpansionX = value;
    NotifyValue();
}

void TextBox::SetBackgroundExpansionY(float value)
{
    m_backgroundExpansionY = value;
    NotifyValue();
}

void TextBox::SetBackgroundExpandLink(bool unlinked)
{
    // True means that the two expansions are not linked, the reverse of what the method's name
    // suggests.
    m_backgroundExpandUnlinked = unlinked;
    NotifyValue();
}

void TextBox::SetCursor(const TextTokenPtr& token, int placement)
{
    // A null token stands for the head, so the cursor has a token whenever the list has one.
    // Moving it neither raises the change count nor notifies.
    m_cursor = token ? token : m_tokens.Head();
    // Unknown placements fall back to `CursorPlacement_After`.
    m_cursorPlacement = placement == CursorPlacement_NextLine ? CursorPlacement_NextLine : CursorPlacement_After;
}

TextTokenPtr TextBox::SelectionStart(bool ordered) const
{
    // The stored ends keep the order in which they were set. With the start at index 7 and the end
    // at index 3, the ordered start is the token at 3 and the unordered one the token at 7.
    if (ordered && HasSelection() && m_tokens.IndexOf(m_selectionEnd) < m_tokens.IndexOf(m_selectionStart))
        return m_selectionEnd;
    return m_selectionStart;
}

TextTokenPtr TextBox::SelectionEnd(bool ordered) const
{
    // The same test as in `SelectionStart`, so the two ordered results swap together and always
    // form a forward pair.
    if (ordered && HasSelection() && m_tokens.IndexOf(m_selectionEnd) < m_tokens.IndexOf(m_selectionStart))
        return m_selectionStart;
    return m_selectionEnd;
}

// Ends may be set in either order and are not sorted here; the ordered getters sort them on
// demand.
void TextBox::SetSelectionStart(const TextTokenPtr& token) { m_selectionStart = token; }

void TextBox::SetSelectionEnd(const TextTokenPtr& token) { m_selectionEnd = token; }

void TextBox::ClearSelection()
{
    m_selectionStart.reset();
    m_selectionEnd.reset();
}

void TextBox::SetEditingMode(bool editing)
{
    m_editingMode = editing;
    // An unfinished composition belongs to editing and is discarded when editing ends.
    if (!editing)
        ClearPreEdit();
}

void TextBox::SetPreEdit(const std::wstring& text, const TextTokenFormatPtr& format)
{
    m_preEdit = text;
    // Kept as given, without entering the pool, so a composition that is abandoned leaves no
    // format behind.
    m_preEditFormat = format;
    // The composition is no token, so the list's observer does not count it and it has to be
    // counted here.
    ++m_changeCount;
}

void TextBox::ClearPreEdit()
{
    // Clearing an empty composition must not look like a change, for instance when editing mode is
    // switched off twice.
    if (!m_preEdit.empty() || m_preEditFormat)
        ++m_changeCount;
    m_preEdit.clear();
    m_preEditFormat.reset();
}

// Carries a composition over from another box, such as one this box was copied from. Tokens and
// formats are different objects there, so the cursor and the format are translated rather than
// assigned.
void TextBox::TakeCompositionOf(const TextBox& source)
{
    // Without a composition in the source, this box keeps its own cursor and composition.
    if (source.m_preEdit.empty())
        return;
    // The position is passed on as an index because the source's cursor token is not in this list.
    // No cursor gives -1, which leaves the cursor at the head.
    const int at = source.m_cursor ? source.m_tokens.IndexOf(source.m_cursor) : -1;
    TextTokenPtr cursor = m_tokens.Head();
    // Stops at the last token if this box is shorter: index 5 in a box of four tokens ends at
    // index 3.
    for (int i = 0; i < at && cursor && cursor->Next(); ++i)
        cursor = cursor->Next();
    // The composition's format: this box's of the same identity or place, else a copy.
    TextTokenFormatPtr format;
    if (const TextTokenFormatPtr& shown = source.m_preEditFormat) {
        for (std::size_t i = 0; i < m_formats.size() && !format; ++i) {
            if (m_formats[i]->ID() == shown->ID())
                format = m_formats[i];
        }
        // The place is used only if no ID matched. It helps when both pools have the same order,
        // and it must exist in this pool as well, hence the check against its size.
        const auto place = std::find(source.m_formats.begin(), source.m_formats.end(), shown);
        const auto index = static_cast<std::size_t>(place - source.m_formats.begin());
        if (!format && place != source.m_formats.end() && index < m_formats.size())
            format = m_formats[index];
        // A copy keeps the two boxes from sharing a format object; `SetPreEdit` holds it without
        // adding it to the pool.
        if (!format)
            format = shown->Copy();
    }
    SetCursor(cursor, source.m_cursorPlacement);
    SetPreEdit(source.m_preEdit, format);
}

} // namespace kesp::ledra
