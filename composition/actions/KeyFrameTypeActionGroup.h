#pragma once

#include "engines/ledra/properties/KeyFrame.h"

#include <QActionGroup>
#include <QPointer>

namespace kesp::ui::composition {

/// The exclusive choice of a key frame's temporal interpolation, as menus show it: "Linear",
/// "Smooth", "Smooth In", "Smooth Out", "Manual Bezier", "Constant", each carrying its type as
/// its data. A hidden, disabled "<None>" action (data -1) comes first; checking it clears the
/// visible choice when the selected key frames do not share one type.
class KeyFrameTypeActionGroup : public QActionGroup {
    Q_OBJECT

public:
    explicit KeyFrameTypeActionGroup(QObject* parent = nullptr);
    ~KeyFrameTypeActionGroup() override;

    /// The hidden action that stands for "no common type".
    QAction* NoneAction() const { return m_none; }
    /// Checks the action of that type; any value without an action checks "<None>".
    void CheckType(int type);

signals:
    /// The user picked a type (not emitted by CheckType).
    void TypeChanged(kesp::ledra::KeyFrame::KeyFrameTemporalType type);

private:
    QPointer<QAction> m_none;
};

} // namespace kesp::ui::composition

Q_DECLARE_METATYPE(kesp::ledra::KeyFrame::KeyFrameTemporalType)
