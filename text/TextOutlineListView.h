#pragma once

#include <QListView>

namespace kesp::ui::common {

/// The text panel's outline list: as tall as its rows up to four, scrolling beyond.
class TextOutlineListView : public QListView {
    Q_OBJECT

public:
    explicit TextOutlineListView(QWidget* parent = nullptr);
    ~TextOutlineListView() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    /// The vertical scroll bar: off up to four rows, as needed beyond.
    void UpdateScrollBarPolicy();

    int MaximumVisibleRows() const { return m_maximumVisibleRows; }
    /// True while a row of this view is being dragged (the drop and the source row's removal
    /// happen within it).
    bool IsDragging() const { return m_dragging; }

signals:
    /// A drag started in this view has ended, dropped or not.
    void DragFinished();

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    int HintHeight() const;

    int m_maximumVisibleRows = 4;
    bool m_dragging = false;
};

} // namespace kesp::ui::common
