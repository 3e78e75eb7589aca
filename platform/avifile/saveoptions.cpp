// The save-options dialog behind AVISaveOptions: one page per stream, chosen in the "Stream"
// list. A video stream chooses its compressor (the codec layer's list, led by "No Recompression"
// for copying), the quality and, as the flags allow, key frames and a data rate; an audio stream
// chooses its interleaving. OK writes every stream's choices into its AVICOMPRESSOPTIONS (the
// format and parameter blocks are left as they are); Cancel changes nothing.
#include "platform/avifile/saveoptions.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/avifile/codec_bridge.h"
#include "platform/kernel/memory.h"
#include "platform/user/resdialog.h"

namespace kv::avifile {
namespace {

enum : int {
  kStream = 101,
  kCompressor = 102,
  kQuality = 103,
  kKeyFrames = 104,
  kKeyFrameEvery = 105,
  kDataRate = 106,
  kDataRateKb = 107,
  kInterleave = 108,
  kInterleaveEvery = 109,
};

// A handler code of zero means copying, so a zeroed options record opens on the "No Recompression"
// entry.
constexpr DWORD kNoRecompression = 0;
constexpr DWORD kDefaultQuality = 0xFFFFFFFF;  // the stream's own quality

// The working copy of one stream's options. The dialog edits only this copy, which is how Cancel
// can leave the caller's records alone. A type of 0 marks a stream whose info could not be read;
// it matches neither video nor audio, so its controls stay disabled.
struct Page {
  DWORD type = 0;
  std::string label;
  AVICOMPRESSOPTIONS opts{};
};

// Shared by the dialog's functions for the length of one modal call. The compressors vector runs
// parallel to the items of the compressor list box: an item's index there is its index here, so
// both must grow together. The current page is -1 until the first Load.
struct State {
  UINT flags = 0;
  std::vector<Page> pages;
  std::vector<codec::CompressorInfo> compressors;
  int current = -1;
};

// Folds a code to upper case byte by byte, so that 'cvid' and 'CVID' compare equal. Bytes outside
// a to z pass through unchanged.
DWORD Upper(DWORD fcc) {
  DWORD out = 0;
  for (int i = 0; i < 4; ++i) {
    unsigned c = (fcc >> (8 * i)) & 0xFF;
    if (c >= 'a' && c <= 'z') c -= 32;
    out |= (DWORD)c << (8 * i);
  }
  return out;
}

// Reads the code from its lowest byte up, the order in which its characters are packed. Bytes
// outside printable ASCII become '?', so the result is always four visible characters.
std::string FourccText(DWORD fcc) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    char c = (char)((fcc >> (8 * i)) & 0xFF);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

std::vector<uint8_t> Template() {
  res::Dialog d(0, 0, 200, 146, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  d.Caption("Compression Options").Font(8, "MS Sans Serif");
  d.LText("&Stream:", -1, 6, 8, 40, 10);
  d.ComboBox(kStream, 50, 6, 144, 60, CBS_DROPDOWNLIST | WS_VSCROLL);
  d.GroupBox("Video", -1, 6, 24, 188, 76);
  d.LText("&Compressor:", -1, 12, 38, 44, 10);
  // The list has no CBS_SORT style: sorting would break the match between item indices and State's
  // compressors.
  d.ComboBox(kCompressor, 58, 36, 130, 80, CBS_DROPDOWNLIST | WS_VSCROLL);
  d.LText("&Quality:", -1, 12, 54, 44, 10);
  d.EditText(kQuality, 58, 52, 24, 12);
  d.LText("(0 - 100)", -1, 86, 54, 40, 10);
  d.AutoCheckBox("&Key frame every", kKeyFrames, 12, 68, 70, 10);
  d.EditText(kKeyFrameEvery, 84, 66, 24, 12);
  d.LText("frames", -1, 112, 68, 30, 10);
  d.AutoCheckBox("&Data rate", kDataRate, 12, 84, 70, 10);
  d.EditText(kDataRateKb, 84, 82, 30, 12);
  d.LText("KB/sec", -1, 118, 84, 30, 10);
  d.GroupBox("Audio", -1, 6, 102, 188, 22);
  d.AutoCheckBox("&Interleave every", kInterleave, 12, 110, 70, 10);
  d.EditText(kInterleaveEvery, 84, 108, 24, 12);
  d.LText("frames", -1, 112, 110, 30, 10);
  d.DefPushButton("OK", IDOK, 88, 128, 50, 14);
  d.PushButton("Cancel", IDCANCEL, 144, 128, 50, 14);
  return d.Serialize();
}

// The last argument asks for unsigned text, so large DWORD values do not appear negative.
void SetNumber(HWND dlg, int id, DWORD value) { SetDlgItemInt(dlg, id, (UINT)value, FALSE); }

// The number in an edit: false when it is not a whole number in [lo, hi].
bool GetNumber(HWND dlg, int id, DWORD lo, DWORD hi, DWORD* out) {
  BOOL ok = FALSE;
  UINT v = GetDlgItemInt(dlg, id, &ok, FALSE);
  // The ok flag is false for empty, non-numeric or overflowing text. On failure *out keeps its old
  // value, and Store relies on that when it passes a field of its options copy.
  if (!ok || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Lets Store tell an empty quality box, which has a meaning, from a malformed one; GetNumber fails
// on both.
bool EditEmpty(HWND dlg, int id) { return GetWindowTextLength(GetDlgItem(dlg, id)) == 0; }

void Enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

int CompressorIndex(const State& s, DWORD fcc) {
  for (size_t i = 0; i < s.compressors.size(); ++i)
    if (Upper(s.compressors[i].fccHandler) == Upper(fcc)) return (int)i;
  return -1;
}

// A number edit is enabled only when its check box is both allowed and ticked. The check boxes are
// read from the dialog, so Load must set them before calling this.
void EnableFor(HWND dlg, const State& s, const Page& p) {
  bool video = p.type == streamtypeVIDEO, audio = p.type == streamtypeAUDIO;
  bool keys = video && (s.flags & ICMF_CHOOSE_KEYFRAME), rate = video && (s.flags & ICMF_CHOOSE_DATARATE);
  Enable(dlg, kCompressor, video);
  Enable(dlg, kQuality, video);
  Enable(dlg, kKeyFrames, keys);
  Enable(dlg, kKeyFrameEvery, keys && IsDlgButtonChecked(dlg, kKeyFrames));
  Enable(dlg, kDataRate, rate);
  Enable(dlg, kDataRateKb, rate && IsDlgButtonChecked(dlg, kDataRate));
  Enable(dlg, kInterleave, audio);
  Enable(dlg, kInterleaveEvery, audio && IsDlgButtonChecked(dlg, kInterleave));
}

// Fills the controls from one page and makes it current. It does not save the page shown before,
// so a caller that switches pages must call Store first.
void Load(HWND dlg, State& s, int page) {
  s.current = page;
  const Page& p = s.pages[(size_t)page];
  const AVICOMPRESSOPTIONS& o = p.opts;
  int index = CompressorIndex(s, o.fccHandler);
  if (index < 0) {
    // A compressor this layer cannot name stays chosen, under its code.
    s.compressors.push_back({o.fccHandler, "(" + FourccText(o.fccHandler) + ")"});
    // The entry goes into the list box as well as the vector to keep the indices parallel. When
    // the page is shown again the code is found, so it is not added twice.
    SendDlgItemMessage(dlg, kCompressor, CB_ADDSTRING, 0, (LPARAM)s.compressors.back().name.c_str());
    index = (int)s.compressors.size() - 1;
  }
  SendDlgItemMessage(dlg, kCompressor, CB_SETCURSEL, (WPARAM)index, 0);
  // Quality is held in hundredths of a percent: 7500 shows as 75. Anything above 10000, including
  // kDefaultQuality, shows as an empty box, which Store turns back into kDefaultQuality.
  if (o.dwQuality <= 10000)
    SetNumber(dlg, kQuality, o.dwQuality / 100);
  else
    SetDlgItemText(dlg, kQuality, "");
  CheckDlgButton(dlg, kKeyFrames, (o.dwFlags & AVICOMPRESSF_KEYFRAMES) ? 1 : 0);
  SetNumber(dlg, kKeyFrameEvery, o.dwKeyFrameEvery);
  CheckDlgButton(dlg, kDataRate, (o.dwFlags & AVICOMPRESSF_DATARATE) ? 1 : 0);
  SetNumber(dlg, kDataRateKb, o.dwBytesPerSecond / 1024);
  CheckDlgButton(dlg, kInterleave, (o.dwFlags & AVICOMPRESSF_INTERLEAVE) ? 1 : 0);
  SetNumber(dlg, kInterleaveEvery, o.dwInterleaveEvery);
  EnableFor(dlg, s, p);
}

void SetFlag(DWORD* flags, DWORD bit, bool on) { *flags = on ? (*flags | bit) : (*flags & ~bit); }

// Reads the current page back; 0 when every value is good, else the id of the edit to correct.
int Store(HWND dlg, State& s) {
  if (s.current < 0) return 0;
  Page& p = s.pages[(size_t)s.current];
  // Edits go into a local copy that is written back only at the end, so a refused value leaves the
  // whole page as it was.
  AVICOMPRESSOPTIONS o = p.opts;
  if (p.type == streamtypeVIDEO) {
    LRESULT sel = SendDlgItemMessage(dlg, kCompressor, CB_GETCURSEL, 0, 0);
    // With no selection the index is negative, and the page keeps the handler it had.
    if (sel >= 0 && (size_t)sel < s.compressors.size()) o.fccHandler = s.compressors[(size_t)sel].fccHandler;
    DWORD q = 0;
    if (EditEmpty(dlg, kQuality))
      o.dwQuality = kDefaultQuality;
    else if (GetNumber(dlg, kQuality, 0, 100, &q))
      o.dwQuality = q * 100;
    else
      return kQuality;
    if (s.flags & ICMF_CHOOSE_KEYFRAME) {
      bool on = IsDlgButtonChecked(dlg, kKeyFrames) != 0;
      // The number is read only when the box is ticked. Otherwise the old value stays, and
      // leftover text in a disabled edit cannot block the user.
      if (on && !GetNumber(dlg, kKeyFrameEvery, 1, 0xFFFF, &o.dwKeyFrameEvery)) return kKeyFrameEvery;
      SetFlag(&o.dwFlags, AVICOMPRESSF_KEYFRAMES, on);
    }
    if (s.flags & ICMF_CHOOSE_DATARATE) {
      bool on = IsDlgButtonChecked(dlg, kDataRate) != 0;
      DWORD kb = 0;
      if (on) {
        // The upper limit keeps the product within 32 bits: 0x3FFFFF * 1024 is 0xFFFFFC00, while
        // one more kilobyte would wrap to 0.
        if (!GetNumber(dlg, kDataRateKb, 1, 0x3FFFFF, &kb)) return kDataRateKb;
        o.dwBytesPerSecond = kb * 1024;
      }
      SetFlag(&o.dwFlags, AVICOMPRESSF_DATARATE, on);
    }
  } else if (p.type == streamtypeAUDIO) {
    // Unlike key frames and data rate, interleaving is offered whatever the caller's flags are.
    bool on = IsDlgButtonChecked(dlg, kInterleave) != 0;
    if (on && !GetNumber(dlg, kInterleaveEvery, 1, 0xFFFF, &o.dwInterleaveEvery)) return kInterleaveEvery;
    SetFlag(&o.dwFlags, AVICOMPRESSF_INTERLEAVE, on);
  }
  p.opts = o;
  return 0;
}

// Points the user to the edit that Store rejected by focusing it and selecting its text, so that
// typing replaces the bad value.
void Refuse(HWND dlg, int id) {
  MessageBeep(0);
  HWND edit = GetDlgItem(dlg, id);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
}

// The State pointer arrives with WM_INITDIALOG and is kept in the dialog's DWL_USER slot. Messages
// sent before that find a null pointer, hence the test under WM_COMMAND.
BOOL CALLBACK SaveOptionsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = (State*)GetWindowLongPtr(dlg, DWL_USER);
  switch (msg) {
    case WM_INITDIALOG: {
      s = (State*)lParam;
      SetWindowLongPtr(dlg, DWL_USER, (LONG_PTR)s);
      // Both lists are filled before Load runs, because Load selects a compressor by index.
      for (const Page& p : s->pages) SendDlgItemMessage(dlg, kStream, CB_ADDSTRING, 0, (LPARAM)p.label.c_str());
      SendDlgItemMessage(dlg, kStream, CB_SETCURSEL, 0, 0);
      for (const auto& c : s->compressors)
        SendDlgItemMessage(dlg, kCompressor, CB_ADDSTRING, 0, (LPARAM)c.name.c_str());
      Load(dlg, *s, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (!s) return FALSE;
      // The control id is taken from the whole of wParam and the notification code from the high
      // word of lParam, which is the 16-bit Windows packing.
      switch (wParam) {
        case kStream:
          if (HIWORD(lParam) == CBN_SELCHANGE) {
            int next = (int)SendDlgItemMessage(dlg, kStream, CB_GETCURSEL, 0, 0);
            // The list already shows the new stream here, while the controls still hold the old
            // one's values. They are stored first; if one is bad, the selection goes back to the
            // current page. CB_SETCURSEL sends no CBN_SELCHANGE, so this does not re-enter.
            if (int bad = Store(dlg, *s)) {
              SendDlgItemMessage(dlg, kStream, CB_SETCURSEL, (WPARAM)s->current, 0);
              Refuse(dlg, bad);
            } else if (next >= 0 && (size_t)next < s->pages.size()) {
              Load(dlg, *s, next);
            }
          }
          return TRUE;
        case kKeyFrames:
        case kDataRate:
        case kInterleave:
          EnableFor(dlg, *s, s->pages[(size_t)s->current]);
          return TRUE;
        case IDOK:
          // Only the page on show needs storing, as each other page was stored when the user left
          // it.
          if (int bad = Store(dlg, *s)) {
            Refuse(dlg, bad);
            return TRUE;
          }
          EndDialog(dlg, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// Builds names such as "Video 1: Clip", counting from 1. Null info gives just "Stream 1".
std::string Label(int index, const AVISTREAMINFO* info) {
  std::string kind = !info                              ? "Stream"
                     : info->fccType == streamtypeVIDEO ? "Video"
                     : info->fccType == streamtypeAUDIO ? "Audio"
                                                        : "Stream";
  std::string label = kind + " " + std::to_string(index + 1);
  if (info && info->szName[0]) {
    // The length is bounded by the array, so a name that fills it without a terminator is not read
    // past its end.
    std::string name(info->szName, strnlen(info->szName, sizeof info->szName));
    label += ": " + name;
  }
  return label;
}

}  // namespace

BOOL SaveOptionsDialog(HWND hwnd, UINT uiFlags, int nStreams, PAVISTREAM* ppavi, LPAVICOMPRESSOPTIONS* plpOptions) {
  State s;
  s.flags = uiFlags;
  s.compressors.push_back({kNoRecompression, "No Recompression"});
  for (const auto& c : kv::avi::ListCompressors()) s.compressors.push_back(c);
  for (int i = 0; i < nStreams; ++i) {
    // A null record ends the call before any dialog appears.
    if (!plpOptions[i]) return FALSE;
    AVISTREAMINFO info{};
    // A null stream, or one whose info call fails, still gets a page, so page indices stay equal
    // to stream indices.
    bool known = ppavi[i] && SUCCEEDED(AVIStreamInfo(ppavi[i], &info, sizeof info));
    Page p;
    p.type = known ? info.fccType : 0;
    p.label = Label(i, known ? &info : nullptr);
    p.opts = *plpOptions[i];
    s.pages.push_back(std::move(p));
  }
  std::vector<uint8_t> bytes = Template();
  // The dialog call takes the template as a global memory handle, so the serialized bytes are
  // copied into a block, which is freed once the modal call returns.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (DWORD)bytes.size());
  if (!h) return FALSE;
  if (void* p = GlobalLock(h)) {
    memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(h);
  }
  int answer = DialogBoxIndirectParam(nullptr, h, hwnd, SaveOptionsProc, (LPARAM)&s);
  GlobalFree(h);
  // A dialog that could not be created also lands here, and is treated like Cancel.
  if (answer != IDOK) return FALSE;
  for (int i = 0; i < nStreams; ++i) {
    AVICOMPRESSOPTIONS& out = *plpOptions[i];
    const AVICOMPRESSOPTIONS& in = s.pages[(size_t)i].opts;
    // An unknown type leaves the caller's fccType as it was.
    if (s.pages[(size_t)i].type) out.fccType = s.pages[(size_t)i].type;
    out.fccHandler = in.fccHandler;
    out.dwKeyFrameEvery = in.dwKeyFrameEvery;
    out.dwQuality = in.dwQuality;
    out.dwBytesPerSecond = in.dwBytesPerSecond;
    out.dwInterleaveEvery = in.dwInterleaveEvery;
    out.dwFlags = in.dwFlags | AVICOMPRESSF_VALID;
  }
  return TRUE;
}

}  // namespace kv::avifile
