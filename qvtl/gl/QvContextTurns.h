#pragma once

#include <string>

class QObject;

namespace qvtl::gl {

/// Makes the threads that draw with OpenGL take turns, where the driver needs it.
///
/// Mesa's software rasterizer (llvmpipe) checks, on every texture bind, copy and read in any
/// context, the pending drawing of every other context of the process, without any exclusion
/// against the threads that draw in those contexts: while one thread binds or reads a texture,
/// another that draws at the same time frees the lists the first one walks, and the first reads
/// freed memory. With turns on, every stretch of OpenGL work (a job of the render thread, a paint,
/// a repaint of a window and its composition, a grab of a view on the GUI thread) holds one
/// process-wide lock, so that no two contexts draw at once; with turns off (any other driver)
/// the guards cost nothing.
///
/// The lock is recursive on one thread. A thread that waits for another that may need a turn
/// (a blocking call into the GUI thread, the GUI thread waiting for the render thread) lets go
/// of its turn while it waits (`Pause`).
class QvContextTurns {
public:
    /// True for a renderer (GL_RENDERER) whose contexts must take turns.
    static bool NeedsTurns(const std::string& renderer);
    /// Turns the turns on for such a renderer; once on, they stay on for the process.
    static void UseForRenderer(const std::string& renderer);
    /// Turns them on (tests; the program uses `UseForRenderer`).
    static void TurnOn();
    static bool On();
    /// Once turns are on, wraps the application's events that paint, repaint, expose, resize or
    /// show windows and OpenGL widgets (the GUI thread's OpenGL work, Qt's own composition of the
    /// window included) in a turn. Call on the GUI thread with the application made; once per
    /// application.
    static void WatchApplicationEvents();

    /// Holds a turn for its scope when turns are on (also when they came on meanwhile: it holds
    /// what it took).
    class Turn {
    public:
        Turn();
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        bool m_taken = false;
    };

    /// Lets go of every turn the calling thread holds for its scope and takes them back at its
    /// end; nothing when the thread holds none.
    class Pause {
    public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        int m_held = 0;
    };

    /// How many turns the calling thread holds (nested turns count each).
    static int HeldByThisThread();
};

} // namespace qvtl::gl
