#include "engines/kivo/WidgetMapperDelegate.h"

#include "engines/kivo/ColorBlockWidget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QMetaProperty>

namespace kesp::ui::kivo {

namespace {

constexpr char kWatchedProperty[] = "kivo-mapper-watched";

QMetaProperty UserProperty(const QWidget* editor) { return editor->metaObject()->userProperty(); }

} // namespace

WidgetMapperDelegate::WidgetMapperDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

WidgetMapperDelegate::~WidgetMapperDelegate() = default;

void WidgetMapperDelegate::Watch(QWidget* editor) const
{
    if (editor->property(kWatchedProperty).toBool())
        return;
    editor->setProperty(kWatchedProperty, true);
    auto* self = const_cast<WidgetMapperDelegate*>(this);
    if (auto* box = qobject_cast<QComboBox*>(editor))
        connect(box, QOverload<int>::of(&QComboBox::activated), self, [self, box] { emit self->commitData(box); });
    else if (auto* button = qobject_cast<QAbstractButton*>(editor))
        connect(button, &QAbstractButton::clicked, self, [self, button] { emit self->commitData(button); });
    else if (auto* number = qobject_cast<QDoubleSpinBox*>(editor))
        WatchSpinBox(number, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
    else if (auto* whole = qobject_cast<QSpinBox*>(editor))
        WatchSpinBox(whole, QOverload<int>::of(&QSpinBox::valueChanged));
    else if (auto* swatch = qobject_cast<ColorBlockWidget*>(editor))
        // A swatch takes no focus: its colour, chosen in its dialog, would otherwise never reach
        // the row.
        connect(swatch, &ColorBlockWidget::ColorWasChanged, self, [self, swatch] {
            if (!self->m_filling)
                emit self->commitData(swatch);
        });
}

template <class SpinBox, class Signal>
void WidgetMapperDelegate::WatchSpinBox(SpinBox* box, Signal valueChanged) const
{
    // Without keyboard tracking typed text reports its value on Return or focus-out only, while
    // arrow keys, wheel steps and scrubbing report each step: each is a change by the user.
    box->setKeyboardTracking(false);
    auto* self = const_cast<WidgetMapperDelegate*>(this);
    connect(box, valueChanged, self, [self, box] {
        if (!self->m_filling)
            emit self->commitData(box);
    });
}

void WidgetMapperDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    Watch(editor);
    const QMetaProperty property = UserProperty(editor);
    if (!property.isValid()) {
        QItemDelegate::setEditorData(editor, index);
        return;
    }
    const QVariant value = index.data(Qt::EditRole);
    // Writing an equal value again would move a text field's cursor.
    if (value.isValid() && property.read(editor) == value)
        return;
    if (value.isValid()) {
        m_filling = true;
        property.write(editor, value);
        m_filling = false;
    }
}

bool WidgetMapperDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Spin boxes report the mapper's own writes as changes too; they are watched once the
    // delegate fills them.
    if (object->isWidgetType() && !qobject_cast<QAbstractSpinBox*>(object))
        Watch(static_cast<QWidget*>(object));
    // An item view's editor takes Escape to end the edit; a mapped widget has no edit to end:
    // what was typed goes back to the row's value and the key is the window's.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
        if (auto* editor = qobject_cast<QWidget*>(object))
            emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return false;
    }
    return QItemDelegate::eventFilter(object, event);
}

void WidgetMapperDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QMetaProperty property = UserProperty(editor);
    if (!property.isValid()) {
        QItemDelegate::setModelData(editor, model, index);
        return;
    }
    model->setData(index, property.read(editor), Qt::EditRole);
}

} // namespace kesp::ui::kivo
