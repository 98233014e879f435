#pragma once

#include "common/LedraMetaTypes.h"
#include "common/QvIDMetaType.h"
#include "engines/ledra/layers/AbstractLayer.h"

#include <QMetaType>

#include <memory>

namespace kesp::ledra {
class AbstractSequenceTrack;
using SequenceTrackPtr = std::shared_ptr<AbstractSequenceTrack>;
} // namespace kesp::ledra

// What the reference combo boxes keep in their rows and publish as properties.
Q_DECLARE_METATYPE(kesp::ledra::AbstractLayer*)
Q_DECLARE_METATYPE(kesp::ledra::LayerPtr)
Q_DECLARE_METATYPE(kesp::ledra::SequenceTrackPtr)

namespace kesp::ui::common {

/// Registers what the row editors keep in their rows and signals: "int32_t", "qvtl::QvID" for queued use and
/// its equality (so that `findData` compares identifiers by value), the layer pointer types
/// ("kesp::ledra::AbstractLayer*", "kesp::ledra::LayerPtr") and the clip and track pointers.
/// Safe to call again.
void RegisterEditorMetaTypes();

} // namespace kesp::ui::common
