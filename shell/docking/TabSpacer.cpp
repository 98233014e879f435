/*
 * Keeps one gap of a tab strip at a fixed width and, in the ghost state, paints a half-transparent
 * image in it. Width and ghost are independent: a caller that widens the gap for a ghost has to
 * undo both.
 */
#include "shell/docking/TabSpacer.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace kesp::ui {

TabSpacer::TabSpacer(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kesp::ui::TabSpacer"));
    setAcceptDrops(true);
    setFixedWidth(m_width);
}

TabSpacer::~TabSpacer() = default;

const qvtl::QvID& TabSpacer::ID() const { return m_id; }

int TabSpacer::Width() const { return m_width; }

void TabSpacer::SetWidth(int width)
{
    m_width = width;
    setFixedWidth(width);
}

bool TabSpacer::IsGhost() const { return m_ghost; }

int TabSpacer::ImageOffset() const { return m_imageOffset; }

const QImage& TabSpacer::Image() const { return m_image; }

// Clearing drops the image and offset whatever was passed, so the spacer keeps no copy of the last
// dragged tab's picture.
void TabSpacer::SetGhost(bool ghost, const QImage& image, int offset)
{
    m_ghost = ghost;
    m_image = ghost ? image : QImage();
    m_imageOffset = ghost ? offset : 0;
    update();
}

void TabSpacer::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    if (!m_ghost)
        return;
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setOpacity(0.5);
    painter.drawImage(QPoint(m_imageOffset, 0), m_image);
}

} // namespace kesp::ui
