#pragma once

#include <QAbstractListModel>
#include <QComboBox>

#include <cstdint>
#include <memory>

namespace kesp::pyxa {
class Pyxa;
} // namespace kesp::pyxa

namespace kesp::ui::common {

/// The textures installed with the particle engine, live: mode 0 lists the particle sprites,
/// mode 1 the muzzle flashes. Row r carries r as its user-role value; an empty list shows one
/// "None" row of value -10; without an engine there are no rows. Any other mode makes the
/// list operations throw std::runtime_error "invalid source texture mode set on proxy".
class TextureModel : public QAbstractListModel {
    Q_OBJECT

public:
    /// The user-role value of the "None" row.
    static constexpr int NoTexture = -10;

    explicit TextureModel(QObject* parent = nullptr);

    int Mode() const { return m_mode; }
    const std::shared_ptr<pyxa::Pyxa>& Engine() const { return m_engine; }
    /// Both reset the model.
    void SetMode(int mode);
    void SetEngine(std::shared_ptr<pyxa::Pyxa> engine);
    /// Whether the current mode's texture list is empty; true without an engine.
    bool IsListEmpty() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int m_mode = 0;
    std::shared_ptr<pyxa::Pyxa> m_engine;
};

/// The row editor of a property that picks one of the particle engine's textures; the value is
/// the chosen entry's user-role integer. Programmatic changes never emit `ValueChanged`.
class TextureComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TextureComboBox(QWidget* parent = nullptr);
    ~TextureComboBox() override;

    /// The current entry's user-role value; 0 without one.
    int CurrentValue() const;
    /// 0 particle textures, 1 muzzle flashes; keeps the value when the other list has it.
    void SetSourceMode(int mode);
    void SetParticleEngine(std::shared_ptr<pyxa::Pyxa> engine);
    /// The text the closed combo shows, before it is elided.
    QString ShownText() const;

signals:
    void ValueChanged(int32_t value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnCurrentIndexChanged(int index);

    TextureModel* m_model;
};

} // namespace kesp::ui::common
