/*
 * Mediates between a settings dialog and the template list, answering by signals. Edited settings
 * go through FindMatching() and come back as a row to select; a chosen row comes back as settings
 * to fill in. Saving and deleting change the file first, then reload the model, then announce the
 * new row, since a reload can renumber rows.
 */
#include "widgets/TemplateManager.h"

#include "engines/ledra/core/AudioVideoSettings.h"
#include "widgets/TemplateListModel.h"

#include <QFile>

#include <stdexcept>

namespace kesp::ui::common {

TemplateManager::TemplateManager()
    : m_model(new TemplateListModel)
{
    // The signals' parameter types, for queued connections and spies.
    qRegisterMetaType<int32_t>("int32_t");
    // Registered under both spellings because queued connections find a type by the name written
    // in the signature.
    qRegisterMetaType<AVData>("AVData");
    qRegisterMetaType<AVData>("kesp::ui::common::AVData");
}

TemplateManager::~TemplateManager() { delete m_model; }

TemplateListModel* TemplateManager::Model() const { return m_model; }

void TemplateManager::SetCurrentSettings(const AVData& data)
{
    AVTemplate probe;
    probe.width = data.width;
    probe.height = data.height;
    probe.pixelAspect = data.pixelAspect;
    probe.audioSampleRate = data.audioSampleRate;
    // SaveTemplate() normalises the rate in the same way, so stored and edited rates can be
    // compared.
    probe.frameRate = ledra::AudioVideoSettings::NormalizeFrameRate(data.frameRate);

    bool isCustom = false;
    const QModelIndex found = m_model->FindMatching(probe, isCustom);
    // Without a match the "Custom" row is selected, with default AVData as its settings.
    if (found.isValid())
        emit SetCurrentIndex(found.row(), isCustom, m_model->At(found.row()).ToAVData());
    else
        emit SetCurrentIndex(m_model->IndexOfCustom().row(), false, AVData());
}

void TemplateManager::SelectIndex(int row)
{
    // A combo box reports -1 when nothing is selected.
    if (row == -1)
        return;
    const AVTemplate entry = m_model->At(row);
    // At() answers an out-of-range row with the "Custom" entry, so such a row is reported like
    // "Custom".
    if (entry.id == AVTemplate::CustomID())
        emit InvalidTemplateSelected();
    else
        emit ValidTemplateSelected(entry.ToAVData(), !entry.systemTemplate);
}

void TemplateManager::SaveTemplate(const AVData& data, const QString& name)
{
    AVTemplate entry;
    // The id, not the name, forms the file name DeleteTemplate() looks for, so two templates may
    // share a name.
    entry.id = qvtl::QvID::Generate();
    entry.systemTemplate = false;
    entry.name = name;
    entry.width = data.width;
    entry.height = data.height;
    entry.frameRate = ledra::AudioVideoSettings::NormalizeFrameRate(data.frameRate);
    entry.pixelAspect = data.pixelAspect;
    entry.pixelAspectValue = ledra::AudioVideoSettings::PARValue(static_cast<ledra::PAR>(data.pixelAspect));
    entry.audioSampleRate = data.audioSampleRate;
    entry.duration = data.duration;
    entry.WriteFile();

    m_model->Reload();
    bool isCustom = false;
    const QModelIndex found = m_model->FindMatching(entry, isCustom);
    // The row is -1 when nothing matches, as when Reload() left the new template out for its size.
    emit SetCurrentIndex(found.isValid() ? found.row() : -1, isCustom, data);
}

void TemplateManager::DeleteTemplate(int row)
{
    if (row == -1)
        return;
    // Copied before the reload, which replaces the rows; its settings are needed again below.
    const AVTemplate entry = m_model->At(row);
    const QString path =
        QStringLiteral("%1/%2.cvt").arg(UserTemplatesFolder(), QString::fromStdWString(entry.id.ToWString()));
    // Checked before anything changes, so on either error the list and selection stay as they
    // were.
    if (entry.systemTemplate || UserTemplatesFolder().isEmpty() || !QFile::exists(path))
        throw std::runtime_error("The template file could not be found.");
    if (!QFile::remove(path))
        throw std::runtime_error("The template file could not be deleted.");

    m_model->Reload();
    AVData remaining;
    remaining.width = entry.width;
    remaining.height = entry.height;
    remaining.pixelAspect = entry.pixelAspect;
    remaining.frameRate = entry.frameRate;
    remaining.audioSampleRate = entry.audioSampleRate;
    // Reselects by the deleted template's settings: another template with equal settings if one
    // exists, otherwise "Custom".
    SetCurrentSettings(remaining);
}

} // namespace kesp::ui::common
