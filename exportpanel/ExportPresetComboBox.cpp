/*
 * A drop-down list of presets is fed here by a small list model that copies the manager's presets
 * as weak pointers. The manager's signals lead to Refresh, which reloads the rows and puts the
 * chosen preset back. The user's pick travels from currentIndexChanged to OnIndexChanged and out
 * as PresetWasChanged. Refresh and SetCurrentPreset change the index with the box's signals
 * blocked, which keeps such changes from passing for picks.
 */
#include "exportpanel/ExportPresetComboBox.h"

#include "exporter/ExportPresetManager.h"

#include <QAbstractListModel>
#include <QFont>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <vector>

namespace kesp::ui::exporter {

/// The rows of the preset box: the manager's presets, held weakly.
class ExportPresetModel : public QAbstractListModel {
public:
    void SetManager(const std::shared_ptr<ExportPresetManager>& manager) { m_manager = manager; }
    std::shared_ptr<ExportPresetManager> Manager() const { return m_manager.lock(); }

    // Copies the manager's list afresh. A manager that is gone leaves the model empty.
    void Reload()
    {
        beginResetModel();
        m_presets.clear();
        if (const auto manager = m_manager.lock()) {
            for (const ExportPresetPtr& preset : manager->Presets())
                m_presets.push_back(preset);
        }
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_presets.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        // A preset deleted since the last Reload still has its row, but the row then gives no
        // data.
        const ExportPresetPtr preset = m_presets[std::size_t(index.row())].lock();
        if (!preset)
            return {};
        switch (role) {
        case Qt::DisplayRole: return preset->DisplayName();
        case Qt::FontRole: {
            QFont font;
            font.setItalic(preset->IsUserCreated());
            return font;
        }
        case Qt::UserRole: return QVariant::fromValue(ExportPresetWeakPtr(preset));
        default: return {};
        }
    }

    // Gives -1 for a null or unlisted preset, which setCurrentIndex takes as "none chosen". Null
    // is turned away first, because an expired row also locks to null and would otherwise match
    // it.
    int RowOf(const ExportPresetPtr& preset) const
    {
        if (!preset)
            return -1;
        for (std::size_t row = 0; row < m_presets.size(); ++row) {
            if (m_presets[row].lock() == preset)
                return int(row);
        }
        return -1;
    }

private:
    std::weak_ptr<ExportPresetManager> m_manager;
    std::vector<ExportPresetWeakPtr> m_presets;
};

ExportPresetComboBox::ExportPresetComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_model(std::make_unique<ExportPresetModel>())
{
    setModel(m_model.get());
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ExportPresetComboBox::OnIndexChanged);
    setContextMenuPolicy(Qt::NoContextMenu);
}

ExportPresetComboBox::~ExportPresetComboBox()
{
    // The model goes before the box; the box hears of it and must not announce a pick.
    blockSignals(true);
}

void ExportPresetComboBox::SetPresetManager(const std::shared_ptr<ExportPresetManager>& manager)
{
    // The old manager is reachable only through the model, so it is disconnected before the model
    // gets the new one. Passing the same manager twice therefore leaves one set of connections.
    if (const auto previous = m_model->Manager())
        disconnect(previous.get(), nullptr, this, nullptr);
    m_model->SetManager(manager);
    if (manager) {
        connect(manager.get(), &ExportPresetManager::PresetsWereReloaded, this, &ExportPresetComboBox::Refresh);
        connect(manager.get(), &ExportPresetManager::PresetWasAdded, this, &ExportPresetComboBox::Refresh);
        connect(manager.get(), &ExportPresetManager::PresetWasEdited, this, &ExportPresetComboBox::Refresh);
        connect(manager.get(), &ExportPresetManager::PresetWasRemoved, this, &ExportPresetComboBox::Refresh);
    }
    m_model->Reload();
}

ExportPresetPtr ExportPresetComboBox::CurrentPreset() const
{
    const QVariant value = currentData(Qt::UserRole);
    if (!value.canConvert<ExportPresetWeakPtr>())
        return nullptr;
    return value.value<ExportPresetWeakPtr>().lock();
}

void ExportPresetComboBox::SetCurrentPreset(const ExportPresetPtr& preset)
{
    if (preset && CurrentPreset() == preset)
        return;
    const QSignalBlocker blocker(this);
    setCurrentIndex(m_model->RowOf(preset));
}

void ExportPresetComboBox::Refresh()
{
    const QSignalBlocker blocker(this);
    // Read before Reload, because the model reset drops the current index. A chosen preset that
    // moves from row 2 to row 3 is found again by identity; one no longer listed leaves nothing
    // chosen.
    const ExportPresetPtr current = CurrentPreset();
    m_model->Reload();
    if (current)
        SetCurrentPreset(current);
}

void ExportPresetComboBox::OnIndexChanged(int index)
{
    // A reset or an empty list moves the index to -1, which is not a pick.
    if (index < 0)
        return;
    if (const ExportPresetPtr preset = CurrentPreset())
        emit PresetWasChanged(preset);
}

QString ExportPresetComboBox::ShownText() const
{
    if (m_model->rowCount() == 0)
        return tr("<No Presets Found>");
    if (!CurrentPreset())
        return tr("<No Preset>");
    return currentText();
}

void ExportPresetComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The label is drawn from the option, so the placeholder reaches the screen without being a
    // row. A QRect's right edge is inclusive: left 4 and right 103 make 100 pixels.
    option.currentText = fontMetrics().elidedText(ShownText(), Qt::ElideMiddle, field.right() - field.left() + 1);
    style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
    style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, this);
}

} // namespace kesp::ui::exporter
