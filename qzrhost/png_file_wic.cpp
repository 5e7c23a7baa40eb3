// PNG files through Windows Imaging Component, the codecs every Windows (and Wine) has.
#include <windows.h>
#include <wincodec.h>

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
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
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
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    bool ready() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

  private:
    HRESULT result_;
};

std::wstring Wide(const std::string& utf8) {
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
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
    *error = std::string(step) + " failed (" + code + (reason.empty() ? "" : ", " + reason) + ")";
    return false;
}

bool CreateFactory(ComPointer<IWICImagingFactory>& factory, std::string* error) {
    const HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()));
    return SUCCEEDED(result) || Failed("creating the imaging factory", result, error);
}

}  // namespace

bool ReadPng(const std::string& path, RgbImage& image, std::string* error) {
    // The signature first, as libpng checks it: a file of another format is refused the same way,
    // whichever codec the system has for it.
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Failed("opening the file", HRESULT_FROM_WIN32(GetLastError()), error);
    unsigned char signature[8] = {};
    DWORD read = 0;
    const BOOL readAll = ReadFile(file, signature, sizeof signature, &read, nullptr);
    CloseHandle(file);
    constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!readAll || read != sizeof signature || std::memcmp(signature, kPngSignature, sizeof signature) != 0) {
        *error = "not a PNG file";
        return false;
    }
    const ComScope com;
    if (!com.ready()) return Failed("starting COM", E_FAIL, error);
    ComPointer<IWICImagingFactory> factory;
    if (!CreateFactory(factory, error)) return false;
    ComPointer<IWICBitmapDecoder> decoder;
    HRESULT result = factory->CreateDecoderFromFilename(Wide(path).c_str(), nullptr, GENERIC_READ,
                                                        WICDecodeMetadataCacheOnDemand, decoder.Out());
    if (FAILED(result)) return Failed("opening the file", result, error);
    GUID container{};
    if (FAILED(decoder->GetContainerFormat(&container)) || !IsEqualGUID(container, GUID_ContainerFormatPng)) {
        *error = "not a PNG file";
        return false;
    }
    ComPointer<IWICBitmapFrameDecode> frame;
    if (FAILED(result = decoder->GetFrame(0, frame.Out()))) return Failed("reading the image", result, error);
    // Converted to 8-bit blue, green, red, alpha, whatever the file holds; the alpha is then dropped.
    ComPointer<IWICFormatConverter> converter;
    if (FAILED(result = factory->CreateFormatConverter(converter.Out()))) return Failed("converting", result, error);
    result = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    if (FAILED(result)) return Failed("converting the pixels", result, error);
    UINT width = 0, height = 0;
    if (FAILED(result = converter->GetSize(&width, &height))) return Failed("reading the size", result, error);
    if (width == 0 || height == 0 || static_cast<unsigned long long>(width) * height > (1u << 28)) {
        *error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is not made";
        return false;
    }
    std::vector<BYTE> bgra(static_cast<std::size_t>(width) * height * 4);
    result = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(bgra.size()), bgra.data());
    if (FAILED(result)) return Failed("reading the pixels", result, error);
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);
    image.colors.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < image.colors.size(); ++i) {
        const BYTE* pixel = &bgra[i * 4];
        image.colors[i] = static_cast<std::uint32_t>(pixel[2]) << 16 | pixel[1] << 8 | pixel[0];
    }
    return true;
}

bool WritePng(const std::string& path, const RgbImage& image, std::string* error) {
    const ComScope com;
    if (!com.ready()) return Failed("starting COM", E_FAIL, error);
    ComPointer<IWICImagingFactory> factory;
    if (!CreateFactory(factory, error)) return false;
    ComPointer<IWICStream> stream;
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
    result = encoder->CreateNewFrame(frame.Out(), options.Out());
    if (SUCCEEDED(result)) result = frame->Initialize(options.get());
    const UINT width = static_cast<UINT>(image.width), height = static_cast<UINT>(image.height);
    if (SUCCEEDED(result)) result = frame->SetSize(width, height);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
    if (FAILED(result)) return Failed("starting the image", result, error);
    if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
        *error = "the PNG encoder does not take 24-bit pixels";
        return false;
    }
    const UINT stride = (width * 3 + 3) & ~3u;
    std::vector<BYTE> bgr(static_cast<std::size_t>(stride) * height);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            const std::uint32_t color = image.colors[static_cast<std::size_t>(y) * width + x];
            BYTE* pixel = &bgr[static_cast<std::size_t>(y) * stride + x * 3];
            pixel[0] = static_cast<BYTE>(color);
            pixel[1] = static_cast<BYTE>(color >> 8);
            pixel[2] = static_cast<BYTE>(color >> 16);
        }
    }
    result = frame->WritePixels(height, stride, static_cast<UINT>(bgr.size()), bgr.data());
    if (SUCCEEDED(result)) result = frame->Commit();
    if (SUCCEEDED(result)) result = encoder->Commit();
    if (FAILED(result)) return Failed("writing the image", result, error);
    return true;
}

}  // namespace qzrhost
