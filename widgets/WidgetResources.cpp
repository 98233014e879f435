#include "widgets/WidgetResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside a namespace.
static void InitWidgetResourceFile() { Q_INIT_RESOURCE(WidgetResources); }

namespace kesp::ui::common {

void InitWidgetResources()
{
    static const bool done = (InitWidgetResourceFile(), true);
    (void)done;
}

} // namespace kesp::ui::common
