#pragma once

#include "common/ModelObserverAdaptor.h"

#include <QObject>

namespace kesp::ui::composition {

class CompositionModel;

/// The observer base of the editors that follow a composite shot's model. The over-life editors
/// answer a meta-cast to "composition::CompositionModelObserver" with it.
using CompositionModelObserver = common::ModelObserverAdaptor<CompositionModel>;

} // namespace kesp::ui::composition

Q_DECLARE_INTERFACE(kesp::ui::composition::CompositionModelObserver, "composition::CompositionModelObserver")
