#include "common/ColorLabelManager.h"

#include "common/DataType.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace kesp::ui::common {

namespace {

const QString kGroup = QStringLiteral("Options");
const QString kKey = QStringLiteral("Labels");

struct BuiltInLabel {
    const char* name;
    int red, green, blue;
};

const BuiltInLabel kBuiltInLabels[16] = {
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Tomato"), 240, 101, 67},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Dark Khaki"), 187, 190, 100},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Saffron"), 247, 179, 43},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Sapphire Blue"), 0, 107, 166},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Opera Mauve"), 188, 141, 167},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Dark Medium Gray"), 153, 180, 169},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Nickel"), 110, 114, 113},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Pewter Blue"), 143, 173, 194},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Vivid Tangerine"), 255, 173, 146},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Maya Blue"), 94, 207, 255},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Citron"), 152, 145, 40},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Glaucous"), 114, 129, 182},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Hunter Green"), 57, 109, 57},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Rose Vale"), 168, 77, 61},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Chamoisee"), 161, 134, 88},
    {QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Dark Raspberry"), 130, 35, 82},
};

struct BuiltInDefault {
    int kind;
    const char* name;
};

const BuiltInDefault kBuiltInDefaults[] = {
    {TypeSolidAsset, QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Plane")},
    {TypeImageAsset, QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Image")},
    {TypeMediaAsset, QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Media")},
    {TypeCompositionAsset, QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Composite Shot")},
    {TypeTextLayer, QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Text")},
    {TypeGradeLayer, QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Grade")},
    {TypeCameraLayer, QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Camera")},
    {TypeLightLayer, QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Light")},
    {TypePointLayer, QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "Point")},
    {TypeEffect3DLayer, QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "3D Effect")},
    {TypeModel3DLayer, QT_TRANSLATE_NOOP("kesp::ui::common::ColorLabelManager", "3D Model")},
};

// The object kind of an asset of the given type; TypeNone for an unknown type.
int AssetKind(ledra::AssetType type)
{
    switch (type) {
    case ledra::AssetType_Media: return TypeMediaAsset;
    case ledra::AssetType_Image: return TypeImageAsset;
    case ledra::AssetType_Solid: return TypeSolidAsset;
    case ledra::AssetType_Composition: return TypeCompositionAsset;
    case ledra::AssetType_Model3D: return TypeModel3DAsset;
    case ledra::AssetType_Model3DAnimation: return TypeModel3DAnimationAsset;
    }
    return TypeNone;
}

} // namespace

ColorLabelManager::ColorLabelManager()
{
    for (int i = 0; i < 16; ++i)
        m_builtInNames[i] = tr(kBuiltInLabels[i].name);
    ResetDefaults();
}

ColorLabelManager::~ColorLabelManager() = default;

bool ColorLabelManager::ResetDefaults()
{
    m_labels.clear();
    for (int i = 0; i < 16; ++i) {
        const BuiltInLabel& b = kBuiltInLabels[i];
        m_labels.push_back(std::make_shared<ColorLabel>(i, m_builtInNames[i], QColor(b.red, b.green, b.blue)));
    }
    m_defaults.clear();
    for (const BuiltInDefault& d : kBuiltInDefaults)
        m_defaults.emplace_back(d.kind, std::make_shared<DefaultTypeLabel>(tr(d.name)));
    emit IsDirty();
    return true;
}

// The stored form (QDataStream version Qt 5.12, big-endian):
//   qint32 0
//   qint32 label count, then per label: QString name ("" for the built-in name), QColor colour
//   qint32 entry count, then per entry: qint32 object kind, qint32 label index (-1 for none)
QByteArray ColorLabelManager::StoredForm() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_12);
    out << qint32(0) << qint32(m_labels.size());
    for (size_t i = 0; i < m_labels.size(); ++i) {
        const ColorLabelPtr& label = m_labels[i];
        auto builtIn = m_builtInNames.find(int(i));
        const bool isBuiltIn = builtIn != m_builtInNames.end() && builtIn->second == label->Name();
        out << (isBuiltIn ? QString(QLatin1String("")) : label->Name()) << label->Color();
    }
    out << qint32(m_defaults.size());
    for (const auto& [kind, entry] : m_defaults) {
        const ColorLabelPtr label = entry->Label();
        out << qint32(kind) << qint32(label ? label->Index() : -1);
    }
    return data;
}

bool ColorLabelManager::Save() const { return KespUserPref::SetValue(kGroup, kKey, StoredForm()); }

bool ColorLabelManager::Load()
{
    if (!KespUserPref::Contains(kGroup, kKey))
        return false;
    const QByteArray data = KespUserPref::Value(kGroup, kKey).toByteArray();
    if (data.isEmpty())
        return false;
    if (!ReadStoredForm(data)) {
        qWarning("%s", qPrintable(tr("The stored colour labels could not be read; the current labels are kept.")));
        return false;
    }
    emit IsDirty();
    return true;
}

// Reads everything first and applies it only when the whole value could be read, so that a
// damaged value changes nothing.
bool ColorLabelManager::ReadStoredForm(const QByteArray& data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_5_12);
    qint32 ignored = 0;
    qint32 labelCount = 0;
    in >> ignored >> labelCount;
    std::vector<std::pair<QString, QColor>> labels;
    for (qint32 i = 0; i < labelCount && in.status() == QDataStream::Ok; ++i) {
        QString name;
        QColor color;
        in >> name;
        // A damaged value can name a colour kind QColor does not know; such a colour is refused.
        char spec = 0;
        if (in.status() == QDataStream::Ok && in.device()->peek(&spec, 1) == 1
            && (qint8(spec) < QColor::Invalid || qint8(spec) > QColor::ExtendedRgb))
            in.setStatus(QDataStream::ReadCorruptData);
        if (in.status() != QDataStream::Ok)
            break;
        in >> color;
        if (in.status() == QDataStream::Ok && size_t(i) < m_labels.size())
            labels.emplace_back(name, color);
    }
    qint32 entryCount = 0;
    in >> entryCount;
    std::vector<std::pair<qint32, qint32>> entries;
    for (qint32 i = 0; i < entryCount && in.status() == QDataStream::Ok; ++i) {
        qint32 kind = 0;
        qint32 index = 0;
        in >> kind >> index;
        entries.emplace_back(kind, index);
    }
    if (in.status() != QDataStream::Ok)
        return false;

    for (size_t i = 0; i < labels.size(); ++i) {
        m_labels[i]->SetColor(labels[i].second);
        if (!labels[i].first.isEmpty())
            m_labels[i]->SetName(labels[i].first);
    }
    for (const auto& [kind, index] : entries) {
        auto entry = std::find_if(m_defaults.begin(), m_defaults.end(),
                                  [kind = kind](const auto& e) { return e.first == kind; });
        if (entry == m_defaults.end() || index == -1)
            continue;
        if (index >= 0 && size_t(index) < m_labels.size())
            entry->second->SetLabel(m_labels[size_t(index)]);
    }
    return true;
}

ColorLabelPtr ColorLabelManager::Label(int labelNumber) const
{
    if (labelNumber < 0 || size_t(labelNumber) >= m_labels.size())
        return nullptr;
    return m_labels[size_t(labelNumber)];
}

ColorLabelPtr ColorLabelManager::DefaultLabel(int kind) const
{
    for (const auto& [entryKind, entry] : m_defaults) {
        if (entryKind == kind)
            return entry->Label();
    }
    return nullptr;
}

ColorLabelPtr ColorLabelManager::LabelFor(int labelNumber, int kind) const
{
    return labelNumber != -1 ? Label(labelNumber) : DefaultLabel(kind);
}

ColorLabelPtr ColorLabelManager::LabelForLayer(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                               const ledra::AssetList& assets) const
{
    if (!layer)
        return nullptr;
    const int own = layer->Label();
    if (own != ledra::LabelNumber_None)
        return Label(own);
    const ledra::LayerType type = layer->Type();
    if (type == ledra::LayerType_Asset) {
        const auto* assetLayer = static_cast<const ledra::AssetLayer*>(layer.get());
        const std::shared_ptr<ledra::AbstractAsset> asset = assets.GetByID(assetLayer->AssetID());
        return asset ? DefaultLabel(AssetKind(asset->Type())) : nullptr;
    }
    if (type >= ledra::LayerType_Effect3D && type <= ledra::LayerType_Model3D)
        return DefaultLabel(TypeAssetLayer + int(type));
    return nullptr;
}

ColorLabelPtr ColorLabelManager::LabelForSequenceObject(
    const std::shared_ptr<ledra::AbstractSequenceObject>& object) const
{
    if (!object)
        return nullptr;
    const int own = object->Label();
    if (own != ledra::LabelNumber_None)
        return Label(own);
    using Object = ledra::AbstractSequenceObject;
    if (object->Type() == Object::Visual) {
        if (object->ContentType() == Object::Content_Text)
            return DefaultLabel(TypeTextLayer);
        if (object->ContentType() == Object::Content_Grade)
            return DefaultLabel(TypeGradeLayer);
    } else if (object->Type() != Object::Audio) {
        return nullptr;
    }
    const std::shared_ptr<ledra::SequenceAssetInstance> instance = object->AssetInstance();
    return instance ? DefaultLabel(AssetKind(instance->GetAssetType())) : nullptr;
}

std::vector<ColorLabelPtr>& ColorLabelManager::Labels() { return m_labels; }

const std::vector<ColorLabelPtr>& ColorLabelManager::Labels() const { return m_labels; }

ColorLabelManager::DefaultTable& ColorLabelManager::DefaultLabels() { return m_defaults; }

const ColorLabelManager::DefaultTable& ColorLabelManager::DefaultLabels() const { return m_defaults; }

} // namespace kesp::ui::common
