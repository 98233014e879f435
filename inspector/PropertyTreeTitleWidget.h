#pragma once

#include "inspector/PropertyTreeWidget.h"

#include <QPointer>

class QLabel;
class QToolButton;

namespace kesp::ui::common {

/// The name cell of a property row that can be animated or published: a keyframe toggle (or an
/// empty key mark when the property cannot be animated) before the name, and a published mark
/// after it.
class PropertyTreeTitleWidget : public PropertyTreeWidget {
    Q_OBJECT

public:
    /// Bits of the key-frame state word.
    enum KeyFrameState : unsigned {
        StateAnimated = 0x1,
        /// A keyframe lies at the current time (only with StateAnimated).
        StateKeyFrameHere = 0x2,
        StatePublished = 0x4,
    };

    PropertyTreeTitleWidget(const std::shared_ptr<TreeItem>& item, QWidget* parent = nullptr);
    ~PropertyTreeTitleWidget() override;

    /// Shows a key-frame state word.
    void SetKeyFrameState(unsigned state);

    /// The parts, for the tree and for tests; null when the row has no such part.
    QToolButton* KeyFrameButton() const;
    QLabel* KeyFrameVoidLabel() const;
    QLabel* PublishedLabel() const;

    /// The shared icons of the keyframe toggle, built on first use.
    static const QIcon& EmptyKeyIcon();
    static const QIcon& FullKeyIcon();

signals:
    /// The user switched animation of the row's property on or off.
    void SetPropertyIsAnimated(bool isAnimated);

private:
    void OnToggled(bool checked);

    QPointer<QToolButton> m_keyFrameButton;
    QPointer<QLabel> m_keyFrameVoidLabel;
    QPointer<QLabel> m_publishedLabel;
};

} // namespace kesp::ui::common
