#pragma once

#include "widgets/AVTemplate.h"

#include <QAbstractListModel>
#include <QSize>

#include <vector>

namespace kesp::ui::common {

/// The composition templates a settings dialog's combo box shows: the built-in templates by
/// size and rate, then "Custom", then the user's in the order they were loaded. Templates
/// larger than the graphics card's largest texture (at most 8192 a side) or faster than
/// 100 fps are left out.
class TemplateListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TemplateListModel(QObject* parent = nullptr);
    ~TemplateListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Display: the name, translated in the context "AVTemplate"; user role: the id's text.
    QVariant data(const QModelIndex& index, int role) const override;

    /// Reads the template files again, in one model reset.
    void Reload();
    QModelIndex IndexOfCustom() const;
    /// The last row whose settings equal the template's; `isCustom` is then true for a user
    /// template. An invalid index, `isCustom` untouched, when none matches.
    QModelIndex FindMatching(const AVTemplate& probe, bool& isCustom) const;
    /// The template of a row; the "Custom" entry for a row out of range.
    AVTemplate At(int row) const;

    /// The largest template size: the card's largest texture, at most 8192 a side. A card that
    /// reports nothing (no context has been asked yet) counts as 8192.
    QSize SizeLimit() const;
    /// Replaces the card's largest texture in `SizeLimit`; an empty size goes back to the card.
    void SetTextureLimit(const QSize& size);

private:
    std::vector<AVTemplate> m_templates;
    QSize m_textureLimit;
};

} // namespace kesp::ui::common
