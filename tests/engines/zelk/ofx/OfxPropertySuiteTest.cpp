// The property suite as a plug-in calls it: through the suite's table and raw handles.
#include "engines/zelk/ofx/OfxHostSuites.h"
#include "engines/zelk/ofx/OfxPropertySet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

using kesp::zelk::ofx::OfxHostSuites;
using kesp::zelk::ofx::OfxPropertySet;

namespace {

// Gets the table as a plug-in does, as an untyped pointer cast to the version 1 struct. The
// pointer is dereferenced at once, so callers depend on version 1 being served.
const OfxPropertySuiteV1& Suite()
{
    return *static_cast<const OfxPropertySuiteV1*>(OfxHostSuites::FetchSuite(kOfxPropertySuite, 1));
}

// None of the names is declared beforehand: the first set creates the property and fixes its type.
// Setting "s" at index 0 and then 1 grows it to dimension 2, while the N form gives "d" its three
// values in one call.
TEST(OfxPropertySuite, SetsAndGetsEachTypeAtItsIndices)
{
    OfxPropertySet set;
    const OfxPropertySetHandle h = set.Handle();
    const auto& p = Suite();
    EXPECT_EQ(p.propSetString(h, "s", 0, "zero"), kOfxStatOK);
    EXPECT_EQ(p.propSetString(h, "s", 1, "one"), kOfxStatOK);
    const double doubles[3] = {1.5, -2.0, 1e10};
    EXPECT_EQ(p.propSetDoubleN(h, "d", 3, doubles), kOfxStatOK);
    EXPECT_EQ(p.propSetInt(h, "i", 0, 42), kOfxStatOK);
    int target = 0;
    EXPECT_EQ(p.propSetPointer(h, "p", 0, &target), kOfxStatOK);

    // The getter hands back a pointer to text held elsewhere; the test neither supplies a buffer
    // nor frees the result.
    char* text = nullptr;
    ASSERT_EQ(p.propGetString(h, "s", 1, &text), kOfxStatOK);
    EXPECT_STREQ(text, "one");
    double read[3] = {};
    ASSERT_EQ(p.propGetDoubleN(h, "d", 3, read), kOfxStatOK);
    EXPECT_EQ(read[2], 1e10);
    int value = 0;
    ASSERT_EQ(p.propGetInt(h, "i", 0, &value), kOfxStatOK);
    EXPECT_EQ(value, 42);
    void* pointer = nullptr;
    ASSERT_EQ(p.propGetPointer(h, "p", 0, &pointer), kOfxStatOK);
    EXPECT_EQ(pointer, &target);
    int count = 0;
    ASSERT_EQ(p.propGetDimension(h, "s", &count), kOfxStatOK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(p.propGetDimension(h, "d", &count), kOfxStatOK);
    EXPECT_EQ(count, 3);
}

// Each wrong call is refused with the code the standard gives it, and nothing is written.
TEST(OfxPropertySuite, RefusesUnknownNamesBadIndicesWrongTypesAndBadHandles)
{
    OfxPropertySet set;
    // Declaring gives "i" its integer type, its single value and the default that the reset at the
    // end returns to.
    set.DeclareInt("i", {7});
    const OfxPropertySetHandle h = set.Handle();
    const auto& p = Suite();
    int value = -1;
    double number = -1;
    struct Row {
        const char* what;
        OfxStatus got;
        OfxStatus expected;
    };
    // The calls run in row order while this array is being filled, so all of them are over before
    // the first status is compared. They share `value` as their output, and its -1 must survive
    // them. Index 1 << 30 has to be refused rather than grown to, and the stray handle is the
    // address of a plain int, so it must be recognised as foreign and not be used as a property
    // set.
    const Row rows[] = {
        {"unknown property", p.propGetInt(h, "missing", 0, &value), kOfxStatErrUnknown},
        {"index past the end", p.propGetInt(h, "i", 1, &value), kOfxStatErrBadIndex},
        {"negative index", p.propGetInt(h, "i", -1, &value), kOfxStatErrBadIndex},
        {"negative set index", p.propSetInt(h, "i", -1, 3), kOfxStatErrBadIndex},
        {"wild set index", p.propSetInt(h, "i", 1 << 30, 3), kOfxStatErrBadIndex},
        {"wrong type", p.propGetDouble(h, "i", 0, &number), kOfxStatErrValue},
        {"set of the wrong type", p.propSetDouble(h, "i", 0, 2.0), kOfxStatErrValue},
        {"null result", p.propGetInt(h, "i", 0, nullptr), kOfxStatErrValue},
        {"dimension of unknown", p.propGetDimension(h, "missing", &value), kOfxStatErrUnknown},
        {"stray handle", p.propGetInt(reinterpret_cast<OfxPropertySetHandle>(&value), "i", 0, &value),
         kOfxStatErrBadHandle},
        {"null handle", p.propSetInt(nullptr, "i", 0, 1), kOfxStatErrBadHandle},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.got, row.expected) << row.what;
    EXPECT_EQ(value, -1);
    EXPECT_EQ(set.Int("i"), 7);
    EXPECT_EQ(set.Dimension("i"), 1);
    // A reset brings back what the host declared.
    EXPECT_EQ(p.propSetInt(h, "i", 0, 9), kOfxStatOK);
    EXPECT_EQ(p.propReset(h, "i"), kOfxStatOK);
    EXPECT_EQ(set.Int("i"), 7);
}

// The version has to match exactly: asking for 2 gives null and not the version 1 table. An
// unknown name and a null name also give null.
TEST(OfxHostSuites, ServesTheSevenSuitesInVersionOneOnly)
{
    for (const char* name : {kOfxPropertySuite, kOfxParameterSuite, kOfxImageEffectSuite, kOfxMemorySuite,
                             kOfxMultiThreadSuite, kOfxMessageSuite, kOfxInteractSuite}) {
        EXPECT_NE(OfxHostSuites::FetchSuite(name, 1), nullptr) << name;
        EXPECT_EQ(OfxHostSuites::FetchSuite(name, 2), nullptr) << name;
    }
    EXPECT_EQ(OfxHostSuites::FetchSuite("OfxTimeLineSuite", 1), nullptr);
    EXPECT_EQ(OfxHostSuites::FetchSuite(nullptr, 1), nullptr);
    // A plug-in sees only this struct. Its fetchSuite must lead to the same table as the direct
    // call, and its `host` member also serves as the property set handle from which the label is
    // read.
    OfxHost* host = OfxHostSuites::Host("Zavora Dazezov OFX Sandbox");
    EXPECT_EQ(host->fetchSuite(host->host, kOfxPropertySuite, 1), OfxHostSuites::FetchSuite(kOfxPropertySuite, 1));
    char* label = nullptr;
    ASSERT_EQ(Suite().propGetString(host->host, kOfxPropLabel, 0, &label), kOfxStatOK);
    EXPECT_STREQ(label, "Zavora Dazezov OFX Sandbox");
}

// Shared by all workers through the suite's void* argument. The counters are atomic because they
// are changed outside the lock, whereas `guarded` is a plain int on purpose: only the suite's
// mutex protects it. `suite` and `mutex` are set before the workers start and are only read by
// them.
struct Seen {
    std::atomic<int> calls{0};
    std::atomic<unsigned> indexMask{0};
    std::atomic<int> spawned{0};
    std::atomic<unsigned> max{0};
    const OfxMultiThreadSuiteV1* suite = nullptr;
    OfxMutexHandle mutex = nullptr;
    int guarded = 0;
};

TEST(OfxHostSuites, MultiThreadRunsEveryWorkerOnceAndItsMutexesExclude)
{
    const auto& threads =
        *static_cast<const OfxMultiThreadSuiteV1*>(OfxHostSuites::FetchSuite(kOfxMultiThreadSuite, 1));
    Seen seen;
    seen.suite = &threads;
    ASSERT_EQ(threads.mutexCreate(&seen.mutex, 0), kOfxStatOK);
    // The lambda captures nothing, since the suite takes a plain function pointer. The call must
    // return only after the last worker has ended, because the results are read, and the mutex
    // destroyed, straight afterwards.
    ASSERT_EQ(threads.multiThread(
                  [](unsigned index, unsigned max, void* argument) {
                      auto& seen = *static_cast<Seen*>(argument);
                      ++seen.calls;
                      // Each index sets its own bit, so indices 0 to 3 give 1 + 2 + 4 + 8 = 0xF. A
                      // repeated index would leave a bit clear even though `calls` still reached
                      // 4.
                      seen.indexMask |= 1u << index;
                      seen.max = max;
                      // 99 is no index of these four workers, so a call that leaves the variable
                      // untouched fails the comparison.
                      unsigned reported = 99;
                      seen.suite->multiThreadIndex(&reported);
                      EXPECT_EQ(reported, index);
                      if (seen.suite->multiThreadIsSpawnedThread())
                          ++seen.spawned;
                      // Four workers adding 10000 each make 40000; increments lost through a lock
                      // that does not exclude would leave the total lower.
                      for (int i = 0; i < 10000; ++i) {
                          seen.suite->mutexLock(seen.mutex);
                          ++seen.guarded;
                          seen.suite->mutexUnLock(seen.mutex);
                      }
                  },
                  4, &seen),
              kOfxStatOK);
    EXPECT_EQ(seen.calls, 4);
    EXPECT_EQ(seen.indexMask, 0xFu);
    EXPECT_EQ(seen.max, 4u);
    EXPECT_EQ(seen.spawned, 3) << "worker 0 runs on the calling thread";
    EXPECT_EQ(seen.guarded, 40000);
    EXPECT_EQ(threads.mutexDestroy(seen.mutex), kOfxStatOK);
    EXPECT_EQ(threads.mutexLock(seen.mutex), kOfxStatErrBadHandle) << "a destroyed mutex is refused";
    unsigned cpus = 0;
    ASSERT_EQ(threads.multiThreadNumCPUs(&cpus), kOfxStatOK);
    EXPECT_GE(cpus, 1u);
}

TEST(OfxHostSuites, MessagesGoToTheSink)
{
    std::vector<std::string> lines;
    // The sink holds a reference to the local `lines`, so it has to be removed before the test
    // ends. The check in between is an EXPECT, which carries on after a failure and so still
    // reaches the removal.
    OfxHostSuites::SetMessageSink([&](const std::string& line) { lines.push_back(line); });
    const auto& messages = *static_cast<const OfxMessageSuiteV1*>(OfxHostSuites::FetchSuite(kOfxMessageSuite, 1));
    EXPECT_EQ(messages.message(nullptr, kOfxMessageError, "id", "radius %d too big", 60), kOfxStatOK);
    OfxHostSuites::SetMessageSink(nullptr);
    // The line is built as the message type, the id and the formatted text, with 60 put in place
    // of %d.
    EXPECT_EQ(lines, std::vector<std::string>{"OfxMessageError id: radius 60 too big"});
}

} // namespace
