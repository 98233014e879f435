#include "dazezov/DazezovPanelTreeWidget.h"

#include "dazezov/EffectTreeItemModel.h"
#include "widgets/DazezovPropertyTree.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kesp::ui::effects {

struct DazezovPanelTreeWidget::Private {
    std::weak_ptr<common::KespDocument> document;
    std::unique_ptr<EffectTreeItemModel> model;
    QPointer<common::DazezovPropertyTree> tree;
};

DazezovPanelTreeWidget::DazezovPanelTreeWidget(const std::shared_ptr<common::KespDocument>& document, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->document = document;
    d->model = std::make_unique<EffectTreeItemModel>();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->tree = new common::DazezovPropertyTree(this);
    d->tree->setObjectName(QStringLiteral("treeViewEffects"));
    d->tree->setModel(d->model.get());
    layout->addWidget(d->tree);
}

DazezovPanelTreeWidget::~DazezovPanelTreeWidget()
{
    // The view lets go of the model before the model goes.
    if (d->tree)
        d->tree->setModel(nullptr);
}

common::DazezovPropertyTree* DazezovPanelTreeWidget::Tree() const { return d->tree; }

EffectTreeItemModel* DazezovPanelTreeWidget::Model() const { return d->model.get(); }

} // namespace kesp::ui::effects
