/*
 * Supplies the clip tests with small AVI files and with the frames and samples expected from them.
 * GetSource looks a name up in the table of specs, has ffmpeg make the file on first use and keeps
 * the result for the rest of the run. The expected data is decoded by ffmpeg too, so it does not
 * depend on the stream code it is compared with. The reading functions turn a stream into the same
 * kinds of list, frames as bytes and audio as 16-bit samples.
 */
#include "tests/engine/clip/clip_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "platform/avifile/avifile.h"
#include "platform/testsupport/peer_support.h"

namespace cliptest {
namespace {

// The sources the tests use, by name.
const std::map<std::string, SourceSpec>& Specs() {
  static const std::map<std::string, SourceSpec> specs = [] {
    std::map<std::string, SourceSpec> m;
    m["av"] = SourceSpec{};
    SourceSpec other;
    other.pattern = "testsrc2";
    other.frequency = 880;
    other.videoSeconds = 1;
    other.audioSeconds = 1;
    m["other"] = other;
    SourceSpec shortAudio;
    shortAudio.audioSeconds = 1;
    m["short_audio"] = shortAudio;
    SourceSpec audioFirst;
    audioFirst.audioFirst = true;
    m["audio_first"] = audioFirst;
    SourceSpec big;
    big.width = 64;
    big.height = 48;
    big.videoSeconds = 1;
    big.audioSeconds = 1;
    m["big"] = big;
    // Copied from the second source, so it differs from that one in sample rate alone.
    SourceSpec otherRate = other;
    otherRate.sampleRate = 11025;
    m["other_rate"] = otherRate;
    SourceSpec audioOnly;
    // Zero seconds leaves the stream out of the file altogether, as Make adds no input for it.
    audioOnly.videoSeconds = 0;
    m["audio_only"] = audioOnly;
    SourceSpec videoOnly;
    videoOnly.audioSeconds = 0;
    videoOnly.pattern = "testsrc2";
    m["video_only"] = videoOnly;
    return m;
  }();
  return specs;
}

// The folder that holds this test program's sources; removed at exit.
class SourceDir {
 public:
  SourceDir() {
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer;
    // the finished name is read from there afterwards.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvclip-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
    path_ = tmpl;
  }
  ~SourceDir() {
    // With an error code, remove_all reports a failed removal there instead of throwing out of a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A file that cannot be opened reads as empty.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Source Make(const SourceDir& dir, const std::string& name, const SourceSpec& spec) {
  Source source;
  source.path = dir / (name + ".avi");
  std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
  // ffmpeg numbers its inputs in the order they are given, so the index is taken as each one is
  // added. Without video the audio is input 0; -1 marks a stream the source does not have.
  int nInputs = 0;
  int videoInput = -1;
  int audioInput = -1;
  if (spec.videoSeconds > 0) {
    argv.insert(argv.end(), {"-f", "lavfi", "-t", std::to_string(spec.videoSeconds), "-i",
                             std::string(spec.pattern) + "=size=" + std::to_string(spec.width) + "x" +
                                 std::to_string(spec.height) + ":rate=" + std::to_string(kFps)});
    videoInput = nInputs++;
  }
  if (spec.audioSeconds > 0) {
    argv.insert(argv.end(), {"-f", "lavfi", "-t", std::to_string(spec.audioSeconds), "-i",
                             "sine=frequency=" + std::to_string(spec.frequency) +
                                 ":sample_rate=" + std::to_string(spec.sampleRate)});
    audioInput = nInputs++;
  }
  // The order of the -map options sets the order of the streams in the file, which is how the
  // audio can be made to come first.
  auto mapVideo = [&] {
    if (videoInput >= 0) argv.insert(argv.end(), {"-map", std::to_string(videoInput) + ":v"});
  };
  auto mapAudio = [&] {
    if (audioInput >= 0) argv.insert(argv.end(), {"-map", std::to_string(audioInput) + ":a"});
  };
  if (spec.audioFirst) {
    mapAudio();
    mapVideo();
  } else {
    mapVideo();
    mapAudio();
  }
  // Uncompressed video and PCM audio, so that decoding gives back exactly what was encoded.
  argv.insert(argv.end(), {"-c:v", "rawvideo", "-pix_fmt", "bgr24", "-c:a", "pcm_s16le", source.path});
  if (!RunTool(argv)) throw std::runtime_error("ffmpeg could not make " + name);

  if (videoInput >= 0) {
    const std::string raw = dir / (name + ".bgr");
    if (!RunTool({"ffmpeg", "-v", "error", "-y", "-i", source.path, "-map", "0:v", "-f", "rawvideo", "-pix_fmt",
                  "bgr24", raw}))
      throw std::runtime_error("ffmpeg could not decode the video of " + name);
    const std::vector<uint8_t> bytes = ReadWholeFile(raw);
    // The raw output packs its rows without padding, three bytes a pixel: 64 x 48 gives 9216 bytes
    // a frame. A partial frame at the end of the file is left out.
    const size_t frameSize = static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height) * 3;
    for (size_t at = 0; at + frameSize <= bytes.size(); at += frameSize)
      source.frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(at + frameSize));
  }
  if (audioInput >= 0) {
    const std::string raw = dir / (name + ".pcm");
    if (!RunTool({"ffmpeg", "-v", "error", "-y", "-i", source.path, "-map", "0:a", "-f", "s16le", raw}))
      throw std::runtime_error("ffmpeg could not decode the audio of " + name);
    const std::vector<uint8_t> bytes = ReadWholeFile(raw);
    source.samples.resize(bytes.size() / 2);
    // The samples are little-endian, low byte first: the bytes 0x00 0x80 make 0x8000, which is
    // -32768.
    for (size_t i = 0; i < source.samples.size(); i++)
      source.samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return source;
}

}  // namespace

bool RunTool(const std::vector<std::string>& argv) { return kv::peer::RunTool(argv); }

// Throws for an unknown name or when ffmpeg fails; a failed source is not stored, so the next call
// tries again. The reference stays valid while other sources are made, because a std::map does not
// move its elements on insertion. The folder is created with the first call and outlives the map
// at exit.
const Source& GetSource(const std::string& name) {
  static SourceDir dir;
  static std::map<std::string, Source> made;
  auto found = made.find(name);
  if (found != made.end()) return found->second;
  auto spec = Specs().find(name);
  if (spec == Specs().end()) throw std::runtime_error("no source named " + name);
  return made.emplace(name, Make(dir, name, spec->second)).first->second;
}

Frames ReadFrames(PAVISTREAM pStream) {
  Frames frames;
  // A stream need not start at 0, so positions run from its start to start plus length.
  const LONG lEnd = AVIStreamStart(pStream) + AVIStreamLength(pStream);
  for (LONG i = AVIStreamStart(pStream); i < lEnd; i++) {
    LONG lBytes = 0;
    LONG lSamples = 0;
    // The first read passes no buffer and only asks for the size of the frame; the second fetches
    // it. A failure or an empty frame ends the list early, so it shows up as a missing frame in
    // the comparison.
    if (AVIStreamRead(pStream, i, 1, nullptr, 0, &lBytes, &lSamples) != AVIERR_OK || lBytes <= 0) break;
    Frame frame(static_cast<size_t>(lBytes));
    if (AVIStreamRead(pStream, i, 1, frame.data(), lBytes, &lBytes, &lSamples) != AVIERR_OK) break;
    frame.resize(static_cast<size_t>(lBytes));
    frames.push_back(std::move(frame));
  }
  return frames;
}

Samples ReadSamples(PAVISTREAM pStream) {
  Samples samples;
  constexpr LONG kChunk = 4096;
  // Two bytes for each sample asked for, which fits 16-bit mono.
  std::vector<uint8_t> buffer(kChunk * 2);
  const LONG lEnd = AVIStreamStart(pStream) + AVIStreamLength(pStream);
  for (LONG i = AVIStreamStart(pStream); i < lEnd;) {
    LONG lBytes = 0;
    LONG lSamples = 0;
    const LONG lWant = std::min(kChunk, lEnd - i);
    if (AVIStreamRead(pStream, i, lWant, buffer.data(), static_cast<LONG>(buffer.size()), &lBytes, &lSamples) !=
            AVIERR_OK ||
        lSamples <= 0)
      break;
    // Stops before an odd last byte, which would have no partner.
    for (LONG k = 0; k + 1 < lBytes; k += 2)
      samples.push_back(
          static_cast<int16_t>(buffer[static_cast<size_t>(k)] | (buffer[static_cast<size_t>(k) + 1] << 8)));
    // Moves on by the number delivered, which may be less than the number asked for; a read that
    // delivers none has already left the loop.
    i += lSamples;
  }
  return samples;
}

// A null stream or a failed request gives an empty list, the same as a stream without frames. The
// AVI stream is released here once the frames are copied out.
Frames StreamFrames(CMStream* pStream) {
  PAVISTREAM pAVIStream = nullptr;
  CString strName;
  if (!pStream || pStream->GetAVIStream(&pAVIStream, strName) != CLIPERR_OK) return {};
  Frames frames = ReadFrames(pAVIStream);
  AVIStreamRelease(pAVIStream);
  return frames;
}

Samples StreamSamples(CMStream* pStream) {
  PAVISTREAM pAVIStream = nullptr;
  CString strName;
  if (!pStream || pStream->GetAVIStream(&pAVIStream, strName) != CLIPERR_OK) return {};
  Samples samples = ReadSamples(pAVIStream);
  AVIStreamRelease(pAVIStream);
  return samples;
}

// Returns -1 on failure, to keep it apart from a stream whose length is 0.
LONG StreamLength(CMStream* pStream) {
  AVISTREAMINFO info{};
  if (!pStream || pStream->GetStreamInfo(&info) != CLIPERR_OK) return -1;
  return static_cast<LONG>(info.dwLength);
}

}  // namespace cliptest
