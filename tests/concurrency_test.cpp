// Calls from several threads at once. Every declaration of the three libraries runs on 8 threads at
// the same time, each thread with a host of its own (the libraries loaded once, by the main thread's
// host) and objects of its own, in an order that differs per thread; every call must be clean and leave
// exactly what the same call left on one thread alone. Under ThreadSanitizer (the tsan tree) the
// libraries' shared state is watched too: the spare working block, the resolved services, the chosen
// kernels and the quoted-printable line length; and their first use, raced on freshly loaded copies.
#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/method_cases.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 3;
constexpr qzrtest::ArgumentShape kShapes[] = {qzrtest::ArgumentShape::Mixed, qzrtest::ArgumentShape::ExpandingTexts,
                                              qzrtest::ArgumentShape::LowDepthPictures};

TEST(ConcurrentCalls, EveryDeclarationOnEightThreadsLeavesWhatOneThreadLeaves) {
    testhost::SimHost host;
    for (std::string_view library : qzrtest::kDeliverables) {
        const testhost::LoadResult loaded = host.LoadPlugin(library);
        ASSERT_TRUE(loaded.clean) << library << ": " << loaded.report;
    }
    const std::vector<qzrtest::MethodCase> cases = qzrtest::RegisteredCases(host);
    ASSERT_FALSE(cases.empty());

    // Every declaration on each shape of arguments: growing outputs and redrawn pictures take other paths.
    std::vector<std::string> alone;
    for (qzrtest::ArgumentShape shape : kShapes) {
        for (const qzrtest::MethodCase& c : cases) {
            const qzrtest::CaseArguments arguments = qzrtest::SucceedingArguments(host, c, shape);
            const testhost::CallResult result = qzrtest::CallCase(host, c, arguments);
            ASSERT_TRUE(result.clean) << c.Name() << ":\n" << result.report;
            alone.push_back(qzrtest::Outcome(host, result, arguments));
            host.ReleaseTestReferences();
        }
    }
    ASSERT_EQ(host.LiveObjectCount(), 0u) << host.DescribeLiveObjects();

    std::atomic<int> waiting{kThreads};
    std::vector<std::vector<std::string>> faults(kThreads);
    std::vector<int> calls(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            testhost::SimHost own(testhost::ThreadHostOf{host});
            const std::vector<qzrtest::MethodCase> ownCases = qzrtest::RegisteredCases(own);
            // All threads start together, so that their calls overlap from the first.
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            const std::size_t runs = alone.size();
            for (int round = 0; round < kRounds; ++round) {
                for (std::size_t i = 0; i < runs; ++i) {
                    const std::size_t which = (i * 5 + static_cast<std::size_t>(t * 11 + round)) % runs;
                    const qzrtest::MethodCase& c = ownCases[which % ownCases.size()];
                    const qzrtest::CaseArguments arguments =
                        qzrtest::SucceedingArguments(own, c, kShapes[which / ownCases.size()]);
                    const testhost::CallResult result = qzrtest::CallCase(own, c, arguments);
                    ++calls[t];
                    if (!result.clean) faults[t].push_back(c.Name() + ":\n" + result.report);
                    if (qzrtest::Outcome(own, result, arguments) != alone[which]) {
                        faults[t].push_back(c.Name() + ": left another outcome than on one thread");
                    }
                    own.ReleaseTestReferences();
                }
            }
            if (own.LiveObjectCount() != 0) faults[t].push_back("left alive:\n" + own.DescribeLiveObjects());
            for (std::string& violation : own.TakeViolations()) faults[t].push_back(violation);
        });
    }
    for (std::thread& thread : threads) thread.join();

    int total = 0;
    for (int t = 0; t < kThreads; ++t) {
        total += calls[t];
        for (const std::string& fault : faults[t]) ADD_FAILURE() << "thread " << t << ": " << fault;
    }
    EXPECT_EQ(total, kThreads * kRounds * static_cast<int>(alone.size()));
    RecordProperty("calls", total);
    std::printf("%d calls of %zu declarations (%zu argument shapes) on %d threads at once\n", total, cases.size(),
                std::size(kShapes), kThreads);
    EXPECT_TRUE(host.TakeViolations().empty());
}

// Threads whose first calls meet, on a library loaded fresh for them (a new instance, with nothing
// resolved, chosen or kept yet): every lazily made piece of its shared state (the resolved services,
// the processor level found on the first call, the spare working block) is first made under a race. Each
// library in turn, all threads calling its declarations in the same order from the first; what each
// call left is compared afterwards with the same call on the main thread.
TEST(ConcurrentCalls, FirstCallsOnAFreshlyLoadedLibraryMeet) {
    for (std::string_view library : qzrtest::kDeliverables) {
        SCOPED_TRACE(library);
        testhost::SimHost host;
        const testhost::LoadResult loaded = host.LoadPlugin(library);
        ASSERT_TRUE(loaded.clean) << library << ": " << loaded.report;
        const std::vector<qzrtest::MethodCase> cases = qzrtest::RegisteredCases(host);
        ASSERT_FALSE(cases.empty());

        std::atomic<int> waiting{kThreads};
        std::vector<std::vector<std::string>> outcomes(kThreads);
        std::vector<std::vector<std::string>> faults(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                testhost::SimHost own(testhost::ThreadHostOf{host});
                const std::vector<qzrtest::MethodCase> ownCases = qzrtest::RegisteredCases(own);
                std::vector<qzrtest::CaseArguments> arguments;
                for (const qzrtest::MethodCase& c : ownCases) arguments.push_back(qzrtest::SucceedingArguments(own, c));
                waiting.fetch_sub(1);
                while (waiting.load() > 0) std::this_thread::yield();
                for (std::size_t i = 0; i < ownCases.size(); ++i) {
                    const testhost::CallResult result = qzrtest::CallCase(own, ownCases[i], arguments[i]);
                    if (!result.clean) faults[t].push_back(ownCases[i].Name() + ":\n" + result.report);
                    outcomes[t].push_back(qzrtest::Outcome(own, result, arguments[i]));
                }
                own.ReleaseTestReferences();
                if (own.LiveObjectCount() != 0) faults[t].push_back("left alive:\n" + own.DescribeLiveObjects());
                for (std::string& violation : own.TakeViolations()) faults[t].push_back(violation);
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int t = 0; t < kThreads; ++t) {
            for (const std::string& fault : faults[t]) ADD_FAILURE() << "thread " << t << ": " << fault;
        }
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const qzrtest::CaseArguments arguments = qzrtest::SucceedingArguments(host, cases[i]);
            const testhost::CallResult result = qzrtest::CallCase(host, cases[i], arguments);
            ASSERT_TRUE(result.clean) << cases[i].Name() << ":\n" << result.report;
            const std::string alone = qzrtest::Outcome(host, result, arguments);
            for (int t = 0; t < kThreads; ++t) {
                EXPECT_EQ(outcomes[t].at(i), alone) << "thread " << t << ": " << cases[i].Name();
            }
            host.ReleaseTestReferences();
        }
        EXPECT_TRUE(host.TakeViolations().empty());
    }
}

}  // namespace
