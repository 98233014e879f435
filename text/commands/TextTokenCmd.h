#pragma once

#include "common/CommonModelCmd.h"

#include <QCoreApplication>
#include <QVariant>

#include <memory>
#include <vector>

namespace kesp::ledra {
class TextBox;
class TextToken;
class TextTokenFormat;
} // namespace kesp::ledra

namespace kesp::ui::common {

class EditingEventFilter;

/// Puts tokens into a text box: each after its previous token as linked when the command was
/// built (the first after the caret token); the caret goes after the last. Consecutive typing
/// folds into one step while the command processor merges.
class InsertTokenCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(InsertTokenCmd)

public:
    static constexpr int MergeId = 0;
    /// Every token's previous link names the token it goes after.
    InsertTokenCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::TextBox> box,
                   std::vector<std::shared_ptr<ledra::TextToken>> tokens);
    ~InsertTokenCmd() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    void OnRedo() override;
    void OnUndo() override;

    const std::vector<std::shared_ptr<ledra::TextToken>>& Tokens() const { return m_tokens; }

private:
    std::shared_ptr<ledra::TextBox> m_box;
    std::vector<std::shared_ptr<ledra::TextToken>> m_tokens;
};

/// Removes a run of tokens (in text order) from a text box; undo puts them back. With a caret
/// token (the tools always give one) undo also restores the selection and caret the box had.
class DeleteTokenCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(DeleteTokenCmd)

public:
    static constexpr int MergeId = 1;
    DeleteTokenCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::TextBox> box,
                   std::vector<std::shared_ptr<ledra::TextToken>> tokens, std::shared_ptr<ledra::TextToken> caret);
    ~DeleteTokenCmd() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    void OnRedo() override;
    void OnUndo() override;

protected:
    std::shared_ptr<ledra::TextBox> m_box;
    std::vector<std::shared_ptr<ledra::TextToken>> m_tokens;
    std::shared_ptr<ledra::TextToken> m_caret;
    std::shared_ptr<ledra::TextToken> m_selectionStart;
    std::shared_ptr<ledra::TextToken> m_selectionEnd;
};

/// The Backspace key's removal: as `DeleteTokenCmd`, the caret ending before the run; undo puts
/// each token back before its next token.
class BackspaceTokenCmd : public DeleteTokenCmd {
    Q_DECLARE_TR_FUNCTIONS(BackspaceTokenCmd)

public:
    static constexpr int MergeId = 2;
    BackspaceTokenCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::TextBox> box,
                      std::vector<std::shared_ptr<ledra::TextToken>> tokens, std::shared_ptr<ledra::TextToken> caret);
    ~BackspaceTokenCmd() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    void OnRedo() override;
    void OnUndo() override;
};

/// Sets one format attribute (`TextTools::SetTokenFormatField`'s codes) of a set of tokens;
/// undo gives each token back the very format it had.
class SetFormatTokenCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(SetFormatTokenCmd)

public:
    /// `oldFormats` holds each token's effective format, in the tokens' order.
    SetFormatTokenCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::TextBox> box,
                      std::vector<std::shared_ptr<ledra::TextToken>> tokens,
                      std::vector<std::shared_ptr<ledra::TextTokenFormat>> oldFormats, int code, QVariant value);
    ~SetFormatTokenCmd() override;
    void OnRedo() override;
    void OnUndo() override;

protected:
    std::shared_ptr<ledra::TextBox> m_box;
    std::vector<std::shared_ptr<ledra::TextToken>> m_tokens;
    std::vector<std::shared_ptr<ledra::TextTokenFormat>> m_oldFormats;
    int m_code = 0;
    QVariant m_value;
};

/// `SetFormatTokenCmd` of an interactive edit: later steps on the same box, attribute and tokens
/// fold into it while the edit lasts (its `EditingEventFilter` is open).
class MergeFormatTokenCmd : public SetFormatTokenCmd {
public:
    static constexpr int MergeId = 8;
    MergeFormatTokenCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::TextBox> box,
                        std::vector<std::shared_ptr<ledra::TextToken>> tokens,
                        std::vector<std::shared_ptr<ledra::TextTokenFormat>> oldFormats, int code, QVariant value);
    ~MergeFormatTokenCmd() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    std::unique_ptr<EditingEventFilter> m_filter;
};

} // namespace kesp::ui::common
