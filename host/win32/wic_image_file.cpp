#include "host/win32/wic_image_file.h"

#include <wincodec.h>

#include "host/core/capture_files.h"
#include "host/win32/text_conversion.h"

namespace halvo::host {

namespace {

template <typename T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

}  // namespace

bool EncodeWithWic(HBITMAP bitmap, const std::wstring& path, bool jpeg) {
  if (!bitmap || path.empty()) return false;
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(init) && init != RPC_E_CHANGED_MODE) return false;
  bool ok = false;
  {
    Com<IWICImagingFactory> factory;
    Com<IWICBitmap> source;
    Com<IWICStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    UINT width = 0, height = 0;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(&factory))) &&
         SUCCEEDED(factory->CreateBitmapFromHBITMAP(bitmap, nullptr, WICBitmapIgnoreAlpha, &source)) &&
         SUCCEEDED(source->GetSize(&width, &height)) && SUCCEEDED(factory->CreateStream(&stream)) &&
         SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
         SUCCEEDED(factory->CreateEncoder(jpeg ? GUID_ContainerFormatJpeg : GUID_ContainerFormatPng, nullptr,
                                          &encoder)) &&
         SUCCEEDED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) &&
         SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
         SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
         SUCCEEDED(frame->WriteSource(source.p, nullptr)) && SUCCEEDED(frame->Commit()) &&
         SUCCEEDED(encoder->Commit());
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return ok;
}

bool SaveBitmapImage(HBITMAP bitmap, const std::wstring& path) {
  return SaveBitmapImageAs(bitmap, path, IsJpegPath(ToUtf8(path)));
}

bool SaveBitmapImageAs(HBITMAP bitmap, const std::wstring& path, bool jpeg) {
  if (!bitmap || path.empty()) return false;
  BITMAP info{};
  if (!GetObjectW(bitmap, sizeof info, &info) || info.bmWidth <= 0) return false;
  Size scaled = ScaledCaptureSize(info.bmWidth, info.bmHeight);
  HBITMAP small = nullptr;
  if (scaled.width != info.bmWidth || scaled.height != info.bmHeight) {
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    small = from && to ? CreateCompatibleBitmap(screen, scaled.width, scaled.height) : nullptr;
    if (small) {
      HGDIOBJ oldFrom = SelectObject(from, bitmap);
      HGDIOBJ oldTo = SelectObject(to, small);
      SetStretchBltMode(to, HALFTONE);
      SetBrushOrgEx(to, 0, 0, nullptr);
      StretchBlt(to, 0, 0, scaled.width, scaled.height, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
      SelectObject(from, oldFrom);
      SelectObject(to, oldTo);
    }
    if (from) DeleteDC(from);
    if (to) DeleteDC(to);
    ReleaseDC(nullptr, screen);
  }
  bool ok = EncodeWithWic(small ? small : bitmap, path, jpeg);
  if (small) DeleteObject(small);
  return ok;
}

}  // namespace halvo::host
