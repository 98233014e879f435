#pragma once

#include <QAction>

namespace kesp::ui::composition {

/// "Lock Temporal Control Points": checkable, unchecked at first. Its creators set its shortcut
/// context and handle its triggered signal.
class KeyFrameTemporalLockAction : public QAction {
    Q_OBJECT

public:
    explicit KeyFrameTemporalLockAction(QObject* parent);
    ~KeyFrameTemporalLockAction() override;
};

} // namespace kesp::ui::composition
