#include "texttools/bytes/quoted_printable.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>

#include "texttools/bytes/byte_kernels.h"
#include "texttools/bytes/byte_tables.h"
#include "texttools/sizes.h"

namespace texttools {
namespace {

constinit std::atomic<std::int32_t> gLineLength{kDefaultQuotedPrintableLineLength};

constexpr bool IsLineBreak(unsigned char c) { return c == '\n' || c == '\r'; }

// One encoding call's state, writing into room that the caller has made.
class QuotedPrintableWriter {
  public:
    explicit QuotedPrintableWriter(std::int32_t lineLength) : lineLength_(lineLength) {}

    void Start(unsigned char* out) { out_ = out; }
    unsigned char* position() const { return out_; }

    // Encodes text[i] (and the partner of a line break) and answers the index of the next byte. A stretch of
    // literals that begins at i is written whole, up to `stop`.
    std::size_t EncodeAt(const unsigned char* text, std::size_t size, std::size_t i, std::size_t stop) {
        const unsigned char c = text[i];
        switch (kQuotedPrintableClasses[c]) {
            case QuotedPrintableClass::Literal: FlushHeldAsLiteral(); return i + WriteLiterals(text + i, stop - i);
            case QuotedPrintableClass::Escaped:
                FlushHeldAsLiteral();
                WriteEscaped(c);
                return i + 1;
            case QuotedPrintableClass::Whitespace:
                FlushHeldAsLiteral();
                held_ = c;
                hasHeld_ = true;
                return i + 1;
            case QuotedPrintableClass::LineBreak: break;
        }
        // CR LF and LF CR are one break.
        std::size_t next = i + 1;
        if (next < size && IsLineBreak(text[next]) && text[next] != c) ++next;
        if (hasHeld_) {  // blanks at the end of a line are escaped
            WriteEscaped(held_);
            hasHeld_ = false;
        }
        Put("\r\n", 2);
        column_ = 0;
        return next;
    }

    void Finish() {
        FlushHeldAsLiteral();
        if (column_ > 0) PutSoftBreak();
    }

  private:
    // The line rule, which the byte path and the runs of literals both follow: a line holds at most
    // lineLength − 2 characters before its = or line break. The columns still free for them (0 or less:
    // none); a character `width` columns wide goes on the line when its width is at most this. (Columns
    // stay below the larger of lineLength − 1 and 4, so 32 bits hold them and the difference cannot wrap.)
    std::int32_t ColumnsLeft() const { return (lineLength_ - column_) - 2; }

    // A soft break first when the character would not fit.
    void MakeRoom(std::int32_t width) {
        if (ColumnsLeft() < width) {
            PutSoftBreak();
            column_ = 0;
        }
    }
    void WriteLiteral(unsigned char c) {
        MakeRoom(1);
        *out_++ = c;
        ++column_;
    }
    void WriteEscaped(unsigned char c) {
        constexpr std::int32_t kWidth = kQuotedPrintableEscapeBytes;
        MakeRoom(kWidth);
        const unsigned char escape[kWidth] = {'=', static_cast<unsigned char>(kHexDigits[c >> 4]),
                                              static_cast<unsigned char>(kHexDigits[c & 0xF])};
        Put(escape, kWidth);
        column_ += kWidth;
    }
    void FlushHeldAsLiteral() {
        if (!hasHeld_) return;
        hasHeld_ = false;
        WriteLiteral(held_);
    }
    // The literals at the start of `text` (the first is one), at most `most` of them, copied by the kernel
    // as many at a time as fit before the next soft break; the number written. A blank followed by a
    // literal goes with them: held back, it would be written as it is before that literal, at the same
    // column. The caller's room for `most` input bytes holds what the kernel stores.
    std::size_t WriteLiterals(const unsigned char* text, std::size_t most) {
        std::size_t done = 0;
        while (done < most) {
            const std::int32_t fit = ColumnsLeft();
            if (fit <= 0) {
                if (kQuotedPrintableClasses[text[done]] != QuotedPrintableClass::Literal) break;
                WriteLiteral(text[done++]);
                continue;
            }
            const std::size_t room = std::min(most - done, static_cast<std::size_t>(fit));
            const std::size_t run = copyLiterals_(text + done, room, out_);
            out_ += run;
            column_ += static_cast<std::int32_t>(run);
            done += run;
            if (run < room) break;  // a byte that is no literal
        }
        return done;
    }
    void Put(const void* bytes, std::size_t count) {
        std::memcpy(out_, bytes, count);
        out_ += count;
    }
    void PutSoftBreak() { Put(kQuotedPrintableSoftBreak.data(), kQuotedPrintableSoftBreak.size()); }

    std::int32_t lineLength_;
    decltype(QZR_KERNEL(CopyQuotedPrintableLiterals)) copyLiterals_ = QZR_KERNEL(CopyQuotedPrintableLiterals);
    unsigned char* out_ = nullptr;
    std::int32_t column_ = 0;
    unsigned char held_ = 0;
    bool hasHeld_ = false;
};

}  // namespace

std::int32_t UpdateQuotedPrintableLineLength(std::int32_t lineLength) {
    if (lineLength > 1) {
        gLineLength.store(lineLength, std::memory_order_relaxed);
        return lineLength;
    }
    return gLineLength.load(std::memory_order_relaxed);
}

std::optional<std::size_t> EncodeQuotedPrintable(ByteText text, std::int32_t lineLength, host::GrowableBlock& out) {
    QuotedPrintableWriter writer(lineLength);
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < text.size) {
        // Room for a stretch of input at the most it can grow; the block grows only when even one byte's
        // worth is missing, and then by enough for many.
        std::size_t stretch = (out.capacity() - written) / kMostBytesPerInputByte;
        if (stretch == 0) {
            const std::uint64_t wanted = std::min<std::uint64_t>(text.size - i, 4096);
            if (!out.Reserve(written + wanted * kMostBytesPerInputByte + kMostBytesAtTheEnd, written)) {
                return std::nullopt;
            }
            continue;
        }
        const std::size_t stop = i + std::min(stretch, text.size - i);
        writer.Start(out.data() + written);
        while (i < stop) i = writer.EncodeAt(text.data, text.size, i, stop);
        written = static_cast<std::size_t>(writer.position() - out.data());
        assert(written <= out.capacity());
    }
    if (!out.Reserve(std::uint64_t{written} + kMostBytesAtTheEnd, written)) return std::nullopt;
    writer.Start(out.data() + written);
    writer.Finish();
    written = static_cast<std::size_t>(writer.position() - out.data());
    assert(written <= out.capacity());
    return written;
}

std::size_t DecodeQuotedPrintable(ByteText text, unsigned char* out) {
    auto* copyRun = QZR_KERNEL(CopyRunWithout);
    auto* runWithout = QZR_KERNEL(RunWithout);
    const unsigned char* in = text.data;
    const unsigned char* const end = text.data + text.size;
    unsigned char* const start = out;
    // Past a line break at `at`, its partner included.
    auto pastBreak = [end](const unsigned char* at) {
        const unsigned char first = *at++;
        if (at < end && IsLineBreak(*at) && *at != first) ++at;
        return at;
    };
    while (in < end) {
        // Bytes other than =, CR and LF are kept; the kernel copies them (decoding never lengthens the
        // text, so the rest of it fits after what is written).
        const std::size_t plain = copyRun(in, static_cast<std::size_t>(end - in), '=', '\r', '\n', out);
        out += plain;
        in += plain;
        if (in == end) break;
        if (IsLineBreak(*in)) {
            *out++ = '\n';
            in = pastBreak(in);
            continue;
        }
        // An equals sign.
        if (end - in < 2) break;
        const unsigned char next = in[1];
        if (next == ' ' || next == '\t') {  // everything up to and including the next line break goes
            const unsigned char* at = in + 2;
            at += runWithout(at, static_cast<std::size_t>(end - at), '\r', '\n', '\n');
            in = at < end ? pastBreak(at) : end;
        } else if (IsLineBreak(next)) {  // a soft break
            in = pastBreak(in + 1);
        } else {
            // An escape: kept when both are hex digits, dropped otherwise; cut short, it ends the text.
            if (end - in < 3) break;
            if (IsHexDigit(in[1]) && IsHexDigit(in[2])) {
                *out++ = static_cast<unsigned char>(kHexValues[in[1]] << 4 | kHexValues[in[2]]);
            }
            in += 3;
        }
    }
    return static_cast<std::size_t>(out - start);
}

}  // namespace texttools
