#include "engines/kivo/WidgetMapperDelegate.h"

#include <QAbstractButton>
#include <QComboBox>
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
    if (value.isValid())
        property.write(editor, value);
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
