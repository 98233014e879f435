#pragma once

#include "common/PanelType.h"
#include "qvtl/QvID.h"

#include <QWidget>

#include <memory>

namespace kesp::ui {

class DazezovPanelManager;
class DazezovScreen;

/// The base of every dockable panel of the effects screen: a thin host of one content widget
/// that carries what the docking containers need to place, tab, move, undock, activate and
/// save it. The flags are written by the containers, the factory and the application event
/// filter; the panel classes set draggable and closable. GUI thread only.
///
/// Activation: a press inside a panel whose active and activation-requested flags are both
/// false sets activation-requested and asks for activation; the containers then deliver the
/// new states through ActiveChanged and CurrentChanged and clear activation-requested.
class AbstractPanel : public QWidget {
    Q_OBJECT

public:
    /// The screen is `parent` when that is a DazezovScreen, otherwise none.
    AbstractPanel(common::PanelType type, const qvtl::QvID& id, QWidget* parent);
    ~AbstractPanel() override;

    const qvtl::QvID& ID() const;

    virtual common::PanelType Type() const;
    /// The translated title: the tab text and the layout attribute "Name".
    virtual QString Title() const = 0;
    /// The identifier of the panel's help page on the product's web site.
    virtual QString HelpPage() const = 0;
    /// Destroys the panel through the factory; the panel is gone when this returns.
    virtual void Close(DazezovPanelManager& manager);
    virtual void AfterMove();
    virtual void BeforeMove();
    virtual void AfterUndock();
    virtual void BeforeUndock();
    /// `activePanel` is null while a layout is loaded or when no panel is active.
    virtual void ActiveChanged(bool isActive, AbstractPanel* activePanel);
    virtual void CurrentChanged(bool isCurrent);

    /// Null when the panel was not created on an effects screen or the screen has gone.
    DazezovScreen* Screen() const;

    const qvtl::QvID& ContainerID() const;
    void SetContainerID(const qvtl::QvID& id);
    bool IsActive() const;
    void SetActive(bool active);
    bool IsActivationRequested() const;
    void SetActivationRequested(bool requested);
    bool IsCurrent() const;
    void SetCurrent(bool current);
    bool IsDraggable() const;
    void SetDraggable(bool draggable);
    bool IsClosable() const;
    void SetClosable(bool closable);
    bool IsUndocked() const;
    void SetUndocked(bool undocked);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui
