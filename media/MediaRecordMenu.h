#pragma once

#include <QMenu>

namespace kesp::ui::media {

/// The File menu's "Record" submenu. The main window fills and enables it; it starts empty.
class MediaRecordMenu : public QMenu {
    Q_OBJECT

public:
    explicit MediaRecordMenu(QWidget* parent = nullptr);
    ~MediaRecordMenu() override;
};

} // namespace kesp::ui::media
