/*
 * Tests how pending OpenGL errors become QvGLexception and how a machine-wide registry value
 * switches that checking. The switch tests point the machine hive at a temporary folder, clear the
 * override, write the value and ask from a fresh thread, because a thread keeps the first value it
 * reads. The driver tests raise a real error and see which call reports it: CheckGLError with
 * checking on, the next allocation with it off. The switch outlives a single test, so tests that
 * change it leave it on.
 */
#include <GL/glew.h>

#include "support/GLTestContext.h"
#include "support/TempFolder.h"

#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvGLexception.h"
#include "qvtl/gl/QvRenderBuffer.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexBufferObject.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace qvtl::gl;
using kesp::platform::RegistryHive;
using kesp::platform::RegistryHives;
using kesp::platform::RegistryKey;
using kesp::platform::RegistryStatus;

namespace {

struct ErrorRow {
    unsigned int error;
    int code;
    const char* message;
};

// Input values with the exception code and text expected for them. Known values keep their own
// number, so 0x500 comes back as 1280, while 0x507 and 0x1234 fall back to 1282, the code of
// GL_INVALID_OPERATION, and only the message tells those cases apart.
const ErrorRow kErrorRows[] = {
    {0x500, 1280,
     "GL_INVALID_ENUM - An unacceptable value is specified for an enumerated argument. \nThe offending command is "
     "ignored and has no other side effect than to set the error flag."},
    {0x501, 1281,
     "GL_INVALID_VALUE - A numeric argument is out of range.\nThe offending command is ignored and has no other side "
     "effect than to set the error flag."},
    {0x502, 1282,
     "GL_INVALID_OPERATION - The specified operation is not allowed in the current state.\nThe offending command is "
     "ignored and has no other side effect than to set the error flag."},
    {0x503, 1283,
     "GL_STACK_OVERFLOW - This command would cause a stack overflow.\nThe offending command is ignored and has no "
     "other "
     "side effect than to set the error flag."},
    {0x504, 1284,
     "GL_STACK_UNDERFLOW - This command would cause a stack underflow.\nThe offending command is ignored and has no "
     "other side effect than to set the error flag."},
    {0x505, 1285,
     "GL_OUT_OF_MEMORY - There is not enough memory left to execute the command.\nThe state of the GL is undefined, "
     "except for the state of the error flags, after this error is recorded."},
    {0x506, 1286, "GL_INVALID_FRAMEBUFFER_OPERATION"},
    {0x507, 1282, "An unknown OpenGL error occurred."},
    {0x1234, 1282, "An unknown OpenGL error occurred."},
};

// A real GL_INVALID_ENUM left pending in the driver.
void CauseInvalidEnum() { glEnable(0xFFFF); }

// The machine hive of the registry stand-in in a temporary folder, writable by the test.
class MachineHive {
public:
    MachineHive()
    {
        RegistryHives::SetMachineFolder(m_folder.Path());
        RegistryHives::SetElevatedOverride(1);
    }
    // The body runs before m_folder is destroyed, so the hive no longer points at the folder when
    // it goes. Checking is forced back on because WithChecksOnTheFailingCallThrows expects an
    // exception without setting the switch itself.
    ~MachineHive()
    {
        RegistryHives::SetElevatedOverride(-1);
        RegistryHives::SetMachineFolder(QString());
        SetRuntimeErrorChecking(true);
    }
    // A failed ASSERT leaves only this function, not the calling test. Tests write more than once
    // to the same key, so Create must also return Ok for a key that exists.
    void Write(const QString& value)
    {
        RegistryKey key;
        ASSERT_EQ(key.Create(RegistryHive::LocalMachine, "SOFTWARE\\Tessaro\\KtGLInfo"), RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("RuntimeCheckErrors", value), RegistryStatus::Ok);
    }

private:
    zdtest::TempFolder m_folder;
};

bool ChecksOnInNewThread()
{
    bool on = false;
    // The join makes the thread's write to the captured variable visible before it is returned.
    std::thread([&] { on = RuntimeErrorChecking(); }).join();
    return on;
}

} // namespace

TEST(GLErrorCheck, EachErrorValueThrowsItsMessageAndCode)
{
    for (const ErrorRow& row : kErrorRows) {
        SCOPED_TRACE(row.error);
        try {
            ThrowGLErrorFor(row.error);
            ADD_FAILURE() << "no exception";
        } catch (const QvGLexception& e) {
            EXPECT_EQ(e.ErrorCode(), row.code);
            EXPECT_STREQ(e.what(), row.message);
            const QvGLexception copy(e);
            EXPECT_STREQ(copy.what(), row.message);
        }
    }
    EXPECT_NO_THROW(ThrowGLErrorFor(0));
}

TEST(GLErrorCheck, MachineSwitchIsOnOnlyForExactlyOne)
{
    MachineHive hive;
    // An override left by SetRuntimeErrorChecking, as in MachineHive's destructor, would otherwise
    // answer in place of the registry.
    ClearRuntimeErrorCheckingOverride();
    EXPECT_FALSE(ChecksOnInNewThread()) << "no key";
    const struct {
        const char* value;
        bool on;
    } rows[] = {{"1", true}, {"2", false}, {"0", false}, {"one", false}, {"", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        hive.Write(row.value);
        EXPECT_EQ(ChecksOnInNewThread(), row.on);
    }
}

TEST(GLErrorCheck, EachThreadReadsTheSwitchOnce)
{
    MachineHive hive;
    ClearRuntimeErrorCheckingOverride();
    hive.Write("1");
    bool first = false;
    bool afterChange = false;
    bool changed = false;
    std::mutex mutex;
    std::condition_variable cv;
    std::thread reader([&] {
        first = RuntimeErrorChecking();
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a notification sent before the wait begins, since changed is then
        // already true. The hive is written before changed is set, so the second read comes after
        // the new value is in place.
        cv.wait(lock, [&] { return changed; });
        afterChange = RuntimeErrorChecking();
    });
    // Wait until the reader has read the value, then change it under the reader's feet.
    for (int i = 0; i < 1000 && !first; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    hive.Write("2");
    {
        std::lock_guard<std::mutex> lock(mutex);
        changed = true;
    }
    cv.notify_all();
    reader.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(afterChange) << "the first thread keeps what it read";
    EXPECT_FALSE(ChecksOnInNewThread()) << "a second thread reads the new value";
}

TEST(GLErrorCheck, WithChecksOnTheFailingCallThrows)
{
    zdtest::SharedGLContext();
    CauseInvalidEnum();
    try {
        CheckGLError();
        ADD_FAILURE() << "no exception";
    } catch (const QvGLexception& e) {
        EXPECT_EQ(e.ErrorCode(), 1280);
    }
    // glGetError returns and clears the flag, so GL_NO_ERROR here shows that CheckGLError already
    // took the error out of the driver.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GLErrorCheck, WithChecksOffAnEarlierErrorSurfacesAtTheNextAllocation)
{
    zdtest::SharedGLContext();
    const std::function<void()> allocations[] = {
        [] { QvTexture texture(GL_TEXTURE_2D, GL_RGBA8, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE); },
        [] { QvRenderBuffer buffer(QvAntialiasingMode::MSAA4x, GL_RGBA8, 4, 4); },
        [] { QvVertexBufferObject buffer(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW); },
    };
    for (const auto& allocate : allocations) {
        SetRuntimeErrorChecking(false);
        CauseInvalidEnum();
        // With checking off this must leave the flag pending; if it consumed the error, the
        // allocation below would have nothing to report.
        EXPECT_NO_THROW(CheckGLError());
        try {
            allocate();
            ADD_FAILURE() << "no exception";
        } catch (const QvGLexception& e) {
            EXPECT_EQ(e.ErrorCode(), 1280);
            // Searching backwards from position 0 can match only at the beginning, so this is a
            // prefix test.
            EXPECT_EQ(std::string(e.what()).rfind("GL_INVALID_ENUM", 0), 0u);
        }
        SetRuntimeErrorChecking(true);
        EXPECT_NO_THROW(CheckGLError());
    }
}
