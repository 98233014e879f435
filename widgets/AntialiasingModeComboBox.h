#pragma once

#include "widgets/SettingMetaTypes.h"

#include <QAbstractListModel>
#include <QComboBox>

#include <vector>

namespace kesp::ui::common {

/// Antialiasing modes by name; user role: the mode. Empty until its owner sets the modes.
class AntialiasingModeListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit AntialiasingModeListModel(QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// Replaces the modes in one model reset.
    void SetModes(const std::vector<qvtl::gl::QvAntialiasingMode>& modes);

private:
    std::vector<qvtl::gl::QvAntialiasingMode> m_modes;
};

/// An antialiasing mode choice; `antialiasingMode` is its user property (writing emits nothing).
class AntialiasingModeComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(qvtl::gl::QvAntialiasingMode antialiasingMode READ Mode WRITE SetMode USER true)

public:
    explicit AntialiasingModeComboBox(QWidget* parent);
    AntialiasingModeListModel* ListModel() const;
    qvtl::gl::QvAntialiasingMode Mode() const;
    void SetMode(qvtl::gl::QvAntialiasingMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kesp::ui::common
