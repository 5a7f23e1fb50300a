// --audio-capture FILE.wav: the mixed output as a 16-bit stereo WAV file at the
// rate the output first opened with. Off the audio thread only: a threaded
// driver hands its blocks over through a lock-free queue to a writer thread.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <mutex>
#include <memory>
#include <thread>

#include "audio/audio.h"
#include "kernel/host_files.h"
#include "plat/options.h"
#include "plat/platform.h"

namespace plat::audio::capture {
namespace {

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

constexpr uint32_t HeaderBytes = 44;
// The RIFF size (36 + data) is 32-bit: the largest whole number of frames that fits.
constexpr uint64_t WavDataLimit = (0xFFFFFFFFull - 36) / 4 * 4;
uint64_t DataLimit = WavDataLimit;

struct Fd {
  int fd = -1;
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }
  void Reset(int to = -1) {
    if (fd >= 0) host::CloseFile(fd);
    fd = to;
  }
};

// The file, with a linear resampler for blocks at another rate than the file's.
// It stays a valid WAV while it grows: samples are gathered and committed at
// least every quarter second of sound (and every half second of the wall clock),
// each commit writing the samples and then a header that counts them, so a run
// that is killed leaves a valid file whose header counts all its data but at
// most the last commit's (a kill between the two writes).
class WavWriter {
 public:
  bool Open(const std::string& path, uint32_t rate) {
    file_.Reset(host::CreateOutputFile(path));
    if (file_.fd < 0) return false;
    path_ = path;
    rate_ = rate;
    bytes_ = 0;
    pending_.clear();
    failed_ = false;
    // A pipe takes the header once, with the sizes of a stream of unknown length.
    streaming_ = host::IsStream(file_.fd);
    lastCommit_ = std::chrono::steady_clock::now();
    return WriteHeader() || Fail(errno);
  }
  bool IsOpen() const { return file_.fd >= 0; }
  bool Failed() const { return failed_; }
  bool TakeFailure() { return failed_.exchange(false); }

  void Write(std::span<const int16_t> stereo, uint32_t rate) {
    if (!IsOpen()) return;
    if (rate == rate_) {
      Append(stereo);
    } else {
      // Frames of the block at the file's rate, interpolated between neighbours.
      const size_t frames = stereo.size() / 2;
      for (size_t i = 0; i < frames && IsOpen(); ++i) {
        const int16_t cur[2] = {stereo[2 * i], stereo[2 * i + 1]};
        while (phase_ < 1.0) {
          int16_t out[2];
          for (int c = 0; c < 2; ++c)
            out[c] = static_cast<int16_t>(previous_[c] + (cur[c] - previous_[c]) * phase_);
          Append(out);
          phase_ += static_cast<double>(rate) / rate_;
        }
        phase_ -= 1.0;
        previous_[0] = cur[0];
        previous_[1] = cur[1];
      }
    }
    if (!IsOpen()) return;
    const auto now = std::chrono::steady_clock::now();
    if (pending_.size() >= rate_ / 2 || now - lastCommit_ >= std::chrono::milliseconds(500)) Commit();
  }

  void Close() {
    if (!IsOpen()) return;
    Commit();
    file_.Reset();
  }

 private:
  void Append(std::span<const int16_t> samples) {
    if (!IsOpen()) return;
    const uint64_t used = bytes_ + pending_.size() * 2;
    const uint64_t room = DataLimit > used ? DataLimit - used : 0;
    const size_t take = static_cast<size_t>(std::min<uint64_t>(samples.size(), room / 4 * 2));
    pending_.insert(pending_.end(), samples.begin(), samples.begin() + static_cast<ptrdiff_t>(take));
    if (take == samples.size()) return;
    // Full: the file keeps what fits, and the run says it was cut.
    Commit();
    if (!IsOpen()) return;
    std::fprintf(stderr, "error: the audio capture %s reached the WAV format's size limit (%llu bytes of sound, %.1f s); "
                 "the rest of the run was not captured\n", path_.c_str(), static_cast<unsigned long long>(bytes_),
                 static_cast<double>(bytes_) / (4.0 * rate_));
    failed_ = true;
    file_.Reset();
  }

  // The gathered samples, then the header that counts them.
  void Commit() {
    lastCommit_ = std::chrono::steady_clock::now();
    if (pending_.empty()) return;
    const size_t size = pending_.size() * sizeof(int16_t);
    const int64_t at = streaming_ ? -1 : static_cast<int64_t>(HeaderBytes + bytes_);
    if (!host::WriteAt(file_.fd, reinterpret_cast<const uint8_t*>(pending_.data()), size, at)) {
      Fail(errno);
      return;
    }
    bytes_ += size;
    pending_.clear();
    if (!streaming_ && !WriteHeader()) Fail(errno);
  }

  bool WriteHeader() {
    const uint32_t bytes = streaming_ ? static_cast<uint32_t>(WavDataLimit) : static_cast<uint32_t>(bytes_);
    uint8_t h[HeaderBytes];
    std::memcpy(h, "RIFF", 4);
    PutU32(h + 4, 36 + bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);
    PutU16(h + 22, 2);
    PutU32(h + 24, rate_);
    PutU32(h + 28, rate_ * 4);
    PutU16(h + 32, 4);
    PutU16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, bytes);
    return host::WriteAt(file_.fd, h, sizeof h, streaming_ ? -1 : 0);
  }

  // A write failed (a full disk): the file is cut back to what its header
  // counts, and the run ends with the failure reported.
  bool Fail(int error) {
    std::fprintf(stderr, "error: the audio capture %s could not be written (%s); it holds %.1f s of sound\n",
                 path_.c_str(), std::strerror(error), static_cast<double>(bytes_) / (4.0 * rate_));
    if (!host::CutTo(file_.fd, HeaderBytes + bytes_)) {
      // A device that cannot be cut (/dev/full) keeps what it has.
    }
    failed_ = true;
    pending_.clear();
    file_.Reset();
    return false;
  }

  Fd file_;
  std::string path_;
  uint32_t rate_ = 44100;
  uint64_t bytes_ = 0;  // committed: written and counted by the header
  bool streaming_ = false;
  std::vector<int16_t> pending_;
  std::chrono::steady_clock::time_point lastCommit_;
  std::atomic<bool> failed_{false};
  double phase_ = 0.0;
  int16_t previous_[2] = {0, 0};
};

WavWriter Writer;

class DirectSink final : public CaptureSink {
 public:
  void Put(std::span<const int16_t> stereo, uint32_t rate) override { Writer.Write(stereo, rate); }
};

// Single producer (the audio thread), single consumer (writer thread or Flush).
class QueueSink final : public CaptureSink {
 public:
  static constexpr size_t Capacity = size_t{1} << 19;  // samples: about 6 s at 44100 Hz stereo

  QueueSink() : ring_(std::make_unique<int16_t[]>(Capacity)) {}
  ~QueueSink() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  void Put(std::span<const int16_t> stereo, uint32_t rate) override {
    rate_.store(rate, std::memory_order_relaxed);
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    if (Capacity - (head - tail) < stereo.size()) return;  // the writer fell behind: drop the block
    for (size_t i = 0; i < stereo.size(); ++i) ring_[(head + i) & (Capacity - 1)] = stereo[i];
    head_.store(head + stereo.size(), std::memory_order_release);
  }

  void Drain() {
    std::lock_guard lock(consumer_);
    size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t head = head_.load(std::memory_order_acquire);
    const uint32_t rate = rate_.load(std::memory_order_relaxed);
    while (tail != head) {
      const size_t start = tail & (Capacity - 1);
      const size_t n = std::min(head - tail, Capacity - start);
      Writer.Write(std::span<const int16_t>(ring_.get() + start, n), rate);
      tail += n;
    }
    tail_.store(tail, std::memory_order_release);
  }

  void StartThread() {
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] {
      while (!stop_.load()) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  void StopThread() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    Drain();
  }

 private:
  std::unique_ptr<int16_t[]> ring_;
  std::atomic<size_t> head_{0}, tail_{0};
  std::atomic<uint32_t> rate_{44100};
  std::mutex consumer_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

DirectSink Direct;
QueueSink& Queue() {
  static QueueSink queue;
  return queue;
}

}  // namespace

void Start() {
  const std::string& path = CurrentOptions().audioCapture;
  if (path.empty() || Writer.IsOpen()) return;
  if (!Writer.Open(path, Format().rate) && !Writer.Failed()) {
    std::fprintf(stderr, "error: cannot write the audio capture %s (%s)\n", path.c_str(), std::strerror(errno));
    NoteOutputFailure();
  }
  // A failed first header is reported with the other failures when the capture ends.
}

CaptureSink* Sink(bool threaded) {
  if (!Writer.IsOpen()) return nullptr;
  if (!threaded) return &Direct;
  Queue().StartThread();
  return &Queue();
}

void Flush() {
  if (Writer.IsOpen()) Queue().Drain();
}

void Finish() {
  Queue().StopThread();
  Writer.Close();
  // Reported here, on the main thread, whichever thread met the failure.
  if (Writer.TakeFailure()) NoteOutputFailure();
}

void SetDataLimit(uint64_t bytes) { DataLimit = std::min(bytes / 4 * 4, WavDataLimit); }

}  // namespace plat::audio::capture
