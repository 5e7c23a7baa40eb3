// TextToolsPlugin's byte operations and coders through the simulated host, side by side in one run with
// memcpy of the same bytes and with the peer libraries that do the same work, at 16 B, 4 KiB and 16 MiB;
// and the plain coders behind them alone, linked in. After the runs, a table gives each method's speed as
// a multiple of its fastest peer's, beside the target: judged on the plug-in's own share of the call, the
// time spent inside the simulated host's services (measured apart) taken off, with the whole call's
// ratio beside it.
//
// What each method is given: random bytes for the bit-wise operations and hex encoding, printable ASCII
// for URL encoding and counting, short lines of text with a few 8-bit bytes for quoted-printable, and the
// encoded forms of those for the decoders.
#include <absl/strings/escaping.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <gmime/gmime.h>

#include <algorithm>
#include <boost/algorithm/hex.hpp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "bench/bench_host.h"
#include "bench/median_reporter.h"
#include "host/growable_block.h"
#include "tests/support/declarations.h"
#include "texttools/bytes/basic_ops.h"
#include "texttools/bytes/byte_ops.h"
#include "texttools/bytes/hex_coder.h"
#include "texttools/bytes/quoted_printable.h"
#include "texttools/bytes/url_coder.h"

namespace {

using hostabi::HostString;
using namespace declarations::texttools;

constexpr char kPlugin[] = "TextToolsPlugin";
// Passed to each benchmark as its single argument, so state.range(0) is 16, 4096 or 16777216. They
// must stay even, because the hex input is made from size / 2 bytes, and every size a Target lists
// must occur here or its row has no measurement to show.
constexpr std::int64_t kSizes[] = {16, 4 << 10, 16 << 20};

// --- Inputs, made once per kind and size -------------------------------------------------------------------

std::string RandomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    // A fixed, non-zero seed: the shifts and XORs below would keep a zero state at zero for ever.
    // As the seed never changes, each call yields the same sequence, so a short result is a prefix
    // of a longer one; Key depends on knowing this.
    std::uint32_t state = 0x2545F491u;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Takes the top eight bits of the state, so every value from 0 to 255 can occur, NUL
        // included. These bytes must therefore travel with their length and not as a C string.
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Lines of 40 to 90 printable characters ending in CR LF, with an 8-bit letter now and then: mail text.
std::string MailText(std::size_t size) {
    std::string text = bench::SampleText(size);
    std::uint32_t state = 12345;
    // Each pass steps over one line and then its CR LF. The first step is at least 40, so a
    // 16-byte text leaves at the break below and stays plain, without a line end or an 8-bit byte.
    for (std::size_t at = 0; at + 2 < size;) {
        state = state * 1664525u + 1013904223u;
        // The remainder is 0 to 49, so a line has 40 to 89 characters before its CR LF. The top
        // byte of the state picks it; the multiplication wraps modulo 2^32, which is well defined
        // for unsigned numbers.
        at += 40 + (state >> 24) % 50;
        if (at + 2 > size) break;
        text[at] = '\r';
        text[at + 1] = '\n';
        // Overwrites the seventh character before the CR, so the 8-bit byte lies inside the line
        // and the text keeps its length.
        if (at >= 10) text[at - 7] = '\xE9';
        at += 2;
    }
    return text;
}

// `text` cut to `size` bytes, never inside an escape that starts with `escape`, so that strict peers
// accept it.
std::string CutBeforeEscape(std::string text, std::size_t size, char escape) {
    // The caller gives text of at least `size` bytes; a shorter one would be padded with NUL bytes
    // here.
    text.resize(size);
    // An escape has three characters, so only one that starts in the last two places can be cut.
    // With size 16, a '%' at index 14 shortens the text to 14 bytes, while one at index 13 is
    // complete and stays. The index counts from the original size, which still works after the
    // first step has removed the last byte. The result is at most two bytes shorter than asked.
    for (std::size_t back = 1; back <= 2 && back <= size; ++back) {
        if (text[size - back] == escape) text.resize(size - back);
    }
    return text;
}

// Escapes a full `size` bytes and then cuts: escaping never shortens the text, so there is enough
// to cut from. The decoders thus get about `size` bytes of encoded input, which stands for fewer
// decoded bytes whenever something was escaped.
std::string PercentEncoded(std::size_t size) {
    const std::string text = bench::SampleText(size);
    // Reads up to the first NUL, which is fine for printable ASCII. The result belongs to the
    // caller and has to go back through g_free, after CutBeforeEscape has made its own copy.
    char* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    std::string result = CutBeforeEscape(escaped, size, '%');
    g_free(escaped);
    return result;
}

std::string QuotedPrintableEncoded(std::size_t size) {
    const std::string text = MailText(size);
    // The macro gives an upper bound for the encoded length; the string is cut to the bytes really
    // written before use.
    std::string out(GMIME_QP_ENCODE_LEN(text.size()), '\0');
    int state = -1;
    guint32 save = 0;
    const std::size_t written =
        g_mime_encoding_quoted_encode_close(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                            reinterpret_cast<unsigned char*>(out.data()), &state, &save);
    out.resize(written);
    // The minimum keeps CutBeforeEscape from padding with NUL bytes should the encoded text be
    // shorter than `size`. A soft line break, '=' and a line end, may be dropped as well when it
    // falls in the last two bytes, which only shortens the input a little.
    return CutBeforeEscape(out, std::min(size, out.size()), '=');
}

// Together with the size this is the key of the caches in InputBytes and InputString, so a method,
// its peers and its plain coder that name the same kind work on identical bytes.
enum class Input { Random, Printable, Mail, Hex, Percent, QuotedPrintable };

// Builds an input on first request and keeps it for the whole process. A std::map does not move
// its elements when others are added, so the returned reference stays valid and the benchmarks may
// hold it across their loops. They ask for it before timing starts, so making it costs no measured
// time.
const std::string& InputBytes(Input kind, std::size_t size) {
    static std::map<std::pair<Input, std::size_t>, std::string> made;
    auto found = made.find({kind, size});
    if (found != made.end()) return found->second;
    std::string bytes;
    switch (kind) {
        case Input::Random: bytes = RandomBytes(size); break;
        case Input::Printable: bytes = bench::SampleText(size); break;
        case Input::Mail: bytes = MailText(size); break;
        // Two digits per byte: 8 random bytes give the 16 digits of the smallest size. An even
        // count matters, as the decoding peers refuse half a byte.
        case Input::Hex: bytes = absl::BytesToHexString(RandomBytes(size / 2)); break;
        case Input::Percent: bytes = PercentEncoded(size); break;
        case Input::QuotedPrintable: bytes = QuotedPrintableEncoded(size); break;
    }
    return made.emplace(std::make_pair(kind, size), std::move(bytes)).first->second;
}

// The same bytes as InputBytes gives, held as a host string. A null entry, which the map creates
// on first lookup, means not made yet. The strings are shared by all benchmarks and never released
// by them.
HostString* InputString(Input kind, std::size_t size) {
    static std::map<std::pair<Input, std::size_t>, HostString*> made;
    HostString*& string = made[{kind, size}];
    if (string == nullptr) string = bench::KeptString(InputBytes(kind, size), hostabi::TextEncodingNone);
    return string;
}

HostString* Key(std::size_t keySize) {
    static std::map<std::size_t, HostString*> made;
    HostString*& key = made[keySize];
    // Skips the first three bytes of the sequence. The random text starts from the same seed, so
    // without the skip a key as long as the text would equal it and the XOR would yield nothing
    // but zeros.
    if (key == nullptr) key = bench::KeptString(RandomBytes(keySize + 3).substr(3), hostabi::TextEncodingNone);
    return key;
}

std::size_t SizeOf(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// Call it after the timed loop, when the iteration count is final. It counts the nominal input
// size and not the output, so hex encoding of 4 KiB counts 4096 bytes per iteration although 8192
// are written.
void CountBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// --- The methods -------------------------------------------------------------------------------------------

// Calls the method with `args` in a loop; a string result is released at once, as a host program that
// drops it would. Then the host's share of that time is measured apart.
template <typename Result, typename... Args>
void TimeMethod(benchmark::State& state, const char* declaration, Args... args) {
    // The signature is put together from Result and the deduced argument types, and the function
    // is called through it without any check. The arguments passed in must therefore have exactly
    // the types that the method expects.
    auto* method = bench::FindMethod<Result(Args...)>(kPlugin, declaration, state);
    // FindMethod has already marked the state as failed, so leaving without running the loop is
    // enough.
    if (method == nullptr) return;
    auto call = [&] {
        if constexpr (std::is_same_v<Result, HostString*>) {
            // The release belongs to the timed work: without it each iteration would leave a
            // result behind, up to 16 MiB or more at the largest size, and the peers free their
            // results inside their loops too.
            HostString* result = method(args...);
            benchmark::DoNotOptimize(result);
            bench::UnlockString(result);
        } else {
            benchmark::DoNotOptimize(method(args...));
        }
    };
    for (auto _ : state) call();
    CountBytes(state);
    // Must follow the timed loop, since it reads the final iteration count to limit its own calls,
    // and the loop has to run without the cost of measuring the services.
    bench::MeasureHostShare(state, call);
}

// Must not be empty: MemmemCount would then find a match without moving on. The
// coder.CountOccurrences entry passes its length as the literal 3, so the two have to change
// together.
constexpr char kCountFind[] = "abc";

// A key size of 0 stands for a key as long as the text, the case in which no key byte is used
// twice.
void XorMethod(benchmark::State& state, std::size_t keySize) {
    const std::size_t size = SizeOf(state);
    TimeMethod<HostString*>(state, kXor, InputString(Input::Random, size), Key(keySize == 0 ? size : keySize));
}

// --- The peers ---------------------------------------------------------------------------------------------

// Runs `work(input)` on the input of `kind` in a loop; what it answers is kept from the optimiser.
template <typename Work>
void TimePeer(benchmark::State& state, Input kind, Work work) {
    const std::string& input = InputBytes(kind, SizeOf(state));
    // A returned string or block is destroyed at the end of the expression, inside the loop, so
    // the peer's time includes allocating and freeing its result, as the method's time does.
    for (auto _ : state) benchmark::DoNotOptimize(work(input));
    CountBytes(state);
}

void Memcpy(benchmark::State& state) {
    const std::string& bytes = InputBytes(Input::Random, SizeOf(state));
    // The vector fills itself with zeros before the loop, so its pages are already present and the
    // loop measures the copy alone, in contrast to CopyIntoFreshBlock.
    std::vector<char> out(bytes.size());
    for (auto _ : state) {
        std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler assume that the copied bytes are read, so it can't drop the copy as a
        // store that nobody uses.
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

// The same copy into a block fresh from the heap, released after: what any result that is a new block
// costs at least, page faults included once the block is large.
bool CopyIntoFreshBlock(const std::string& bytes) {
    // new char[] leaves the bytes uninitialised, so the memcpy is the first to touch them and any
    // page faults fall inside the measured time. A std::vector or make_unique would write the
    // block twice.
    std::unique_ptr<char[]> out(new char[bytes.size()]);
    std::memcpy(out.get(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(out.get());
    benchmark::ClobberMemory();
    return out != nullptr;
}

// The simulated host's share of every string result: a string built from the bytes, tagged, released.
void HostResultString(benchmark::State& state) {
    const std::string& bytes = InputBytes(Input::Random, SizeOf(state));
    bench::Host();  // the services serve the current host
    auto* build =
        reinterpret_cast<hostabi::service::REALBuildString*>(testhost::SimHost::Resolver()("REALBuildString"));
    auto* tag = reinterpret_cast<hostabi::service::REALSetStringEncoding*>(
        testhost::SimHost::Resolver()("REALSetStringEncoding"));
    auto call = [&] {
        HostString* string = build(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        tag(string, hostabi::TextEncodingNone);
        bench::UnlockString(string);
    };
    for (auto _ : state) call();
    CountBytes(state);
    // All of it is the host's: the measured share tells how well the measurement matches the whole.
    bench::MeasureHostShare(state, call);
}

// What a program writes without a library: a key repeated by the index modulo its length.
std::string XorLoop(const std::string& text, std::string_view key) {
    std::string out(text.size(), '\0');
    // The modulo repeats the key, so with a 4-byte key the text byte at index 5 meets key[1]. An
    // empty key would divide by zero; the one caller passes 4 bytes.
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i] ^ key[i % key.size()]);
    return out;
}

void Memcmp(benchmark::State& state) {
    // A copy on purpose and not a reference: both sides then have equal bytes at different
    // addresses, so memcmp has to read to the end and can answer neither at an early difference
    // nor from equal pointers.
    const std::string b = InputBytes(Input::Random, SizeOf(state));
    TimePeer(state, Input::Random, [&b](const std::string& a) { return std::memcmp(a.data(), b.data(), a.size()); });
}

std::size_t MemmemCount(const std::string& text) {
    const std::size_t findSize = std::strlen(kCountFind);
    std::size_t count = 0;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    // Searches only what is left after the last match, so matches don't overlap: "abcabc" gives
    // matches at 0 and 3 and a count of 2. When fewer bytes than the sought text remain, memmem
    // answers null and the loop ends.
    while (const void* found = memmem(at, static_cast<std::size_t>(end - at), kCountFind, findSize)) {
        ++count;
        at = static_cast<const char*>(found) + findSize;
    }
    return count;
}

std::size_t StringViewCount(std::string_view text) {
    const std::string_view find = kCountFind;
    std::size_t count = 0;
    // Continues behind each match, so it counts the same non-overlapping matches as MemmemCount. A
    // start equal to the text's size is allowed and yields npos.
    for (std::size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, at + find.size())) {
        ++count;
    }
    return count;
}

std::string ReplaceLoop(const std::string& text) {
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative
        // and the comparison would depend on the platform.
        const auto c = static_cast<unsigned char>(text[i]);
        // Both ends are kept, so 0x7F passes unchanged and 0x1F and 0x80 become '.'.
        out[i] = c >= 0x20 && c <= 0x7F ? text[i] : '.';
    }
    return out;
}

std::string HexTableLoop(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(2 * bytes.size(), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Unsigned, so that the shift gives 0 to 15 for every byte; a negative value would index
        // before the table. 0xAF becomes index 10 and index 15, the digits 'A' and 'F'.
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[2 * i] = kDigits[b >> 4];
        out[2 * i + 1] = kDigits[b & 0xF];
    }
    return out;
}

std::string BoostHex(const std::string& bytes) {
    std::string out;
    // Reserving the full length first keeps the back_inserter from growing the string again and
    // again, which would make the peer look slower than it is.
    out.reserve(2 * bytes.size());
    boost::algorithm::hex(bytes.begin(), bytes.end(), std::back_inserter(out));
    return out;
}

std::string BoostUnhex(const std::string& digits) {
    std::string out;
    out.reserve(digits.size() / 2);
    // Throws on a character that is not a hex digit and on an odd number of digits; the Hex input
    // has neither.
    boost::algorithm::unhex(digits.begin(), digits.end(), std::back_inserter(out));
    return out;
}

CURL* Curl() {
    // Created once, on the first call, and used by both curl peers. That first call comes inside a
    // timed loop, where its cost falls on a single iteration.
    static CURL* curl = curl_easy_init();
    return curl;
}

// curl_easy_escape refuses outputs over 24,000,000 bytes: long texts go in 1 MiB at a time.
std::size_t CurlEscape(const std::string& text) {
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t escaped = 0;
    for (std::size_t at = 0; at < text.size(); at += kChunk) {
        // At least 1, because the loop stops at the end of the text. That matters: curl takes a
        // length of 0 as a request to measure the string itself. The 16 MiB text takes 16 calls,
        // each with at most 3 MiB of output.
        const int length = static_cast<int>(std::min(kChunk, text.size() - at));
        char* chunk = curl_easy_escape(Curl(), text.data() + at, length);
        escaped += std::strlen(chunk);
        curl_free(chunk);
    }
    return escaped;
}

int CurlUnescape(const std::string& text) {
    int length = 0;
    // The inner call writes `length` before the text is freed, so the value returned is the
    // decoded size.
    curl_free(curl_easy_unescape(Curl(), text.data(), static_cast<int>(text.size()), &length));
    return length;
}

// GLib's coders answer a new text, released here.
template <typename Code>
std::uintptr_t GlibText(Code code) {
    char* text = code();
    // The address is turned into an integer before the block is freed, since the value of a
    // pointer to freed memory may no longer be used. Returning it gives TimePeer a result that
    // depends on the call.
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    g_free(text);
    return address;
}

std::size_t GmimeEncode(const std::string& text) {
    std::unique_ptr<unsigned char[]> out(new unsigned char[GMIME_QP_ENCODE_LEN(text.size())]);
    int state = -1;  // the encoder's fresh state
    guint32 save = 0;
    return g_mime_encoding_quoted_encode_close(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                               out.get(), &state, &save);
}

std::size_t GmimeDecode(const std::string& text) {
    // Decoding never makes the text longer, so a block of the input's size is enough.
    std::unique_ptr<unsigned char[]> out(new unsigned char[text.size()]);
    int state = 0;
    guint32 save = 0;
    return g_mime_encoding_quoted_decode_step(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                              out.get(), &state, &save);
}

// --- The coders alone --------------------------------------------------------------------------------------
// The plain functions behind the methods, linked in, writing into a block that is reused and already
// touched: the plug-in's own work without the host's string and without the page faults of fresh memory.

std::vector<unsigned char>& Output(std::size_t size) {
    static std::vector<unsigned char> out;
    // Grows but never shrinks, and assign writes every byte, so the pages are present before
    // timing. Growing can move the block, which ends any pointer taken earlier; TimeCoder
    // therefore asks for it anew for each benchmark, before its loop.
    if (out.size() < size) out.assign(size, 0);
    return out;
}

// Hands on pointer and length, so NUL bytes in the random input count like any others. The string
// has to outlive the result.
texttools::ByteText Bytes(const std::string& bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

// `outputPerByte` is the most output bytes that one input byte can cause: 2 for hex digits, 3 for
// a URL escape, 0 for coders that only answer a number. With 16 input bytes and a factor of 3 the
// block has at least 64 bytes, 16 of them spare.
template <typename Code>
void TimeCoder(benchmark::State& state, Input kind, std::size_t outputPerByte, Code code) {
    const std::string& input = InputBytes(kind, SizeOf(state));
    unsigned char* out = Output(outputPerByte * input.size() + 16).data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(code(Bytes(input), out));
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void XorCoder(benchmark::State& state, std::size_t keySize) {
    // Built the same way as in Key, so the coder and the method combine the same text with the
    // same key and their times can be compared.
    const std::string key = RandomBytes((keySize == 0 ? SizeOf(state) : keySize) + 3).substr(3);
    TimeCoder(state, Input::Random, 1, [&](texttools::ByteText text, unsigned char* out) {
        texttools::CombineWithKey(texttools::BitOperation::Xor, text, Bytes(key), out);
        return out;
    });
}

void QuotedPrintableEncoder(benchmark::State& state) {
    const std::string& input = InputBytes(Input::Mail, SizeOf(state));
    for (auto _ : state) {
        // Unlike the coders that go through TimeCoder, this one gets a new block in each
        // iteration, because the encoder writes to a GrowableBlock. Making and releasing that
        // block is part of its time.
        host::GrowableBlock block(input.size() + texttools::kQuotedPrintableHeadroom,
                                  texttools::kQuotedPrintableGrowth);
        benchmark::DoNotOptimize(texttools::EncodeQuotedPrintable(Bytes(input), 72, block));
    }
    CountBytes(state);
}

// --- What is compared ----------------------------------------------------------------------------------------

struct Timed {
    // The name without the size. The runs are reported as name/size, for example
    // StringXOR.key1/4096, and PrintRatios looks them up in that form.
    const char* name;
    std::function<void(benchmark::State&)> run;
};

// The order here is the order of the runs within one size, so methods stand next to their peers.
// The names are also the link to Targets: a name spelt differently there finds no measurement and
// its row is left out without a message.
const std::vector<Timed>& AllTimed() {
    static const std::vector<Timed> timed = {
        {"memcpy", Memcpy},
        {"memcpy-fresh-block", [](benchmark::State& s) { TimePeer(s, Input::Random, CopyIntoFreshBlock); }},
        {"host-result-string", HostResultString},
        {"StringXOR.key1", [](benchmark::State& s) { XorMethod(s, 1); }},
        {"StringXOR.key2", [](benchmark::State& s) { XorMethod(s, 2); }},
        {"StringXOR.key4", [](benchmark::State& s) { XorMethod(s, 4); }},
        {"StringXOR.key3", [](benchmark::State& s) { XorMethod(s, 3); }},
        {"StringXOR.longkey", [](benchmark::State& s) { XorMethod(s, 0); }},
        {"xor-loop.key4",
         [](benchmark::State& s) {
             // The key is made before TimePeer starts its loop, and in the same way as the 4-byte
             // key of StringXOR.key4.
             const std::string key = RandomBytes(4 + 3).substr(3);
             TimePeer(s, Input::Random, [&key](const std::string& text) { return XorLoop(text, key); });
         }},
        {"StrCompBytes",
         [](benchmark::State& s) {
             const std::size_t size = SizeOf(s);
             // One second string per size with the same bytes as the first. Equal contents at
             // different addresses make the method compare all of them, as Memcmp does for its
             // peer.
             static std::map<std::size_t, HostString*> copies;
             HostString*& copy = copies[size];
             if (copy == nullptr) copy = bench::KeptString(InputBytes(Input::Random, size), hostabi::TextEncodingNone);
             TimeMethod<std::int32_t>(s, kCompareBytes, InputString(Input::Random, size), copy);
         }},
        {"memcmp", Memcmp},
        {"ConcatBinaryStrings2",
         [](benchmark::State& s) {
             HostString* a = InputString(Input::Random, SizeOf(s));
             // The same string serves as both operands, matching the peer's a + a. The speed
             // counts the input once although the result is twice as long.
             TimeMethod<HostString*>(s, kConcat2, a, a);
         }},
        {"string+string",
         [](benchmark::State& s) { TimePeer(s, Input::Random, [](const std::string& a) { return a + a; }); }},
        {"CountOccurances",
         [](benchmark::State& s) {
             static HostString* find = bench::KeptString(kCountFind, hostabi::TextEncodingNone);
             TimeMethod<std::int32_t>(s, kCountOccurrences, InputString(Input::Printable, SizeOf(s)), find);
         }},
        {"memmem-count", [](benchmark::State& s) { TimePeer(s, Input::Printable, MemmemCount); }},
        {"string_view-count", [](benchmark::State& s) { TimePeer(s, Input::Printable, StringViewCount); }},
        {"ReplaceNonPrintable",
         [](benchmark::State& s) {
             // 46 is the ASCII code of the '.' that ReplaceLoop writes. The explicit type fixes
             // the argument type from which TimeMethod builds the function's signature.
             TimeMethod<HostString*>(s, kReplaceNonPrintable, InputString(Input::Random, SizeOf(s)), std::int32_t{46});
         }},
        {"replace-loop", [](benchmark::State& s) { TimePeer(s, Input::Random, ReplaceLoop); }},
        {"EncodingToHex",
         [](benchmark::State& s) { TimeMethod<HostString*>(s, kToHex, InputString(Input::Random, SizeOf(s))); }},
        {"hex-table-loop", [](benchmark::State& s) { TimePeer(s, Input::Random, HexTableLoop); }},
        {"boost-hex", [](benchmark::State& s) { TimePeer(s, Input::Random, BoostHex); }},
        {"absl-BytesToHexString",
         [](benchmark::State& s) {
             TimePeer(s, Input::Random, [](const std::string& b) { return absl::BytesToHexString(b); });
         }},
        {"DecodingFromHex",
         [](benchmark::State& s) { TimeMethod<HostString*>(s, kFromHex, InputString(Input::Hex, SizeOf(s))); }},
        {"absl-HexStringToBytes",
         [](benchmark::State& s) {
             TimePeer(s, Input::Hex, [](const std::string& d) { return absl::HexStringToBytes(d); });
         }},
        {"boost-unhex", [](benchmark::State& s) { TimePeer(s, Input::Hex, BoostUnhex); }},
        {"EncodingToURL",
         [](benchmark::State& s) { TimeMethod<HostString*>(s, kToUrl, InputString(Input::Printable, SizeOf(s))); }},
        {"curl_easy_escape", [](benchmark::State& s) { TimePeer(s, Input::Printable, CurlEscape); }},
        {"g_uri_escape_string",
         [](benchmark::State& s) {
             TimePeer(s, Input::Printable, [](const std::string& text) {
                 return GlibText([&] { return g_uri_escape_string(text.c_str(), nullptr, FALSE); });
             });
         }},
        {"DecodingFromURL",
         [](benchmark::State& s) { TimeMethod<HostString*>(s, kFromUrl, InputString(Input::Percent, SizeOf(s))); }},
        {"curl_easy_unescape", [](benchmark::State& s) { TimePeer(s, Input::Percent, CurlUnescape); }},
        {"g_uri_unescape_string",
         [](benchmark::State& s) {
             TimePeer(s, Input::Percent, [](const std::string& text) {
                 return GlibText([&] { return g_uri_unescape_string(text.c_str(), nullptr); });
             });
         }},
        {"EncodingToQuotedPrintable",
         [](benchmark::State& s) { TimeMethod<HostString*>(s, kToQp, InputString(Input::Mail, SizeOf(s))); }},
        {"gmime-qp-encode", [](benchmark::State& s) { TimePeer(s, Input::Mail, GmimeEncode); }},
        {"DecodingFromQuotedPrintable",
         [](benchmark::State& s) {
             TimeMethod<HostString*>(s, kFromQp, InputString(Input::QuotedPrintable, SizeOf(s)));
         }},
        {"gmime-qp-decode", [](benchmark::State& s) { TimePeer(s, Input::QuotedPrintable, GmimeDecode); }},
        {"coder.XOR.key1", [](benchmark::State& s) { XorCoder(s, 1); }},
        {"coder.XOR.key3", [](benchmark::State& s) { XorCoder(s, 3); }},
        {"coder.XOR.longkey", [](benchmark::State& s) { XorCoder(s, 0); }},
        {"coder.CompareBytes",
         [](benchmark::State& s) {
             // A copy for the same reason as in Memcmp. The output factor of 0 below fits, since
             // the comparison writes nothing.
             const std::string other = InputBytes(Input::Random, SizeOf(s));
             TimeCoder(s, Input::Random, 0, [&](texttools::ByteText text, unsigned char*) {
                 return texttools::CompareBytes(text, Bytes(other));
             });
         }},
        {"coder.CountOccurrences",
         [](benchmark::State& s) {
             TimeCoder(s, Input::Printable, 0, [](texttools::ByteText text, unsigned char*) {
                 // The literal 3 is the length of kCountFind without its closing NUL.
                 return texttools::CountOccurrences(text, {reinterpret_cast<const unsigned char*>(kCountFind), 3});
             });
         }},
        {"coder.EncodeHex",
         [](benchmark::State& s) {
             TimeCoder(s, Input::Random, 2, [](texttools::ByteText text, unsigned char* out) {
                 texttools::EncodeHex(text, out);
                 return out;
             });
         }},
        {"coder.DecodeHex",
         [](benchmark::State& s) {
             TimeCoder(s, Input::Hex, 1, [](texttools::ByteText text, unsigned char* out) {
                 texttools::DecodeHex(text, out);
                 return out;
             });
         }},
        {"coder.EncodeUrl",
         [](benchmark::State& s) {
             TimeCoder(s, Input::Printable, 3, [](texttools::ByteText text, unsigned char* out) {
                 return texttools::EncodeUrl(text, texttools::UrlEscapeOption::PercentSpace, out);
             });
         }},
        {"coder.DecodeUrl",
         [](benchmark::State& s) {
             TimeCoder(s, Input::Percent, 1, [](texttools::ByteText text, unsigned char* out) {
                 return texttools::DecodeUrl(text, texttools::UrlEscapeOption::PercentSpace, out);
             });
         }},
        {"coder.EncodeQuotedPrintable", QuotedPrintableEncoder},
        {"coder.DecodeQuotedPrintable",
         [](benchmark::State& s) {
             TimeCoder(s, Input::QuotedPrintable, 1, [](texttools::ByteText text, unsigned char* out) {
                 return texttools::DecodeQuotedPrintable(text, out);
             });
         }},
    };
    return timed;
}

// A method's speed against its peers': `least` is the lowest acceptable ratio of the method's speed to
// the fastest peer's (1.5× memcpy's time is 0.67; at least as fast is 1; within 2× of the peer's time
// is 0.5), at the sizes listed.
struct Target {
    const char* method;
    std::vector<const char*> peers;
    // Ratio of speeds, so larger is better. At least 2 means half the peer's time or less, 0.5
    // means up to twice its time.
    double least;
    std::vector<std::int64_t> sizes;
};

// Equal to the last of kSizes; the two have to change together, or the rows for the large size
// disappear from the table.
constexpr std::int64_t kLarge = 16 << 20;

// A method may have several rows, because only the fastest peer of a row counts. EncodingToURL has
// two at 16 MiB, 5 times curl and 2 times GLib; in one row both would be judged against the faster
// of the two with a single figure.
const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"StringXOR.key1", {"memcpy"}, 1 / 1.5, {kLarge}},
        {"StringXOR.key2", {"memcpy"}, 1 / 1.5, {kLarge}},
        {"StringXOR.key4", {"memcpy"}, 1 / 1.5, {kLarge}},
        {"StringXOR.longkey", {"memcpy"}, 1 / 1.5, {kLarge}},
        // Beside a copy into a fresh block, which every result needs (not a target of the issue's).
        {"StringXOR.key1", {"memcpy-fresh-block"}, 1 / 1.5, {kLarge}},
        {"StringXOR.longkey", {"memcpy-fresh-block"}, 1 / 1.5, {kLarge}},
        {"StringXOR.key3", {"xor-loop.key4"}, 0.5, {16, 4 << 10, kLarge}},
        {"StringXOR.key4", {"xor-loop.key4"}, 0.5, {16, 4 << 10}},
        {"EncodingToHex", {"hex-table-loop", "boost-hex", "absl-BytesToHexString"}, 3, {kLarge}},
        {"EncodingToHex", {"hex-table-loop", "boost-hex", "absl-BytesToHexString"}, 0.5, {16, 4 << 10}},
        {"DecodingFromHex", {"absl-HexStringToBytes", "boost-unhex"}, 2, {kLarge}},
        {"DecodingFromHex", {"absl-HexStringToBytes", "boost-unhex"}, 0.5, {16, 4 << 10}},
        {"EncodingToURL", {"curl_easy_escape"}, 5, {kLarge}},
        {"EncodingToURL", {"g_uri_escape_string"}, 2, {kLarge}},
        {"EncodingToURL", {"curl_easy_escape", "g_uri_escape_string"}, 0.5, {16, 4 << 10}},
        {"DecodingFromURL", {"curl_easy_unescape"}, 5, {kLarge}},
        {"DecodingFromURL", {"g_uri_unescape_string"}, 2, {kLarge}},
        {"DecodingFromURL", {"curl_easy_unescape", "g_uri_unescape_string"}, 0.5, {16, 4 << 10}},
        {"EncodingToQuotedPrintable", {"gmime-qp-encode"}, 2, {kLarge}},
        {"EncodingToQuotedPrintable", {"gmime-qp-encode"}, 0.5, {16, 4 << 10}},
        {"DecodingFromQuotedPrintable", {"gmime-qp-decode"}, 1, {kLarge}},
        {"DecodingFromQuotedPrintable", {"gmime-qp-decode"}, 0.5, {16, 4 << 10}},
        {"CountOccurances", {"memmem-count", "string_view-count"}, 1, {kLarge}},
        {"CountOccurances", {"memmem-count", "string_view-count"}, 0.5, {16, 4 << 10}},
        {"StrCompBytes", {"memcmp"}, 0.5, {16, 4 << 10}},
        {"ConcatBinaryStrings2", {"string+string"}, 0.5, {16, 4 << 10}},
        {"ReplaceNonPrintable", {"replace-loop"}, 0.5, {16, 4 << 10}},
        // The plug-in's own work on 16 MiB, beside the same peers.
        {"coder.XOR.key1", {"memcpy"}, 1 / 1.5, {kLarge}},
        {"coder.XOR.longkey", {"memcpy"}, 1 / 1.5, {kLarge}},
        {"coder.XOR.key3", {"xor-loop.key4"}, 1, {kLarge}},
        {"coder.CompareBytes", {"memcmp"}, 0.8, {kLarge}},
        {"coder.CountOccurrences", {"memmem-count", "string_view-count"}, 1, {kLarge}},
        {"coder.EncodeHex", {"hex-table-loop", "boost-hex", "absl-BytesToHexString"}, 3, {kLarge}},
        {"coder.DecodeHex", {"absl-HexStringToBytes", "boost-unhex"}, 2, {kLarge}},
        {"coder.EncodeUrl", {"curl_easy_escape"}, 5, {kLarge}},
        {"coder.EncodeUrl", {"g_uri_escape_string"}, 2, {kLarge}},
        {"coder.DecodeUrl", {"curl_easy_unescape"}, 5, {kLarge}},
        {"coder.DecodeUrl", {"g_uri_unescape_string"}, 2, {kLarge}},
        {"coder.EncodeQuotedPrintable", {"gmime-qp-encode"}, 2, {kLarge}},
        {"coder.DecodeQuotedPrintable", {"gmime-qp-decode"}, 1, {kLarge}},
    };
    return targets;
}

std::string SizeName(std::int64_t size) {
    // The shifts drop any remainder, so 1536 would read 1 KiB. The sizes used here divide evenly.
    if (size >= (1 << 20)) return std::to_string(size >> 20) + " MiB";
    if (size >= (1 << 10)) return std::to_string(size >> 10) + " KiB";
    return std::to_string(size) + " B";
}

std::string Ratio(double ratio) {
    // Also catches the 1e9 that PrintRatios uses when no own time is left, and keeps the text
    // within its column and its buffer.
    if (ratio >= 100) return ">99";
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

std::string Time(double seconds) { return testhost::DurationText(seconds, 2); }

void PrintRatios(const bench::MedianReporter& reporter) {
    std::printf(
        "\nEach method's call as a program makes it (whole), the time spent in it inside the simulated host's\n"
        "services (host, measured apart) and the plug-in's own share (own = whole - host). A ratio is the\n"
        "fastest peer's time over ours; each target is judged on the plug-in's own share (x own), with the\n"
        "ratio of the whole call beside it (x whole). The coder.* rows are the plug-in's code alone.\n");
    for (std::int64_t size : kSizes) {
        const bench::MedianReporter::Measure* check = reporter.Find("host-result-string/" + std::to_string(size));
        // Null when the run was filtered out on the command line; the line for that size is then
        // left out.
        if (check == nullptr) continue;
        std::printf("host-result-string %s (all of it the host's): whole %s, measured host share %s\n",
                    SizeName(size).c_str(), Time(check->seconds).c_str(), Time(check->hostSeconds).c_str());
    }
    std::printf("\n%-28s %-7s %-22s %10s %10s %10s %10s %7s %7s %7s\n", "method", "size", "fastest peer", "whole",
                "host", "own", "peer", "x own", "x whole", "target");
    // Counts rows and not methods: a target listed with three sizes can add up to three. Rows
    // skipped for want of a measurement count neither as met nor as missed.
    int missed = 0;
    for (const Target& target : Targets()) {
        for (std::int64_t size : target.sizes) {
            const std::string suffix = "/" + std::to_string(size);
            auto named = [&suffix](const char* name) { return std::string(name).append(suffix); };
            const bench::MedianReporter::Measure* method = reporter.Find(named(target.method));
            const char* fastest = nullptr;
            double fastestTime = 0;
            for (const char* peer : target.peers) {
                const bench::MedianReporter::Measure* time = reporter.Find(named(peer));
                // The smallest time wins and a peer that did not run is passed over, so a filter
                // that leaves out a peer changes what the method is judged against.
                if (time != nullptr && (fastest == nullptr || time->seconds < fastestTime)) {
                    fastest = peer;
                    fastestTime = time->seconds;
                }
            }
            if (method == nullptr || fastest == nullptr) continue;  // filtered out or failed
            // The host's share comes from separate calls and can by chance exceed the whole; the
            // minimum keeps the own share from going below zero.
            const double host = std::min(method->hostSeconds, method->seconds);
            const double own = method->seconds - host;
            // For example, a whole of 12 ms with 8 ms in the host leaves 4 ms; beside a peer's 3
            // ms that is 0.75, which meets a target of 0.67, while the whole call's ratio is only
            // 0.25. An own share of zero would divide by zero, so it gets a very large ratio and
            // counts as met.
            const double ownRatio = own > 0 ? fastestTime / own : 1e9;
            const bool met = ownRatio >= target.least;
            missed += met ? 0 : 1;
            std::printf("%-28s %-7s %-22s %10s %10s %10s %10s %7s %7s %7.2f%s\n", target.method, SizeName(size).c_str(),
                        fastest, Time(method->seconds).c_str(), Time(host).c_str(), Time(own).c_str(),
                        Time(fastestTime).c_str(), Ratio(ownRatio).c_str(),
                        Ratio(fastestTime / method->seconds).c_str(), target.least, met ? "" : "  MISSED");
        }
    }
    // The string built for the count lives until the end of the full expression, so its c_str() is
    // still valid while printf runs.
    std::printf("%s\n", missed == 0
                            ? "every target met (on the plug-in's own share)"
                            : (std::to_string(missed) + " targets missed (on the plug-in's own share)").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Size by size, so that the short runs do not follow long ones whose freed blocks leave the heap
    // trimming and growing again on every call.
    for (std::int64_t size : kSizes) {
        // Arg adds the size to the name, giving the name/size form that PrintRatios searches for.
        // Everything has to be registered before RunSpecifiedBenchmarks, which applies the command
        // line's filter to what it finds.
        for (const Timed& timed : AllTimed()) benchmark::RegisterBenchmark(timed.name, timed.run)->Arg(size);
    }
    // Takes the options it knows out of argv, so what the next line finds left over is a mistake
    // on the command line and ends the program before any run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Needs the finished runs, as it reads their medians from the reporter. The reporter therefore
    // has to outlive RunSpecifiedBenchmarks.
    PrintRatios(reporter);
    benchmark::Shutdown();
    // Comes after the last use of curl; no curl function may be called from here on.
    curl_global_cleanup();
    // Missed targets show only in the table: the exit code is 0 with or without them.
    return 0;
}
