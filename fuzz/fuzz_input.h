// Reads a fuzzer's input as a sequence of choices: small numbers, integers from a table of the values
// that matter to sizes and lengths, and byte strings. Every read succeeds; an exhausted input reads as
// zeros and empty strings, so that every input, however short, is one well-defined case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return used_ == size_; }

    std::uint8_t Byte() { return used_ < size_ ? data_[used_++] : 0; }

    // A number below `bound` (which is at least 1).
    std::size_t Below(std::size_t bound) { return Byte() % bound; }

    // An integer argument: mostly small, now and then one at an edge of the 32-bit range or of a size, or
    // any negative number, or any positive one below 256. No two of the positive ones multiply to a size
    // between 16 MiB and INT32_MAX, so that a layout of two of them is either small or too large for a
    // string, never a slow case of gigabytes. A positive number of any 32 bits (or 16) would make such
    // cases every few thousand runs (a line of a hundred million hex groups is a legitimate request
    // that takes a minute), and leaves nothing to find that the edges INT32_MAX and INT32_MAX - 1 do not.
    std::int32_t Integer() {
        static constexpr std::int32_t kEdges[] = {
            0,
            1,
            2,
            3,
            4,
            5,
            7,
            8,
            16,
            46,
            72,
            76,
            255,
            256,
            65536,
            -1,
            -2,
            -5,
            std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max(),
            std::numeric_limits<std::int32_t>::max() - 1,
        };
        const std::uint8_t how = Byte();
        if (how < 160) return static_cast<std::int32_t>(how % 80);
        if (how < 248) return kEdges[Byte() % std::size(kEdges)];
        if (how < 252) return Byte();
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = bits << 8 | Byte();
        return static_cast<std::int32_t>(bits | 0x80000000u);
    }

    // A byte string: a length byte and that many bytes (fewer when the input ends first). So that long
    // texts reach the wide kernels, a length byte of 255 takes the rest of the input, and one of 201 to
    // 254 is followed by a length of two bytes (low byte first), which leaves room for the arguments after.
    std::string Bytes() {
        const std::uint8_t lengthByte = Byte();
        std::size_t wanted = lengthByte;
        if (lengthByte > 200 && lengthByte < 255) {
            const std::size_t low = Byte();
            wanted = low | std::size_t{Byte()} << 8;
        }
        const std::size_t left = size_ - used_;
        const std::size_t length = lengthByte == 255 || wanted > left ? left : wanted;
        std::string bytes(reinterpret_cast<const char*>(data_ + used_), length);
        used_ += length;
        return bytes;
    }

    // Everything not read yet.
    std::string Rest() {
        std::string bytes(reinterpret_cast<const char*>(data_ + used_), size_ - used_);
        used_ = size_;
        return bytes;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t used_ = 0;
};

// Writes an input that FuzzInput reads as the choices given, read for read: the seeds of a corpus.
class SeedWriter {
  public:
    void Byte(std::uint8_t byte) { bytes_.push_back(static_cast<char>(byte)); }
    // What Integer() reads as `value`, which is below 80.
    void SmallInteger(std::uint8_t value) { Byte(value); }
    // What Bytes() reads as `bytes`, the last argument when `last`.
    void Bytes(std::string_view bytes, bool last = false) {
        if (last) {
            Byte(255);
        } else if (bytes.size() <= 200) {
            Byte(static_cast<std::uint8_t>(bytes.size()));
        } else {
            Byte(201);
            Byte(static_cast<std::uint8_t>(bytes.size()));
            Byte(static_cast<std::uint8_t>(bytes.size() >> 8));
        }
        Rest(bytes);
    }
    void Rest(std::string_view bytes) { bytes_.append(bytes); }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// A text of up to `size` bytes that has a little of everything the string methods look at: words, line
// breaks of every kind, tags, character references, percent and quoted-printable escapes, bytes above
// 127 (as UTF-8) and control bytes.
inline std::string MixedText(std::size_t size) {
    static constexpr std::string_view kPieces[] = {
        "Lorem ipsum dolor sit amet, ",
        "<p class=\"x\">",
        "</p>",
        "&amp;",
        "&#233;",
        "&lt;b&gt;",
        "\r\n",
        "\n",
        "\r",
        "=3D",
        "=\r\n",
        "%41%2f",
        "a+b",
        "caf\xC3\xA9 ",
        "\xE2\x82\xAC",
        "\t",
        "\x01\x7F",
        "    ",
        "<br/>",
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    };
    std::string text;
    for (std::size_t i = 0; text.size() < size; i = (i * 7 + 3) % std::size(kPieces)) text += kPieces[i];
    text.resize(size);
    while (!text.empty() && static_cast<unsigned char>(text.back()) >= 0x80) text.pop_back();  // whole UTF-8
    return text;
}

// Writes each of `seeds` into `folder` as seed-NNN and ends the process, when the environment names a
// folder in QZR_FUZZ_WRITE_SEEDS: how scripts/fuzz.sh --write-seeds makes the checked-in corpus.
template <typename MakeSeeds>
void WriteSeedsIfAsked(MakeSeeds makeSeeds) {
    const char* folder = std::getenv("QZR_FUZZ_WRITE_SEEDS");
    if (folder == nullptr) return;
    int number = 0;
    for (const std::string& seed : makeSeeds()) {
        char path[4096];
        std::snprintf(path, sizeof path, "%s/seed-%03d", folder, number++);
        std::FILE* file = std::fopen(path, "wb");
        if (file == nullptr || std::fwrite(seed.data(), 1, seed.size(), file) != seed.size() ||
            std::fclose(file) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path);
            std::exit(1);
        }
    }
    std::fprintf(stderr, "wrote %d seeds in %s\n", number, folder);
    std::exit(0);
}

}  // namespace fuzz

// AddressSanitizer's settings for every fuzz target (each includes this header from its one source file).
// An allocation above 256 MiB fails, as one of some hundreds of megabytes may in the 32-bit process that
// the DLLs live in: a legitimate request for a result of gigabytes (a line of INT32_MAX - 1 hex groups of
// one digit) then takes the plug-in's failure path at once instead of a minute and the fuzzer's memory
// limit, and the plug-in must take that path cleanly.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=256"; }

namespace fuzz {

// Stops the run with a report; the fuzzer keeps the input that caused it.
[[noreturn]] inline void Fail(std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "%.*s\n%.*s\n", static_cast<int>(what.size()), what.data(), static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

}  // namespace fuzz
