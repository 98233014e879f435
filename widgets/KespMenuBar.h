#pragma once

#include <QMenuBar>
#include <QPointer>

class MenuEventFilter;

namespace kesp::ui::common {

/// The application menu bar of the window header. It keeps a guarded pointer to the menu event
/// filter made for it, so that the header can reach the filter later.
class KespMenuBar : public QMenuBar {
    Q_OBJECT

public:
    explicit KespMenuBar(QWidget* parent = nullptr);
    ~KespMenuBar() override;

    void setVisible(bool visible) override;

    /// Null until the header stores the filter, and after the filter is gone.
    ::MenuEventFilter* MenuEventFilter() const { return m_filter; }
    void SetMenuEventFilter(::MenuEventFilter* filter);

private:
    QPointer<::MenuEventFilter> m_filter;
};

} // namespace kesp::ui::common
