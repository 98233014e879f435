#pragma once

#include "commands/PropertyEditRecord.h"
#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kesp::ui::common {

class EditingEventFilter;

/// The command of an interactive edit: sets a value at a time (a key frame when the property is
/// animated, else the static value) and folds every later step of the same edit into itself, so
/// that a whole drag is one undo entry named after its first step. Merging stops when the edit's
/// EditingEventFilter closes. A step pushed inside a transaction runs there and never merges.
class MergePropertyCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(MergePropertyCmd)

public:
    /// The merge identifier shared by this command and InsertAndMergePropertyCmd.
    static constexpr int MergeId = 7;

    /// `time` is in the object's own milliseconds. std::invalid_argument "Unknown object type"
    /// for a kind without a display name.
    MergePropertyCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                     const std::string& key, const QString& label, int time, const ledra::PropertyValue& value);
    ~MergePropertyCmd() override;

    /// MergeId while the command processor merges, else -1.
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    void OnRedo() override;
    void OnUndo() override;

    /// The key frames the records insert, record by record in key order.
    std::vector<ledra::KeyFramePtr> InsertedKeyFrames() const;
    /// Every key frame the records edit (inserted or changed), record by record in key order.
    std::vector<ledra::KeyFramePtr> KeyFrames() const;
    /// Whether the interactive edit this command belongs to is still going on.
    bool IsEditOpen() const;
    std::size_t RecordCount() const { return m_records.size(); }

protected:
    /// The record key: the object identifier's text followed by the property key.
    static std::string RecordKey(const PropertyEditRecord& record);

    std::map<std::string, PropertyEditRecord> m_records;

private:
    std::unique_ptr<EditingEventFilter> m_filter;
};

/// MergePropertyCmd that always edits a key frame (when the property can be animated), created
/// with the given temporal type.
class InsertAndMergePropertyCmd : public MergePropertyCmd {
public:
    InsertAndMergePropertyCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                              const std::string& key, const QString& label, int time, const ledra::PropertyValue& value,
                              ledra::KeyFrame::KeyFrameTemporalType temporalType);
};

} // namespace kesp::ui::common
