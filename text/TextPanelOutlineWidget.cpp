/*
 * Shows one outline as an editable row and keeps its width and colour in a two-row model. A widget
 * mapper ties the spin box to row 0 and the colour block to row 1, while the pipette writes row 1
 * directly; each stored change comes back from the model as dataChanged and goes out as
 * OutlineChanged. Loading values resets the model instead, which refreshes the editors without a
 * dataChanged. The remove button sets a flag and emits the same signal, so a listener has to read
 * that flag to tell the two apart.
 */
#include "text/TextPanelOutlineWidget.h"

#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/ColorPickerToolButton.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/WidgetMapperDelegate.h"

#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace kesp::ui::common {

TextOutlineWidgetModel::TextOutlineWidgetModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

TextOutlineWidgetModel::~TextOutlineWidgetModel() = default;

int TextOutlineWidgetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TextOutlineWidgetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (index.row() == 0)
        return m_width;
    if (index.row() == 1)
        return m_color;
    return {};
}

// The equality tests end the round trip between mapper and model: an editor that writes back the
// value it was just given gets true and no signal. The width comparison is exact, so going from
// 4.0 to 4.01 counts as a change.
bool TextOutlineWidgetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return false;
    if (index.row() == 0) {
        const double width = value.toDouble();
        if (width == m_width)
            return true;
        m_width = width;
    } else if (index.row() == 1) {
        const QColor color = value.value<QColor>();
        if (color == m_color)
            return true;
        m_color = color;
    } else {
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

void TextOutlineWidgetModel::Load(double width, const QColor& color)
{
    beginResetModel();
    m_width = width;
    m_color = color;
    endResetModel();
}

TextPanelOutlineWidget::TextPanelOutlineWidget(QWidget* parent)
    : QWidget(parent)
    , m_d(std::make_unique<Private>())
{
    m_d->model = new TextOutlineWidgetModel(this);
    m_d->mapper = new QDataWidgetMapper(this);
    BuildForm();

    m_d->doubleSpinBoxFontOutlineSize->SetDisplayDecimals(2);
    m_d->doubleSpinBoxFontOutlineSize->SetSnappingIncrement(1.0);

    // Model and orientation come before the mappings, because setting either clears the mappings a
    // mapper already has. In vertical orientation a section number is a model row.
    m_d->mapper->setModel(m_d->model);
    m_d->mapper->setOrientation(Qt::Vertical);
    // The mapper does not own its delegate, so this widget does.
    m_d->mapper->setItemDelegate(new kivo::WidgetMapperDelegate(this));
    m_d->mapper->addMapping(m_d->doubleSpinBoxFontOutlineSize, 0);
    m_d->mapper->addMapping(m_d->fontOutlineColor, 1);

    connect(m_d->toolButtonFontOutlineColorPipette, &kivo::ColorPickerToolButton::ColorChanged, this,
            [this](const QColor& color) { m_d->model->setData(m_d->model->index(1), color, Qt::EditRole); });
    // With direct delivery the listeners have run by the time setData returns.
    connect(m_d->model, &QAbstractItemModel::dataChanged, this, &TextPanelOutlineWidget::OutlineChanged,
            Qt::DirectConnection);
    connect(m_d->toolButtonRemoveOutline, &QToolButton::clicked, this, [this] {
        // Set before the signal, so that a slot it calls already sees the request.
        m_d->removeRequested = true;
        emit OutlineChanged();
    });
    connect(m_d->model, &QAbstractItemModel::modelReset, m_d->mapper, &QDataWidgetMapper::toFirst);

    // The mapper is connected to the reset by now, so this first load also moves it to index 0 and
    // fills the editors.
    m_d->model->Load(4.0, QColor(Qt::red));
}

TextPanelOutlineWidget::~TextPanelOutlineWidget()
{
    // Deleted while m_d still exists, and the mapper before the model it points at. Deleting a
    // child takes it out of its parent's list, so QWidget does not delete it again.
    delete m_d->mapper;
    delete m_d->model;
}

// Runs before the mapper is bound and the signals are connected, so the starting values set here
// reach no model. The pointers are kept in m_d for the constructor and for Controls().
void TextPanelOutlineWidget::BuildForm()
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("TextPanelOutlineWidget", text); };
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TextPanelOutlineWidget"));
    resize(169, 30);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The 24-pixel colour block and the 3-pixel margins above and below it add up to this height.
    setMinimumHeight(30);

    m_d->horizontalLayout = new QHBoxLayout(this);
    m_d->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_d->horizontalLayout->setSpacing(6);
    m_d->horizontalLayout->setContentsMargins(3, 3, 3, 3);

    auto* size = new kivo::DoubleScrubberSpinBox(this);
    size->setObjectName(QStringLiteral("doubleSpinBoxFontOutlineSize"));
    size->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    size->setMaximum(1024.0);
    size->setSingleStep(0.01);
    size->setValue(0.0);
    size->setSuffix(QString());
    m_d->doubleSpinBoxFontOutlineSize = size;
    m_d->horizontalLayout->addWidget(size);

    m_d->horizontalWidget = new QWidget(this);
    m_d->horizontalWidget->setObjectName(QStringLiteral("horizontalWidget"));
    m_d->horizontalWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_d->horizontalLayout_2 = new QHBoxLayout(m_d->horizontalWidget);
    m_d->horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_d->horizontalLayout_2->setSpacing(3);
    m_d->horizontalLayout_2->setContentsMargins(0, 0, 0, 0);

    const QString pixmap = QStringLiteral(":/images/images/font-outline-color.png");
    auto* label = new QLabel(m_d->horizontalWidget);
    label->setObjectName(QStringLiteral("labelFontOutlineColor"));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setPixmap(QPixmap(pixmap));
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("pixmap-path", pixmap);
    label->setToolTip(tr("Stroke Color"));
    m_d->labelFontOutlineColor = label;
    m_d->horizontalLayout_2->addWidget(label);

    auto* color = new kivo::ColorBlockWidget(m_d->horizontalWidget);
    color->setObjectName(QStringLiteral("fontOutlineColor"));
    color->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    color->setMinimumSize(24, 24);
    color->setFocusPolicy(Qt::TabFocus);
    m_d->fontOutlineColor = color;
    m_d->horizontalLayout_2->addWidget(color);

    auto* pipette = new kivo::ColorPickerToolButton(m_d->horizontalWidget);
    pipette->setObjectName(QStringLiteral("toolButtonFontOutlineColorPipette"));
    pipette->setArrowType(Qt::LeftArrow);
    pipette->setProperty("icon-only", true);
    pipette->setProperty("icon-image", QStringLiteral("pipette"));
    pipette->setToolTip(tr("Pick a color on screen"));
    m_d->toolButtonFontOutlineColorPipette = pipette;
    m_d->horizontalLayout_2->addWidget(pipette);
    m_d->horizontalLayout->addWidget(m_d->horizontalWidget);

    auto* remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("toolButtonRemoveOutline"));
    remove->setCheckable(false);
    remove->setChecked(false);
    remove->setAutoExclusive(false);
    remove->setArrowType(Qt::LeftArrow);
    remove->setProperty("icon-only", true);
    remove->setProperty("icon-image", QStringLiteral("close-circle"));
    remove->setProperty("no-background", QStringLiteral("true"));
    remove->setToolTip(tr("Remove Outline"));
    m_d->toolButtonRemoveOutline = remove;
    m_d->horizontalLayout->addWidget(remove);
}

} // namespace kesp::ui::common
