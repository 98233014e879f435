#pragma once

#include "media/AbstractMediaWidget.h"

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
}

namespace kesp::ui::media {

/// The row widget of planes, composite shots and 3D assets: the name, and for planes and
/// composite shots their size.
class AssetTreeWidget : public AbstractMediaWidget {
    Q_OBJECT

public:
    AssetTreeWidget(const std::shared_ptr<ledra::AbstractAsset>& asset, int kind, QWidget* parent);
    ~AssetTreeWidget() override;

protected:
    QString StoredName() const override;
    QString DescriptionText() const override;

private:
    std::shared_ptr<ledra::AbstractAsset> m_asset;
};

} // namespace kesp::ui::media
