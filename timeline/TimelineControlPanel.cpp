#include "timeline/TimelineControlPanel.h"

#include "common/SelectionChangedMsg.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::common {

TimelineControlPanel::TimelineControlPanel(const qvtl::QvID&, const std::shared_ptr<ShortcutsController>&,
                                           QWidget* parent)
    : QWidget(parent)
    , m_pin(new QToolButton(this))
{
    m_pin->setObjectName(QStringLiteral("toolButtonPin"));
    m_pin->setCheckable(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pin, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addStretch(1);
}

TimelineControlPanel::~TimelineControlPanel() = default;

QToolButton* TimelineControlPanel::PinButton() const { return m_pin; }

void TimelineControlPanel::NotifyEmptySelection()
{
    if (const auto model = Model()) {
        SelectionChangedMsg message({}, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    }
}

void TimelineControlPanel::OnMessage(const Message&) { }

} // namespace kesp::ui::common
