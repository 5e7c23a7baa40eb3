// The plug-in's own memory failing. Every declaration of the deliverables runs, through their test-only
// builds (TextToolsPluginFaults and so on), on texts of both shapes (the expanding ones make the growing
// outputs grow), with its first allocation or resize failing, then its second,
// and so on until the call no longer reaches the failing one: each of those calls must give the
// method's failure result (or, where a growing output settles for less room, the right one), leave the host's bookkeeping clean and give back every block it took; the
// last must give what the call gives without faults.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/method_cases.h"

namespace {

// The hooks a test-only build exports (host/allocation_faults.cpp).
struct AllocationHooks {
    void (*fail)(std::int32_t nth) = nullptr;
    std::int32_t (*count)() = nullptr;
    std::int32_t (*liveBlocks)() = nullptr;
};

template <typename Function>
Function* ExportOf(const testhost::PluginLibrary& library, const char* name) {
    return reinterpret_cast<Function*>(library.Export(name));
}

// A method no call of which allocates this much is not swept past it: a guard against a loop.
constexpr int kMostAllocationsPerCall = 64;

TEST(AllocationFaults, EveryAllocationFailingInTurnGivesTheFailureResultAndLeaksNothing) {
    testhost::SimHost host;
    std::vector<AllocationHooks> hooks;
    for (std::string_view library : qzrtest::kDeliverables) {
        const testhost::LoadResult loaded = host.LoadPlugin(std::string(library) + "Faults");
        ASSERT_TRUE(loaded.clean) << library << ": " << loaded.report;
        AllocationHooks found;
        found.fail = ExportOf<void(std::int32_t)>(*loaded.library, "QZRFailAllocation");
        found.count = ExportOf<std::int32_t()>(*loaded.library, "QZRAllocationCount");
        found.liveBlocks = ExportOf<std::int32_t()>(*loaded.library, "QZRLiveBlocks");
        ASSERT_TRUE(found.fail != nullptr && found.count != nullptr && found.liveBlocks != nullptr)
            << library << "Faults lacks the allocation hooks";
        hooks.push_back(found);
    }
    const std::vector<qzrtest::MethodCase> cases = qzrtest::RegisteredCases(host);
    ASSERT_FALSE(cases.empty());

    int injected = 0;
    int allocatingDeclarations = 0;
    int runs = 0;
    int settled = 0;
    for (qzrtest::ArgumentShape shape : {qzrtest::ArgumentShape::Mixed, qzrtest::ArgumentShape::ExpandingTexts}) {
        for (const qzrtest::MethodCase& c : cases) {
            const AllocationHooks* own = nullptr;
            for (std::size_t i = 0; i < host.libraries().size(); ++i) {
                if (host.libraries()[i]->Contains(c.method->function)) own = &hooks[i];
            }
            ASSERT_NE(own, nullptr) << c.Name();

            const qzrtest::CaseArguments arguments = qzrtest::SucceedingArguments(host, c, shape);
            own->fail(0);
            const testhost::CallResult expected = qzrtest::CallCase(host, c, arguments);
            ASSERT_TRUE(expected.clean) << c.Name() << ":\n" << expected.report;
            const std::string success = qzrtest::Outcome(host, expected, arguments);
            const int allocations = own->count();
            host.ReleaseTestReferences();
            if (allocations > 0 && shape == qzrtest::ArgumentShape::Mixed) ++allocatingDeclarations;

            for (int k = 1; k <= kMostAllocationsPerCall; ++k) {
                const std::string name = c.Name() + " with allocation " + std::to_string(k) + " failing";
                const std::int32_t blocksBefore = own->liveBlocks();
                const qzrtest::CaseArguments faulty = qzrtest::SucceedingArguments(host, c, shape);
                own->fail(k);
                ++runs;
                const testhost::CallResult result = qzrtest::CallCase(host, c, faulty);
                const bool reached = own->count() >= k;
                own->fail(0);
                EXPECT_TRUE(result.clean) << name << ":\n" << result.report;
                if (reached) {
                    ++injected;
                    // A growing output that settles for less room where the larger step fails still gives the
                    // right result.
                    const bool failed = qzrtest::IsFailureValue(result);
                    if (!failed) ++settled;
                    EXPECT_TRUE(failed || qzrtest::Outcome(host, result, faulty) == success)
                        << name << ": neither the failure result nor the right one";
                } else {
                    EXPECT_EQ(qzrtest::Outcome(host, result, faulty), success)
                        << c.Name() << " without a failing allocation";
                }
                host.ReleaseTestReferences();
                EXPECT_EQ(own->liveBlocks(), blocksBefore) << name << ": blocks not given back";
                EXPECT_EQ(host.LiveObjectCount(), 0u) << name << ": left alive:\n" << host.DescribeLiveObjects();
                for (const std::string& violation : host.TakeViolations()) ADD_FAILURE() << name << ": " << violation;
                if (!reached) break;
                ASSERT_LT(k, kMostAllocationsPerCall) << c.Name() << " still allocates after " << k << " allocations";
            }
        }
    }
    RecordProperty("injected", injected);
    std::printf(
        "%d allocation failures injected in %d runs of %zu declarations, %d of which allocate; %d settled "
        "for less room and gave the right result\n",
        injected, runs, cases.size(), allocatingDeclarations, settled);
}

}  // namespace
