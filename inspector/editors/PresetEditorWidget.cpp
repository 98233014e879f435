/*
 * Offers a plug-in's presets in a combo box and passes save and delete on as property triggers.
 * Opening the list leads to RefreshPresets, which reads the names through the effect instance and
 * its plug-in object; a pick leads to OnValueChanged, which sets the delete button and emits the
 * index. The instance is held weakly and locked again for each use, so the row can outlast it. The
 * constructor reads no names; that waits for the first refresh.
 */
#include "inspector/editors/PresetEditorWidget.h"

#include "engines/kivo/IntegerComboBox.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPluginObject.h"
#include "inspector/editors/EditorMetaTypes.h"

#include <QHBoxLayout>
#include <QStringList>
#include <QToolButton>

namespace kesp::ui::common {

// The strings are moved into the members, so the body has to test m_saveProperty and
// m_deleteProperty; the parameters may be empty by then.
PresetEditorWidget::PresetEditorWidget(std::string presetListKey, std::string saveProperty, std::string deleteProperty,
                                       QWidget* parent)
    : QWidget(parent)
    , m_combo(new kivo::IntegerComboBox(this))
    , m_saveButton(new QToolButton(this))
    , m_deleteButton(new QToolButton(this))
    , m_saveProperty(std::move(saveProperty))
    , m_deleteProperty(std::move(deleteProperty))
    , m_presetListKey(std::move(presetListKey))
{
    RegisterEditorMetaTypes();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PresetEditorWidget"));
    resize(202, 22);
    setMinimumSize(0, 20);
    setMaximumSize(16777215, 22);

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);

    m_combo->setObjectName(QStringLiteral("comboBoxPreset"));
    m_combo->setProperty("special-style", QStringLiteral("property-combo"));
    m_combo->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_combo);

    m_saveButton->setObjectName(QStringLiteral("toolButtonSave"));
    m_saveButton->setFocusPolicy(Qt::NoFocus);
    m_saveButton->setArrowType(Qt::LeftArrow);
    m_saveButton->setProperty("icon-image", QStringLiteral("save"));
    m_saveButton->setProperty("special-style", QStringLiteral("property-icon-button"));
    m_saveButton->setToolTip(tr("Save Preset"));
    layout->addWidget(m_saveButton);

    m_deleteButton->setObjectName(QStringLiteral("toolButtonDelete"));
    m_deleteButton->setEnabled(false);
    m_deleteButton->setFocusPolicy(Qt::NoFocus);
    m_deleteButton->setArrowType(Qt::LeftArrow);
    m_deleteButton->setProperty("icon-image", QStringLiteral("delete-trash"));
    m_deleteButton->setProperty("special-style", QStringLiteral("property-icon-button"));
    m_deleteButton->setToolTip(tr("Delete Preset"));
    m_deleteButton->setText(QString());
    layout->addWidget(m_deleteButton);

    // A button without a property is hidden but still exists, so SaveButton and DeleteButton never
    // return null.
    m_saveButton->setVisible(!m_saveProperty.empty());
    m_deleteButton->setVisible(!m_deleteProperty.empty());

    connect(m_combo, &kivo::IntegerComboBox::ValueChanged, this, &PresetEditorWidget::OnValueChanged);
    connect(m_combo, &kivo::IntegerComboBox::PopupWillBeShown, this, &PresetEditorWidget::RefreshPresets);
    if (!m_saveProperty.empty())
        connect(m_saveButton, &QToolButton::clicked, this, &PresetEditorWidget::TriggerSave);
    if (!m_deleteProperty.empty())
        connect(m_deleteButton, &QToolButton::clicked, this, &PresetEditorWidget::TriggerDelete);
}

PresetEditorWidget::~PresetEditorWidget() = default;

void PresetEditorWidget::SetEffectInstance(std::weak_ptr<ledra::EffectInstance> effectInstance)
{
    m_effectInstance = std::move(effectInstance);
}

void PresetEditorWidget::RefreshPresets()
{
    kivo::IntegerListEditor list;
    const std::shared_ptr<ledra::EffectInstance> instance = m_effectInstance.lock();
    const std::shared_ptr<ledra::AbstractPluginObject> plugin = instance ? instance->PluginObject() : nullptr;
    const ledra::PropertyManagerPtr properties = plugin ? plugin->Properties() : nullptr;
    // The property is checked for before its value is read. The pointer form of boost::get gives
    // null for another type, where the reference form would throw.
    if (properties && properties->HasProperty(m_presetListKey)) {
        // A list that is not text (a damaged plug-in) lists nothing.
        if (const auto* text = boost::get<std::wstring>(&properties->StaticValue(m_presetListKey))) {
            // Empty parts are dropped before counting, so "None|Soft||Hard" gives None 0, Soft 1
            // and Hard 2.
            const QStringList names = QString::fromStdWString(*text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
            for (int i = 0; i < names.size(); ++i)
                list.entries.push_back({names[i], i});
        }
    }
    // Reached on every path, so an empty list replaces the old names when nothing could be read.
    m_combo->SetEditorData(list);
}

void PresetEditorWidget::TriggerSave() { Trigger(m_saveProperty); }

void PresetEditorWidget::TriggerDelete() { Trigger(m_deleteProperty); }

void PresetEditorWidget::Trigger(const std::string& property)
{
    const std::shared_ptr<ledra::EffectInstance> instance = m_effectInstance.lock();
    const std::shared_ptr<ledra::AbstractPluginObject> plugin = instance ? instance->PluginObject() : nullptr;
    // TriggerSave and TriggerDelete are public and can be called with no button shown, so the
    // empty name is checked again here.
    if (!plugin || property.empty())
        return;
    plugin->TriggerProperty(instance, property.c_str(), nullptr, false);
}

void PresetEditorWidget::OnValueChanged(int value)
{
    // Updated before the signal, so a receiver sees the button in its new state.
    m_deleteButton->setEnabled(value != 0);
    emit PresetChanged(value);
}

} // namespace kesp::ui::common
