#include "composition/groups/RowTable.h"

#include "common/rows/TreeItem.h"
#include "composition/groups/EditorBuilders.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QThread>

#include <boost/container/small_vector.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace kesp::ui::common {

RowContext::RowContext(const qvtl::QvID& owner, const ledra::PropertyManager* manager, const char* translationContext)
    : id(owner)
    , idText(owner.ToStdString())
    , properties(manager)
    , context(translationContext)
{
}

namespace {

/// The labels already translated, by context and source text. Rows are built by the thousand
/// from a few hundred labels, so each label is looked up in the translators once; a translator
/// coming or going (the application hears a language change) empties the table.
class LabelTranslations : public QObject {
public:
    using QObject::QObject;

    ~LabelTranslations() override
    {
        if (t_table == this)
            t_table = nullptr;
    }

    /// The table of the application's thread, made on first use; none without an application or
    /// on another thread.
    static LabelTranslations* OfThisThread()
    {
        // Set only on the application's thread, and cleared when the application deletes the table.
        if (t_table)
            return t_table;
        QCoreApplication* application = QCoreApplication::instance();
        if (!application || QThread::currentThread() != application->thread())
            return nullptr;
        static QPointer<LabelTranslations> table;
        if (!table) {
            table = new LabelTranslations(application);
            application->installEventFilter(table);
        }
        t_table = table;
        return table;
    }

    QString Translate(const char* context, const char* text)
    {
        // Labels come from tables of literals, so the texts' addresses are the keys; the stored
        // copies make sure an address seen again still holds the same text. The labels seen last
        // are found again by their addresses alone, without hashing.
        Recent& recent = m_recent[RecentSlot(context, text)];
        if (recent.label && recent.text == text && recent.context == context && Holds(*recent.label, context, text))
            return recent.label->translated;
        Label& label = m_labels[qMakePair(quintptr(context), quintptr(text))];
        if (!Holds(label, context, text)) {
            label.context = QByteArray(context);
            label.text = QByteArray(text);
            label.translated = QCoreApplication::translate(context, text, nullptr, -1);
        }
        // The table's entries keep their places while others are added; only emptying it frees them.
        recent = Recent{context, text, &label};
        return label.translated;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange && watched == parent()) {
            m_recent.fill(Recent{});
            m_labels.clear();
        }
        return false;
    }

private:
    struct Label {
        QByteArray context;
        QByteArray text;
        QString translated;
    };
    struct Recent {
        const char* context = nullptr;
        const char* text = nullptr;
        const Label* label = nullptr;
    };
    static constexpr int kRecentBits = 9;

    static bool Holds(const Label& label, const char* context, const char* text)
    {
        return !label.context.isNull() && std::strcmp(label.context.constData(), context) == 0
            && std::strcmp(label.text.constData(), text) == 0;
    }
    static std::size_t RecentSlot(const char* context, const char* text)
    {
        const std::uint64_t mixed =
            (std::uint64_t(quintptr(text)) ^ (std::uint64_t(quintptr(context)) << 1)) * 0x9E3779B97F4A7C15ull;
        return std::size_t(mixed >> (64 - kRecentBits));
    }

    static thread_local LabelTranslations* t_table;
    QHash<QPair<quintptr, quintptr>, Label> m_labels;
    std::array<Recent, std::size_t(1) << kRecentBits> m_recent{};
};

thread_local LabelTranslations* LabelTranslations::t_table = nullptr;

} // namespace

QString RowContext::Translate(const char* text) const
{
    if (context && text)
        if (LabelTranslations* table = LabelTranslations::OfThisThread())
            return table->Translate(context, text);
    return QCoreApplication::translate(context, text, nullptr, -1);
}

bool RowCondition::Holds(const RowContext& context) const
{
    if (context.layerType >= 0 && (layerTypes & (1u << context.layerType)) == 0)
        return false;
    if (video >= 0 && context.video != (video != 0))
        return false;
    if (audio >= 0 && context.audio != (audio != 0))
        return false;
    if (context.assetType >= 0 && (assetTypes & (1u << context.assetType)) == 0)
        return false;
    // A condition on the asset type holds only for an asset that is known.
    if (context.assetType < 0 && assetTypes != 0xFFFFFFFFu)
        return false;
    return true;
}

std::shared_ptr<TreeItem> MakeGroup(const RowContext& context, const char* label, int dataType, int flags,
                                    const char* suffix)
{
    auto group = TreeItem::CreateGroupItem(context.Translate(label), dataType, flags);
    group->SetOwnerID(context.id);
    // Written once into a string of its final size: every clip and layer makes several groups.
    const std::size_t suffixSize = std::strlen(suffix);
    std::string key;
    key.reserve(context.idText.size() + suffixSize);
    key.append(context.idText).append(suffix, suffixSize);
    group->SetGroupKey(key);
    group->SetKey(std::move(key));
    return group;
}

namespace {

/// How many rows of `table` from `from` on land at `level` before the table leaves the group they
/// go into (the first entry at a lower level), so that a container takes room for its rows once.
std::size_t RowsAtLevel(const RowContext& context, const std::vector<RowEntry>& table, std::size_t from, int level)
{
    std::size_t count = 0;
    for (std::size_t at = from; at < table.size() && table[at].level >= level; ++at)
        if (table[at].level == level && table[at].when.Holds(context))
            ++count;
    return count;
}

} // namespace

void AppendRows(const std::shared_ptr<TreeItem>& container, const RowContext& context,
                const std::vector<RowEntry>& table)
{
    // A container that already has rows grows as it would (tables appended one after another
    // into one container would otherwise each copy its list once more).
    if (container->ChildCount() == 0)
        container->ReserveChildren(RowsAtLevel(context, table, 0, 0));
    // containers[n] takes the rows of level n; previous[n] is the last row built at level n. The
    // rows are held by the rows they are appended to, so the levels point at them without
    // counting, and a table's few levels fit without an allocation.
    boost::container::small_vector<TreeItem*, 8> containers{container.get()};
    boost::container::small_vector<TreeItem*, 8> previous{nullptr};
    for (std::size_t at = 0; at < table.size(); ++at) {
        const RowEntry& entry = table[at];
        if (entry.level < 0 || entry.level >= static_cast<int>(containers.size()))
            throw std::logic_error("A row table places a row below a group it does not have");
        // The rows of a group left out are left out with it.
        if (!containers[entry.level])
            continue;
        if (!entry.when.Holds(context)) {
            if (entry.kind == RowEntry::Group) {
                containers.resize(entry.level + 1);
                previous.resize(entry.level + 1);
                containers.push_back(nullptr);
                previous.push_back(nullptr);
            }
            continue;
        }
        std::shared_ptr<TreeItem> row;
        switch (entry.kind) {
        case RowEntry::Group: row = MakeGroup(context, entry.label, entry.code, entry.flags, entry.key); break;
        case RowEntry::Field:
            row = TreeItem::CreateFieldItem(context.id, context.Translate(entry.label), entry.code,
                                            entry.editor(context, entry.key), entry.flags);
            break;
        case RowEntry::Property:
            row = TreeItem::CreatePropertyItem(context.id, context.Translate(entry.label), entry.key,
                                               entry.editor(context, entry.key), entry.flags);
            break;
        }
        TreeItem* parent = containers[entry.level];
        if (entry.link == RowEntry::LinkContainer)
            parent->LinkItem(row);
        else if (entry.link == RowEntry::LinkPrevious && previous[entry.level])
            previous[entry.level]->LinkItem(row);
        TreeItem* const built = row.get();
        if (entry.kind == RowEntry::Group)
            built->ReserveChildren(RowsAtLevel(context, table, at + 1, entry.level + 1));
        parent->AppendChild(std::move(row));
        previous[entry.level] = built;
        // Rows below a level forget the groups they were built into.
        containers.resize(entry.level + 1);
        previous.resize(entry.level + 1);
        if (entry.kind == RowEntry::Group) {
            containers.push_back(built);
            previous.push_back(nullptr);
        }
    }
}

std::shared_ptr<TreeItem> TableGroup(const RowContext& context, const char* label, int dataType, int flags,
                                     const char* suffix, const std::vector<RowEntry>& table)
{
    auto group = MakeGroup(context, label, dataType, flags, suffix);
    AppendRows(group, context, table);
    return group;
}

RowContext LayerRowContext(const std::shared_ptr<ledra::AbstractLayer>& layer, const char* translationContext)
{
    RowContext rows(layer->ID(), layer->Properties().get(), translationContext);
    rows.layerType = layer->Type();
    return rows;
}

namespace {

const ledra::PropertyManager& Manager(const RowContext& context)
{
    if (!context.properties)
        throw std::logic_error("A row table reads a range of an object without properties");
    return *context.properties;
}

} // namespace

boost::any NoEditor(const RowContext&, const char*) { return {}; }
boost::any BooleanDescriptor(const RowContext&, const char*) { return kivo::BooleanEditor{}; }
boost::any OrientationDescriptor(const RowContext&, const char*) { return kivo::OrientationEditor{}; }
boost::any Matrix4x4Descriptor(const RowContext&, const char*) { return kivo::Matrix4x4Editor{}; }

boost::any PercentDescriptor(const RowContext& context, const char* key)
{
    return PropertyGroupFactory::MakeFloatEditor(Manager(context).Range(key), QString(), QStringLiteral("%"));
}

boost::any PlainFloatDescriptor(const RowContext& context, const char* key)
{
    return PropertyGroupFactory::MakeFloatEditor(Manager(context).Range(key), QString(), QString());
}

boost::any PixelsDescriptor(const RowContext& context, const char* key)
{
    return PropertyGroupFactory::MakeFloatEditor(Manager(context).Range(key), QString(), context.Translate("px"));
}

boost::any SecondsDescriptor(const RowContext& context, const char* key)
{
    return PropertyGroupFactory::MakeFloatEditor(Manager(context).Range(key), QString(), context.Translate("s"));
}

boost::any DegreesDescriptor(const RowContext& context, const char* key)
{
    return PropertyGroupFactory::MakeFloatEditor(Manager(context).Range(key), QString(), QString(QChar(0x00B0)));
}

boost::any IntegerDescriptor(const RowContext& context, const char* key)
{
    return PropertyGroupFactory::MakeIntegerEditor(Manager(context).Range(key), QString(), QString());
}

boost::any UnsignedDescriptor(const RowContext& context, const char* key)
{
    return PropertyGroupFactory::MakeUnsignedIntegerEditor(Manager(context).Range(key), QString(), QString());
}

boost::any UnsignedPercentDescriptor(const RowContext& context, const char* key)
{
    return PropertyGroupFactory::MakeUnsignedIntegerEditor(Manager(context).Range(key), QString(), QStringLiteral("%"));
}

boost::any AngleDescriptor(const RowContext& context, const char* key)
{
    return PropertyGroupFactory::MakeAngleEditor(Manager(context).Range(key));
}

boost::any Point2DDescriptor(const RowContext& context, const char* key)
{
    return PropertyGroupFactory::MakePoint2DEditor(Manager(context).Range(key));
}

boost::any Point3DDescriptor(const RowContext& context, const char* key)
{
    return PropertyGroupFactory::MakePoint3DEditor(Manager(context).Range(key));
}

boost::any Scale3DDescriptor(const RowContext&, const char*) { return kivo::Scale3DLinkedEditor("scaleLinked", true); }
boost::any Scale2DDescriptor(const RowContext&, const char*) { return kivo::Scale3DLinkedEditor("scaleLinked", false); }
boost::any ColorDescriptor(const RowContext&, const char*) { return kivo::ColorEditor{}; }

boost::any EveryLayerDescriptor(const RowContext&, const char*)
{
    static const std::set<int32_t> types = {0, 1, 2, 3, 4, 5, 6, 7};
    static const std::set<int32_t> dimensions = {0, 1, 2};
    return LayerListEditor(types, dimensions);
}

boost::any PlaneLayerDescriptor(const RowContext&, const char*)
{
    static const std::set<int32_t> types = {0, 4, 6};
    static const std::set<int32_t> dimensions = {0, 1};
    return LayerListEditor(types, dimensions);
}

boost::any ChoiceOf(const RowContext& context, std::initializer_list<std::pair<const char*, int>> entries)
{
    kivo::IntegerListEditor list;
    for (const auto& entry : entries)
        list.entries.push_back({context.Translate(entry.first), entry.second});
    return list;
}

boost::any BlendDescriptor(const RowContext& context, const char*)
{
    return ChoiceOf(context,
                    {{QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "Normal"), 0},
                     {QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "Add"), 2},
                     {QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "Multiply"), 9}});
}

} // namespace kesp::ui::common
