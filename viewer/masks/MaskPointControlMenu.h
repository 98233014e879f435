#pragma once

#include <QMenu>
#include <QPointer>

#include <memory>

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::composition {
class CompositionModel;
}

namespace kesp::ui::viewer {

/// The right-click menu of a mask's path points. It works on the model's whole path-point
/// selection (points of several masks among them): converts the points between linear, locked
/// and unlocked curve points, selects all or the inverse of its own mask's points, removes or
/// resets the selected points and opens or closes the mask's path, each one undo step. The
/// check marks follow the model each time the menu is about to show. Holds the mask and the
/// model weakly; an entry does nothing once they are gone. No parent: the control that made
/// it owns it.
class MaskPointControlMenu : public QMenu {
    Q_OBJECT

public:
    MaskPointControlMenu(const std::shared_ptr<ledra::Mask>& mask,
                         const std::shared_ptr<composition::CompositionModel>& model);
    ~MaskPointControlMenu() override;

    /// Sets the check marks and enabled states from the selection and the mask's path.
    void SyncToSelection();

    QAction* LinearAction() const { return m_linear; }
    QAction* LockedAction() const { return m_locked; }
    QAction* UnlockedAction() const { return m_unlocked; }
    QAction* SelectAllAction() const { return m_selectAll; }
    QAction* InvertAction() const { return m_invert; }
    QAction* RemoveAction() const { return m_remove; }
    QAction* ResetAction() const { return m_reset; }
    QAction* ClosedAction() const { return m_closed; }

private:
    void SelectPoints(bool invert);
    void RemovePoints();
    void ResetPoints();
    void SetClosed(bool closed);

    std::weak_ptr<ledra::Mask> m_mask;
    std::weak_ptr<composition::CompositionModel> m_model;
    QPointer<QAction> m_linear;
    QPointer<QAction> m_locked;
    QPointer<QAction> m_unlocked;
    QPointer<QAction> m_selectAll;
    QPointer<QAction> m_invert;
    QPointer<QAction> m_remove;
    QPointer<QAction> m_reset;
    QPointer<QAction> m_closed;
};

} // namespace kesp::ui::viewer
