// Applies one audio effect to the whole audio of a WAV file through the effect host, as the
// editor applies an effect to a clip's audio, and saves the result as a new WAV file:
//   effect_bench EFFECT IN.wav OUT.wav
// EFFECT names the module and the answer its dialog gets (run.sh lists them). The clipboard
// effects take the input's audio from the AVI clipboard: all of it, or its first second for the
// mix loop. run.sh times this against SoX doing the same work, or against dd copying the bytes.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/CMAudioEffectHost.h"
#include "platform/avifile/avifile.h"
#include "platform/kernel/memory.h"
#include "platform/testsupport/user_seam.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "slider/glidebar.h"
#include "streamhelp/askdlg.h"

namespace {

int fail(const char* what, long code) {
  std::fprintf(stderr, "effect_bench: %s (%ld)\n", what, code);
  return 1;
}

void type(HWND dlg, int id, const char* text) { SetDlgItemText(dlg, id, text); }
void ok(HWND dlg) { SendMessage(dlg, WM_COMMAND, IDOK, 0); }

enum class Clipboard { kNone, kAll, kOneSecond };

struct Effect {
  const char* name;
  const char* file;
  std::function<void(HWND)> answer;  // the dialog's; null: none shows
  Clipboard clipboard = Clipboard::kNone;
  bool insert = false;  // at the start, with nothing selected
};

const Effect kEffects[] = {
    {"fadeout", "dimtail.afx", [](HWND d) { CheckRadioButton(d, IDC_LINEAR, IDC_CONVEX, IDC_LINEAR), ok(d); }},
    {"fadein", "dawnrise.afx", [](HWND d) { CheckRadioButton(d, IDC_LINEAR, IDC_CONVEX, IDC_LINEAR), ok(d); }},
    {"gain", "gain.afx",
     [](HWND d) {
       SendDlgItemMessage(d, IDC_SLIDER, SLDM_SETLOCK, 0, 0);
       CheckDlgButton(d, IDC_LOCK, 0);
       type(d, IDC_LEVELLEFT, "0.5");
       type(d, IDC_LEVELRIGHT, "0.5");
       ok(d);
     }},
    {"invert", "invert.afx", ok},
    {"dcshift", "biasfix.afx", [](HWND d) { type(d, IDC_LEVEL, "0.1"), ok(d); }},
    {"normalize", "normal.afx", ok},
    {"silence", "silence.afx", [](HWND d) { type(d, IDC_DURATION, "10000"), ok(d); }, Clipboard::kNone, true},
    {"swap", "swap.afx", nullptr},
    {"reverse", "reverse.afx", nullptr},
    {"reverb", "reverb.afx", ok},
    {"delay", "delay.afx", ok},
    {"gate", "husher.afx", [](HWND d) { type(d, IDC_LEVEL, "0.05"), ok(d); }},
    {"clear", "clear.afx", ok},
    {"crossfade", "crossfade.afx", [](HWND d) { CheckRadioButton(d, IDC_LINEAR, IDC_CONVEX, IDC_LINEAR), ok(d); },
     Clipboard::kAll},
    {"mixloop", "reprise.afx", ok, Clipboard::kOneSecond},
    {"pastemix", "overdub.afx", nullptr, Clipboard::kAll},
};

// The clip's audio written into a new WAV file, a bounded chunk at a time.
int save(PAVISTREAM stream, const char* path) {
  AVISTREAMINFO si{};
  WAVEFORMATEX format{};
  LONG cbFormat = sizeof format;
  if (AVIStreamInfo(stream, &si, sizeof si) != AVIERR_OK ||
      AVIStreamReadFormat(stream, 0, &format, &cbFormat) != AVIERR_OK || format.nBlockAlign == 0)
    return fail("no stream information", 0);
  PAVIFILE file = nullptr;
  HRESULT hr = AVIFileOpen(&file, path, OF_CREATE | OF_WRITE, nullptr);
  if (hr != AVIERR_OK) return fail("cannot create the output", hr);
  PAVISTREAM out = nullptr;
  int rc = 0;
  if ((hr = AVIFileCreateStream(file, &out, &si)) != AVIERR_OK ||
      (hr = AVIStreamSetFormat(out, 0, &format, sizeof(PCMWAVEFORMAT))) != AVIERR_OK) {
    rc = fail("cannot make the output stream", hr);
  } else {
    const LONG framesPerChunk = 262144 / format.nBlockAlign;
    std::vector<BYTE> chunk(static_cast<size_t>(framesPerChunk) * format.nBlockAlign);
    for (LONG pos = 0; pos < static_cast<LONG>(si.dwLength) && rc == 0;) {
      LONG bytes = 0, frames = 0;
      hr = AVIStreamRead(stream, pos, framesPerChunk, chunk.data(), static_cast<LONG>(chunk.size()), &bytes, &frames);
      if (hr != AVIERR_OK || frames <= 0) {
        rc = fail("read failed", hr);
      } else if ((hr = AVIStreamWrite(out, pos, frames, chunk.data(), bytes, 0, nullptr, nullptr)) != AVIERR_OK) {
        rc = fail("write failed", hr);
      }
      pos += frames;
    }
  }
  if (out) AVIStreamRelease(out);
  AVIFileRelease(file);
  return rc;
}

// The input's audio on the AVI clipboard: all of it, or its first second.
int putOnClipboard(const char* path, Clipboard what) {
  PAVISTREAM audio = nullptr;
  HRESULT hr = AVIStreamOpenFromFile(&audio, path, streamtypeAUDIO, 0, OF_READ, nullptr);
  if (hr != AVIERR_OK) return fail("cannot open the clipboard's input", hr);
  if (what == Clipboard::kOneSecond) {
    PAVISTREAM editable = nullptr, part = nullptr;
    AVISTREAMINFO si{};
    AVIStreamInfo(audio, &si, sizeof si);
    LONG start = 0, length = static_cast<LONG>(si.dwScale ? si.dwRate / si.dwScale : 44100);
    hr = CreateEditableStream(&editable, audio);
    if (hr == AVIERR_OK) hr = EditStreamCopy(editable, &start, &length, &part);
    if (editable) AVIStreamRelease(editable);
    AVIStreamRelease(audio);
    if (hr != AVIERR_OK) return fail("cannot copy a second", hr);
    audio = part;
  }
  PAVIFILE file = nullptr;
  hr = AVIMakeFileFromStreams(&file, 1, &audio);
  AVIStreamRelease(audio);
  if (hr == AVIERR_OK) hr = AVIPutFileOnClipboard(file);
  if (file) AVIFileRelease(file);
  return hr == AVIERR_OK ? 0 : fail("cannot fill the clipboard", hr);
}

int apply(const Effect& e, const char* in, PAVISTREAM clip) {
  if (e.clipboard != Clipboard::kNone && putOnClipboard(in, e.clipboard) != 0) return 1;
  CMAudioEffectHost host(nullptr);
  int index = -1;
  for (int i = 0; i < host.GetCount(); ++i) {
    EFFECTINFO info{};
    if (host.GetInfo(i, &info) == EFFERR_OK && std::strcmp(info.szFile, e.file) == 0) index = i;
  }
  if (index < 0) return fail("the module is not in the program directory", 0);
  std::unique_ptr<CMAudioEffect> effect(host.LoadEffect(index));
  if (!effect) return fail("the module does not load", 0);

  // The work buffer as the audio stream takes it: 256 KB, halved down to 32 KB.
  LONG cb = 262144;
  HGLOBAL block = nullptr;
  while (cb >= 32768 && !(block = GlobalAlloc(GMEM_FIXED, static_cast<DWORD>(cb)))) cb /= 2;
  if (!block) return fail("no work buffer", EFFERR_NOMEMORY);
  void* buffer = GlobalLock(block);
  AVISTREAMINFO si{};
  AVIStreamInfo(clip, &si, sizeof si);
  const LONG count = e.insert ? 0 : static_cast<LONG>(si.dwLength);
  bool asked = false;
  kv::test::SetModalHook([&](HWND dlg) {
    if (asked) return;
    asked = true;
    if (e.answer) e.answer(dlg);
  });
  LONG result = effect->Prepare(clip, 0, count, &cb, nullptr);
  kv::test::SetModalHook(nullptr);
  if (result == EFFERR_OK) result = effect->Start(clip, 0, count, buffer, cb, 0, 0);
  effect.reset();
  GlobalUnlock(block);
  GlobalFree(block);
  AVIClearClipboard();
  return result == EFFERR_OK ? 0 : fail("the effect failed", 2000 + result);
}

}  // namespace

int main(int argc, char** argv) {
  const Effect* effect = nullptr;
  for (const Effect& e : kEffects)
    if (argc == 4 && std::strcmp(argv[1], e.name) == 0) effect = &e;
  if (!effect) {
    std::fprintf(stderr, "usage: effect_bench EFFECT IN.wav OUT.wav\n  EFFECT:");
    for (const Effect& e : kEffects) std::fprintf(stderr, " %s", e.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  AVIFileInit();
  PAVISTREAM file = nullptr;
  HRESULT hr = AVIStreamOpenFromFile(&file, argv[2], streamtypeAUDIO, 0, OF_READ, nullptr);
  if (hr != AVIERR_OK) return fail("cannot open the input", hr);
  PAVISTREAM clip = nullptr;
  hr = CreateEditableStream(&clip, file);
  AVIStreamRelease(file);
  if (hr != AVIERR_OK) return fail("no editable stream", hr);
  int rc = apply(*effect, argv[2], clip);
  if (rc == 0) rc = save(clip, argv[3]);
  AVIStreamRelease(clip);
  AVIFileExit();
  return rc;
}
