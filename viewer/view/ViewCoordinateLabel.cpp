/*
 * Lays out two captioned numbers in a small form, which `SetValues` rewrites as text.
 */
#include "viewer/view/ViewCoordinateLabel.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QVariant>

namespace kesp::ui::viewer {

ViewCoordinateLabel::ViewCoordinateLabel(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QFormLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(5, 2, 5, 2);
    layout->setLabelAlignment(Qt::AlignLeft);
    auto* xCaption = new QLabel(tr("X:"), this);
    auto* yCaption = new QLabel(tr("Y:"), this);
    m_x = new QLabel(QStringLiteral("0.00"), this);
    m_y = new QLabel(QStringLiteral("0.00"), this);
    for (QLabel* label : {xCaption, yCaption, m_x.data(), m_y.data()})
        label->setProperty("special-style", QStringLiteral("viewer-coordinates"));
    // The sample text sets the column width: a sign, four digits, the point and two decimals, as
    // in -1234.56. Measuring it once keeps the layout still while the numbers change.
    const int width = QFontMetrics(xCaption->font()).size(0, QStringLiteral("-XXXX.XX")).width();
    for (QLabel* value : {m_x.data(), m_y.data()}) {
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFixedWidth(width);
    }
    layout->addRow(xCaption, m_x);
    layout->addRow(yCaption, m_y);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ViewCoordinateLabel::SetValues(double x, double y)
{
    // Fixed notation rounds to two places, so 3.14159 shows as 3.14.
    m_x->setText(QString::number(x, 'f', 2));
    m_y->setText(QString::number(y, 'f', 2));
}

} // namespace kesp::ui::viewer
