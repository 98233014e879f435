#pragma once

#include "qvtl/QvID.h"

#include <QObject>

#include <memory>

class QWidget;

namespace kesp::ui::composition {

class CompositionModel;

/// The action collection of one composite shot's panel. While a panel has stored it in its
/// model, moves of objects select the moved object's layer.
class CompositionActions : public QObject {
    Q_OBJECT

public:
    /// The actions of the composite shot `compositionID`, a child of `parent`; std::bad_weak_ptr
    /// when the model has expired.
    static std::shared_ptr<CompositionActions> Create(const std::weak_ptr<CompositionModel>& model, QWidget* parent,
                                                      const qvtl::QvID& compositionID);
    ~CompositionActions() override;

    std::shared_ptr<CompositionModel> Model() const;
    const qvtl::QvID& CompositionID() const { return m_compositionID; }

private:
    CompositionActions(const std::weak_ptr<CompositionModel>& model, QWidget* parent, const qvtl::QvID& compositionID);

    std::weak_ptr<CompositionModel> m_model;
    qvtl::QvID m_compositionID;
};

} // namespace kesp::ui::composition
