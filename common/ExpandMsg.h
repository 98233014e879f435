#pragma once

#include "common/Message.h"
#include "qvtl/QvID.h"

#include <QHash>
#include <QList>

namespace kesp::ui::common {

/// The tree rows of the listed objects are to be shown expanded.
class ExpandMsg : public Message {
public:
    ExpandMsg();
    ExpandMsg(const ExpandMsg& other) = default;
    ExpandMsg& operator=(const ExpandMsg& other) = default;
    ~ExpandMsg() override;

    int Type() const override;

    /// Object kind to the identifiers whose rows are to be expanded.
    QHash<int, QList<qvtl::QvID>> items;
};

} // namespace kesp::ui::common
