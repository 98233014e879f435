#pragma once

#include <QMetaType>

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class AbstractSequenceObject;
class MediaAsset;
class Transition;
using AssetPtr = std::shared_ptr<AbstractAsset>;
using MediaAssetPtr = std::shared_ptr<MediaAsset>;
using SequenceObjectPtr = std::shared_ptr<AbstractSequenceObject>;
using TransitionPtr = std::shared_ptr<Transition>;
} // namespace kesp::ledra

// Model objects held in QVariants travel under these names.
Q_DECLARE_METATYPE(kesp::ledra::AssetPtr)
Q_DECLARE_METATYPE(kesp::ledra::MediaAssetPtr)
Q_DECLARE_METATYPE(kesp::ledra::SequenceObjectPtr)
Q_DECLARE_METATYPE(kesp::ledra::TransitionPtr)

namespace kesp::ui::common {

/// Registers the shared-pointer meta-types of model objects (once; any thread).
void RegisterLedraMetaTypes();

} // namespace kesp::ui::common
