/*
 * Shows the rows of a ColorLabelListModel and turns a change of row into ColorLabelWasChanged. The
 * manager's IsDirty signal leads to Refresh, which rebuilds the rows with the box's signals
 * blocked and then finds the chosen label again.
 */
#include "widgets/ColorLabelComboBox.h"

#include "common/ColorLabelManager.h"
#include "widgets/ColorLabelListModel.h"
#include "widgets/ColorLabelMetaTypes.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace kesp::ui::common {

ColorLabelComboBox::ColorLabelComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_model(new ColorLabelListModel(this))
{
    // With this policy Qt leaves a context menu request to the parent widget.
    setContextMenuPolicy(Qt::NoContextMenu);
}

ColorLabelComboBox::~ColorLabelComboBox() = default;

void ColorLabelComboBox::SetColorLabelManager(const std::weak_ptr<ColorLabelManager>& manager)
{
    // The model still holds the previous manager here, so this has to run before SetManager
    // replaces it.
    if (const auto previous = m_model->Manager())
        disconnect(previous.get(), nullptr, this, nullptr);
    // Also when the previous manager has gone: the box keeps one announcing connection.
    disconnect(m_indexConnection);
    m_model->SetManager(manager);
    if (const auto current = manager.lock())
        connect(current.get(), &ColorLabelManager::IsDirty, this, &ColorLabelComboBox::Refresh);
    m_model->Reload();
    setModel(m_model);
    // Connected last, because reloading and setting the model can change the current row, which
    // must not be announced as a choice.
    m_indexConnection = connect(
        this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        [this](int index) {
            if (index >= 0)
                emit ColorLabelWasChanged(CurrentColorLabel());
        },
        Qt::DirectConnection);
}

ColorLabelPtr ColorLabelComboBox::CurrentColorLabel() const
{
    const QVariant data = currentData(Qt::UserRole);
    return data.canConvert<ColorLabelPtr>() ? data.value<ColorLabelPtr>() : nullptr;
}

void ColorLabelComboBox::SetCurrentColorLabel(const ColorLabelPtr& label)
{
    if (!label) {
        setCurrentIndex(0);
        return;
    }
    if (label == CurrentColorLabel())
        return;
    const bool wasBlocked = blockSignals(true);
    // A label that is not among the rows gives -1, and the box then paints "<INVALID>".
    setCurrentIndex(findData(QVariant::fromValue(label), Qt::UserRole));
    blockSignals(wasBlocked);
}

void ColorLabelComboBox::Refresh()
{
    const bool wasBlocked = blockSignals(true);
    // Read before Reload, which resets the rows and with them the current one. If row 3 was chosen
    // and its label has expired, the index is 3 but the label is null, so the box ends at -1.
    const ColorLabelPtr current = CurrentColorLabel();
    // A chosen label that has gone leaves no current row rather than falling back to "None".
    const bool chosenLabelGone = currentIndex() > 0 && !current;
    m_model->Reload();
    if (chosenLabelGone)
        setCurrentIndex(-1);
    else
        SetCurrentColorLabel(current);
    blockSignals(wasBlocked);
}

QString ColorLabelComboBox::DisplayText() const
{
    // Tested first, because a box without rows also has a current index of -1.
    if (count() == 0)
        return tr("None");
    if (currentIndex() < 0)
        return QStringLiteral("<INVALID>");
    return currentText();
}

void ColorLabelComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = fontMetrics().elidedText(DisplayText(), Qt::ElideMiddle, field.width());
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace kesp::ui::common
