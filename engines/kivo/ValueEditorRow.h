#pragma once

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QSlider>
#include <QString>

// The row the number editors share: a property spin box with a slider beside it.
namespace kesp::ui::kivo::value_row {

/// A tight horizontal layout on `owner` for the spin box and its slider.
inline QHBoxLayout* NewLayout(QWidget* owner)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    return layout;
}

/// Names `spinBox`, gives it the property spin box look (no arrows, right-aligned, focus only by
/// click, a typed value counts once it is committed) and adds it to `layout`.
inline void AddSpinBox(QHBoxLayout* layout, QAbstractSpinBox* spinBox, const QString& name)
{
    spinBox->setObjectName(name);
    spinBox->setFocusPolicy(Qt::ClickFocus);
    spinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spinBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spinBox->setKeyboardTracking(false);
    spinBox->setProperty("special-style", QStringLiteral("property-spinbox"));
    layout->addWidget(spinBox);
}

/// A horizontal property slider on `owner` that takes the rest of `layout`'s width.
inline QSlider* AddSlider(QWidget* owner, QHBoxLayout* layout)
{
    auto* slider = new QSlider(Qt::Horizontal, owner);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setFocusPolicy(Qt::NoFocus);
    slider->setProperty("special-style", QStringLiteral("property-slider"));
    layout->addWidget(slider, 1);
    return slider;
}

} // namespace kesp::ui::kivo::value_row
