#pragma once

#include "media/AbstractMediaWidget.h"

#include <memory>

namespace kesp::ledra {
class BinFolder;
}

namespace kesp::ui::media {

/// The row widget of a bin folder: its name. A fixed folder (a media-type group) is not renamed.
class BinFolderTreeWidget : public AbstractMediaWidget {
    Q_OBJECT

public:
    /// `folder` is null for a group folder, whose name is `fixedName`.
    BinFolderTreeWidget(const std::shared_ptr<ledra::BinFolder>& folder, const QString& fixedName, QWidget* parent);
    ~BinFolderTreeWidget() override;

    bool IsFixed() const;
    void BeginRename() override;

protected:
    QString StoredName() const override;

private:
    std::shared_ptr<ledra::BinFolder> m_folder;
    QString m_fixedName;
};

} // namespace kesp::ui::media
