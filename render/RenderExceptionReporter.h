#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <new>

namespace qvtl::gl {
class QvGLexception;
}
namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui::viewer {

class GlarnThread;

/// Tells the user about the two render failures the render thread cannot get over: an OpenGL
/// error and running out of memory. Video memory running out (GL error 1285) and main memory
/// running out are warnings and the editor goes on; any other OpenGL error offers to save the
/// project and then ends the application. GUI thread only; one box per report, in the order
/// the render thread reported them.
class RenderExceptionReporter : public QObject {
    Q_OBJECT

public:
    explicit RenderExceptionReporter(std::weak_ptr<common::KespDocument> document);
    ~RenderExceptionReporter() override;

    /// Connects the render thread object's two error signals to the slots.
    void Connect(GlarnThread& thread);

    /// What ends the application after the critical box. The default switches rendering off
    /// and quits the application's event loop with exit code 1, so it ends through the
    /// orderly teardown.
    using EndFunction = std::function<void()>;
    void SetEndFunction(EndFunction end);
    static void EndApplication(const std::weak_ptr<common::KespDocument>& document);

    /// Offers to save the document's project before the application ends, its boxes owned by
    /// `parent`; the editor's window installs its save dialog. Without one the critical box only
    /// says that the application must exit.
    using SaveFunction = std::function<void(const std::shared_ptr<common::KespDocument>& document, QWidget* parent)>;
    void SetSaveFunction(SaveFunction save);

    /// Shows the out-of-memory message, owned by `parent`; the editor's window installs its own.
    /// Without one an error box with an OK button shows the text.
    using MessageFunction = std::function<void(QWidget* parent, const QString& text)>;
    void SetOutOfMemoryFunction(MessageFunction show);

signals:
    /// Emitted first by each slot, before its box shows.
    void WillShowMessage();

public slots:
    void OnRenderException(const qvtl::gl::QvGLexception& exception);
    void OnBadAllocException(const std::bad_alloc& exception);

private:
    std::weak_ptr<common::KespDocument> m_document;
    EndFunction m_end;
    SaveFunction m_save;
    MessageFunction m_outOfMemory;
};

} // namespace kesp::ui::viewer
