/*
 * Places effect instances in a target layer and spreads copies of them over the other selected
 * layers. Both public methods open a command transaction, push one command for each instance the
 * target accepts, and then hand the same list to CopyToSelectedLayers while the transaction is
 * still open, so originals and copies belong to it together. The selection map is only added to,
 * so entries the caller left in it stay.
 */
#include "composition/DropInsertTools.h"

#include "commands/InsertEffectInstanceCmd.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataUtilities.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"

#include <QCoreApplication>

#include <algorithm>

namespace kesp::ui::composition {

namespace {

// A dropped instance placed on the drop target came from a panel drag; copies are not counted.
void ReportPanelDrag(const std::shared_ptr<CompositionModel>& model, const ledra::EffectInstance& instance)
{
    // Without a document, a report queue or a plugin manager nothing is reported, and the drop
    // itself goes on.
    const auto document = model->Document();
    const auto analytics = document ? document->AnalyticsReporter() : nullptr;
    const auto plugins = document ? document->PluginManager() : nullptr;
    if (!analytics || !plugins)
        return;
    if (const auto plugin = plugins->FindPlugin(instance.PluginID()))
        analytics->ReportEffectInserted(plugin, 0);
}

void Select(const ledra::EffectInstance& instance, QHash<int, QList<qvtl::QvID>>& selection)
{
    selection[common::DataUtilities::PluginDataType(instance.PluginType())].append(instance.ID());
}

} // namespace

DropInsertTools::DropInsertTools(std::shared_ptr<CompositionModel> model)
    : m_model(std::move(model))
{
}

// Dropped at index 1 of a layer's effects:
// | A | B | C |   ->   | A | X | Y | B | C |
void DropInsertTools::InsertDazezov(const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances,
                                    const std::shared_ptr<ledra::AbstractLayer>& target, size_t index,
                                    QHash<int, QList<qvtl::QvID>>& selection)
{
    // Stays open to the end of the method, so the copies pushed by CopyToSelectedLayers fall
    // inside it too.
    common::CommandTransaction transaction(m_model, QCoreApplication::translate("DropInsertTools", "Insert Effect(s)"));
    if (target) {
        size_t running = index;
        for (const auto& instance : instances) {
            // A refused instance does not advance the index, so the accepted ones stay side by
            // side: with index 1, X refused and Y accepted, Y goes in at 1.
            if (!instance || !target->AcceptsEffect(*instance))
                continue;
            ReportPanelDrag(m_model, *instance);
            // The limit is the size of the list this instance belongs in, which is looked up anew
            // for each one; index 5 against a list of 2 becomes 2.
            running = std::min(running, target->DazezovFor(*instance).size());
            common::CommonModel::Push(m_model, new common::InsertEffectInstanceCmd(m_model, instance, target, running));
            Select(*instance, selection);
            ++running;
        }
    }
    CopyToSelectedLayers(instances, target, selection);
}

void DropInsertTools::AppendDazezov(const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances,
                                    const std::shared_ptr<ledra::AbstractLayer>& target,
                                    QHash<int, QList<qvtl::QvID>>& selection)
{
    common::CommandTransaction transaction(m_model, QCoreApplication::translate("DropInsertTools", "Append Effect(s)"));
    if (target) {
        for (const auto& instance : instances) {
            if (!instance || !target->AcceptsEffect(*instance))
                continue;
            ReportPanelDrag(m_model, *instance);
            common::CommonModel::Push(m_model, new common::AppendEffectInstanceCmd(m_model, instance, target));
            Select(*instance, selection);
        }
    }
    CopyToSelectedLayers(instances, target, selection);
}

void DropInsertTools::CopyToSelectedLayers(const std::vector<std::shared_ptr<ledra::EffectInstance>>& instances,
                                           const std::shared_ptr<ledra::AbstractLayer>& target,
                                           QHash<int, QList<qvtl::QvID>>& selection)
{
    const auto selected = m_model->SelectionLayers();
    // A target outside the selection gets no copies made elsewhere. A null target passes this
    // test, so the selected layers that accept an instance receive copies of it.
    if (target && selected.count(target) == 0)
        return;
    const auto document = m_model->Document();
    if (!document)
        return;
    for (const auto& layer : selected) {
        if (layer == target)
            continue;
        for (const auto& instance : instances) {
            if (!instance || !layer->AcceptsEffect(*instance))
                continue;
            // Every layer gets a copy of its own, since the original is what went into the target.
            // The copy's identifier, not the original's, joins the selection.
            const auto copy = ledra::EffectInstance::Copy(*instance, 0);
            document->CommandProcessor().Push(new common::AppendEffectInstanceCmd(m_model, copy, layer));
            Select(*copy, selection);
        }
    }
}

} // namespace kesp::ui::composition
