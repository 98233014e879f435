#pragma once

#include <QItemSelection>
#include <QPoint>
#include <QPointer>
#include <QTreeView>

class QRubberBand;
class QTimer;

namespace kesp::ui::kivo {
class ViewScroller;
}

namespace kesp::ui::kivo {

/// The tree view of the editor's panels: no frame, per-pixel scrolling, rows of one height and
/// alternating colours off; the style sheet gives it its look. With rubber banding on, a drag
/// that starts in the empty area selects the rows it crosses (Ctrl adds them to the selection).
class KespTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit KespTreeView(QWidget* parent = nullptr);
    ~KespTreeView() override;

    void SetRubberBandingEnabled(bool enabled);
    bool IsRubberBandingEnabled() const { return m_rubberBanding; }
    /// The edge auto-scroll of this view, owned by it; callers start it when a drag over the
    /// tree is accepted and stop it when the drag ends.
    ViewScroller* Scroller() const { return m_scroller; }
    /// Restores the header layout stored under `key` of the settings `group` (when there is
    /// one) and stores it there again after every change of the sections' sizes, order or
    /// visibility and of the sort column: once the event loop turns (changes made in the
    /// meantime are stored together), or when the view goes first.
    void RestoreHeaderState(const QString& group, const QString& key);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SelectCrossedRows(const QRect& band);
    void StoreHeaderState();

    bool m_rubberBanding = false;
    bool m_banding = false;
    // The press position in content coordinates, so that the band follows scrolling.
    QPoint m_origin;
    QItemSelection m_before;
    QPointer<QRubberBand> m_band;
    ViewScroller* m_scroller = nullptr;
    QString m_headerGroup;
    QString m_headerKey;
    QByteArray m_storedHeaderState;
    QTimer* m_headerSaveTimer = nullptr;
};

} // namespace kesp::ui::kivo
