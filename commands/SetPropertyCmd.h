#pragma once

#include "common/CommonModelCmd.h"
#include "engines/ledra/properties/PropertyValue.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <memory>
#include <string>

namespace kesp::ui::common {

class TimelineModel;
struct PropertyRowTarget;
class TreeItem;

/// Sets one property's static value; undo restores the old one. Named "Set <kind> <label>".
/// Transitions (1205), clips (1206) and effect instances (1902) are told of the change on undo
/// (reason 1), on redo after an undo (2) and, with the notify flag, on the first run (0).
class SetPropertyCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(SetPropertyCmd)

public:
    /// Both values given; the first run tells the object nothing.
    SetPropertyCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                   const std::string& key, const QString& label, const ledra::PropertyValue& newValue,
                   const ledra::PropertyValue& oldValue, QUndoCommand* parent);
    /// The old value is the static value now.
    SetPropertyCmd(const std::shared_ptr<CommonModel>& model, int kind, const boost::any& object,
                   const std::string& key, const QString& label, const ledra::PropertyValue& newValue,
                   QUndoCommand* parent, bool notifyOnFirstRun);
    /// The property of a property row: key and label are the row's, the object is its owner's.
    /// std::logic_error "property row not found" when the model does not hold the row's object.
    SetPropertyCmd(const std::shared_ptr<TimelineModel>& model, const std::shared_ptr<TreeItem>& row,
                   const ledra::PropertyValue& newValue, const ledra::PropertyValue& oldValue, QUndoCommand* parent);
    ~SetPropertyCmd() override;

    /// "Set %1 %2" with the kind's display name and the label; std::invalid_argument
    /// "Unknown object type" for a kind without a name.
    static QString MakeText(int kind, const QString& label);

    void OnRedo() override;
    void OnUndo() override;

private:
    SetPropertyCmd(const std::shared_ptr<CommonModel>& model, const PropertyRowTarget& target,
                   const ledra::PropertyValue& newValue, const ledra::PropertyValue& oldValue, QUndoCommand* parent);
    void Notify(int reason) const;

    int m_kind;
    boost::any m_object;
    std::string m_key;
    ledra::PropertyValue m_newValue;
    ledra::PropertyValue m_oldValue;
    bool m_notifyOnFirstRun = false;
};

} // namespace kesp::ui::common
