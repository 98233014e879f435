#pragma once

#include <QColor>
#include <QString>

#include <memory>

namespace kesp::ui::common {

/// One of the sixteen colour labels that layers and clips refer to by index.
class ColorLabel {
public:
    ColorLabel(int index, const QString& name, const QColor& color)
        : m_index(index)
        , m_name(name)
        , m_color(color)
    {
    }

    /// 0 to 15: the label number layers and clips store.
    int Index() const { return m_index; }
    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    const QColor& Color() const { return m_color; }
    void SetColor(const QColor& color) { m_color = color; }

private:
    int m_index;
    QString m_name;
    QColor m_color;
};

using ColorLabelPtr = std::shared_ptr<ColorLabel>;
using ColorLabelWeakPtr = std::weak_ptr<ColorLabel>;

} // namespace kesp::ui::common
