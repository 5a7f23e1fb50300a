// --audio-capture FILE.wav: the mixed output as a 16-bit stereo WAV file at the
// rate the output first opened with. Off the audio thread only: a threaded
// driver hands its blocks over through a lock-free queue to a writer thread.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <mutex>
#include <memory>
#include <thread>

#include "audio/audio.h"
#include "plat/options.h"
#include "plat/platform.h"

namespace plat::audio::capture {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The file, with a linear resampler for blocks at another rate than the file's.
class WavWriter {
 public:
  bool Open(const std::string& path, uint32_t rate) {
    file_.reset(std::fopen(path.c_str(), "wb"));
    if (!file_) return false;
    rate_ = rate;
    bytes_ = 0;
    WriteHeader();
    return true;
  }
  bool IsOpen() const { return file_ != nullptr; }

  void Write(std::span<const int16_t> stereo, uint32_t rate) {
    if (!file_) return;
    if (rate == rate_) {
      Append(stereo);
      return;
    }
    // Frames of the block at the file's rate, interpolated between neighbours.
    const size_t frames = stereo.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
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

  void Close() {
    if (!file_) return;
    WriteHeader();
    file_.reset();
  }

 private:
  void Append(std::span<const int16_t> samples) {
    // WAV sizes are 32-bit: stop before the file would outgrow them.
    const size_t bytes = samples.size_bytes();
    if (bytes_ + bytes > 0xFFFFFF00u) return;
    std::fwrite(samples.data(), 1, bytes, file_.get());
    bytes_ += static_cast<uint32_t>(bytes);
  }
  void WriteHeader() {
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    PutU32(h + 4, 36 + bytes_);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);
    PutU16(h + 22, 2);
    PutU32(h + 24, rate_);
    PutU32(h + 28, rate_ * 4);
    PutU16(h + 32, 4);
    PutU16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, bytes_);
    std::fseek(file_.get(), 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_.get());
    std::fseek(file_.get(), 0, SEEK_END);
  }

  std::unique_ptr<std::FILE, FileCloser> file_;
  uint32_t rate_ = 44100;
  uint32_t bytes_ = 0;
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
  if (!Writer.Open(path, Format().rate)) {
    std::fprintf(stderr, "error: cannot write the audio capture %s\n", path.c_str());
    NoteOutputFailure();
  }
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
}

}  // namespace plat::audio::capture
