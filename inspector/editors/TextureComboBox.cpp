/*
 * Offers the particle engine's textures by row number. The model keeps no copy of the list but
 * asks the engine on each access, and shows one placeholder row when the list is empty. The combo
 * box swaps the mode or the engine under blocked signals and then restores the choice, by value
 * for a mode and by row number for an engine.
 */
#include "inspector/editors/TextureComboBox.h"

#include "engines/pyxa/Pyxa.h"
#include "inspector/editors/EditorMetaTypes.h"
#include "inspector/editors/ElidedComboBoxPainter.h"

#include <QSignalBlocker>

#include <stdexcept>

namespace kesp::ui::common {

namespace {

using TextureList = qvtl::QvList<std::shared_ptr<pyxa::InstallerTexture>>;

const TextureList& Textures(const pyxa::Pyxa& engine, int mode)
{
    switch (mode) {
    case 0: return engine.ParticleTextures();
    case 1: return engine.MuzzleFlashTextures();
    default: throw std::runtime_error("invalid source texture mode set on proxy");
    }
}

} // namespace

TextureModel::TextureModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

// Accepts the mode without checking it; an unsupported one throws at the next list access made
// with an engine set.
void TextureModel::SetMode(int mode)
{
    beginResetModel();
    m_mode = mode;
    endResetModel();
}

void TextureModel::SetEngine(std::shared_ptr<pyxa::Pyxa> engine)
{
    beginResetModel();
    m_engine = std::move(engine);
    endResetModel();
}

bool TextureModel::IsListEmpty() const { return !m_engine || Textures(*m_engine, m_mode).empty(); }

// No engine gives 0 rows, an engine with an empty list gives 1, and a list of 7 textures gives 7.
int TextureModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_engine)
        return 0;
    const TextureList& textures = Textures(*m_engine, m_mode);
    return textures.empty() ? 1 : static_cast<int>(textures.size());
}

QVariant TextureModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !m_engine)
        return {};
    if (role != Qt::DisplayRole && role != Qt::UserRole)
        return {};
    const TextureList& textures = Textures(*m_engine, m_mode);
    if (textures.empty()) {
        if (index.row() != 0)
            return {};
        return role == Qt::DisplayRole ? QVariant(tr("None")) : QVariant(NoTexture);
    }
    if (index.row() >= static_cast<int>(textures.size()))
        return {};
    if (role == Qt::UserRole)
        return index.row();
    return QString::fromStdWString(textures[static_cast<std::size_t>(index.row())]->DisplayName());
}

TextureComboBox::TextureComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_model(new TextureModel(this))
{
    RegisterEditorMetaTypes();
    setModel(m_model);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &TextureComboBox::OnCurrentIndexChanged);
}

TextureComboBox::~TextureComboBox() = default;

int TextureComboBox::CurrentValue() const
{
    bool ok = false;
    const int value = currentData(Qt::UserRole).toInt(&ok);
    return ok ? value : 0;
}

void TextureComboBox::SetSourceMode(int mode)
{
    if (mode == m_model->Mode())
        return;
    const QSignalBlocker blocker(this);
    const int value = CurrentValue();
    m_model->SetMode(mode);
    // Having no row also reads as value 0, so the index test is needed to choose row 0 again when
    // the old value was 0. A value of 3 finds no row in a list of two textures and leaves none
    // chosen.
    if (CurrentValue() != value || currentIndex() < 0)
        setCurrentIndex(findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TextureComboBox::SetParticleEngine(std::shared_ptr<pyxa::Pyxa> engine)
{
    if (engine == m_model->Engine())
        return;
    const QSignalBlocker blocker(this);
    const int index = currentIndex();
    m_model->SetEngine(std::move(engine));
    setCurrentIndex(index < count() ? index : -1);
    // With an empty list an old row 4 has just become -1, so the placeholder is chosen by its
    // value; an old row 0 already is the placeholder.
    if (m_model->Engine() && m_model->IsListEmpty()
        && (CurrentValue() != TextureModel::NoTexture || currentIndex() < 0))
        setCurrentIndex(findData(TextureModel::NoTexture, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QString TextureComboBox::ShownText() const { return ClosedComboBoxText(*this); }

void TextureComboBox::paintEvent(QPaintEvent*) { PaintElidedComboBox(*this, ShownText()); }

void TextureComboBox::OnCurrentIndexChanged(int index)
{
    // Index -1 would otherwise be reported as 0, which is also the value of the first texture.
    if (index >= 0)
        emit ValueChanged(CurrentValue());
}

} // namespace kesp::ui::common
