/*
 * Gives the saving tests their folders, raw file access and an independent view of saved clips
 * through ffmpeg. MakeClip writes a source with known frame size and rate, and the decoding
 * functions have ffmpeg write raw data to a file beside the input, load it and delete it. The
 * tests compare folder listings exactly, so these intermediate files must be gone before a listing
 * is taken.
 */
#include "tests/engine/saving/save_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/testsupport/peer_support.h"

namespace savetest {

TempFolder::TempFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kvsave-XXXXXX").string();
  // mkdtemp fills in the X's within the string itself, which is why it gets tmpl's own writable
  // buffer.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
  path_ = tmpl;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The overload with an error code does not throw on a file system error, which would end the
  // process if it left a destructor.
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
  // A directory iterator has no set order; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// The prefix test respects case, so "~kv01_000.bmp" is not listed.
std::vector<std::string> TempFolder::TempNames() const {
  std::vector<std::string> names;
  for (const std::string& n : Names())
    if (n.rfind("~KV", 0) == 0) names.push_back(n);
  return names;
}

// A file that cannot be opened reads as empty, just like an empty one.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  // Truncating rewrites an existing file in place, so it keeps its permission bits.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

mode_t PermissionBits(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool RunTool(const std::vector<std::string>& argv) { return kv::peer::RunTool(argv); }

void MakeClip(const std::string& path, int frames) {
  // Both ffmpeg sources are endless, so -t sets the length of video and sound together: 30 frames
  // at 15 per second give "2.000000".
  const std::string seconds = std::to_string(static_cast<double>(frames) / kFps);
  if (!RunTool(
          {"ffmpeg",
           "-v",
           "error",
           "-y",
           "-f",
           "lavfi",
           "-i",
           "testsrc=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) + ":rate=" + std::to_string(kFps),
           "-f",
           "lavfi",
           "-i",
           "sine=frequency=440:sample_rate=8000",
           "-t",
           seconds,
           "-c:v",
           "rawvideo",
           "-pix_fmt",
           "bgr24",
           "-c:a",
           "pcm_s16le",
           path}))
    throw std::runtime_error("ffmpeg could not make " + path);
}

std::vector<Bytes> DecodeFrames(const std::string& path) {
  // Three bytes per pixel without row padding: 32 * 24 * 3 = 2304 bytes a frame.
  return DecodeFrames({"-i", path}, static_cast<size_t>(kWidth) * kHeight * 3);
}

std::vector<Bytes> DecodeFrames(const std::vector<std::string>& input, size_t size) {
  // The last argument must be the input path, since the raw file is named after it.
  const std::string raw = input.back() + ".frames";
  std::vector<Bytes> frames;
  std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
  argv.insert(argv.end(), input.begin(), input.end());
  argv.insert(argv.end(), {"-map", "0:v", "-f", "rawvideo", "-pix_fmt", "bgr24", raw});
  if (!RunTool(argv)) return frames;
  const Bytes all = ReadBytes(raw);
  unlink(raw.c_str());
  // Takes whole frames only and drops a shorter tail: 69120 bytes at 2304 each give 30 frames.
  for (size_t at = 0; at + size <= all.size(); at += size)
    frames.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                        all.begin() + static_cast<std::ptrdiff_t>(at + size));
  return frames;
}

size_t DecodeSampleCount(const std::string& path) {
  const std::string raw = path + ".samples";
  if (!RunTool({"ffmpeg", "-v", "error", "-y", "-i", path, "-map", "0:a", "-f", "s16le", raw})) return 0;
  // Samples are 16 bits wide and MakeClip's sound is mono, so two bytes make one: 32000 bytes are
  // 16000 samples, or 2 seconds at 8 kHz.
  const size_t n = ReadBytes(raw).size() / 2;
  unlink(raw.c_str());
  return n;
}

}  // namespace savetest
