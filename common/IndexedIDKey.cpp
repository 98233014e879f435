/*
 * Joins an identifier's text and an index into one key string.
 */
#include "common/IndexedIDKey.h"

namespace kesp::ui::common {

QString IndexedIDKey(const qvtl::QvID& id, unsigned index)
{
    return QStringLiteral("%1_%2").arg(QString::fromStdString(id.ToStdString())).arg(index);
}

} // namespace kesp::ui::common
