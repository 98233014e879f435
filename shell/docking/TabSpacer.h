#pragma once

#include "qvtl/QvID.h"

#include <QImage>
#include <QWidget>

namespace kesp::ui {

/// The gap before, between and after the tabs of a tab strip. While a dragged tab hovers a
/// neighbouring tab it widens and shows the dragged tab's image where the tab would land.
class TabSpacer : public QWidget {
    Q_OBJECT

public:
    explicit TabSpacer(QWidget* parent);
    ~TabSpacer() override;

    const qvtl::QvID& ID() const;
    int Width() const;
    /// Fixes the spacer's width.
    void SetWidth(int width);
    bool IsGhost() const;
    int ImageOffset() const;
    const QImage& Image() const;
    /// Shows `image` at x = `offset`; a null image with `ghost` false clears it.
    void SetGhost(bool ghost, const QImage& image = QImage(), int offset = 0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qvtl::QvID m_id;
    int m_width = 3;
    bool m_ghost = false;
    int m_imageOffset = 0;
    QImage m_image;
};

} // namespace kesp::ui
