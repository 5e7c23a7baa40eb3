// TextToolsPlugin's HTML and code-page coders beside established libraries doing the same work on the
// same text: glibc's iconv and ICU's converters for ISO 8859-1 and Windows-1252, GLib's
// g_markup_escape_text and libxml2's htmlEncodeEntities for character references, memcpy for tag
// removal (into one buffer used again and again, and into a new block each time as the method writes,
// each beside ours doing the same),
// and a plain implementation that scans the entity table and the code-page table for every
// character. The text is mixed: ASCII words with accented letters, symbols and markup, in a page (4 KiB)
// and far beyond the caches (16 MiB). The methods are also timed whole, through the simulated host,
// beside the host's own conversions that they pay inside their time. After the runs a table of ratios
// is printed: ours against each peer, with the target where there is one.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <iconv.h>
#include <libxml/HTMLparser.h>
#include <unicode/ucnv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_host.h"
#include "bench/median_reporter.h"
#include "tests/support/declarations.h"
#include "texttools/codepages/code_pages.h"
#include "texttools/markup/entity_table.h"
#include "texttools/markup/html_entities.h"
#include "texttools/markup/tag_removal.h"
#include "texttools/markup/text_buffers.h"

namespace {

using texttools::CodePage;
using namespace declarations::texttools;

// These values are also the last part of the benchmark names (4096 and 16777216), and PrintRatios
// prints its columns in this order under fixed headings "4 KiB" and "16 MiB", so a change here
// needs the headings changed too.
constexpr std::size_t kSizes[] = {4 << 10, 16 << 20};

// --- The text -------------------------------------------------------------------------------------------
// About `size` bytes of UTF-8: words, accented letters, typographic symbols and markup, picked by a fixed
// pseudo-random sequence. Every character but a rare CJK one is in Windows-1252.
std::string MixedText(std::size_t size) {
    // The euro sign, the dash and the curly quotes exist in Windows-1252 but not in ISO 8859-1, so
    // they drop out of the latin1 sample and stay in cp1252. The CJK piece is in neither and
    // exercises the path for characters a page lacks.
    static constexpr const char* kPieces[] = {
        "the ",
        "quick ",
        "brown ",
        "fox ",
        "jumps ",
        "over ",
        "a ",
        "lazy ",
        "dog. ",
        "caf\u00e9 ",
        "na\u00efve ",
        "\u00fcber ",
        "gar\u00e7on ",
        "\u00e0 la ",
        "5 \u20ac ",
        "\u2013 ",
        "\u201cquoted\u201d ",
        "\u00a9 2024 ",
        "<p class=\"x\">",
        "</p>\n",
        "<b>",
        "</b>",
        "Tom & Jerry's ",
        "\u4e2d ",
    };
    std::string text;
    std::uint32_t state = 0x2545F491u;
    // The length is tested before a whole piece is added, so the text ends at `size` bytes or a
    // few over, and no UTF-8 sequence or tag is cut in half.
    while (text.size() < size) {
        // The unsigned arithmetic wraps at 32 bits by definition, so each run picks the same
        // pieces. The index comes from the upper half of the state because the low bits of such a
        // generator repeat after very short periods.
        state = state * 1664525u + 1013904223u;
        text += kPieces[(state >> 16) % std::size(kPieces)];
    }
    return text;
}

// The result holds bytes, two for each UTF-16 unit, so its size must be halved to count units. A
// conversion that fails gives an empty vector, not an error.
std::vector<unsigned char> ToUtf16(const std::string& utf8) {
    const std::optional<std::string> units =
        testhost::SimHost::Convert(utf8, hostabi::TextEncodingUTF8, hostabi::TextEncodingUTF16);
    return units ? std::vector<unsigned char>(units->begin(), units->end()) : std::vector<unsigned char>{};
}

// The samples of one size, made once.
struct Sample {
    // The text as MixedText made it; the other fields are derived from it, directly or through
    // utf16.
    std::string utf8;
    std::vector<unsigned char> utf16;
    std::vector<unsigned char> latin1;  // the characters ISO 8859-1 holds
    std::vector<unsigned char> cp1252;  // the characters Windows-1252 holds: none of its undefined bytes
    std::string encodedHtml;            // utf8 with character references
};

// Builds the sample on the first request for a size and hands out the same one afterwards. A
// std::map does not move its elements when others are inserted, so the reference stays valid to
// the end of the program. The map has no lock, which suits benchmarks registered to run on one
// thread.
const Sample& SampleOf(std::size_t size) {
    static std::map<std::size_t, Sample> samples;
    auto found = samples.find(size);
    if (found != samples.end()) return found->second;
    Sample sample;
    sample.utf8 = MixedText(size);
    sample.utf16 = ToUtf16(sample.utf8);
    // A view into sample.utf16, which must therefore stay unchanged until the last use of `units`
    // below.
    const texttools::Utf16Text units = {sample.utf16.data(), sample.utf16.size() / 2};
    for (auto [page, bytes] :
         {std::pair{CodePage::Iso8859, &sample.latin1}, std::pair{CodePage::Cp1252, &sample.cp1252}}) {
        // A unit gives at most one byte, so one byte per unit is room enough; the second resize
        // cuts the vector to the count the encoder returns. For "5 € " the room is 4 bytes, of
        // which ISO 8859-1 fills 3 and Windows-1252 all 4.
        bytes->resize(units.units);
        bytes->resize(texttools::EncodeToCodePage(page, units, bytes->data()));
    }
    texttools::WideTextBuffer encoded(sample.utf16.size() + 4096);
    texttools::EncodeHtmlReferences(units, encoded);
    // count() is in 16-bit units while the host's conversion takes bytes, hence the factor of 2.
    const std::optional<std::string> utf8 = testhost::SimHost::Convert(
        std::string_view(reinterpret_cast<const char*>(encoded.bytes()), 2 * encoded.count()),
        hostabi::TextEncodingUTF16, hostabi::TextEncodingUTF8);
    // If the conversion back to UTF-8 fails, the field is left empty and the decoding rows would
    // run on no text.
    sample.encodedHtml = utf8.value_or("");
    return samples.emplace(size, std::move(sample)).first->second;
}

// Views the bytes as 16-bit units without copying them, so the vector must outlive the view.
texttools::Utf16Text Units(const std::vector<unsigned char>& utf16) { return {utf16.data(), utf16.size() / 2}; }

// --- Plain implementations that scan the tables for every character -------------------------------------
std::size_t ScanEncodeToCodePage(CodePage page, texttools::Utf16Text text, unsigned char* out) {
    // Takes the first byte whose table entry equals the unit, and writes nothing when there is
    // none, so the output can be shorter than the input. In Windows-1252 the euro sign is byte
    // 0x80 and is found at the 129th comparison; a CJK character costs all 256. The caller
    // provides one byte of room per unit.
    const texttools::CodePageTable& table = texttools::TableOf(page);
    std::size_t written = 0;
    for (std::size_t i = 0; i < text.units; ++i) {
        const char16_t unit = text[i];
        for (int byte = 0; byte < 256; ++byte) {
            if (table[byte] == unit) {
                out[written++] = static_cast<unsigned char>(byte);
                break;
            }
        }
    }
    return written;
}

void PlainDecodeFromCodePage(CodePage page, const std::vector<unsigned char>& bytes, unsigned char* out) {
    // One table lookup per byte, with no scan, so this is the simple loop that the decoder is
    // measured against. `out` needs two bytes for each input byte.
    const texttools::CodePageTable& table = texttools::TableOf(page);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char16_t unit = table[bytes[i]];
        // `out` is a plain byte buffer with no promise of 16-bit alignment, so the unit is copied
        // in by its bytes and not stored through a char16_t pointer.
        std::memcpy(out + 2 * i, &unit, 2);
    }
}

void ScanEncodeHtml(texttools::Utf16Text text, texttools::WideTextBuffer& out) {
    // The table is searched from its start for each unit, and a unit without a row pays for the
    // full length. That includes plain letters, which make up much of the text.
    for (std::size_t i = 0; i < text.units; ++i) {
        const char16_t unit = text[i];
        const texttools::EntityRow* found = nullptr;
        for (const texttools::EntityRow& row : texttools::kEntityTable) {
            if (row.codePoint == unit) {
                found = &row;
                break;
            }
        }
        // Tested ahead of the table's result, so an apostrophe becomes "#39" whatever name the
        // table might hold for it.
        if (unit == u'\'') {
            out.AppendReference("#39");
        } else if (found != nullptr) {
            out.AppendReference(found->name);
        } else if (unit < 0x80) {
            out.AppendUnit(unit);
        } else {
            // Units from 0x80 up that have no name are written as decimal numbers: U+4E2D, if the
            // table has no row for it, gives the body "#20013".
            const std::string body = std::to_string(unit);
            out.AppendReference(std::string(1, '#').append(body));
        }
    }
}

// --- Registration ---------------------------------------------------------------------------------------
// One benchmark per operation, implementation and size, named "<operation>/<implementation>/<size>";
// every run of an operation does the same work on the same text, so their times compare directly.
// Bytes processed count the operation's input text in UTF-8 (code-page bytes for decoding).
using Body = std::function<void(benchmark::State&, const Sample&)>;

// Registration and PrintRatios both build names here, and the names are the keys by which the
// times are found again. An example is "HtmlEncode/glib/4096".
std::string BenchmarkName(std::string_view operation, std::string_view implementation, std::size_t size) {
    std::string name(operation);
    name.append("/").append(implementation).append("/").append(std::to_string(size));
    return name;
}

void Register(const std::string& operation, const std::string& implementation, std::size_t (*bytesOf)(const Sample&),
              Body body) {
    // The lambda copies what it captures, because it runs long after this function has returned.
    // It fetches the sample itself, so a size is built only when one of its benchmarks really
    // runs, and before the body enters its timed loop. The body must run that loop over `state`
    // itself.
    for (std::size_t size : kSizes) {
        benchmark::RegisterBenchmark(BenchmarkName(operation, implementation, size).c_str(),
                                     [=](benchmark::State& state) {
                                         const Sample& sample = SampleOf(size);
                                         body(state, sample);
                                         // Uses the sample's real length, which differs somewhat
                                         // from the nominal `size` in the name.
                                         state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                                                 static_cast<std::int64_t>(bytesOf(sample)));
                                     });
    }
}

std::size_t Utf8Bytes(const Sample& s) { return s.utf8.size(); }
std::size_t Latin1Bytes(const Sample& s) { return s.latin1.size(); }
std::size_t Cp1252Bytes(const Sample& s) { return s.cp1252.size(); }
std::size_t EncodedHtmlBytes(const Sample& s) { return s.encodedHtml.size(); }

// This function, IcuName and PageBytes treat any page other than Iso8859 as Windows-1252, so a
// third page needs a branch in each of them.
const char* IconvName(CodePage page) { return page == CodePage::Iso8859 ? "ISO-8859-1" : "WINDOWS-1252"; }
const char* IcuName(CodePage page) { return page == CodePage::Iso8859 ? "ISO-8859-1" : "windows-1252"; }
const std::vector<unsigned char>& PageBytes(const Sample& s, CodePage page) {
    return page == CodePage::Iso8859 ? s.latin1 : s.cp1252;
}

// Converts the whole input once per iteration. `outCapacity` must hold the complete output, since
// iconv reports a full buffer as an error and the benchmark is then skipped.
void RunIconv(benchmark::State& state, const char* to, const char* from, const void* in, std::size_t inBytes,
              std::size_t outCapacity) {
    const iconv_t converter = iconv_open(to, from);
    // iconv_open signals failure with the value -1 cast to its handle type, not with a null
    // pointer.
    if (converter == reinterpret_cast<iconv_t>(-1)) return state.SkipWithError("iconv_open failed");
    std::vector<char> out(outCapacity);
    for (auto _ : state) {
        // iconv moves both pointers forward and counts both lengths down, so all four are set anew
        // for each pass; otherwise the second pass would find no input left. The cast only
        // satisfies iconv's parameter type, as the input is not written to.
        char* inPointer = const_cast<char*>(static_cast<const char*>(in));
        char* outPointer = out.data();
        std::size_t inLeft = inBytes;
        std::size_t outLeft = out.size();
        // A call with null buffers puts the converter back in its initial state, so every pass
        // starts alike.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1)) {
            return state.SkipWithError("iconv stopped");
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    iconv_close(converter);
}

void RegisterCodePage(CodePage page, const std::string& name, std::size_t (*pageBytes)(const Sample&),
                      const char* encodeMethod, const char* decodeMethod) {
    // Decoding: the page's bytes to UTF-16.
    const std::string decode = name + "Decode";
    // The output is allocated before the loop, so only the conversion is timed. DoNotOptimize and
    // ClobberMemory make the compiler treat the written bytes as used; without them it could drop
    // the work.
    Register(decode, "ours", pageBytes, [page](benchmark::State& state, const Sample& s) {
        const std::vector<unsigned char>& bytes = PageBytes(s, page);
        std::vector<unsigned char> out(2 * bytes.size());
        for (auto _ : state) {
            texttools::DecodeFromCodePage(page, {bytes.data(), bytes.size()}, out.data());
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    });
    Register(decode, "plain", pageBytes, [page](benchmark::State& state, const Sample& s) {
        const std::vector<unsigned char>& bytes = PageBytes(s, page);
        std::vector<unsigned char> out(2 * bytes.size());
        for (auto _ : state) {
            PlainDecodeFromCodePage(page, bytes, out.data());
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    });
    Register(decode, "iconv", pageBytes, [page](benchmark::State& state, const Sample& s) {
        const std::vector<unsigned char>& bytes = PageBytes(s, page);
        // The byte order is named because glibc's plain "UTF-16" writes a byte order mark first,
        // and those two extra bytes would not fit in a buffer of exactly two bytes per character.
        RunIconv(state, "UTF-16LE", IconvName(page), bytes.data(), bytes.size(), 2 * bytes.size());
    });
    Register(decode, "icu", pageBytes, [page](benchmark::State& state, const Sample& s) {
        const std::vector<unsigned char>& bytes = PageBytes(s, page);
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(IcuName(page), &status);
        if (U_FAILURE(status)) return state.SkipWithError("ucnv_open failed");
        // The extra element is for the terminating zero that ucnv_toUChars writes when there is
        // room.
        std::vector<UChar> out(bytes.size() + 1);
        for (auto _ : state) {
            // ICU functions return at once when the status passed in already holds a failure, so
            // it is cleared before each call.
            status = U_ZERO_ERROR;
            ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                          reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()), &status);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        ucnv_close(converter);
    });
    Register(decode, "method", pageBytes, [page, decodeMethod](benchmark::State& state, const Sample& s) {
        auto* method =
            bench::FindMethod<hostabi::HostString*(hostabi::HostString*)>("TextToolsPlugin", decodeMethod, state);
        if (method == nullptr) return;
        // The page's bytes go in as a string with no encoding, since they are not text in one of
        // the encodings the host names.
        const std::vector<unsigned char>& bytes = PageBytes(s, page);
        hostabi::HostString* text = bench::KeptString(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), hostabi::TextEncodingNone);
        for (auto _ : state) {
            hostabi::HostString* result = method(text);
            benchmark::DoNotOptimize(result);
            // Inside the loop, so its cost is part of the method's time, and results of up to 32
            // MiB are not held from one pass to the next.
            bench::UnlockString(result);
        }
    });

    // Encoding: UTF-16 to the page's bytes.
    const std::string encode = name + "Encode";
    // Encoding rows also count their bytes with pageBytes, the length of the encoded result. This
    // affects the reported rate but not the ratios, which compare times.
    Register(encode, "ours", pageBytes, [page](benchmark::State& state, const Sample& s) {
        std::vector<unsigned char> out(s.utf16.size() / 2);
        for (auto _ : state) {
            benchmark::DoNotOptimize(texttools::EncodeToCodePage(page, Units(s.utf16), out.data()));
            benchmark::ClobberMemory();
        }
    });
    Register(encode, "scan", pageBytes, [page](benchmark::State& state, const Sample& s) {
        std::vector<unsigned char> out(s.utf16.size() / 2);
        for (auto _ : state) {
            benchmark::DoNotOptimize(ScanEncodeToCodePage(page, Units(s.utf16), out.data()));
            benchmark::ClobberMemory();
        }
    });
    // iconv stops at a character the page lacks; it is given the page's own characters, back as UTF-16.
    Register(encode, "iconv", pageBytes, [page](benchmark::State& state, const Sample& s) {
        const std::vector<unsigned char>& bytes = PageBytes(s, page);
        std::vector<unsigned char> units(2 * bytes.size());
        // Done before the timed loop. Each byte becomes one unit and iconv turns it back into one
        // byte, so a capacity of bytes.size() is an exact fit.
        texttools::DecodeFromCodePage(page, {bytes.data(), bytes.size()}, units.data());
        RunIconv(state, IconvName(page), "UTF-16LE", units.data(), units.size(), bytes.size());
    });
    Register(encode, "icu", pageBytes, [page](benchmark::State& state, const Sample& s) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(IcuName(page), &status);
        if (U_FAILURE(status)) return state.SkipWithError("ucnv_open failed");
        // Characters the page lacks are skipped, as ours drops them.
        ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &status);
        std::vector<UChar> units(s.utf16.size() / 2);
        // ICU takes an array of UChar, while the sample is stored as bytes; copying gives it
        // properly typed and aligned units outside the timed loop.
        std::memcpy(units.data(), s.utf16.data(), s.utf16.size());
        std::vector<char> out(units.size() + 1);
        for (auto _ : state) {
            status = U_ZERO_ERROR;
            ucnv_fromUChars(converter, out.data(), static_cast<int32_t>(out.size()), units.data(),
                            static_cast<int32_t>(units.size()), &status);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        ucnv_close(converter);
    });
    Register(encode, "method", pageBytes, [encodeMethod](benchmark::State& state, const Sample& s) {
        auto* method =
            bench::FindMethod<hostabi::HostString*(hostabi::HostString*)>("TextToolsPlugin", encodeMethod, state);
        if (method == nullptr) return;
        // The method receives the UTF-8 text, while the "ours" row starts from UTF-16 made
        // beforehand, so the two times differ by more than the call itself.
        hostabi::HostString* text = bench::KeptString(s.utf8);
        for (auto _ : state) {
            hostabi::HostString* result = method(text);
            benchmark::DoNotOptimize(result);
            bench::UnlockString(result);
        }
    });
}

// A method of one string argument on a kept string, timed whole.
Body MethodOn(const char* declaration, std::string Sample::*text) {
    // `text` is a pointer to member that selects which field of the sample to pass. Only the
    // pointer in `declaration` is captured, so the string it points to must live until the
    // benchmarks have run.
    return [declaration, text](benchmark::State& state, const Sample& s) {
        auto* method =
            bench::FindMethod<hostabi::HostString*(hostabi::HostString*)>("TextToolsPlugin", declaration, state);
        if (method == nullptr) return;
        hostabi::HostString* argument = bench::KeptString(s.*text);
        for (auto _ : state) {
            hostabi::HostString* result = method(argument);
            benchmark::DoNotOptimize(result);
            bench::UnlockString(result);
        }
    };
}

// The host's REALConvertString, which a method pays inside its time.
Body HostConversion(std::uint32_t from, std::uint32_t to, bool fromUtf16) {
    return [from, to, fromUtf16](benchmark::State& state, const Sample& s) {
        // The result is not used here; the call is made for its effect, ahead of the lookup
        // through the resolver.
        bench::Host();
        // Looked up once and shared by both directions, which works because the direction is given
        // by the string's encoding and the `to` argument and not by the function.
        static auto* convert =
            reinterpret_cast<hostabi::service::REALConvertString*>(testhost::SimHost::Resolver()("REALConvertString"));
        // `fromUtf16` chooses the sample's field and `from` labels its encoding, so the two must
        // agree.
        hostabi::HostString* text =
            fromUtf16 ? bench::KeptString(
                            std::string_view(reinterpret_cast<const char*>(s.utf16.data()), s.utf16.size()), from)
                      : bench::KeptString(s.utf8, from);
        for (auto _ : state) {
            hostabi::HostString* converted = convert(text, to);
            benchmark::DoNotOptimize(converted);
            bench::UnlockString(converted);
        }
    };
}

void RegisterAll() {
    // The names given here get "Decode" or "Encode" appended and must then match the operations in
    // kRatios.
    RegisterCodePage(CodePage::Iso8859, "Iso8859", Latin1Bytes, kToIso, kFromIso);
    RegisterCodePage(CodePage::Cp1252, "Cp1252", Cp1252Bytes, kToCp1252, kFromCp1252);

    // As the method encodes: into a buffer started at the size that the output needs at most.
    Register("HtmlEncode", "ours", Utf8Bytes, [](benchmark::State& state, const Sample& s) {
        for (auto _ : state) {
            // The encoding object and the buffer are both made inside the loop, so the work of
            // finding the capacity and of allocating counts in the time.
            const texttools::HtmlEncoding encoding(Units(s.utf16));
            texttools::WideTextBuffer out(encoding.capacity());
            texttools::EncodeHtmlReferences(encoding, out);
            benchmark::DoNotOptimize(out.bytes());
        }
    });
    Register("HtmlEncode", "scan", Utf8Bytes, [](benchmark::State& state, const Sample& s) {
        for (auto _ : state) {
            texttools::WideTextBuffer out(s.utf16.size() + 4096);
            ScanEncodeHtml(Units(s.utf16), out);
            benchmark::DoNotOptimize(out.bytes());
        }
    });
    Register("HtmlEncode", "glib", Utf8Bytes, [](benchmark::State& state, const Sample& s) {
        for (auto _ : state) {
            // GLib escapes the markup characters and leaves accented letters as they are, so it
            // does less than ours, which writes references for them. It returns a new string each
            // time, and its allocation and release are timed as well.
            gchar* escaped = g_markup_escape_text(s.utf8.data(), static_cast<gssize>(s.utf8.size()));
            benchmark::DoNotOptimize(escaped);
            g_free(escaped);
        }
    });
    Register("HtmlEncode", "libxml2", Utf8Bytes, [](benchmark::State& state, const Sample& s) {
        // Eight bytes per input byte covers the longest growth: "&" becomes "&amp;", five bytes
        // for one, and a two-byte letter such as é becomes "&eacute;", eight for two. For 16 MiB
        // this is about 128 MiB, which still fits the int lengths that libxml2 takes.
        std::vector<unsigned char> out(8 * s.utf8.size() + 64);
        for (auto _ : state) {
            int outBytes = static_cast<int>(out.size());
            int inBytes = static_cast<int>(s.utf8.size());
            // Both lengths go in as sizes and come back as bytes written and bytes consumed, so
            // they are set again for every pass. Comparing inBytes with the full length catches a
            // call that stopped early. The last argument, 0, means that no quote character is
            // escaped.
            if (htmlEncodeEntities(out.data(), &outBytes, reinterpret_cast<const unsigned char*>(s.utf8.data()),
                                   &inBytes, 0) != 0 ||
                inBytes != static_cast<int>(s.utf8.size())) {
                return state.SkipWithError("htmlEncodeEntities stopped");
            }
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    });
    Register("HtmlEncode", "method", Utf8Bytes, MethodOn(kToHtml, &Sample::utf8));

    Register("HtmlDecode", "ours", EncodedHtmlBytes, [](benchmark::State& state, const Sample& s) {
        // Converted before the loop, so this row times the decoding of UTF-16 alone; the "method"
        // row starts from the UTF-8 string.
        const std::vector<unsigned char> units = ToUtf16(s.encodedHtml);
        for (auto _ : state) {
            texttools::WideTextBuffer out(units.size() + 4096);
            texttools::DecodeHtmlReferences(Units(units), out);
            benchmark::DoNotOptimize(out.bytes());
        }
    });
    Register("HtmlDecode", "method", EncodedHtmlBytes, MethodOn(kFromHtml, &Sample::encodedHtml));

    Register("TagRemoval", "ours", Utf8Bytes, [](benchmark::State& state, const Sample& s) {
        const texttools::ByteText text = {reinterpret_cast<const unsigned char*>(s.utf8.data()), s.utf8.size()};
        for (auto _ : state) {
            texttools::ByteTextBuffer out(s.utf8.size() + 10, hostabi::TextEncodingUTF8);
            texttools::RemoveHtmlTags(text, {nullptr, 0}, out);
            benchmark::DoNotOptimize(out.bytes());
        }
    });
    // The same into one block used again and again, the work that memcpy into one buffer compares with.
    Register("TagRemoval", "ours-one-block", Utf8Bytes, [](benchmark::State& state, const Sample& s) {
        const texttools::ByteText text = {reinterpret_cast<const unsigned char*>(s.utf8.data()), s.utf8.size()};
        texttools::ByteTextBuffer out(s.utf8.size() + 10, hostabi::TextEncodingUTF8);
        for (auto _ : state) {
            // The buffer appends, so without this each pass would add its output after that of the
            // pass before.
            out.Clear();
            texttools::RemoveHtmlTags(text, {nullptr, 0}, out);
            benchmark::DoNotOptimize(out.bytes());
            benchmark::ClobberMemory();
        }
    });
    Register("TagRemoval", "memcpy", Utf8Bytes, [](benchmark::State& state, const Sample& s) {
        // The vector is filled with zeros here, so its memory has already been touched when timing
        // starts. The copy moves the tags too, whereas ours leaves them out.
        std::vector<char> out(s.utf8.size());
        for (auto _ : state) {
            std::memcpy(out.data(), s.utf8.data(), s.utf8.size());
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    });
    // The same copy into a new block each time, as every call of the method writes a new block.
    Register("TagRemoval", "memcpy-new", Utf8Bytes, [](benchmark::State& state, const Sample& s) {
        for (auto _ : state) {
            // Starts with the same capacity as the buffer in "ours", so both rows pay for an equal
            // allocation.
            texttools::ByteTextBuffer out(s.utf8.size() + 10, hostabi::TextEncodingUTF8);
            out.Append(reinterpret_cast<const unsigned char*>(s.utf8.data()), s.utf8.size());
            benchmark::DoNotOptimize(out.bytes());
        }
    });
    Register("TagRemoval", "method", Utf8Bytes, MethodOn(kRemoveTags, &Sample::utf8));

    // Both directions count UTF-8 bytes, so their rates are on the same scale. These rows have no
    // entry in kRatios and do not appear in the table.
    Register("HostConversion", "utf8-to-utf16", Utf8Bytes,
             HostConversion(hostabi::TextEncodingUTF8, hostabi::TextEncodingUTF16, false));
    Register("HostConversion", "utf16-to-utf8", Utf8Bytes,
             HostConversion(hostabi::TextEncodingUTF16, hostabi::TextEncodingUTF8, true));
}

// --- Ratios ---------------------------------------------------------------------------------------------
struct Target {
    // `operation`, `peer` and `ours` must be spelled exactly as they were passed to Register; a
    // name that matches no run does not stop the program but prints "-" in the table.
    const char* operation;
    const char* peer;
    double atLeast;             // ours must be this many times as fast as the peer; 0: no target
    const char* ours = "ours";  // the run of ours that does the peer's work
};

// A target of 0.5 lets ours take up to twice the peer's time, 1 asks for equal speed, and 4 for a
// quarter of the peer's time.
constexpr Target kRatios[] = {
    {"Iso8859Decode", "icu", 1},
    {"Iso8859Decode", "iconv", 4},
    {"Iso8859Decode", "plain", 0},
    {"Iso8859Encode", "icu", 1},
    {"Iso8859Encode", "iconv", 4},
    {"Iso8859Encode", "scan", 0},
    {"Cp1252Decode", "icu", 1},
    {"Cp1252Decode", "iconv", 4},
    {"Cp1252Decode", "plain", 0},
    {"Cp1252Encode", "icu", 1},
    {"Cp1252Encode", "iconv", 4},
    {"Cp1252Encode", "scan", 0},
    {"HtmlEncode", "glib", 2},
    {"HtmlEncode", "libxml2", 2},
    {"HtmlEncode", "scan", 0},
    // A copy into one buffer beside ours writing into one block; a copy into a new block each time
    // beside ours doing the same, as the method does.
    {"TagRemoval", "memcpy", 0.5, "ours-one-block"},
    {"TagRemoval", "memcpy-new", 0.5},
};

void PrintRatios(const std::map<std::string, double>& times) {
    std::printf("\nSpeed of ours against each peer on the same text (peer time / our time; above 1: ours faster)\n");
    std::printf("%-16s %-10s %-15s %10s %10s  %s\n", "operation", "peer", "ours", "4 KiB", "16 MiB", "target");
    for (const Target& target : kRatios) {
        std::printf("%-16s %-10s %-15s", target.operation, target.peer, target.ours);
        // The verdict covers just the sizes that were measured: a size left out by a filter
        // neither fails the target nor meets it, and with no size measured no verdict is printed.
        bool met = true;
        bool measured = false;
        for (std::size_t size : kSizes) {
            const auto ours = times.find(BenchmarkName(target.operation, target.ours, size));
            const auto peer = times.find(BenchmarkName(target.operation, target.peer, size));
            // Testing for a time of zero or less also keeps the division below from dividing by
            // zero. The dash fills the column so that the next size stays under its heading.
            if (ours == times.end() || peer == times.end() || ours->second <= 0) {
                std::printf(" %10s", "-");
                continue;
            }
            // With 2 ms for ours and 9 ms for the peer the ratio is 4.50, which meets a target of
            // 4. If the other size gives 3.80, the line as a whole reads MISSED, because `met`
            // must hold at each measured size.
            const double ratio = peer->second / ours->second;
            measured = true;
            met = met && ratio >= target.atLeast;
            std::printf(" %10.2f", ratio);
        }
        if (target.atLeast > 0 && measured) std::printf("  >= %.2f %s", target.atLeast, met ? "met" : "MISSED");
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Initialize takes the library's own flags out of argv, so what is left for the next check is
    // unknown to it and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterAll();
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Runs after RunSpecifiedBenchmarks because the reporter gathers the times during the run. A
    // missed target is only printed; the program still returns 0.
    PrintRatios(reporter.Seconds());
    benchmark::Shutdown();
    return 0;
}
