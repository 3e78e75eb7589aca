/*
 * Computes a file's AVIFILEINFO from its streams: FileInfoOf picks a base stream for the time
 * base, and LengthIn converts each stream's length to it so the longest can be kept.
 */
#include "platform/avifile/file_info.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kv::avi {

DWORD LengthIn(const AVISTREAMINFO& si, DWORD scale, DWORD rate) {
  if (!si.dwRate || !scale) return 0;
  // samples * si.scale / si.rate seconds, as units of scale / rate seconds
  unsigned __int128 num = static_cast<unsigned __int128>(si.dwLength) * si.dwScale * rate;
  // A product of three 32-bit values can need 96 bits, hence the wide type.
  unsigned __int128 den = static_cast<unsigned __int128>(si.dwRate) * scale;
  // Rounds up: 11 samples at 10 per second, in units of 1/25 second, give 275 / 10, so 28.
  unsigned __int128 n = (num + den - 1) / den;
  return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(n);
}

AVIFILEINFO FileInfoOf(const std::vector<StreamView>& streams, DWORD caps, const char* fileType) {
  AVIFILEINFO fi{};
  fi.dwCaps = caps;
  fi.dwStreams = static_cast<DWORD>(streams.size());
  std::strncpy(fi.szFileType, fileType, sizeof fi.szFileType - 1);
  const StreamView* base = nullptr;
  for (const StreamView& s : streams) {
    if (s.info->fccType == streamtypeVIDEO && !base) {
      base = &s;
      if (s.format && s.format->size() >= sizeof(BITMAPINFOHEADER)) {
        fi.dwWidth = static_cast<DWORD>(Bih(*s.format).biWidth);
        // biHeight is negative for top-down bitmaps.
        fi.dwHeight = static_cast<DWORD>(std::abs(Bih(*s.format).biHeight));
      } else {
        fi.dwWidth = static_cast<DWORD>(std::max<LONG>(s.info->rcFrame.right - s.info->rcFrame.left, 0));
        fi.dwHeight = static_cast<DWORD>(std::max<LONG>(s.info->rcFrame.bottom - s.info->rcFrame.top, 0));
      }
    }
    fi.dwSuggestedBufferSize = std::max(fi.dwSuggestedBufferSize, s.info->dwSuggestedBufferSize);
  }
  // Without video, the first stream sets the time base and the frame size stays 0.
  if (!base && !streams.empty()) base = &streams.front();
  if (base) {
    fi.dwScale = base->info->dwScale;
    fi.dwRate = base->info->dwRate;
    for (const StreamView& s : streams) fi.dwLength = std::max(fi.dwLength, LengthIn(*s.info, fi.dwScale, fi.dwRate));
  }
  return fi;
}

}  // namespace kv::avi
