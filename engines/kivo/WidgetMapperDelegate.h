#pragma once

#include <QItemDelegate>

namespace kesp::ui::kivo {

/// The item delegate of a QDataWidgetMapper: a mapped widget shows its row's value and commits
/// its own through its user property. Besides the focus-out and Return commits of QItemDelegate,
/// a choice in a combo box's list, a click on a button, each step of a spin box (arrow key,
/// wheel or scrub; typed text still on Return or focus-out) and each colour a swatch announces
/// commit at once, so the model follows the user's changes without waiting for the focus to move.
/// Escape puts the row's value back into the widget and goes on to the widget's window, so that
/// a dialog closes on it whichever field has the focus.
class WidgetMapperDelegate : public QItemDelegate {
    Q_OBJECT

public:
    explicit WidgetMapperDelegate(QObject* parent);
    ~WidgetMapperDelegate() override;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    /// The mapper filters every mapped widget's events through its delegate; a widget mapped
    /// to a property of its own (a combo box's "currentIndex"), which the mapper fills without
    /// the delegate, is watched from its first event on.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void Watch(QWidget* editor) const;
    template <class SpinBox, class Signal>
    void WatchSpinBox(SpinBox* box, Signal valueChanged) const;

    /// True while a row's value is written into a widget, which is no change by the user.
    mutable bool m_filling = false;
};

} // namespace kesp::ui::kivo
