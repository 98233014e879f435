#include "resources/Resources.h"

#include <QtGlobal>

// Each .qrc file of this folder is listed here once: the static library's resource
// registration is only linked in when something refers to it.
static void InitAll()
{
    Q_INIT_RESOURCE(Style);
    Q_INIT_RESOURCE(Translations);
    Q_INIT_RESOURCE(DefaultShortcuts);
    Q_INIT_RESOURCE(DefaultScreenLayouts);
}

namespace kesp::ui {

void InitResources()
{
    static const bool done = (InitAll(), true);
    (void)done;
}

} // namespace kesp::ui
