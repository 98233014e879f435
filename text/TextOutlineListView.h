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

private:
    int HintHeight() const;

    int m_maximumVisibleRows = 4;
};

} // namespace kesp::ui::common
