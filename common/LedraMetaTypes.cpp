/*
 * Registers the shared-pointer types of ledra objects with Qt's meta-type system, which queued
 * signals need to copy their arguments.
 */
#include "common/LedraMetaTypes.h"

namespace kesp::ui::common {

void RegisterLedraMetaTypes()
{
    // The static's initializer runs once, even when first calls coincide, so calling this
    // repeatedly is harmless.
    static const bool registered = [] {
        qRegisterMetaType<kesp::ledra::AssetPtr>("kesp::ledra::AssetPtr");
        qRegisterMetaType<kesp::ledra::MediaAssetPtr>("kesp::ledra::MediaAssetPtr");
        qRegisterMetaType<kesp::ledra::SequenceObjectPtr>("kesp::ledra::SequenceObjectPtr");
        qRegisterMetaType<kesp::ledra::TransitionPtr>("kesp::ledra::TransitionPtr");
        return true;
    }();
    (void)registered;
}

} // namespace kesp::ui::common
