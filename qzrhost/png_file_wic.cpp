// PNG files through Windows Imaging Component, the codecs every Windows (and Wine) has.
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>

#include "qzrhost/png_file.h"

namespace qzrhost {
namespace {

// A COM interface pointer released when it goes.
template <typename Interface>
class ComPointer {
  public:
    ComPointer() = default;
    ~ComPointer() {
        if (pointer_ != nullptr) pointer_->Release();
    }
    // A copy would release the same reference a second time.
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
    // For calls that store a new reference through a pointer. The holder must still be empty: a
    // pointer already in it would be overwritten without its Release.
    Interface** Out() { return &pointer_; }
    Interface* operator->() const { return pointer_; }
    Interface* get() const { return pointer_; }

  private:
    Interface* pointer_ = nullptr;
};

// COM for this thread while a file is read or written (a thread that already has it keeps its model).
class ComScope {
  public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        // Each successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize.
        // RPC_E_CHANGED_MODE is a failure code that took no reference, so it is not balanced, yet
        // ready() accepts it because COM is running on the thread.
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    bool ready() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

  private:
    HRESULT result_;
};

std::wstring Wide(const std::string& utf8) {
    // The length -1 makes the count include the terminating null: "ab" gives 3, and pop_back
    // leaves 2 characters. When the conversion fails, the single null is dropped and the result is
    // empty.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(size > 0 ? static_cast<std::size_t>(size) : 1, L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
    wide.pop_back();
    return wide;
}

// The failed step and its HRESULT, with the system's text for it when there is one.
bool Failed(const char* step, HRESULT result, std::string* error) {
    char text[256] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(result), 0, text, sizeof text, nullptr);
    std::string reason(text, length);
    // System messages end in a full stop and a line break, which would break up the one-line error
    // built below. With no text for the code, length is 0 and the reason stays empty.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
    *error = std::string(step) + " failed (" + code + (reason.empty() ? "" : ", " + reason) + ")";
    // Always false, so that a caller can return the call itself.
    return false;
}

// Needs a live ComScope in the caller.
bool CreateFactory(ComPointer<IWICImagingFactory>& factory, std::string* error) {
    const HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()));
    return SUCCEEDED(result) || Failed("creating the imaging factory", result, error);
}

// How the pixels of one WIC pixel format become 0xRRGGBB: formats of 16 bits per sample by the high byte
// of each (little-endian) sample, read here so that no conversion of the codec's rescales them; every
// other format through the codec's converter to 8-bit blue, green, red, alpha.
struct SampleLayout {
    UINT bytesPerPixel;
    // The sample 0x1234 is stored as 34 12, so its high byte is the second: offsets 1, 3 and 5 for
    // three samples in a row.
    int red, green, blue;  // byte offsets of the high bytes
};

// Leaves `layout` untouched when it returns false, so the caller's preset for converted pixels
// stays in force. Grey names the same byte three times, which makes equal channels; the fourth
// sample of the 64-bit format is skipped.
bool SixteenBitLayout(const WICPixelFormatGUID& format, SampleLayout& layout) {
    if (IsEqualGUID(format, GUID_WICPixelFormat48bppRGB))
        layout = {6, 1, 3, 5};
    else if (IsEqualGUID(format, GUID_WICPixelFormat64bppRGBA))
        layout = {8, 1, 3, 5};
    else if (IsEqualGUID(format, GUID_WICPixelFormat16bppGray))
        layout = {2, 1, 1, 1};
    else
        return false;
    return true;
}

}  // namespace

bool DecodeCheckedPng(std::string_view bytes, const PngHeader& header, RgbImage& image) {
    // Declared before the COM pointers so that it is destroyed after them: they must be released
    // while COM is still initialized.
    const ComScope com;
    if (!com.ready()) return false;
    std::string ignored;
    ComPointer<IWICImagingFactory> factory;
    if (!CreateFactory(factory, &ignored)) return false;
    ComPointer<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                            static_cast<DWORD>(bytes.size())))) {
        return false;
    }
    ComPointer<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Out())) ||
        FAILED(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand))) {
        return false;
    }
    ComPointer<IWICBitmapFrameDecode> frame;
    WICPixelFormatGUID format{};
    UINT width = 0, height = 0;
    // The pixel limit was checked against the header's size, so a frame of another size is refused
    // before memory is taken for it.
    if (FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(frame->GetPixelFormat(&format)) ||
        FAILED(frame->GetSize(&width, &height)) || width != header.width || height != header.height) {
        return false;
    }
    // The layout of the converter's output: blue, green, red, alpha in 4 bytes, the alpha at
    // offset 3 never read.
    SampleLayout layout{4, 2, 1, 0};
    // Borrowed, not owned: `frame` or `converter` keeps the object alive until the function
    // returns.
    IWICBitmapSource* pixels = frame.get();
    ComPointer<IWICFormatConverter> converter;
    if (!SixteenBitLayout(format, layout)) {
        if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
            FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                                         0.0, WICBitmapPaletteTypeCustom))) {
            return false;
        }
        pixels = converter.get();
    }
    // From here `image` is changed even if a later copy fails, so its contents count only when the
    // result is true.
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);
    image.colors.resize(std::size_t{width} * height);
    // In bands of rows, so that no buffer beside the picture's own is large.
    const std::size_t stride = std::size_t{width} * layout.bytesPerPixel;
    // About 4 MiB a band: 1000 pixels of 4 bytes make a stride of 4000 and 1048 rows. The minimum
    // of 1 keeps the loop advancing when a single row is larger than that.
    const UINT bandRows = static_cast<UINT>(std::max<std::size_t>(1, (std::size_t{1} << 22) / stride));
    std::vector<BYTE> band(stride * std::min(bandRows, height));
    for (UINT top = 0; top < height; top += bandRows) {
        // The last band takes what is left: 2500 rows in bands of 1048 go as 1048, 1048 and 404.
        const UINT rows = std::min(bandRows, height - top);
        const WICRect rectangle{0, static_cast<INT>(top), static_cast<INT>(width), static_cast<INT>(rows)};
        // The limit of 2^28 pixels bounds the width too, so even a row of 8-byte pixels is at most
        // 2^31 bytes and fits a UINT.
        if (FAILED(pixels->CopyPixels(&rectangle, static_cast<UINT>(stride), static_cast<UINT>(stride * rows),
                                      band.data()))) {
            return false;
        }
        std::uint32_t* out = &image.colors[std::size_t{top} * width];
        // Rows lie in the band without padding, so one index runs across all of them. The bytes 30
        // 20 10 FF of a converted pixel become 0x102030.
        for (std::size_t i = 0; i < std::size_t{rows} * width; ++i) {
            const BYTE* pixel = &band[i * layout.bytesPerPixel];
            out[i] =
                static_cast<std::uint32_t>(pixel[layout.red]) << 16 | pixel[layout.green] << 8 | pixel[layout.blue];
        }
    }
    return true;
}

bool WritePng(const std::string& path, const RgbImage& image, std::string* error) {
    const ComScope com;
    // ComScope does not expose its own HRESULT, so a general failure code stands in the message.
    if (!com.ready()) return Failed("starting COM", E_FAIL, error);
    ComPointer<IWICImagingFactory> factory;
    if (!CreateFactory(factory, error)) return false;
    ComPointer<IWICStream> stream;
    // Each later step runs only while `result` is a success, so the first failure is the one
    // reported.
    HRESULT result = factory->CreateStream(stream.Out());
    if (SUCCEEDED(result)) result = stream->InitializeFromFilename(Wide(path).c_str(), GENERIC_WRITE);
    if (FAILED(result)) return Failed("creating the file", result, error);
    ComPointer<IWICBitmapEncoder> encoder;
    if (FAILED(result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out()))) {
        return Failed("creating the PNG encoder", result, error);
    }
    if (FAILED(result = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache))) {
        return Failed("starting the PNG encoder", result, error);
    }
    ComPointer<IWICBitmapFrameEncode> frame;
    ComPointer<IPropertyBag2> options;
    // The encoder's option bag is handed back unchanged, which keeps its default settings. The
    // frame must be initialized before its size and format are set.
    result = encoder->CreateNewFrame(frame.Out(), options.Out());
    if (SUCCEEDED(result)) result = frame->Initialize(options.get());
    const UINT width = static_cast<UINT>(image.width), height = static_cast<UINT>(image.height);
    if (SUCCEEDED(result)) result = frame->SetSize(width, height);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
    if (FAILED(result)) return Failed("starting the image", result, error);
    // SetPixelFormat writes back the format the encoder will really use, which may differ from the
    // one asked for while the call succeeds. The rows below are laid out for 24-bit pixels alone.
    if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
        *error = "the PNG encoder does not take 24-bit pixels";
        return false;
    }
    // Rounds a row up to a multiple of 4 bytes: 5 pixels take 15 bytes, so the stride is 16. The
    // padding stays zero from the vector's construction.
    const UINT stride = (width * 3 + 3) & ~3u;
    std::vector<BYTE> bgr(static_cast<std::size_t>(stride) * height);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            const std::uint32_t color = image.colors[static_cast<std::size_t>(y) * width + x];
            BYTE* pixel = &bgr[static_cast<std::size_t>(y) * stride + x * 3];
            // Blue goes first: 0x102030 is stored as 30 20 10.
            pixel[0] = static_cast<BYTE>(color);
            pixel[1] = static_cast<BYTE>(color >> 8);
            pixel[2] = static_cast<BYTE>(color >> 16);
        }
    }
    result = frame->WritePixels(height, stride, static_cast<UINT>(bgr.size()), bgr.data());
    // The frame is committed before the encoder, which then completes the file; without both the
    // PNG is not finished.
    if (SUCCEEDED(result)) result = frame->Commit();
    if (SUCCEEDED(result)) result = encoder->Commit();
    if (FAILED(result)) return Failed("writing the image", result, error);
    return true;
}

}  // namespace qzrhost
