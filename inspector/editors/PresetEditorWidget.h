#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QToolButton;

namespace kesp::ledra {
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::kivo {
class IntegerComboBox;
} // namespace kesp::ui::kivo

namespace kesp::ui::common {

/// The row editor of a property that picks one of an effect plug-in's presets: a combo box of
/// the preset names, read from the plug-in each time the list opens, and, when the plug-in
/// names them, buttons that trigger its save-preset and delete-preset properties. The value is
/// the chosen name's position in the list (the first, 0, can not be deleted from here).
class PresetEditorWidget : public QWidget {
    Q_OBJECT

public:
    /// `presetListKey` names the plug-in property whose text lists the presets ("a|b|c");
    /// an empty `saveProperty` or `deleteProperty` leaves its button out.
    PresetEditorWidget(std::string presetListKey, std::string saveProperty, std::string deleteProperty,
                       QWidget* parent = nullptr);
    ~PresetEditorWidget() override;

    void SetEffectInstance(std::weak_ptr<ledra::EffectInstance> effectInstance);
    /// Reads the list again; without an effect instance, a plug-in object or a text list the
    /// combo is empty.
    void RefreshPresets();
    /// Both do nothing without a live effect instance and its plug-in object.
    void TriggerSave();
    void TriggerDelete();

    kivo::IntegerComboBox* ComboBox() const { return m_combo; }
    QToolButton* SaveButton() const { return m_saveButton; }
    QToolButton* DeleteButton() const { return m_deleteButton; }

signals:
    void PresetChanged(int32_t index);

private:
    void OnValueChanged(int value);
    void Trigger(const std::string& property);

    kivo::IntegerComboBox* m_combo;
    QToolButton* m_saveButton;
    QToolButton* m_deleteButton;
    std::weak_ptr<ledra::EffectInstance> m_effectInstance;
    std::string m_saveProperty;
    std::string m_deleteProperty;
    std::string m_presetListKey;
};

} // namespace kesp::ui::common
