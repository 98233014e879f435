/*
 * Undoable edits of a text box: inserting tokens, removing them and changing their formats. The
 * commands hold the token objects themselves, and a token taken out of the list still answers
 * Previous() and Next(), so those links tell undo and redo where it belongs. The order of removal
 * and insertion is therefore part of the logic, and each loop depends on its counterpart. Merging
 * compares the same links, which for removals needs the newer command to have run already.
 */
#include "text/commands/TextTokenCmd.h"

#include "commands/EditingEventFilter.h"
#include "common/CommandProcessor.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "text/TextTools.h"

#include <unordered_map>

namespace kesp::ui::common {

namespace {

using ledra::TextBox;
using ledra::TextTokenPtr;

// Without a processor this is false, and the ids that use it become -1, which Qt takes as never
// merging.
bool Merging(const AbstractCommand& command) { return command.Processor() && command.Processor()->MergeEnabled(); }

/// A token (back) in a list uses the receiving box's own format.
void Readopt(TextBox& box, const TextTokenPtr& token)
{
    if (const auto format = token->Format())
        token->SetFormat(box.GetOrAddFormat(format));
}

void Append(std::vector<TextTokenPtr>& to, const std::vector<TextTokenPtr>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

InsertTokenCmd::InsertTokenCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<TextBox> box,
                               std::vector<TextTokenPtr> tokens)
    : CommonModelCmd(model, nullptr)
    , m_box(std::move(box))
    , m_tokens(std::move(tokens))
{
    setText(tr("Insert Text"));
}

InsertTokenCmd::~InsertTokenCmd() = default;

int InsertTokenCmd::id() const { return Merging(*this) ? MergeId : -1; }

bool InsertTokenCmd::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const InsertTokenCmd*>(other);
    // The newer run must start right after this one's last token. Typing a, then b: b's previous
    // token is a, so the list becomes a, b. Typing at another place has another link and starts a
    // new undo step.
    if (!newer || newer->id() != MergeId || newer->m_box != m_box || newer->m_tokens.empty() || m_tokens.empty()
        || newer->m_tokens.front()->Previous() != m_tokens.back())
        return false;
    Append(m_tokens, newer->m_tokens);
    return true;
}

void InsertTokenCmd::OnRedo()
{
    if (!m_box || m_tokens.empty())
        return;
    // Front to back, as a token's previous token must already be in the list: a goes after P, then
    // b after a.
    for (const TextTokenPtr& token : m_tokens) {
        m_box->Tokens().InsertAfter(token->Previous(), token);
        Readopt(*m_box, token);
    }
    m_box->SetCursor(m_tokens.back(), 0);
    m_box->ClearSelection();
    TextTools::RefreshTextBox(model, m_box);
}

void InsertTokenCmd::OnUndo()
{
    if (!m_box || m_tokens.empty())
        return;
    // Back to front, so b leaves while it still names a. Removing a first would relink b to P, and
    // the next redo would build P, b, a.
    for (auto it = m_tokens.rbegin(); it != m_tokens.rend(); ++it)
        m_box->Tokens().Remove(*it);
    m_box->SetCursor(m_tokens.front()->Previous(), 0);
    m_box->ClearSelection();
    TextTools::RefreshTextBox(model, m_box);
}

DeleteTokenCmd::DeleteTokenCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<TextBox> box,
                               std::vector<TextTokenPtr> tokens, TextTokenPtr caret)
    : CommonModelCmd(model, nullptr)
    , m_box(std::move(box))
    , m_tokens(std::move(tokens))
    , m_caret(std::move(caret))
{
    setText(tr("Delete Text"));
    // Read here because redo clears the selection.
    if (m_caret && m_box) {
        m_selectionStart = m_box->SelectionStart(false);
        m_selectionEnd = m_box->SelectionEnd(false);
    }
}

DeleteTokenCmd::~DeleteTokenCmd() = default;

int DeleteTokenCmd::id() const { return Merging(*this) && !m_caret ? MergeId : -1; }

bool DeleteTokenCmd::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const DeleteTokenCmd*>(other);
    // With P, a, b, deleting a and then b leaves both naming P, so the lists join as a, b.
    // Backspace commands derive from this class and pass the cast, but their undo goes by next
    // links, so they are turned away.
    if (!newer || dynamic_cast<const BackspaceTokenCmd*>(other) || newer->id() != MergeId || newer->m_box != m_box
        || newer->m_tokens.empty() || m_tokens.empty()
        || newer->m_tokens.front()->Previous() != m_tokens.back()->Previous())
        return false;
    Append(m_tokens, newer->m_tokens);
    return true;
}

void DeleteTokenCmd::OnRedo()
{
    if (!m_box || m_tokens.empty())
        return;
    for (const TextTokenPtr& token : m_tokens)
        m_box->Tokens().Remove(token);
    m_box->SetCursor(m_tokens.front()->Previous(), 0);
    m_box->ClearSelection();
    TextTools::RefreshTextBox(model, m_box);
}

void DeleteTokenCmd::OnUndo()
{
    if (!m_box || m_tokens.empty())
        return;
    // Every removed token names the token before the run: the last goes back first.
    for (auto it = m_tokens.rbegin(); it != m_tokens.rend(); ++it) {
        // After redo a, b and c all name P. Putting c, b, a in turn directly after P rebuilds P,
        // a, b, c.
        m_box->Tokens().InsertAfter((*it)->Previous(), *it);
        Readopt(*m_box, *it);
    }
    if (m_caret) {
        m_box->SetSelectionStart(m_selectionStart);
        m_box->SetSelectionEnd(m_selectionEnd);
        m_box->SetCursor(m_caret, 0);
    } else {
        m_box->SetCursor(m_tokens.front()->Previous(), 0);
    }
    TextTools::RefreshTextBox(model, m_box);
}

BackspaceTokenCmd::BackspaceTokenCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<TextBox> box,
                                     std::vector<TextTokenPtr> tokens, TextTokenPtr caret)
    : DeleteTokenCmd(model, std::move(box), std::move(tokens), std::move(caret))
{
    setText(tr("Backspace Token"));
}

BackspaceTokenCmd::~BackspaceTokenCmd() = default;

int BackspaceTokenCmd::id() const { return Merging(*this) && !m_caret ? MergeId : -1; }

bool BackspaceTokenCmd::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const BackspaceTokenCmd*>(other);
    // Here the shared neighbour is the next token. With a, b, N, Backspace takes b, then a; both
    // then name N, and the merged list is b, a, against text order.
    if (!newer || newer->id() != MergeId || newer->m_box != m_box || newer->m_tokens.empty() || m_tokens.empty()
        || newer->m_tokens.front()->Next() != m_tokens.back()->Next())
        return false;
    Append(m_tokens, newer->m_tokens);
    return true;
}

void BackspaceTokenCmd::OnRedo()
{
    if (!m_box || m_tokens.empty())
        return;
    for (const TextTokenPtr& token : m_tokens)
        m_box->Tokens().Remove(token);
    // The entry removed last names the token before the whole run, whether the list is in text
    // order or merged.
    m_box->SetCursor(m_tokens.back()->Previous(), 0);
    m_box->ClearSelection();
    TextTools::RefreshTextBox(model, m_box);
}

void BackspaceTokenCmd::OnUndo()
{
    if (!m_box || m_tokens.empty())
        return;
    // Reversing the removal suits both list orders. Merged b, a: a goes before N, then b before N.
    // Text order a, b: b goes before N, then a before b.
    for (auto it = m_tokens.rbegin(); it != m_tokens.rend(); ++it) {
        // No next token means the run reached the end of the list.
        if ((*it)->Next())
            m_box->Tokens().InsertBefore((*it)->Next(), *it);
        else
            m_box->Tokens().Append(*it);
        Readopt(*m_box, *it);
    }
    if (m_caret) {
        m_box->SetCursor(m_caret, 0);
        m_box->SetSelectionStart(m_selectionStart);
        m_box->SetSelectionEnd(m_selectionEnd);
    } else {
        m_box->SetCursor(m_tokens.front(), 0);
    }
    TextTools::RefreshTextBox(model, m_box);
}

SetFormatTokenCmd::SetFormatTokenCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<TextBox> box,
                                     std::vector<TextTokenPtr> tokens,
                                     std::vector<std::shared_ptr<ledra::TextTokenFormat>> oldFormats, int code,
                                     QVariant value)
    : CommonModelCmd(model, nullptr)
    , m_box(std::move(box))
    , m_tokens(std::move(tokens))
    , m_oldFormats(std::move(oldFormats))
    , m_code(code)
    , m_value(std::move(value))
{
    setText(tr("Set Text Format"));
}

SetFormatTokenCmd::~SetFormatTokenCmd() = default;

void SetFormatTokenCmd::OnRedo()
{
    // Tokens that share a format get the same new one: each distinct format is worked out once.
    std::unordered_map<const ledra::TextTokenFormat*, std::shared_ptr<ledra::TextTokenFormat>> changed;
    for (const TextTokenPtr& token : m_tokens) {
        const std::shared_ptr<ledra::TextTokenFormat> before = token->Format();
        // With formats F, F, G the second token reuses the first one's result and the third works
        // out its own. Tokens without a format are not recorded, so each goes through
        // SetTokenFormatField.
        if (const auto found = changed.find(before.get()); before && found != changed.end()) {
            token->SetFormat(found->second);
            continue;
        }
        TextTools::SetTokenFormatField(m_box, token, m_code, m_value);
        if (before)
            changed.emplace(before.get(), token->StoredFormat());
    }
    TextTools::RefreshTextBox(model, m_box);
}

void SetFormatTokenCmd::OnUndo()
{
    // Formats are matched to tokens by position, so both lists must keep the same order.
    for (std::size_t i = 0; i < m_tokens.size() && i < m_oldFormats.size(); ++i)
        m_tokens[i]->SetFormat(m_oldFormats[i]);
    TextTools::RefreshTextBox(model, m_box);
}

MergeFormatTokenCmd::MergeFormatTokenCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<TextBox> box,
                                         std::vector<TextTokenPtr> tokens,
                                         std::vector<std::shared_ptr<ledra::TextTokenFormat>> oldFormats, int code,
                                         QVariant value)
    : SetFormatTokenCmd(model, std::move(box), std::move(tokens), std::move(oldFormats), code, std::move(value))
    , m_filter(std::make_unique<EditingEventFilter>())
{
}

// Defined here because the header only declares EditingEventFilter, and the unique_ptr needs the
// full type to delete it.
MergeFormatTokenCmd::~MergeFormatTokenCmd() = default;

int MergeFormatTokenCmd::id() const { return MergeId; }

bool MergeFormatTokenCmd::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const MergeFormatTokenCmd*>(other);
    if (!newer || !m_filter->IsOpen() || newer->m_box != m_box || newer->m_code != m_code
        || newer->m_tokens != m_tokens)
        return false;
    // Only the value moves over; the old formats stay those of the first step. A size taken from
    // 10 through 11 to 12 becomes one command that sets 12, and undo returns to 10.
    m_value = newer->m_value;
    return true;
}

} // namespace kesp::ui::common
