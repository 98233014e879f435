#pragma once

#include "media/CompositeShotPackages.h"

#include <QAbstractListModel>
#include <QPixmap>
#include <QPointer>

#include <vector>

namespace kesp::ui::media {

/// The picture of an installed template: its thumbnail put on a 456:256 canvas (as it is when
/// exactly 456 x 256; narrower ones centred between transparent bars, wider ones cut on both
/// sides), or the default composite-shot picture when it has none or it cannot be read; scaled
/// to `height` logical pixels at `ratio`.
QPixmap InstalledTemplateThumbnail(const InstalledTemplateData& entry, double ratio, int height);

/// Whether uninstalling `filePath` may take its whole folder: the folder lies strictly inside
/// `contentFolder`, neither it nor a folder between them is a symbolic link, and the file is the
/// only plain file of its extension in it.
bool TemplateFolderMayGo(const QString& filePath, const QString& contentFolder);

/// The installed templates of the import dialog, one row each. A row shows "group - name" when
/// the group is set and differs from the name, else the name, with the template's picture.
class InstalledTemplatesListModel : public QAbstractListModel {
    Q_OBJECT

public:
    /// `dialog` gives the pictures their device pixel ratio (1 once it is gone).
    explicit InstalledTemplatesListModel(QWidget* dialog, QObject* parent = nullptr);
    ~InstalledTemplatesListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Replaces the rows by `templates` sorted by lower-case name, inside one reset.
    void SetTemplates(std::vector<InstalledTemplateData> templates);
    const std::vector<InstalledTemplateData>& Templates() const { return m_templates; }

    /// Asks whether to uninstall the row's template and, on Yes, deletes its files: its whole
    /// folder when `TemplateFolderMayGo` allows it, else the template and its thumbnail. The row
    /// goes after the attempt; a template whose file is already gone keeps its row.
    void Uninstall(int row);

private:
    double Ratio() const;

    QPointer<QWidget> m_dialog;
    std::vector<InstalledTemplateData> m_templates;
};

} // namespace kesp::ui::media
