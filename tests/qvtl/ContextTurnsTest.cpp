// Turns between the threads that draw with OpenGL: which renderers need them, what a turn
// excludes, that the GUI thread's paints of OpenGL widgets wait for another thread's turn, and two
// contexts drawing on two threads at once, in turns, in a child process whose freed memory is
// filled (where a read of freed memory by the driver ends the child).

#include <GL/glew.h>

#include "support/GLTestContext.h"
#include "support/ThisProgram.h"

#include "qvtl/gl/QvContextTurns.h"

#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using qvtl::gl::QvContextTurns;

namespace {

/// Waits (without the event loop) up to five seconds for `done`.
bool Eventually(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// A thread that takes a turn when asked, holds it until told to let go, and says what it holds.
class TurnTaker {
public:
    TurnTaker()
        : m_thread([this] {
            while (!m_take.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            {
                QvContextTurns::Turn turn;
                m_holding.store(true);
                while (!m_letGo.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                m_released.store(true);
            }
            m_holding.store(false);
        })
    {
    }
    ~TurnTaker()
    {
        m_take.store(true);
        m_letGo.store(true);
        m_thread.join();
    }
    void Take() { m_take.store(true); }
    void LetGo() { m_letGo.store(true); }
    bool Holding() const { return m_holding.load(); }
    /// True from just before the turn ends.
    bool Released() const { return m_released.load(); }

private:
    std::atomic<bool> m_take{false};
    std::atomic<bool> m_letGo{false};
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
out vec2 uv;
void main()
{
    uv = position * 0.5 + 0.5;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

const char* const kFragment = R"(#version 330 core
in vec2 uv;
uniform sampler2D image;
out vec4 colour;
void main() { colour = texture(image, uv) * 0.5 + vec4(0.25); }
)";

/// What one context needs to draw a textured quad, made in that context.
struct QuadDrawer {
    QuadDrawer()
    {
        const auto compile = [](GLenum kind, const char* source) {
            const GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            return shader;
        };
        const GLuint vertex = compile(GL_VERTEX_SHADER, kVertex);
        const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragment);
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &buffer);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ~QuadDrawer()
    {
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteProgram(program);
    }
    void Draw(GLuint texture) const
    {
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(vertexArray);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
    }
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint buffer = 0;
};

GLuint MakeTexture(int size)
{
    std::vector<unsigned char> texels(std::size_t(size) * size * 4);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<unsigned char>(i * 7);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

/// An OpenGL widget that draws a textured quad and asks for its next paint at once; it notes
/// the turns its paints hold.
class Painter : public QOpenGLWidget {
public:
    std::function<void()> onPaint;
    int paints = 0;
    int paintsOutsideTurns = 0;
    bool keepPainting = false;

protected:
    void initializeGL() override
    {
        drawer = std::make_unique<QuadDrawer>();
        texture = MakeTexture(64);
    }
    void paintGL() override
    {
        ++paints;
        paintsOutsideTurns += QvContextTurns::HeldByThisThread() == 0;
        if (onPaint)
            onPaint();
        drawer->Draw(texture);
        if (keepPainting)
            update();
    }

private:
    std::unique_ptr<QuadDrawer> drawer;
    GLuint texture = 0;
};

} // namespace

TEST(ContextTurns, OnlyMesasSoftwareRasterizersNeedTurns)
{
    const struct {
        const char* renderer;
        bool needs;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.7, DRM 3.49, 6.1.0-18-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1660/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QvContextTurns::NeedsTurns(c.renderer), c.needs) << c.renderer;
}

TEST(ContextTurns, ATurnKeepsOtherThreadsOutNestsAndIsLetGoOfWhilePaused)
{
    QvContextTurns::TurnOn();
    ASSERT_EQ(QvContextTurns::HeldByThisThread(), 0);
    TurnTaker other;
    {
        QvContextTurns::Turn outer;
        {
            QvContextTurns::Turn inner;
            EXPECT_EQ(QvContextTurns::HeldByThisThread(), 2);
        }
        EXPECT_EQ(QvContextTurns::HeldByThisThread(), 1);
        other.Take();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(other.Holding()) << "another thread drew during this thread's turn";
        {
            // A pause lets the other thread in, and ends only when it has let go.
            QvContextTurns::Pause pause;
            EXPECT_EQ(QvContextTurns::HeldByThisThread(), 0);
            EXPECT_TRUE(Eventually([&] { return other.Holding(); }));
            other.LetGo();
        }
        EXPECT_TRUE(other.Released());
        EXPECT_EQ(QvContextTurns::HeldByThisThread(), 1);
    }
    EXPECT_EQ(QvContextTurns::HeldByThisThread(), 0);
    // A pause without a turn holds nothing before or after.
    {
        QvContextTurns::Pause pause;
        EXPECT_EQ(QvContextTurns::HeldByThisThread(), 0);
    }
    EXPECT_EQ(QvContextTurns::HeldByThisThread(), 0);
}

TEST(ContextTurns, RepaintsOfAnOpenGLWidgetWaitForAnotherThreadsTurn)
{
    zdtest::SharedGLContext();
    QvContextTurns::TurnOn();
    QvContextTurns::WatchApplicationEvents();
    Painter painter;
    painter.resize(160, 120);
    painter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painter));
    ASSERT_TRUE(QTest::qWaitFor([&] { return painter.paints > 0; }, 10000));
    EXPECT_EQ(painter.paintsOutsideTurns, 0);

    // Both ways a paint comes: an immediate repaint and an update through the event loop.
    for (const bool immediate : {true, false}) {
        SCOPED_TRACE(immediate ? "repaint" : "update");
        TurnTaker other;
        other.Take();
        ASSERT_TRUE(Eventually([&] { return other.Holding(); }));
        bool paintedDuringTheTurn = false;
        bool painted = false;
        painter.onPaint = [&] {
            painted = true;
            paintedDuringTheTurn = paintedDuringTheTurn || !other.Released();
        };
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other.LetGo();
        });
        if (immediate)
            painter.repaint();
        else
            painter.update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return painted; }, 10000));
        letGo.join();
        painter.onPaint = nullptr;
        EXPECT_FALSE(paintedDuringTheTurn);
        EXPECT_EQ(painter.paintsOutsideTurns, 0);
    }
}

TEST(ContextTurns, DISABLED_ChildDrawsInTwoContextsAtOnce)
{
    auto shared = zdtest::SharedGLContext();
    // As the editor decides: the renderer says whether the threads take turns.
    QvContextTurns::UseForRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    QvContextTurns::WatchApplicationEvents();

    // The GUI thread paints a widget and composes the window without pause.
    Painter painter;
    painter.keepPainting = true;
    painter.resize(320, 240);
    painter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painter));

    // A second thread draws, as the render thread does, in a context of its own that shares the
    // GUI's objects: a textured quad into a texture of a frame buffer, then a copy of that
    // frame buffer into another texture; each batch in one turn.
    auto* context = new QOpenGLContext;
    context->setFormat(shared->Context()->format());
    context->setShareContext(shared->Context());
    ASSERT_TRUE(context->create());
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    std::atomic<bool> stop{false};
    std::atomic<int> batches{0};
    QThread worker;
    context->moveToThread(&worker);
    QObject::connect(&worker, &QThread::started, [&] {
        context->makeCurrent(&surface);
        {
            QuadDrawer drawer;
            constexpr int kSize = 256;
            const GLuint source = MakeTexture(kSize);
            const GLuint canvas = MakeTexture(kSize);
            const GLuint copy = MakeTexture(kSize);
            GLuint frameBuffer = 0;
            glGenFramebuffers(1, &frameBuffer);
            while (!stop.load()) {
                QvContextTurns::Turn turn;
                glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, canvas, 0);
                glViewport(0, 0, kSize, kSize);
                for (int i = 0; i < 8; ++i) {
                    drawer.Draw(source);
                    glActiveTexture(GL_TEXTURE1);
                    glBindTexture(GL_TEXTURE_2D, copy);
                    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kSize, kSize);
                    glBindTexture(GL_TEXTURE_2D, 0);
                    glActiveTexture(GL_TEXTURE0);
                }
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glFlush();
                ++batches;
            }
            glFinish();
            glDeleteFramebuffers(1, &frameBuffer);
            const GLuint textures[] = {source, canvas, copy};
            glDeleteTextures(3, textures);
        }
        context->doneCurrent();
        context->moveToThread(QCoreApplication::instance()->thread());
        worker.quit();
    });
    worker.start();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 4000)
        QTest::qWait(50);
    stop.store(true);
    worker.wait();
    delete context;
    painter.keepPainting = false;
    std::printf("drawn: %d batches, %d paints\n", batches.load(), painter.paints);
    std::fflush(stdout);
    EXPECT_GT(batches.load(), 10);
    EXPECT_GT(painter.paints, 10);
}

TEST(ContextTurns, TwoContextsDrawingAtOnceOnTwoThreadsReadNoFreedMemory)
{
    // Freed memory is filled with a pattern in the child, so that a read of it by the driver ends
    // the child at once instead of now and then.
    QProcess child;
    ASSERT_TRUE(zdtest::StartThisProgram(child, QStringLiteral("ContextTurns.DISABLED_ChildDrawsInTwoContextsAtOnce"),
                                         QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165")));
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("drawn: ")) << output.toStdString();
}
