#pragma once

#include "qvtl/QvID.h"

#include <QPointer>
#include <QWidget>

namespace kesp::ui {

class ContainerLayout;

/// A widget of the docking tree whose own container layout holds further containers and groups.
class ContainerGroup : public QWidget {
    Q_OBJECT

public:
    explicit ContainerGroup(QWidget* parent);
    ~ContainerGroup() override;

    const qvtl::QvID& ID() const { return m_id; }
    ContainerLayout* Layout() const;

private:
    qvtl::QvID m_id;
    QPointer<ContainerLayout> m_layout;
};

} // namespace kesp::ui
