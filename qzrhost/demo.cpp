/*
 * Builds a self-contained demonstration folder: it draws the input pictures and number tables,
 * makes a fixed series of plug-in calls on them, and writes an index.html that shows every call
 * with its inputs and results. Demo drives it all: the drawing functions return pictures in
 * memory, Steps supplies the calls as data, and RunCall carries each one out. The steps share the
 * folder on disk and a list of text results, and later steps read what earlier ones left there, so
 * their order matters. A failed setup ends the run at once, while a failed step is counted and
 * shown and the rest still run.
 */
#include "qzrhost/demo.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "qzrhost/call_command.h"
#include "qzrhost/png_file.h"

namespace qzrhost {
namespace {

// --- The inputs, made in integer arithmetic so that every build makes the same pixels ----------------

constexpr std::int32_t kWidth = 256;
// The size is also written out as 256 and 192 in the hostCall texts, and the drawing functions
// place their shapes by fixed coordinates, so a new size means going through those by hand.
constexpr std::int32_t kHeight = 192;

// Packs the channels as 0xRRGGBB. Callers may pass values outside 0 to 255, as the glow, grain and
// shade sums do: Rgb(300, -5, 16) gives 0xFF0010.
std::uint32_t Rgb(std::int32_t red, std::int32_t green, std::int32_t blue) {
    // Without the clamp an excess would spill into the neighbouring channel, and a negative value
    // would set the high bits of the whole word.
    const auto clamp = [](std::int32_t value) { return static_cast<std::uint32_t>(std::clamp(value, 0, 255)); };
    return clamp(red) << 16 | clamp(green) << 8 | clamp(blue);
}

// Linear blend: weight 0 gives `from`, weight equal to `scale` gives `to`. It multiplies before
// dividing to keep precision, and the division drops the fraction towards zero: Mix(20, 250, 60,
// 120) is 20 + 13800 / 120 = 135. `scale` must not be 0.
std::int32_t Mix(std::int32_t from, std::int32_t to, std::int32_t weight, std::int32_t scale) {
    return from + (to - from) * weight / scale;
}

// The root rounded down, found by counting up: 50 gives 7, since 8 * 8 is already too much. Zero
// and negative values give 0. The loop runs once per unit of the result, which is fine for the
// distances here (about two hundred at most) but slow for large values.
std::int32_t SquareRoot(std::int64_t value) {
    std::int64_t root = 0;
    while ((root + 1) * (root + 1) <= value) ++root;
    return static_cast<std::int32_t>(root);
}

// A fixed pseudo-random sequence: the grain of the photograph.
struct Grain {
    // A new Grain starts from this same value, so the sequence, and with it the photograph, is
    // identical on every run. The unsigned type matters: its overflow wraps by definition.
    std::uint32_t state = 0x12345678u;
    // Returns a value from -spread to +spread: a spread of 6 takes the remainder by 13, 0 to 12,
    // and subtracts 6.
    std::int32_t Next(std::int32_t spread) {
        state = state * 1664525u + 1013904223u;
        // The upper half of the state is used because the low bits of a generator of this kind
        // repeat after short periods. The shift also keeps the value small enough for the signed
        // cast.
        return static_cast<std::int32_t>(state >> 16) % (2 * spread + 1) - spread;
    }
};

// A landscape at dusk: sky from deep blue to orange at the horizon, a sun with a glow, two hills with
// shaded slopes and a lake that mirrors the sky, all with a little grain.
RgbImage Photograph() {
    // The colours start empty and are appended row by row, left to right, so the loops must keep y
    // outside and x inside and push exactly one colour per pixel.
    RgbImage image{kWidth, kHeight, {}};
    Grain grain;
    // Three things hang on this row: the sky's gradient ends here, the hills rise from here, and
    // the lake's reflection counts back from here.
    const std::int32_t horizon = 120;
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            // A parabola: full height at the centre, 0 at halfWidth from it, and held at 0 beyond.
            // For hill(70, 80, 45) at x = 110, d is 40 and the height is 45 - 72000 / 6400 = 45 -
            // 11 = 34.
            const auto hill = [x](std::int32_t centre, std::int32_t halfWidth, std::int32_t height) {
                const std::int32_t d = x - centre;
                return std::max(0, height - height * d * d / (halfWidth * halfWidth));
            };
            // The ridge line is the taller of the two hills. Rows count downwards, so the height
            // is subtracted: at x = 70 the first hill gives 45, the second 0, and the ground
            // starts at row 75.
            const std::int32_t ground = horizon - std::max(hill(70, 80, 45), hill(190, 90, 30));
            std::int32_t red, green, blue;
            // The sun's centre lies at (170, 95), a little below the ridge there (row 91). Because
            // the sky test comes first, the hill hides the lower part of the disc.
            const std::int32_t sunDistance =
                SquareRoot(std::int64_t{x - 170} * (x - 170) + std::int64_t{y - 95} * (y - 95));
            if (y < ground) {
                // Row 0 has the first colour and the horizon would have the second. The ground
                // never lies below row 120, so the weight stays within the scale.
                red = Mix(20, 250, y, horizon);
                green = Mix(40, 150, y, horizon);
                blue = Mix(120, 90, y, horizon);
                if (sunDistance < 18) {
                    red = 255, green = 230, blue = 150;
                } else if (sunDistance < 60) {
                    // The glow falls from 42 at the disc's edge to 1 at distance 59, so it fades
                    // out without a visible rim. Red gains most and blue least, which warms the
                    // sky; sums above 255 are left for Rgb to cut.
                    const std::int32_t glow = 60 - sunDistance;
                    red += glow * 2, green += glow * 3 / 2, blue += glow / 2;
                }
            } else if (y < 150) {
                // Diagonal bands that repeat every 40 units of x * 7 + y * 3. They add up to 9 to
                // red and up to 19 to green, on top of a brightening with depth below the ridge.
                const std::int32_t slope = (x * 7 + y * 3) % 40;
                red = 30 + (y - ground) / 2 + slope / 4;
                green = 70 + (y - ground) + slope / 2;
                blue = 25;
            } else {
                // The lake: the sky upside down, darker, with ripples.
                const std::int32_t mirrored = std::max(0, horizon - (y - 150) * 3);
                // Ripples brighten a pixel by 0 to 18 in steps of 3. The pattern jumps from row to
                // row but shifts only every 8 columns, which gives short horizontal streaks.
                const std::int32_t ripple = ((y * 5 + x / 8) % 7) * 3;
                // The mirrored row is 120 at the shore (y = 150) and falls by 3 per row, so the
                // whole sky is squeezed into 40 rows and stays at row 0 from y = 190. Blue keeps
                // three quarters, red and green three fifths, which makes the water cooler than
                // the sky.
                red = Mix(20, 250, mirrored, horizon) * 3 / 5 + ripple;
                green = Mix(40, 150, mirrored, horizon) * 3 / 5 + ripple;
                blue = Mix(120, 90, mirrored, horizon) * 3 / 4 + ripple;
            }
            // One value serves all three channels, so the grain changes brightness rather than
            // hue. It is drawn once for every pixel in every branch; an extra or skipped call
            // would change all the pixels after it.
            const std::int32_t noise = grain.Next(6);
            image.colors.push_back(Rgb(red + noise, green + noise, blue + noise));
        }
    }
    return image;
}

// Stripes of colour under a checkerboard: a picture that is plainly not the photograph.
RgbImage SecondPicture() {
    RgbImage image{kWidth, kHeight, {}};
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            // Squares of 32 pixels: a square is dark when its column and row numbers add up to an
            // odd number.
            const bool dark = ((x / 32) + (y / 32)) % 2 == 1;
            const std::int32_t shade = dark ? 60 : 0;
            // Red rises from left to right while blue falls, and green rises from top to bottom,
            // reaching 255 in the last row because it divides by kHeight - 1. In dark squares the
            // subtraction may go below 0, which Rgb raises to 0.
            image.colors.push_back(Rgb(x - shade, 255 * y / (kHeight - 1) - shade, 255 - x - shade));
        }
    }
    return image;
}

// Black in the middle (the image shows), white at the edges (the destination stays), grey between.
RgbImage SoftMask() {
    RgbImage image{kWidth, kHeight, {}};
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            // The factor 16 / 9 on the squared height stretches vertical distances by 4 / 3, the
            // ratio of 256 to 192, so that the circles become ellipses with the picture's
            // proportions. The middle of the top edge is then as far out as the middle of the left
            // one: 128.
            const std::int32_t d =
                SquareRoot(std::int64_t{x - 128} * (x - 128) + std::int64_t{y - 96} * (y - 96) * 16 / 9);
            // Black up to distance 40, white from 100, and a ramp between: at distance 70 the
            // level is 30 * 255 / 60 = 127.
            const std::int32_t level = std::clamp((d - 40) * 255 / 60, 0, 255);
            image.colors.push_back(Rgb(level, level, level));
        }
    }
    return image;
}

// Grey shapes on white: a black ring, a grey bar that darkens to the right, and black dots.
RgbImage Shapes() {
    RgbImage image{kWidth, kHeight, {}};
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x) {
            // Each pixel starts white, and each shape that covers it replaces the level.
            std::int32_t level = 255;
            const std::int32_t d = SquareRoot(std::int64_t{x - 80} * (x - 80) + std::int64_t{y - 80} * (y - 80));
            if (d >= 40 && d < 60) level = 0;
            // The bar runs from 255 at x = 20, where it merges with the background, to 0 at x =
            // 235. The divisor 215 is the distance between those two columns and must follow the
            // limits if they change.
            if (y >= 150 && y < 175 && x >= 20 && x < 236) level = 255 - (x - 20) * 255 / 215;
            // Offsets from the centre of a 30-pixel cell; the first dot is centred on (165, 35).
            // Left of 150 or above 20 the remainder turns negative, so these values mean something
            // only together with the range test that follows, which leaves three columns of four
            // dots.
            const std::int32_t dotX = (x - 150) % 30 - 15, dotY = (y - 20) % 30 - 15;
            if (x >= 150 && x < 240 && y >= 20 && y < 140 && dotX * dotX + dotY * dotY < 80) level = 0;
            image.colors.push_back(Rgb(level, level, level));
        }
    }
    return image;
}

// Three colour tables of 256 entries, a heat scale: black, red, yellow, white.
std::string HeatTable(std::int32_t start) {
    // Each entry is 3 * i - start held to 0 to 255, so `start` delays the rise. With starts 0, 255
    // and 510 the tables climb one after another: entry 100 is 255, 45 and 0. The entries are
    // separated by white space, as the file: form of an integer array allows, with a line break
    // after every 16.
    std::string text;
    for (std::int32_t i = 0; i < 256; ++i)
        text += std::to_string(std::clamp(3 * i - start, 0, 255)) + (i % 16 == 15 ? "\n" : " ");
    return text;
}

// --- The steps ---------------------------------------------------------------------------------------

// Arguments refer to files as "png:inputs/photo.png" or "file:06-pack-rgb/arg2.bin", relative to the
// demo's folder, as the printed command would be run from it.
struct Step {
    // Also the key by which later steps refer to this one, in "file:FOLDER/..." paths and
    // "@FOLDER" arguments, and the id of its section on the page. Renaming it means changing those
    // references too, and it must stay unique.
    const char* folder;  // the step's output folder, also its name
    const char* title;
    const char* what;  // a sentence on what it shows
    // Compared by name in Demo: steps of TextToolsPlugin are shown as text and their results kept
    // for later steps, the others are shown as pictures and blocks.
    const char* library;
    const char* name;
    // In the syntax of ParseArgument, plus one form that Demo resolves itself: "@17-html" stands
    // for the text result of the step with that folder.
    std::vector<std::string> arguments;
    // Shown on the page and never run, so it has to be kept in line with `arguments` by hand.
    const char* hostCall;  // the same call as a program of the host language writes it
};

// The UTF-8 bytes are written as escapes so that the source file's encoding plays no part. The
// literal is split before "e &" because a hex escape takes every hex digit that follows: in one
// piece, \xA9 and the e would be read as a single number.
const std::string kSample =
    "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
    "e & caf\xC3\xA9 <b>\"chaud\"</b> \xF0\x9F\x98\x80";

// The order is part of the data: 07 and 08 read the block that 06 fills, 10 that of 09, 12 that of
// 11, 14 to 16 that of 13, and 18, 21 and 23 the text of the step before. A step must stay behind
// the one it reads from.
std::vector<Step> Steps() {
    const std::string w = std::to_string(kWidth), h = std::to_string(kHeight);
    // Also the byte count of a block with one byte per pixel, 49152. The RGB block takes three
    // times that, 147456, and the four-byte layouts 196608.
    const std::string pixels = std::to_string(kWidth * kHeight);
    return {
        {"01-mask-combine",
         "Combine through a soft mask",
         "The second picture drawn into the photograph through a mask: black takes the image, white keeps the "
         "destination, grey mixes the two.",
         "ComposerPlugin",
         "Picture.Combine",
         {"png:inputs/photo.png", "png:inputs/second.png", "png:inputs/soft-mask.png", "0", "0", "0", "0", w, h,
          "false"},
         "If Not photo.CombineQZR(second, softMask, 0, 0, 0, 0, 256, 192, False) Then MsgBox \"not combined\""},
        {"02-fore-colour",
         "Paint with a fore colour",
         "An orange fore colour painted into the photograph through the grey levels of the shapes: fully where "
         "they are black, not at all where they are white.",
         "ComposerPlugin",
         "Picture.Combine",
         {"png:inputs/photo.png", "png8:inputs/shapes.png", "nil", "0", "0", "0", "0", w, h, "true", "#FF8000"},
         "Call photo.CombineQZR(shapes, Nil, 0, 0, 0, 0, 256, 192, True, &cFF8000)"},
        {"03-mask-colour",
         "Blend with a mask colour",
         "The second picture blended into the photograph with one weight per channel, from the mask colour "
         "#4080C0: much of the photograph's blue stays, little of its red.",
         "ComposerPlugin",
         "Picture.Combine",
         {"png:inputs/photo.png", "png:inputs/second.png", "nil", "0", "0", "0", "0", w, h, "true", "#000000",
          "#4080C0"},
         "Call photo.CombineQZR(second, Nil, 0, 0, 0, 0, 256, 192, True, &c000000, &c4080C0)"},
        {"04-copy-24-into-32",
         "Copy from a 24-bit picture into a 32-bit one",
         "The middle of the second picture (24 bits) copied into the photograph (32 bits).",
         "ComposerPlugin",
         "Picture.CopyPixelFast",
         {"png:inputs/photo.png", "png24:inputs/second.png", "64", "48", "64", "48", "128", "96"},
         "Call photo.CopyPixelFastQZR(second, 64, 48, 64, 48, 128, 96)"},
        {"05-copy-32-into-24",
         "Copy from a 32-bit picture into a 24-bit one, clipped",
         "The photograph's sun (32 bits) copied into the second picture (24 bits) at its lower right corner; "
         "what falls outside is clipped.",
         "ComposerPlugin",
         "Picture.CopyPixelFast",
         {"png24:inputs/second.png", "png:inputs/photo.png", "176", "128", "120", "40", "100", "100"},
         "Call second.CopyPixelFastQZR(photo, 176, 128, 120, 40, 100, 100)"},
        {"06-pack-rgb",
         "Pack into a memory block as RGB",
         "Three bytes per pixel: red, green, blue.",
         "PixelMemoryPlugin",
         "Picture.CopyRGBtoMemoryblock",
         {"png:inputs/photo.png", "block:" + std::to_string(kWidth * kHeight * 3), "0"},
         "Dim block As New MemoryBlock(256 * 192 * 3)\nIf Not photo.CopyRGBtoMemoryblockQZR(block, 0) Then MsgBox "
         "\"not packed\""},
        {"07-rebuild-rgb",
         "Rebuild from RGB",
         "A new picture from the RGB block: the photograph again.",
         "PixelMemoryPlugin",
         "MemoryblockRGBtoPicture",
         {"file:06-pack-rgb/arg2.bin", "0", w, h},
         "Dim rebuilt As Picture = MemoryblockRGBtoPictureQZR(block, 0, 256, 192)"},
        {"08-rebuild-rgb-as-bgr",
         "Read the RGB block as BGR",
         "The same bytes read in the other order: red and blue change places.",
         "PixelMemoryPlugin",
         "MemoryblockBGRtoPicture",
         {"file:06-pack-rgb/arg2.bin", "0", w, h},
         "Dim swapped As Picture = MemoryblockBGRtoPictureQZR(block, 0, 256, 192)"},
        {"09-pack-bgra",
         "Pack as BGRA with alpha 255",
         "Four bytes per pixel: blue, green, red, then the alpha given.",
         "PixelMemoryPlugin",
         "Picture.CopyBGRAtoMemoryblock",
         {"png:inputs/photo.png", "block:" + std::to_string(kWidth * kHeight * 4), "0", "255"},
         "Dim block As New MemoryBlock(256 * 192 * 4)\nIf Not photo.CopyBGRAtoMemoryblockQZR(block, 0, 255) Then "
         "MsgBox \"not packed\""},
        {"10-rebuild-bgra",
         "Rebuild from BGRA",
         "A new picture from the BGRA block; the alpha byte is not read.",
         "PixelMemoryPlugin",
         "MemoryblockBGRAtoPicture",
         {"file:09-pack-bgra/arg2.bin", "0", w, h},
         "Dim rebuilt As Picture = MemoryblockBGRAtoPictureQZR(block, 0, 256, 192)"},
        {"11-pack-argb-words",
         "Pack as ARGB words, little-endian",
         "ARGB as 32-bit little-endian words: in memory the bytes lie as blue, green, red, alpha.",
         "PixelMemoryPlugin",
         "Picture.CopyARGBtoMemoryblock",
         {"png:inputs/photo.png", "block:" + std::to_string(kWidth * kHeight * 4), "0", "true", "128"},
         "Dim words As New MemoryBlock(256 * 192 * 4)\nIf Not photo.CopyARGBtoMemoryblockQZR(words, 0, True, 128) Then "
         "MsgBox \"not packed\""},
        {"12-rebuild-argb-words",
         "Rebuild from ARGB words",
         "Read back with the same word order: the photograph again.",
         "PixelMemoryPlugin",
         "MemoryblockARGBtoPicture",
         {"file:11-pack-argb-words/arg2.bin", "0", w, h, "true"},
         "Dim rebuilt As Picture = MemoryblockARGBtoPictureQZR(words, 0, 256, 192, True)"},
        {"13-green-channel",
         "Take the green channel",
         "One byte per pixel: the photograph's green.",
         "PixelMemoryPlugin",
         "Picture.CopyGtoMemoryblock",
         {"png:inputs/photo.png", "block:" + pixels, "0", "1"},
         "Dim grey As New MemoryBlock(256 * 192)\nIf Not photo.CopyGtoMemoryblockQZR(grey, 0, 1) Then MsgBox \"not "
         "copied\""},
        {"14-grey",
         "Grey levels to a picture",
         "The green channel shown as grey.",
         "PixelMemoryPlugin",
         "MemoryblockGrayToPicture",
         {"file:13-green-channel/arg2.bin", "0", w, h, "1"},
         "Dim greyPicture As Picture = MemoryblockGrayToPictureQZR(grey, 0, 256, 192, 1)"},
        {"15-grey-scaled",
         "Grey scaled per channel",
         "Each channel the grey level times a factor over 256: a sepia tone. The second factor drives green and "
         "the third blue, whatever their names say.",
         "PixelMemoryPlugin",
         "MemoryblockGrayToPicture",
         {"file:13-green-channel/arg2.bin", "0", w, h, "1", "300", "240", "180"},
         "Dim sepia As Picture = MemoryblockGrayToPictureQZR(grey, 0, 256, 192, 1, 300, 240, 180)"},
        {"16-grey-tables",
         "Grey through three colour tables",
         "Each grey level looked up in three tables of 256 entries, a heat scale: black, red, yellow, white. As in "
         "the previous step, the second table feeds green and the third blue, whatever their names say: the "
         "tables are passed in the order red, green, blue.",
         "PixelMemoryPlugin",
         "MemoryblockGrayToPicture",
         {"file:13-green-channel/arg2.bin", "0", w, h, "1", "file:inputs/heat-red.txt", "file:inputs/heat-green.txt",
          "file:inputs/heat-blue.txt"},
         "' red(), green(), blue(): 256 levels each\nDim heat As Picture = MemoryblockGrayToPictureQZR(grey, 0, 256, "
         "192, 1, red, green, blue)"},
        {"17-html",
         "Encode for HTML",
         "Markup and every character outside ASCII as character references.",
         "TextToolsPlugin",
         "EncodingToHTML",
         {kSample},
         "Dim html As String = EncodingToHTMLQZR(sample)"},
        {"18-html-back",
         "Decode from HTML",
         "The references of the previous step back to text.",
         "TextToolsPlugin",
         "DecodingFromHTML",
         {"@17-html"},
         "Dim text As String = DecodingFromHTMLQZR(html)"},
        {"19-remove-tags",
         "Remove HTML tags",
         "The markup taken out, the text left.",
         "TextToolsPlugin",
         "RemoveHTMLTags",
         {kSample},
         "Dim plain As String = RemoveHTMLTagsQZR(sample)"},
        {"20-url",
         "Encode for a URL",
         "Reserved characters and UTF-8 bytes as %XX escapes.",
         "TextToolsPlugin",
         "EncodingToURL",
         {kSample},
         "Dim url As String = EncodingToURLQZR(sample)"},
        {"21-url-back",
         "Decode from a URL",
         "The escapes of the previous step back to text.",
         "TextToolsPlugin",
         "DecodingFromURL",
         {"@20-url"},
         "Dim text As String = DecodingFromURLQZR(url)"},
        {"22-quoted-printable",
         "Encode as quoted-printable",
         "Mail's coding: bytes outside ASCII as =XX.",
         "TextToolsPlugin",
         "EncodingToQuotedPrintable",
         {kSample},
         "Dim mail As String = EncodingToQuotedPrintableQZR(sample)"},
        {"23-quoted-printable-back",
         "Decode quoted-printable",
         "The previous step back to bytes: the sample's UTF-8 again, tagged ASCII as this method tags every result.",
         "TextToolsPlugin",
         "DecodingFromQuotedPrintable",
         {"@22-quoted-printable"},
         "Dim text As String = DecodingFromQuotedPrintableQZR(mail)"},
        {"24-hex",
         "Bytes as hex",
         "The sample's UTF-8 bytes, two hex digits each.",
         "TextToolsPlugin",
         "EncodingToHex",
         {kSample},
         "Dim hex As String = EncodingToHexQZR(sample)"},
        {"25-cp1252",
         "Into code page 1252",
         "The sample in Windows' western code page, one byte per accented letter (shown as \\xNN); the emoji has no "
         "place there and is left out.",
         "TextToolsPlugin",
         "EncodingToCP1252",
         {kSample},
         "Dim western As String = EncodingToCP1252QZR(sample)"},
        {"26-compare-encodings",
         "Compare across encodings",
         "The sample in UTF-16 and in UTF-8: different bytes, the same characters (0: equal).",
         "TextToolsPlugin",
         "StrCompCharacters",
         {"utf16:" + kSample, kSample},
         "Dim order As Integer = StrCompCharactersQZR(UnicodeStringQZR(sample), sample)"},
    };
}

// Escapes in a single pass, so the ampersands it adds are not escaped again: <b> becomes
// &lt;b&gt;. Quotation marks are covered too, which lets the result stand inside a double-quoted
// attribute; an apostrophe is not, so attributes here must use double quotes. UTF-8 bytes pass
// unchanged.
std::string Html(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// An argument as a shell takes it: quoted when it holds anything but plain characters.
std::string ShellWord(const std::string& word) {
    // An empty word counts as not plain, since it has to appear as '' to reach the command as an
    // argument at all. A word such as #FF8000 is quoted as well, because # can start a comment in
    // a shell.
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        // The cast is needed: isalnum is undefined for negative values, which bytes of UTF-8 text
        // are where char is signed.
        return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
               std::string_view("-_./:,+=@%").find(c) != std::string_view::npos;
    });
    if (plain) return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so an apostrophe closes the quotes, follows as
    // \' and opens them again: it's becomes 'it'\''s'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Gives "?" when the size cannot be read, so a missing file leaves a mark on the page instead of
// throwing and ending the demo.
std::string FileSize(const std::string& path) {
    std::error_code failure;
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), failure);
    return failure ? "?" : std::to_string(size);
}

// A figure of the page: a picture with its caption, or a box of text (a row of its own).
std::string Figure(const std::string& caption, const std::string& body, bool text = false) {
    // Escapes the caption but inserts `body` as it is, since that is markup; callers must pass any
    // plain text in it through Html first.
    return std::string(text ? "<figure class=\"text\">" : "<figure>") + "<figcaption>" + Html(caption) +
           "</figcaption>" + body + "</figure>\n";
}

// The path is relative to the demo's folder, where index.html lies, so the page keeps working when
// the whole folder is moved.
std::string Picture(const std::string& path) {
    return "<a href=\"" + Html(path) + "\"><img src=\"" + Html(path) + "\" alt=\"" + Html(path) + "\"></a>";
}

// The figures of one argument as given; empty for plain values.
std::string ArgumentFigure(const std::string& folder, const std::string& name, const std::string& text) {
    // A value without a colon, such as 0, true, nil or #FF8000, gets an empty kind, matches none
    // of the cases and yields no figure.
    const std::size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon == std::string::npos ? 0 : colon);
    const std::string path = colon == std::string::npos ? "" : text.substr(colon + 1);
    // The prefix test covers png: as well as the forms with a depth, png24: or png8:.
    if (kind.starts_with("png")) return Figure(name + " (" + text + ")", Picture(path));
    if (kind == "file" && path.ends_with(".bin")) {
        // The link stays relative to the page, but reading the size needs the folder in front,
        // because the program runs from elsewhere.
        return Figure(name, "<p class=\"block\"><a href=\"" + Html(path) + "\">" + Html(path) + "</a><br>" +
                                FileSize(folder + "/" + path) + " bytes</p>");
    }
    // For a block the part after the colon is its size, not a path.
    if (kind == "block") return Figure(name, "<p class=\"block\">a new block of " + Html(path) + " bytes</p>");
    if (kind == "file")
        return Figure(name, "<p class=\"block\"><a href=\"" + Html(path) + "\">" + Html(path) + "</a></p>");
    return {};
}

}  // namespace

int Demo(const std::string& folder) {
    std::error_code failure;
    // Success is judged by `failure` and not by the return value, which is also false when the
    // folder already exists.
    std::filesystem::create_directories(std::filesystem::u8path(folder + "/inputs"), failure);
    if (failure) {
        std::fprintf(stderr, "qzrhost: cannot make the folder %s: %s\n", folder.c_str(), failure.message().c_str());
        return 1;
    }
    struct Input {
        const char* name;
        RgbImage image;
    };
    // The names must match the "inputs/..." paths in Steps, as must those of the tables below.
    const Input inputs[] = {{"photo.png", Photograph()},
                            {"second.png", SecondPicture()},
                            {"soft-mask.png", SoftMask()},
                            {"shapes.png", Shapes()}};
    for (const Input& input : inputs) {
        std::string error;
        if (!WritePng(folder + "/inputs/" + input.name, input.image, &error)) {
            std::fprintf(stderr, "qzrhost: cannot write %s/inputs/%s: %s\n", folder.c_str(), input.name, error.c_str());
            return 1;
        }
    }
    // Each table begins to rise at the entry where the one before it reaches 255: entries 0, 85
    // and 170.
    const struct {
        const char* name;
        std::int32_t start;
    } tables[] = {{"heat-red.txt", 0}, {"heat-green.txt", 255}, {"heat-blue.txt", 510}};
    for (const auto& table : tables) {
        std::string error;
        if (!WriteBytes(HeatTable(table.start), folder + "/inputs/" + table.name, &error)) {
            std::fprintf(stderr, "qzrhost: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("inputs: %s/inputs (a photograph, a second picture, a soft mask, grey shapes, colour tables)\n",
                folder.c_str());

    // The page is collected in memory and written only after the last step. The classes in this
    // style sheet (figures, text, block, result, failed) are the ones used by the figures further
    // down.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>QZR plug-ins at work</title>\n"
        "<style>body{font-family:sans-serif;margin:2em;max-width:80em}section{border-top:1px solid #ccc;padding:.5em 0}"
        "pre{background:#f4f4f4;padding:.5em;white-space:pre-wrap;word-break:break-all}"
        ".figures{display:flex;flex-wrap:wrap;gap:1em;align-items:flex-start}figure{margin:0;min-width:0;max-width:100%"
        "}"
        "figure.text{flex:1 1 100%}figure small{word-break:break-all}"
        "figcaption{font-size:.85em;color:#444;max-width:256px}img{image-rendering:pixelated;border:1px solid #999}"
        ".block{border:1px dashed #999;padding:1em;width:14em}.result{font-weight:bold}.failed{color:#b00}</style>\n"
        "</head><body>\n<h1>The QZR plug-ins at work</h1>\n<p>Every step is one call through the simulated host, "
        "made by <code>qzrhost demo</code>; the command beside it repeats it from this folder (the tool is "
        "<code>build/native/bin/qzrhost</code> of the source tree, <code>build/windows/bin/qzrhost.exe</code> "
        "under Wine). Inputs are in <a href=\"inputs/\">inputs/</a>; each step's results in its own folder.</p>\n";
    // Filled in step order and searched by folder name for arguments that start with "@".
    std::vector<std::pair<std::string, std::string>> textResults;  // step folder, result text
    int failed = 0;
    for (const Step& step : Steps()) {
        // Arguments as the page and the command show them, and as the call reads them (full paths).
        std::vector<std::string> shown, given;
        for (const std::string& argument : step.arguments) {
            std::string text = argument;
            if (text.starts_with("@")) {
                // "@17-html" is looked up as "17-html". If no earlier step has that name, the
                // argument becomes an empty text and the call is still made.
                const auto earlier = std::find_if(textResults.begin(), textResults.end(),
                                                  [&](const auto& entry) { return entry.first == text.substr(1); });
                text = earlier != textResults.end() ? earlier->second : std::string();
            }
            shown.push_back(text);
            const std::size_t colon = text.find(':');
            const std::string kind = text.substr(0, colon == std::string::npos ? 0 : colon);
            // Only these kinds carry a path. For block:147456 or utf16:text the part after the
            // colon must be left alone.
            const bool isFile = kind.starts_with("png") || kind == "file";
            // With the folder out, png:inputs/photo.png is given as png:out/inputs/photo.png,
            // while `shown` keeps the short form that works from inside the folder.
            given.push_back(isFile ? kind + ":" + folder + "/" + text.substr(colon + 1) : text);
        }
        const CallOutcome outcome =
            RunCall(step.library, step.name, given, CallOutput{folder + "/" + step.folder, true, {}});
        std::string command = "qzrhost call " + std::string(step.library) + " " + step.name;
        for (const std::string& text : shown) command += " " + ShellWord(text);
        // Picture and memory steps get --out even when no file was reported, for instance after a
        // failure; text steps get it only when files were written.
        const bool makesFiles = !outcome.files.empty() || std::string(step.library) != "TextToolsPlugin";
        if (makesFiles) command += " --out " + std::string(step.folder);
        std::string summary = outcome.result;
        if (outcome.status != 0) {
            ++failed;
            // Only the first line of the error fits the one-line summary; the page shows all of
            // it. Without a line break, find returns npos and substr takes the whole text.
            summary = "FAILED: " + outcome.error.substr(0, outcome.error.find('\n'));
        } else if (!outcome.files.empty()) {
            // The result and the files are joined with a comma, which is dropped when the result
            // is empty. One operand has to be a std::string, since two character pointers cannot
            // be added.
            summary += (summary.empty() ? "" : ", ") + std::string("wrote");
            for (const std::string& file : outcome.files) summary += " " + std::string(step.folder) + "/" + file;
        }
        // Kept as returned, before line breaks are escaped for printing, so that a later step
        // receives the real text.
        if (std::string(step.library) == "TextToolsPlugin") textResults.emplace_back(step.folder, outcome.result);
        std::string line;
        // Line breaks become visible \r and \n so that every step takes exactly one line of the
        // output.
        for (const char c : summary) line += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
        std::printf("%-26s %s: %s\n", step.folder, step.title, line.c_str());

        page += "<section id=\"" + std::string(step.folder) + "\">\n<h2>" + Html(step.title) + "</h2>\n<p>" +
                Html(step.what) + "</p>\n<pre>" + Html(step.hostCall) + "</pre>\n<pre>" + Html(command) + "</pre>\n";
        if (!outcome.declaration.empty()) page += "<p><small>" + Html(outcome.declaration) + "</small></p>\n";
        page += "<div class=\"figures\">\n";
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // Where the outcome has no name for a position, the figure is called "argument 1",
            // "argument 2" and so on, counted from one.
            const std::string name =
                i < outcome.argumentNames.size() ? outcome.argumentNames[i] : "argument " + std::to_string(i + 1);
            if (std::string(step.library) == "TextToolsPlugin") {
                page += Figure(name, "<pre>" + Html(shown[i]) + "</pre>", true);
            } else {
                page += ArgumentFigure(folder, name, shown[i]);
            }
        }
        for (const std::string& file : outcome.files) {
            const std::string path = std::string(step.folder) + "/" + file;
            // The number in a file name counts arguments from one: for arg2.bin, stoul reads
            // "2.bin" up to the dot, and 2 - 1 is index 1. A name that starts with "arg" must go
            // on with a digit, because stoul throws when it finds none.
            const std::size_t index = file.starts_with("arg") ? std::stoul(file.substr(3)) - 1 : shown.size();
            const std::string caption =
                index < outcome.argumentNames.size() ? outcome.argumentNames[index] + " after the call" : "result";
            page += file.ends_with(".png")
                        ? Figure(caption, Picture(path))
                        : Figure(caption, "<p class=\"block\"><a href=\"" + Html(path) + "\">" + Html(path) +
                                              "</a><br>" + FileSize(folder + "/" + path) + " bytes</p>");
        }
        if (outcome.status != 0) {
            page += Figure("result", "<pre class=\"failed\">" + Html(outcome.error) + "</pre>");
        } else if (std::string(step.library) == "TextToolsPlugin") {
            page += Figure("result",
                           "<pre class=\"result\">" + Html(outcome.result) + "</pre><p><small>" +
                               Html(outcome.resultNote) + "</small></p>",
                           true);
        } else {
            page += Figure("returns", "<pre class=\"result\">" + Html(outcome.result) + "</pre>");
        }
        page += "</div>\n</section>\n";
    }
    page += "</body></html>\n";
    // The initialiser keeps `error` local to this check. A page that cannot be written fails the
    // run even if every call succeeded.
    if (std::string error; !WriteBytes(page, folder + "/index.html", &error)) {
        std::fprintf(stderr, "qzrhost: %s\n", error.c_str());
        return 1;
    }
    // The temporary string behind c_str() lives until the end of the whole statement, so the
    // pointer is still valid while printf reads it; storing that pointer in a variable first would
    // leave it dangling.
    std::printf("%s\nlook at %s/index.html\n",
                failed == 0 ? "demo: every call was clean" : (std::to_string(failed) + " steps FAILED").c_str(),
                folder.c_str());
    // A failed step also gives 1, although the page has been written in full by then, so a script
    // can rely on the exit status alone.
    return failed == 0 ? 0 : 1;
}

}  // namespace qzrhost
