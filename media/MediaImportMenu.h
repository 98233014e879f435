#pragma once

#include <QMenu>

namespace kesp::ui::media {

/// The File menu's "Import" submenu. The main window fills and enables it; it starts empty.
class MediaImportMenu : public QMenu {
    Q_OBJECT

public:
    explicit MediaImportMenu(QWidget* parent = nullptr);
    ~MediaImportMenu() override;
};

} // namespace kesp::ui::media
