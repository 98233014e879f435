/*
 * Registers the editors' value types with Qt's meta-type system, once per process, through the
 * initializer of a function-local static.
 */
#include "inspector/editors/EditorMetaTypes.h"

namespace kesp::ui::common {

void RegisterEditorMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<int32_t>("int32_t");
        qRegisterMetaType<qvtl::QvID>("qvtl::QvID");
        // Qt 5 warns when comparators are registered twice for a type, and other code may have
        // done it already.
        if (!QMetaType::hasRegisteredComparators<qvtl::QvID>())
            QMetaType::registerEqualsComparator<qvtl::QvID>();
        qRegisterMetaType<ledra::AbstractLayer*>("kesp::ledra::AbstractLayer*");
        qRegisterMetaType<ledra::LayerPtr>("kesp::ledra::LayerPtr");
        qRegisterMetaType<ledra::LayerPtr>("ledra::LayerPtr");
        qRegisterMetaType<ledra::SequenceObjectPtr>("kesp::ledra::SequenceObjectPtr");
        qRegisterMetaType<ledra::SequenceTrackPtr>("kesp::ledra::SequenceTrackPtr");
        return true;
    }();
    (void)registered;
}

} // namespace kesp::ui::common
