// TextToolsPlugin's working blocks as a call finds them when no spare block is kept (QZRLiveBlocks gives
// the spare back before it counts): the block then has exactly the bytes the coder asked for, so room
// that a coder counts short is written past, in the block's own bytes (poisoned past the request under
// AddressSanitizer) or past the heap block's end. Run at every processor level, as the libraries' kernels
// store differently at each.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testhost/sim_host.h"

namespace {

constexpr char kToQuotedPrintable[] = "EncodingToQuotedPrintableQZR(s as string, LineLen as integer) as string";
constexpr char kFromQuotedPrintable[] = "DecodingFromQuotedPrintableQZR(s as string) as string";

class WorkingBlocks : public ::testing::Test {
  protected:
    void SetUp() override {
        const testhost::LoadResult loaded = host.LoadPlugin("TextToolsPluginFaults");
        ASSERT_TRUE(loaded.clean) << loaded.report;
        liveBlocks = reinterpret_cast<std::int32_t (*)()>(loaded.library->Export("QZRLiveBlocks"));
        failAllocation = reinterpret_cast<void (*)(std::int32_t)>(loaded.library->Export("QZRFailAllocation"));
        allocations = reinterpret_cast<std::int32_t (*)()>(loaded.library->Export("QZRAllocationCount"));
        ASSERT_TRUE(liveBlocks != nullptr && failAllocation != nullptr && allocations != nullptr);
    }
    void TearDown() override {
        host.ReleaseTestReferences();
        EXPECT_EQ(host.LiveObjectCount(), 0u) << host.DescribeLiveObjects();
        for (const std::string& violation : host.TakeViolations()) ADD_FAILURE() << violation;
    }

    testhost::SimHost host;
    std::int32_t (*liveBlocks)() = nullptr;
    void (*failAllocation)(std::int32_t nth) = nullptr;  // 0: none fails; starts the count again
    std::int32_t (*allocations)() = nullptr;             // allocations and resizes since
};

// `unit` repeated to `length` bytes.
std::string Repeated(std::string_view unit, std::size_t length) {
    std::string text;
    while (text.size() < length) text += unit;
    text.resize(length);
    return text;
}

// Blanks and 8-bit bytes in turn take the most room per input byte: a held-back blank written before a
// byte that is escaped, each after a soft break at short line lengths. Every length up to 1000 meets
// every place where a stretch of input ends against the room counted for it, inside the block's own bytes
// and in the heap; a few longer texts grow the block more than once.
TEST_F(WorkingBlocks, QuotedPrintableStaysInsideAFreshBlock) {
    std::vector<std::size_t> lengths;
    for (std::size_t length = 1; length <= 1000; ++length) lengths.push_back(length);
    for (std::size_t length : {1279, 1280, 4096, 5003, 19887, 65543}) lengths.push_back(length);
    int calls = 0;
    for (const std::string_view unit : {std::string_view(" \xFF"), std::string_view("\xFF  ")}) {
        for (std::int32_t lineLength = 2; lineLength <= 8; ++lineLength) {
            for (const std::size_t length : lengths) {
                const std::string text = Repeated(unit, length);
                const std::string what = "\"" + std::string(unit == " \xFF" ? " \\xFF" : "\\xFF  ") + "\" to " +
                                         std::to_string(length) + " bytes, line length " + std::to_string(lineLength);
                ASSERT_EQ(liveBlocks(), 0) << what << ": a block is left before the call";
                const testhost::CallResult encoded =
                    host.Call(kToQuotedPrintable, {host.NewString(text, hostabi::TextEncodingNone), lineLength});
                ++calls;
                ASSERT_TRUE(encoded.clean) << what << ":\n" << encoded.report;
                ASSERT_NE(encoded.string, nullptr) << what;
                const testhost::CallResult decoded = host.Call(kFromQuotedPrintable, {encoded.string});
                ASSERT_TRUE(decoded.clean) << what << ":\n" << decoded.report;
                ASSERT_EQ(host.Bytes(decoded.string), text) << what << ": encoded as " << host.Bytes(encoded.string);
                host.ReleaseTestReferences();
            }
        }
    }
    RecordProperty("calls", calls);
}

// The HTML encoder sizes its buffer for the most its output can take before it writes: one allocation
// for it, never a resize, whatever the text (references of every length, surrogate pairs, runs that pass
// unchanged), at lengths whose buffer the heap gives.
TEST_F(WorkingBlocks, TheHtmlEncodersBufferNeverGrows) {
    const std::string_view units[] = {
        "a", "&", "\"", "'", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE2\x80\x8D", "a<b>&amp;\xC3\xBF "};
    for (const std::string_view unit : units) {
        for (const std::size_t length : {200, 1000, 4099, 70000}) {
            const std::string text = Repeated(unit, length - length % unit.size());  // whole characters
            SCOPED_TRACE(::testing::Message() << length << " bytes of " << testing::PrintToString(std::string(unit)));
            ASSERT_EQ(liveBlocks(), 0);
            failAllocation(0);
            const testhost::CallResult encoded = host.Call("EncodingToHTMLQZR(s as string) as string",
                                                           {host.NewString(text, hostabi::TextEncodingUTF8)});
            ASSERT_TRUE(encoded.clean) << encoded.report;
            ASSERT_NE(encoded.string, nullptr);
            EXPECT_EQ(allocations(), 1) << "the buffer, made once at its full size";
            host.ReleaseTestReferences();
        }
    }
}

// A call whose working block outgrows the block's own bytes leaves it as the spare; QZRLiveBlocks gives
// that back and then counts nothing.
TEST_F(WorkingBlocks, NoBlockIsLeftOnceTheSpareIsGivenBack) {
    const testhost::CallResult encoded =
        host.Call("EncodingToHexQZR(s as string) as string", {host.NewString(std::string(1000, 'a'))});
    ASSERT_TRUE(encoded.clean) << encoded.report;
    EXPECT_EQ(host.Bytes(encoded.string), Repeated("61", 2000));
    EXPECT_EQ(liveBlocks(), 0);
    const testhost::CallResult grown = host.Call(kToQuotedPrintable, {host.NewString(Repeated(" \xFF", 3000)), 5});
    ASSERT_TRUE(grown.clean) << grown.report;
    EXPECT_EQ(liveBlocks(), 0) << "a block grown past its first";
}

}  // namespace
