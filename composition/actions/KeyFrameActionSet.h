#pragma once

#include <QPointer>

class QMenu;

namespace kesp::ui::composition {

class KeyFrameSpatialTypeActionGroup;
class KeyFrameTemporalLockAction;
class KeyFrameTypeActionGroup;

/// The key-frame interpolation menus of a composite-shot panel and the temporal lock: the
/// temporal and spatial type groups (children of the collection), their menus "Temporal
/// Interpolation" and "Spatial Interpolation" (the collection's to delete) and "Lock Temporal
/// Control Points". The navigation actions stay among the collection's actions by identifier.
struct KeyFrameActionSet {
    KeyFrameTypeActionGroup* keyFrameTypes = nullptr;
    KeyFrameSpatialTypeActionGroup* spatialTypes = nullptr;
    QPointer<QMenu> temporalMenu;
    QPointer<QMenu> spatialMenu;
    QPointer<KeyFrameTemporalLockAction> temporalLock;
};

} // namespace kesp::ui::composition
