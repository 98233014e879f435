/*
 * Carries a whole new selection, grouped by object kind, together with its primary object and the
 * gesture's modifiers and command bits.
 */
#include "common/SelectionChangedMsg.h"

#include <QTextStream>

namespace kesp::ui::common {

SelectionChangedMsg::SelectionChangedMsg(const QHash<int, QList<qvtl::QvID>>& selection_, int primaryType_,
                                         const qvtl::QvID& primaryID_, int modifiers_, int command_)
    : selection(selection_)
    , primaryType(primaryType_)
    , primaryID(primaryID_)
    , modifiers(modifiers_)
    , command(command_)
{
}

SelectionChangedMsg::SelectionChangedMsg(int type, const qvtl::QvID& id, const qvtl::QvID& primaryID_)
    : primaryType(1000)
    , primaryID(primaryID_)
{
    // One kind maps to a list of one identifier; modifiers and command keep their default 0.
    selection.insert(type, QList<qvtl::QvID>{id});
}

SelectionChangedMsg::~SelectionChangedMsg() = default;

int SelectionChangedMsg::Type() const { return MsgSelectionChanged; }

// Names the primary object only; the selected identifiers are not listed.
QString SelectionChangedMsg::ToString() const
{
    QString text;
    QTextStream stream(&text);
    stream << "SelectionChangedMsg"
           << " primaryType: " << primaryType << " primaryID: " << IdText(primaryID);
    stream.flush();
    return text;
}

} // namespace kesp::ui::common
