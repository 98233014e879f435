#pragma once

#include <QStackedWidget>

namespace kesp::ui::common {

/// A stacked widget whose preferred and minimum sizes are those of the visible page, so a
/// container's sizes follow its current panel only.
class StackedWidget : public QStackedWidget {
    Q_OBJECT

public:
    explicit StackedWidget(QWidget* parent = nullptr);
    ~StackedWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace kesp::ui::common
