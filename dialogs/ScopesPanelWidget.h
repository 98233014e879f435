#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QToolButton;

namespace kesp::ledra {
class AbstractPlugin;
class AbstractPluginUITreeNode;
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::common {

class KespDocument;
class OpenGLEditorWidget;
class ScopesPanelWidget;

/// One video scope: a combo box of the installed scope plug-ins, a properties button and the
/// display, the plug-in's custom control. While it has an effect instance, the instance is in the
/// project's list of scope effects; destroying the scope takes it out again.
class ScopeWidget : public QWidget {
    Q_OBJECT

public:
    ScopeWidget(const std::shared_ptr<KespDocument>& document, ScopesPanelWidget* parent);
    ~ScopeWidget() override;

    void SetModel(const std::weak_ptr<TimelineModel>& model);
    /// Gives the scope a new effect instance of `plugin` (nothing for none).
    void SetPlugin(const std::shared_ptr<ledra::AbstractPlugin>& plugin);
    /// Adopts an instance that is already in the project's list.
    void SetEffectInstance(const std::shared_ptr<ledra::EffectInstance>& instance);

    const std::shared_ptr<ledra::EffectInstance>& EffectInstance() const { return m_instance; }
    const std::shared_ptr<ledra::AbstractPlugin>& Plugin() const { return m_plugin; }
    OpenGLEditorWidget* Display() const { return m_display; }
    QComboBox* ScopeTypeBox() const { return m_comboBox; }

    /// The property name of the first custom control (node type 22) of `node`'s tree, depth
    /// first; empty when there is none.
    static std::string FindCustomControlName(const std::shared_ptr<const ledra::AbstractPluginUITreeNode>& node);

private:
    void SelectPlugin(const std::shared_ptr<ledra::AbstractPlugin>& plugin);
    void OnScopeTypeChosen();
    void ShowProperties();
    void BindDisplay();

    QGridLayout* m_layout = nullptr;
    OpenGLEditorWidget* m_display = nullptr;
    QToolButton* m_propertiesButton = nullptr;
    QComboBox* m_comboBox = nullptr;
    std::weak_ptr<KespDocument> m_document;
    std::weak_ptr<TimelineModel> m_model;
    std::shared_ptr<ledra::AbstractPlugin> m_plugin;
    std::shared_ptr<ledra::EffectInstance> m_instance;
    std::string m_controlName;
};

/// The Scopes panel's contents: five layout buttons and "Playback Update" above a grid of one to
/// four scopes of the frame the viewer renders. The project keeps the scopes as its scope effects
/// and, in its metadata, the layout (key 10000) and whether the scopes follow playback (10001).
class ScopesPanelWidget : public QWidget, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT

public:
    /// Metadata keys of the project.
    static constexpr int LayoutKey = 10000;
    static constexpr int PlaybackUpdateKey = 10001;

    ScopesPanelWidget(const std::shared_ptr<KespDocument>& document, const std::shared_ptr<TimelineModel>& model,
                      QWidget* parent);
    ~ScopesPanelWidget() override;

    /// Switches every scope effect of the project on or off, telling the model of each change.
    void SetScopeDazezovEnabled(bool enabled);

    void OnMessage(const Message& message) override;
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;

    /// The scopes in layout order.
    QList<ScopeWidget*> Scopes() const;

    /// One layout button's choice: how many scopes, their cells and the preferred plug-ins.
    struct Layout;

private:
    void ResizeScopes(int count);
    bool LoadScopes(const std::shared_ptr<TimelineModel>& model);
    void Place(const Layout& layout);
    void ApplyLayout(int code);
    void ShowOneScope();
    void ShowTwoScopes();
    void ShowThreeScopes();
    void ShowFourScopesColumn();
    void ShowFourScopesGrid();
    void SetPlaybackUpdate(bool on);

    std::weak_ptr<KespDocument> m_document;
    QCheckBox* m_playbackUpdate = nullptr;
    QToolButton* m_layoutButtons[5] = {};
    QButtonGroup* m_buttonGroup = nullptr;
    QGridLayout* m_scopesLayout = nullptr;
    QList<QPointer<ScopeWidget>> m_scopes;
};

} // namespace kesp::ui::common
