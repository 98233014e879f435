#pragma once

#include "common/Message.h"
#include "qvtl/QvID.h"

#include <QHash>
#include <QList>

#include <cstdint>

namespace kesp::ui::common {

/// A model's selection changed.
class SelectionChangedMsg : public Message {
public:
    /// `primaryType` 1000 and a null `primaryID` mean no primary object; `command` holds the
    /// selection command bits that the receiving models interpret (a plain selection sends 2).
    SelectionChangedMsg(const QHash<int, QList<qvtl::QvID>>& selection, int primaryType, const qvtl::QvID& primaryID,
                        int modifiers, int command);
    /// A selection of exactly the one object `id` of kind `type`; primary kind 1000.
    SelectionChangedMsg(int type, const qvtl::QvID& id, const qvtl::QvID& primaryID);
    SelectionChangedMsg(const SelectionChangedMsg& other) = default;
    SelectionChangedMsg& operator=(const SelectionChangedMsg& other) = default;
    ~SelectionChangedMsg() override;

    int Type() const override;
    QString ToString() const override;

    /// Object kind to the identifiers selected of that kind; empty means nothing is selected.
    QHash<int, QList<qvtl::QvID>> selection;
    int32_t primaryType = 1000;
    qvtl::QvID primaryID = qvtl::QvID::Null();
    /// Qt keyboard-modifier bits of the gesture.
    int32_t modifiers = 0;
    int32_t command = 0;
};

} // namespace kesp::ui::common
