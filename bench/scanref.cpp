// scanref: reference floors for reading a file and searching it for comment
// introducers, to compare the program's count against.
//
//   scanref read BYTES FILE    read() the file in pieces of BYTES, looking at nothing
//   scanref memchr FILE        count the bytes 0x21 with memchr, 1 MiB reads
//   scanref pair FILE          count the pairs 0x21 0xFE, 1 MiB reads
//   scanref pair-mmap FILE     the same over the mapped file, no copy
//   scanref pair-overlap FILE  the same, one thread reading while another scans
//
// Prints the count, so the work cannot be optimised away.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kPiece = 1 << 20;
// Pieces land 64 bytes into a page-aligned buffer: the kernel copies into a destination
// that is not cache-line aligned several times slower. The byte in front holds the last
// byte of the previous piece for the pair test.
constexpr std::size_t kFront = 64;

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

// Pairs 0x21 0xFE starting in bytes[0, n); bytes[n] is read as the successor of the last.
// 64 positions per step: compare the bytes and their successors, and look closer only
// where both match.
std::uint64_t countPairs(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i bang = _mm_set1_epi8(0x21);
  const __m128i label = _mm_set1_epi8(static_cast<char>(0xFE));
  for (; i + 64 <= n; i += 64) {
    __m128i hit = _mm_setzero_si128();
    for (std::size_t j = 0; j < 64; j += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + j));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + j + 1));
      hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(a, bang), _mm_cmpeq_epi8(b, label)));
    }
    if (_mm_movemask_epi8(hit) != 0) {
      for (std::size_t j = 0; j < 64; ++j)
        count += (bytes[i + j] == 0x21) & (bytes[i + j + 1] == 0xFE);
    }
  }
#endif
  for (; i < n; ++i) count += (bytes[i] == 0x21) & (bytes[i + 1] == 0xFE);
  return count;
}

struct Buffer {
  explicit Buffer(std::size_t piece)
      : base(static_cast<std::uint8_t*>(
            std::aligned_alloc(4096, (piece + kFront + 4096) / 4096 * 4096))) {
    if (base == nullptr) fail("aligned_alloc");
    std::memset(base, 0, piece + kFront + 1);
  }
  ~Buffer() { std::free(base); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  std::uint8_t* data() const { return base + kFront; }
  std::uint8_t* base;
};

std::size_t readPiece(int fd, std::uint8_t* into, std::size_t piece) {
  const ssize_t got = ::read(fd, into, piece);
  if (got < 0) fail("read");
  return static_cast<std::size_t>(got);
}

// Pairs within a piece and across from the previous piece's last byte.
struct PairCounter {
  std::uint64_t count = 0;
  int previous = -1;
  void add(const std::uint8_t* data, std::size_t n) {
    if (n == 0) return;
    if (previous == 0x21 && data[0] == 0xFE) ++count;
    count += countPairs(data, n - 1);
    previous = data[n - 1];
  }
};

std::uint64_t scanRead(int fd, std::string_view mode, std::size_t piece) {
  Buffer buffer(piece);
  std::uint64_t count = 0;
  PairCounter pairs;
  while (const std::size_t n = readPiece(fd, buffer.data(), piece)) {
    const std::uint8_t* at = buffer.data();
    if (mode == "memchr") {
      const std::uint8_t* end = at + n;
      while ((at = static_cast<const std::uint8_t*>(
                  std::memchr(at, 0x21, static_cast<std::size_t>(end - at))))) {
        ++count;
        ++at;
      }
    } else if (mode == "pair") {
      pairs.add(at, n);
    } else {
      count += n;
    }
  }
  return mode == "pair" ? pairs.count : count;
}

std::uint64_t scanMapped(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) fail("fstat");
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size == 0) return 0;
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) fail("mmap");
  madvise(map, size, MADV_SEQUENTIAL);
  PairCounter pairs;
  const auto* bytes = static_cast<const std::uint8_t*>(map);
  for (std::size_t at = 0; at < size; at += kPiece)
    pairs.add(bytes + at, std::min(kPiece, size - at));
  munmap(map, size);
  return pairs.count;
}

// A ring of pieces: the reader fills them in turn, the scanner empties them in turn.
std::uint64_t scanOverlapped(int fd) {
  constexpr int kSlots = 4;
  Buffer slots[kSlots] = {Buffer(kPiece), Buffer(kPiece), Buffer(kPiece), Buffer(kPiece)};
  std::size_t filled[kSlots] = {};
  bool full[kSlots] = {};
  std::mutex m;
  std::condition_variable changed;
  std::thread reader([&] {
    for (int slot = 0;; slot = (slot + 1) % kSlots) {
      {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return !full[slot]; });
      }
      const std::size_t n = readPiece(fd, slots[slot].data(), kPiece);
      {
        std::lock_guard lock(m);
        filled[slot] = n;
        full[slot] = true;
      }
      changed.notify_all();
      if (n == 0) return;
    }
  });
  PairCounter pairs;
  for (int slot = 0;; slot = (slot + 1) % kSlots) {
    std::size_t n = 0;
    {
      std::unique_lock lock(m);
      changed.wait(lock, [&] { return full[slot]; });
      n = filled[slot];
    }
    if (n == 0) break;
    pairs.add(slots[slot].data(), n);
    {
      std::lock_guard lock(m);
      full[slot] = false;
    }
    changed.notify_all();
  }
  reader.join();
  return pairs.count;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  const bool reading = mode == "read";
  if (argc != (reading ? 4 : 3) || !(reading || mode == "memchr" || mode == "pair" ||
                                     mode == "pair-mmap" || mode == "pair-overlap")) {
    std::fprintf(stderr,
                 "usage: scanref read BYTES FILE | memchr|pair|pair-mmap|pair-overlap FILE\n");
    return 2;
  }
  const std::size_t piece = reading ? std::strtoull(argv[2], nullptr, 10) : kPiece;
  if (piece == 0) return 2;
  const int fd = ::open(argv[argc - 1], O_RDONLY);
  if (fd < 0) fail("open");
  std::uint64_t count = 0;
  if (mode == "pair-mmap") {
    count = scanMapped(fd);
  } else if (mode == "pair-overlap") {
    count = scanOverlapped(fd);
  } else {
    count = scanRead(fd, mode, piece);
  }
  ::close(fd);
  std::printf("%llu\n", static_cast<unsigned long long>(count));
  return 0;
}
