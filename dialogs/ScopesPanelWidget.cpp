/*
 * Shows scope displays in a grid and keeps the project's list of scope effects in step with them.
 * The panel creates and deletes the ScopeWidgets, chooses plug-ins for a layout and stores the
 * layout and the playback choice in the project's metadata. A ScopeWidget holds one effect
 * instance, which it enters in the project's list, announces to the model and binds to its OpenGL
 * display. SetPlugin() does nothing without a live document, project and model, so the model has
 * to be set first. Once the signals are connected, code that sets a button or the combo box itself
 * blocks signals, so that the handlers do not run a second time.
 */
#include "dialogs/ScopesPanelWidget.h"

#include "dialogs/PropertiesToolButton.h"

#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/project/Project.h"
#include "inspector/EffectInstanceSettingsDialog.h"
#include "inspector/editors/OpenGLEditorWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <boost/any.hpp>
#include <vector>

using PluginWeakPtr = std::weak_ptr<kesp::ledra::AbstractPlugin>;
// Lets a QVariant hold the weak pointer, which is how the combo box items carry their plug-ins.
// The macro has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(PluginWeakPtr)

namespace kesp::ui::common {

namespace {

// Sent as the field of a FieldChangeMsg when SetScopeDazezovEnabled() switches a scope effect on
// or off.
constexpr int kEnabledField = 3801;

// Maps a preference number from the layout table to a plug-in ID. The argument must be 1 to 4, as
// it is used unchecked: 1 gives ids[0], 4 gives ids[3].
const qvtl::QvID& Preferred(int which)
{
    static const qvtl::QvID ids[4] = {
        qvtl::QvID("A1D9BADE-2622-440A-A89F-A4AE84141001"), qvtl::QvID("CDE6FB0A-BF41-4524-A6BC-3BB8DAC569D6"),
        qvtl::QvID("D8437AD8-0942-4108-9A58-7E79DB6F617C"), qvtl::QvID("3E417825-69C1-46AD-83C9-75B2ED382FAD")};
    return ids[which - 1];
}

int RegisterPluginType()
{
    // The function-local static makes the registration happen once, however many scopes are
    // created.
    static const int type = qRegisterMetaType<PluginWeakPtr>("kesp::ledra::PluginWeakPtr");
    return type;
}

std::vector<std::shared_ptr<ledra::AbstractPlugin>> ScopePlugins(const std::shared_ptr<KespDocument>& document)
{
    // The conditional yields a temporary shared_ptr, and binding it to a const reference keeps it
    // alive to the end of the function. Without a document or manager the result is an empty list,
    // which the panel takes as no scopes on offer.
    const auto& manager = document ? document->PluginManager() : nullptr;
    return manager ? manager->ScopePlugins() : std::vector<std::shared_ptr<ledra::AbstractPlugin>>();
}

void RemoveFromProject(const std::shared_ptr<KespDocument>& document,
                       const std::shared_ptr<ledra::EffectInstance>& instance)
{
    const auto& project = document ? document->Project() : nullptr;
    if (!project)
        return;
    auto& list = project->ScopeDazezov();
    // std::remove only shifts the kept entries forward; erase then cuts off the tail. An instance
    // that is not in the list leaves it unchanged.
    list.erase(std::remove(list.begin(), list.end(), instance), list.end());
}

} // namespace

// ---------------------------------------------------------------------------------------------

ScopeWidget::ScopeWidget(const std::shared_ptr<KespDocument>& document, ScopesPanelWidget* parent)
    : QWidget(parent)
    , m_document(document)
{
    RegisterPluginType();
    setObjectName(QStringLiteral("ScopeWidget"));
    resize(400, 300);
    m_layout = new QGridLayout(this);
    m_layout->setObjectName(QStringLiteral("gridLayout"));
    m_layout->setHorizontalSpacing(1);
    m_layout->setVerticalSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_comboBox = new QComboBox(this);
    m_comboBox->setObjectName(QStringLiteral("comboBoxScopeType"));
    m_comboBox->setToolTip(tr("Select the type of scope to display below"));
    m_comboBox->setFocusPolicy(Qt::NoFocus);
    m_layout->addWidget(m_comboBox, 0, 0, 1, 2);

    m_propertiesButton = CreatePropertiesToolButton(this, tr("Properties"), tr("Display properties for this scope"));
    m_layout->addWidget(m_propertiesButton, 0, 2);

    m_display = new OpenGLEditorWidget(this);
    m_display->setObjectName(QStringLiteral("glWidget"));
    m_layout->addWidget(m_display, 1, 0, 1, 3);

    // The list is filled before the signal is connected below. QComboBox selects the first item
    // added to an empty box by itself, and that must not count as a choice by the user.
    m_comboBox->clear();
    // Items hold weak pointers, so an open panel does not keep a plug-in alive.
    for (const auto& plugin : ScopePlugins(document))
        m_comboBox->addItem(QString::fromStdWString(plugin->Name()), QVariant::fromValue(PluginWeakPtr(plugin)));
    // Starts with no type selected and the display hidden; BindDisplay() shows it once there is an
    // effect to draw.
    m_comboBox->setCurrentIndex(-1);
    m_display->hide();

    connect(m_comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &ScopeWidget::OnScopeTypeChosen);
    connect(m_propertiesButton, &QToolButton::clicked, this, &ScopeWidget::ShowProperties);
    // A frame the viewer has just rendered is drawn again.
    if (document && document->Signals())
        connect(document->Signals().get(), &KespSignals::RenderCompleted, m_display, qOverload<>(&QWidget::update));
}

ScopeWidget::~ScopeWidget()
{
    // A scope that was never given an effect has nothing in the project and nothing to announce.
    if (!m_instance)
        return;
    // Without the document the project has gone with it: nothing is left to take the scope from.
    RemoveFromProject(m_document.lock(), m_instance);
    // The effect has already left the project's list when listeners hear of it. If the model is
    // gone, the message is dropped but the removal stands.
    if (const auto model = m_model.lock()) {
        RemoveMsg remove(TypeScopeEffect, m_instance->ID(), boost::any(m_instance));
        model->Notify(remove);
    }
}

// Returns the name of the first custom control in the plug-in's UI tree, in display order from the
// top, or an empty string when there is none. BindDisplay() passes that name to the display.
std::string ScopeWidget::FindCustomControlName(const std::shared_ptr<const ledra::AbstractPluginUITreeNode>& node)
{
    if (!node)
        return std::string();
    // A root that is itself a custom control settles the search, even with an empty name; below
    // the root, nodes with empty names are passed over.
    if (node->Type() == ledra::AbstractPluginUITreeNode::TypeCustomControl)
        return node->PropertyManagerName();
    // Depth first without recursing on the tree's depth.
    std::vector<std::shared_ptr<const ledra::AbstractPluginUITreeNode>> pending;
    const auto push = [&pending](const ledra::AbstractPluginUITreeNode& parent) {
        // Children are pushed last to first, so the stack gives back the first child first. With
        // children A and B, and A1 under A, the visiting order is A, A1, B.
        const auto& children = parent.ChildNodes();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    };
    push(*node);
    while (!pending.empty()) {
        // Copied, not referenced: pop_back() destroys the stack's own pointer, and the node is
        // still needed below.
        const auto current = pending.back();
        pending.pop_back();
        if (!current)
            continue;
        if (current->Type() == ledra::AbstractPluginUITreeNode::TypeCustomControl) {
            std::string name = current->PropertyManagerName();
            if (!name.empty())
                return name;
        }
        push(*current);
    }
    return std::string();
}

// Needs m_instance and m_controlName to be set already, as it hands both to the display together
// with the current model.
void ScopeWidget::BindDisplay()
{
    m_display->Attach(m_model.lock(), m_instance, m_controlName.c_str());
    m_display->show();
}

void ScopeWidget::SetModel(const std::weak_ptr<TimelineModel>& model)
{
    m_model = model;
    const auto locked = model.lock();
    // Completes a binding that SetEffectInstance() had to put off for lack of a model. An empty
    // control name marks that state, so a scope whose control is already known is not attached
    // again.
    if (locked && m_instance && m_controlName.empty()) {
        if (m_plugin)
            m_controlName = FindCustomControlName(m_plugin->UI());
        BindDisplay();
    }
    // Without a live model the whole scope is hidden, not just its display.
    setVisible(locked != nullptr);
}

// Replaces the current effect with a new instance of the given plug-in, so the settings of the old
// one are not carried over. Used for a choice in the combo box and for the defaults of a layout.
void ScopeWidget::SetPlugin(const std::shared_ptr<ledra::AbstractPlugin>& plugin)
{
    if (!plugin)
        return;
    const auto document = m_document.lock();
    const auto model = m_model.lock();
    if (!document || !model || !document->Project())
        return;
    // The old effect is taken out of the project and reported first, so listeners see the removal
    // before the insertion.
    if (m_instance) {
        RemoveFromProject(document, m_instance);
        RemoveMsg remove(TypeScopeEffect, m_instance->ID(), boost::any(m_instance));
        model->Notify(remove);
    }
    auto instance = ledra::EffectInstance::Create(document->PluginManager(), plugin);
    if (!instance)
        return;
    // Entered in the project's list before the InsertMsg goes out, so a listener that looks there
    // finds the effect.
    document->Project()->ScopeDazezov().push_back(instance);
    m_plugin = plugin;
    m_instance = instance;
    InsertMsg insert(TypeScopeEffect, boost::any(m_instance), qvtl::QvID::Null(), 0);
    model->Notify(insert);
    m_controlName = FindCustomControlName(plugin->UI());
    BindDisplay();
    // Brings the combo box in line when the plug-in came from a layout; after a user's choice it
    // selects the same item again.
    SelectPlugin(plugin);
}

// Adopts an effect that is already in the project's list, as when a project is loaded. Unlike
// SetPlugin(), it neither changes the list nor notifies the model.
void ScopeWidget::SetEffectInstance(const std::shared_ptr<ledra::EffectInstance>& instance)
{
    if (!instance)
        return;
    m_instance = instance;
    const auto document = m_document.lock();
    const auto& manager = document ? document->PluginManager() : nullptr;
    m_plugin = manager ? manager->FindPlugin(instance->PluginID()) : nullptr;
    // With no model yet, the binding is left to SetModel().
    if (m_model.lock()) {
        m_controlName = m_plugin ? FindCustomControlName(m_plugin->UI()) : std::string();
        BindDisplay();
    }
    SelectPlugin(m_plugin);
}

void ScopeWidget::SelectPlugin(const std::shared_ptr<ledra::AbstractPlugin>& plugin)
{
    // Without the blocker, setCurrentIndex() would emit currentIndexChanged and lead back into
    // OnScopeTypeChosen().
    const QSignalBlocker blocker(m_comboBox);
    int found = -1;
    // The loop condition also tests plugin, so a null plug-in matches no item, not even one whose
    // weak pointer has expired, and the selection is cleared to -1.
    for (int i = 0; plugin && i < m_comboBox->count(); ++i) {
        if (m_comboBox->itemData(i, Qt::UserRole).value<PluginWeakPtr>().lock() == plugin) {
            found = i;
            break;
        }
    }
    m_comboBox->setCurrentIndex(found);
}

void ScopeWidget::OnScopeTypeChosen()
{
    const QVariant data = m_comboBox->currentData(Qt::UserRole);
    // With index -1 the box returns an invalid QVariant, so a cleared selection ends here.
    if (!data.isValid() || !data.canConvert<PluginWeakPtr>())
        return;
    // A plug-in that has gone since the list was made is not chosen.
    const auto plugin = data.value<PluginWeakPtr>().lock();
    // Choosing the type already shown keeps the present effect and its settings.
    if (!plugin || plugin == m_plugin)
        return;
    if (m_instance)
        m_instance->SetEnabled(false);
    SetPlugin(plugin);
    if (const auto document = m_document.lock(); document && document->Signals())
        emit document->Signals()->RequestRender();
    m_display->update();
}

void ScopeWidget::ShowProperties()
{
    EffectInstanceSettingsDialog dialog(m_model.lock(), window());
    dialog.SetEffectInstance(m_instance, false);
    dialog.exec();
    // exec() blocks until the dialog is closed; the display is then redrawn whatever the outcome,
    // since settings may have changed meanwhile.
    m_display->update();
}

// ---------------------------------------------------------------------------------------------

struct ScopesPanelWidget::Layout {
    // Runs from 1 to 5 and is the value stored in the project. The button of a layout has index
    // code - 1.
    int code;
    // Number of entries of cells in use; the remaining ones are zero and must not be placed.
    int scopes;
    std::array<std::array<int, 3>, 4> cells; // row, column, rows spanned
    // Numbers for Preferred(), in the order ApplyLayout() tries them.
    std::array<int, 4> preference; // P1..P4
};

namespace {

const ScopesPanelWidget::Layout* LayoutOf(int code);

} // namespace

ScopesPanelWidget::ScopesPanelWidget(const std::shared_ptr<KespDocument>& document,
                                     const std::shared_ptr<TimelineModel>& model, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("ScopesPanelWidget"));
    resize(400, 300);
    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setSpacing(6);
    mainLayout->setContentsMargins(6, 6, 6, 6);
    auto* buttonsLayout = new QHBoxLayout();
    buttonsLayout->setObjectName(QStringLiteral("buttonsLayout"));
    buttonsLayout->setSpacing(0);
    m_playbackUpdate = new QCheckBox(tr("Playback Update"), this);
    m_playbackUpdate->setObjectName(QStringLiteral("checkBoxEnablePlaybackUpdate"));
    m_playbackUpdate->setToolTip(tr("Enable updates during playback"));
    m_playbackUpdate->setCheckable(true);
    m_playbackUpdate->setChecked(false);
    m_playbackUpdate->setFocusPolicy(Qt::NoFocus);
    buttonsLayout->addWidget(m_playbackUpdate);
    buttonsLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    struct Button {
        const char* name;
        const char* icon;
        const char* tooltip;
    };
    // Buttons, shows below and the table in LayoutOf() share one order: index i belongs to layout
    // code i + 1. A change to one has to be made in all three.
    static const Button buttons[5] = {
        {"toolButtonLayout1", "layout-1", QT_TR_NOOP("One Scope")},
        {"toolButtonLayout2", "layout-2", QT_TR_NOOP("Two Scopes")},
        {"toolButtonLayout2_1", "layout-2-1", QT_TR_NOOP("Three Scopes")},
        {"toolButtonLayout4", "layout-4", QT_TR_NOOP("Four Scopes")},
        {"toolButtonLayout2_2", "layout-2-2", QT_TR_NOOP("Four Scopes")},
    };
    m_buttonGroup = new QButtonGroup(this);
    // Checking one button unchecks the previous one, so at most one layout is marked.
    m_buttonGroup->setExclusive(true);
    for (int i = 0; i < 5; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(buttons[i].name));
        button->setCheckable(true);
        button->setChecked(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setArrowType(Qt::LeftArrow);
        button->setProperty("icon-only", true);
        button->setProperty("no-background", true);
        button->setProperty("icon-image", QString::fromLatin1(buttons[i].icon));
        button->setToolTip(tr(buttons[i].tooltip));
        buttonsLayout->addWidget(button);
        m_buttonGroup->addButton(button);
        m_layoutButtons[i] = button;
    }
    mainLayout->addLayout(buttonsLayout);
    m_scopesLayout = new QGridLayout();
    m_scopesLayout->setObjectName(QStringLiteral("scopesLayout"));
    m_scopesLayout->setSpacing(6);
    mainLayout->addLayout(m_scopesLayout);
    // Item 1 is the grid of scopes; it takes the spare height while the button row keeps its own.
    mainLayout->setStretch(1, 1);

    // With no scope plug-ins at all, the controls are hidden and the default layout below is not
    // set up.
    const bool offered = !ScopePlugins(document).empty();
    if (!offered) {
        m_playbackUpdate->hide();
        for (QToolButton* button : m_layoutButtons)
            button->hide();
    }
    connect(m_playbackUpdate, &QCheckBox::toggled, this, &ScopesPanelWidget::SetPlaybackUpdate);
    using Show = void (ScopesPanelWidget::*)();
    static const Show shows[5] = {&ScopesPanelWidget::ShowOneScope, &ScopesPanelWidget::ShowTwoScopes,
                                  &ScopesPanelWidget::ShowThreeScopes, &ScopesPanelWidget::ShowFourScopesColumn,
                                  &ScopesPanelWidget::ShowFourScopesGrid};
    for (int i = 0; i < 5; ++i) {
        const Show show = shows[i];
        connect(m_layoutButtons[i], &QToolButton::toggled, this, [this, show](bool checked) {
            // In the exclusive group the button being left also emits toggled, with false.
            // Reacting to true alone applies one layout per click.
            if (checked)
                (this->*show)();
        });
    }
    mainLayout->setAlignment(Qt::AlignTop);

    SetModel(model);
    // Runs before the test below, which treats a panel still without scopes as a project that has
    // none stored.
    LoadScopes(model);

    // Default for such a project: two scopes with playback update on. The two controls are set
    // silently and their handlers called directly, so that each runs once and in this order.
    if (m_scopes.isEmpty() && offered) {
        {
            const QSignalBlocker blocker(m_layoutButtons[1]);
            m_layoutButtons[1]->setChecked(true);
        }
        ResizeScopes(2);
        // The scopes need their model before ShowTwoScopes(), because SetPlugin() returns at once
        // without one.
        for (const auto& scope : m_scopes)
            if (scope)
                scope->SetModel(model);
        ShowTwoScopes();
        {
            const QSignalBlocker blocker(m_playbackUpdate);
            m_playbackUpdate->setChecked(true);
        }
        SetPlaybackUpdate(true);
    }
}

ScopesPanelWidget::~ScopesPanelWidget()
{
    // The scopes go first, while the panel can still tell the model.
    for (const auto& scope : m_scopes)
        delete scope.data();
}

QList<ScopeWidget*> ScopesPanelWidget::Scopes() const
{
    // An entry is null if its widget has been deleted elsewhere; the positions still match the
    // panel's list.
    QList<ScopeWidget*> scopes;
    for (const auto& scope : m_scopes)
        scopes.append(scope.data());
    return scopes;
}

namespace {

// Looks up a layout by its code. Null for a code outside 1 to 5, which LoadScopes() uses to reject
// a stored value.
const ScopesPanelWidget::Layout* LayoutOf(int code)
{
    // In layout 3 the first two scopes are stacked in column 0 and the third, {0, 1, 2}, stands at
    // row 0, column 1 and spans both rows beside them.
    static const ScopesPanelWidget::Layout layouts[5] = {
        {1, 1, {{{0, 0, 1}}}, {1, 2, 3, 4}},
        {2, 2, {{{0, 0, 1}, {1, 0, 1}}}, {1, 3, 2, 4}},
        {3, 3, {{{0, 0, 1}, {1, 0, 1}, {0, 1, 2}}}, {4, 1, 3, 2}},
        {4, 4, {{{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}}}, {4, 1, 3, 2}},
        {5, 4, {{{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}}}, {4, 1, 3, 2}},
    };
    return code >= 1 && code <= 5 ? &layouts[code - 1] : nullptr;
}

} // namespace

// Brings the list to the given length. Scopes are dropped from the end, and their destructors
// remove their effects from the project; scopes that stay keep their place and effect.
void ScopesPanelWidget::ResizeScopes(int count)
{
    count = std::max(0, count);
    while (m_scopes.size() > count) {
        QPointer<ScopeWidget> scope = m_scopes.takeLast();
        delete scope.data();
    }
    if (m_scopes.size() == count)
        return;
    // New scopes need the document. Without it the list stays shorter than asked, which is why
    // callers also check m_scopes.size().
    const auto document = m_document.lock();
    if (!document)
        return;
    while (m_scopes.size() < count) {
        auto* scope = new ScopeWidget(document, this);
        scope->SetModel(Model());
        m_scopes.append(scope);
    }
}

void ScopesPanelWidget::Place(const Layout& layout)
{
    // The scopes are taken out of their old cells first, so none keeps a position from the
    // previous layout.
    for (const auto& scope : m_scopes)
        if (scope)
            m_scopesLayout->removeWidget(scope);
    // Stops at the shorter of the two, as the list may hold fewer scopes than the layout has
    // cells.
    for (int i = 0; i < layout.scopes && i < m_scopes.size(); ++i) {
        if (!m_scopes[i])
            continue;
        const auto& cell = layout.cells[static_cast<std::size_t>(i)];
        m_scopesLayout->addWidget(m_scopes[i], cell[0], cell[1], cell[2], 1);
    }
}

// Creates a scope for each stored effect, then restores the layout and the playback box without
// writing anything back. Returns whether the project's list had entries.
bool ScopesPanelWidget::LoadScopes(const std::shared_ptr<TimelineModel>& model)
{
    const auto document = m_document.lock();
    const auto& project = document ? document->Project() : nullptr;
    if (!project)
        return false;
    const std::vector<std::shared_ptr<ledra::EffectInstance>> stored = project->ScopeDazezov();
    for (const auto& instance : stored) {
        if (!instance)
            continue;
        auto* scope = new ScopeWidget(document, this);
        // The model goes in first, so SetEffectInstance() can bind the display at once.
        scope->SetModel(model);
        scope->SetEffectInstance(instance);
        m_scopes.append(scope);
    }
    const auto& metadata = project->Metadata();
    int code = metadata.HasIntegerValue(project->ID(), LayoutKey) ? metadata.IntegerValue(project->ID(), LayoutKey) : 0;
    // A code no layout has is read as none chosen.
    if (!LayoutOf(code))
        code = 0;
    // With no valid choice the four-cell grid is used for placing, but no button is marked. A
    // stored 9, for example, is reset to 0 above and ends up here.
    if (code == 0) {
        Place(*LayoutOf(5));
    } else {
        Place(*LayoutOf(code));
        // A toggled signal would call ApplyLayout(), which would replace the effects just loaded
        // with the layout's preferred ones.
        const QSignalBlocker blocker(m_layoutButtons[code - 1]);
        m_layoutButtons[code - 1]->setChecked(true);
    }
    if (metadata.HasBooleanValue(project->ID(), PlaybackUpdateKey)) {
        const QSignalBlocker blocker(m_playbackUpdate);
        m_playbackUpdate->setChecked(metadata.BooleanValue(project->ID(), PlaybackUpdateKey));
    }
    return !stored.empty();
}

void ScopesPanelWidget::ApplyLayout(int code)
{
    // Dereferenced without a test, so the code must be 1 to 5; the Show functions below pass just
    // these.
    const Layout& layout = *LayoutOf(code);
    ResizeScopes(layout.scopes);
    Place(layout);
    const auto document = m_document.lock();
    const std::vector<std::shared_ptr<ledra::AbstractPlugin>> plugins = ScopePlugins(document);
    // A working copy of the preferences, from which a plug-in is struck once a scope has taken it.
    std::vector<int> working(layout.preference.begin(), layout.preference.end());
    for (int i = 0; i < layout.scopes && i < m_scopes.size(); ++i) {
        std::shared_ptr<ledra::AbstractPlugin> chosen;
        auto pick = working.begin();
        // Takes the first preference that is installed. For layout 2 the order is 1, 3, 2, 4: with
        // all present the scopes get 1 and 3; if 1 is missing, they get 3 and 2.
        for (; pick != working.end() && !chosen; ++pick) {
            for (const auto& plugin : plugins)
                if (plugin->ID() == Preferred(*pick)) {
                    chosen = plugin;
                    break;
                }
            // Leaves before ++pick, so pick still points at the chosen entry for the erase below.
            if (chosen)
                break;
        }
        // None of the remaining preferences is installed: the scope keeps what it shows. pick is
        // at the end here and must not be erased.
        if (!chosen)
            continue;
        if (m_scopes[i])
            m_scopes[i]->SetPlugin(chosen);
        // Keeps two scopes of one layout from getting the same plug-in. A single scope has no
        // successor to protect.
        if (layout.scopes > 1)
            working.erase(pick);
    }
    const auto& project = document ? document->Project() : nullptr;
    if (project)
        project->Metadata().SetIntegerValue(project->ID(), LayoutKey, code);
}

void ScopesPanelWidget::ShowOneScope() { ApplyLayout(1); }
void ScopesPanelWidget::ShowTwoScopes() { ApplyLayout(2); }
void ScopesPanelWidget::ShowThreeScopes() { ApplyLayout(3); }
void ScopesPanelWidget::ShowFourScopesColumn() { ApplyLayout(4); }
void ScopesPanelWidget::ShowFourScopesGrid() { ApplyLayout(5); }

// Just records the choice under the project's ID. LoadScopes() reads it back into the check box.
void ScopesPanelWidget::SetPlaybackUpdate(bool on)
{
    const auto document = m_document.lock();
    const auto& project = document ? document->Project() : nullptr;
    if (project)
        project->Metadata().SetBooleanValue(project->ID(), PlaybackUpdateKey, on);
}

void ScopesPanelWidget::SetScopeDazezovEnabled(bool enabled)
{
    const auto model = Model();
    const auto document = m_document.lock();
    const auto& project = document ? document->Project() : nullptr;
    if (!model || !project)
        return;
    // A copy, so a listener that changes the project's list during Notify() cannot invalidate the
    // loop.
    const std::vector<std::shared_ptr<ledra::EffectInstance>> scopes = project->ScopeDazezov();
    for (const auto& instance : scopes) {
        // Effects already in the wanted state send no message.
        if (!instance || instance->Enabled() == enabled)
            continue;
        // Set before notifying, so listeners that read the effect find the new state.
        instance->SetEnabled(enabled);
        FieldChangeMsg change;
        change.type = TypeScopeEffect;
        change.id = instance->ID();
        change.object = instance;
        change.field = kEnabledField;
        change.marker = 1;
        model->Notify(change);
    }
}

void ScopesPanelWidget::OnMessage(const Message& message)
{
    const auto* change = dynamic_cast<const PropertyChangeMsg*>(&message);
    if (!change)
        return;
    // The pointer form of any_cast returns null instead of throwing when the change concerns some
    // other kind of object.
    const auto* instance = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(&change->object);
    if (!instance || !*instance)
        return;
    // Redraws the scope showing the changed effect; the comparison is by instance, so another
    // scope using the same plug-in is left alone.
    for (const auto& scope : m_scopes)
        if (scope && scope->EffectInstance() == *instance)
            scope->Display()->update();
}

// Passes a change of model on to the scopes. A null model hides them, and a new one shows them
// again.
void ScopesPanelWidget::ModelChanged(const std::shared_ptr<TimelineModel>&, const std::shared_ptr<TimelineModel>& model)
{
    for (const auto& scope : m_scopes)
        if (scope)
            scope->SetModel(model);
}

} // namespace kesp::ui::common
