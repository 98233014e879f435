#pragma once

#include "qvtl/QvID.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>

class QMimeData;
class QToolButton;

namespace kesp::ui {

class AbstractPanel;

/// The tab of one panel in a container's tab bar: the panel's title and a menu button (a close
/// button for a composite-shot panel). It changes nothing itself; every request leaves it as a
/// signal that the tab bar carries out. A press asks to make the panel active, a drag beyond the
/// start distance drags the panel (format in DockingDrag.h), and media dragged over the tab of a
/// composite shot or of the editor make that panel current after half a second.
class Tab : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool checked READ IsChecked WRITE SetChecked)
    Q_PROPERTY(bool active READ IsActive WRITE SetActive)

public:
    /// `productEdition` picks the product's help pages.
    Tab(AbstractPanel* panel, int productEdition, QWidget* parent);
    ~Tab() override;

    /// The tab's panel; null once the tab asked to close or float it, or when it was deleted.
    AbstractPanel* Panel() const;
    /// The panel's id, or the null id without a panel.
    qvtl::QvID PanelID() const;

    bool IsChecked() const;
    /// Stores the value and restyles the tab when it changes.
    void SetChecked(bool checked);
    bool IsActive() const;
    void SetActive(bool active);
    /// Painted at half opacity while it stands for a dragged tab.
    bool IsGhost() const;
    void SetGhost(bool ghost);
    bool IsDragging() const;

    QString Title() const;
    void SetTitle(const QString& title);
    QToolButton* Button() const;
    /// "Float Panel", "Close Panel", "Open Help".
    QAction* FloatAction() const;
    QAction* CloseAction() const;
    QAction* HelpAction() const;
    /// Asks the label and the tab to be polished again after a change of state.
    void Repolish();

    /// The drag data of this tab: the tab payload and its outline as image data.
    QMimeData* CreateMimeData() const;
    /// The drag picture: the panel's area with the tab's outline below its left end.
    QImage DragPicture() const;

    QSize sizeHint() const override;
    /// A tab never shrinks below its whole title: a strip too narrow for its tabs scrolls.
    QSize minimumSizeHint() const override;

signals:
    void SignalTabClicked(qvtl::QvID panelID);
    void SignalClosePanel(qvtl::QvID panelID);
    void SignalUndockPanel(qvtl::QvID panelID);
    void SignalTabEnableGhost(qvtl::QvID panelID, QImage dragImage, bool isEnabled);
    void SignalShowGhostTab(qvtl::QvID panelID, bool isEnabled);
    void SignalEnableScreenDropOverlay(bool isEnabled);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void StartDrag(const QPoint& position);
    void Float();
    void Close();
    void OpenHelp();
    void HoverSwitch();
    void UpdateFloatAction();
    void ShowButtonContextMenu(const QPoint& position);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui
