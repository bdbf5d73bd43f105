/*
 * Gives the fuzz targets real files to work on and a second reading of comment extensions taken
 * straight from the bytes. The first directory object keeps a handle on the current directory,
 * makes one temporary directory for the whole process and registers its removal at exit. Each
 * object enters that directory and its destructor goes back, so relative names given to the file
 * helpers land there only while an object lives. A failed directory change or write aborts.
 */
#include "support/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace gifscrib::fuzz {
namespace {

// Empty data counts as blank, because all_of over nothing is true.
bool isBlankText(std::span<const std::uint8_t> data) {
  return std::all_of(data.begin(), data.end(), [](std::uint8_t b) {
    return b == 7 || b == 8 || b == 9 || b == 10 || b == 13 || b == 0x1A || b == ' ';
  });
}

std::string makeDirectory() {
  // Memory-backed when the host has it: every input is written to a file.
  std::string base = "/dev/shm";
  if (::access(base.c_str(), W_OK) != 0) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  }
  std::string pattern = base + "/gifscrib-fuzz-XXXXXX";
  // mkdtemp fills in the X characters in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("gifscrib fuzz: mkdtemp");
    std::abort();
  }
  return pattern;
}

std::string* gDirectory = nullptr;
int gOwnDirectory = -1;  // the fuzzer's working directory

void removeDirectory() {
  if (gDirectory == nullptr) return;
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(*gDirectory, ignored);
}

}  // namespace

InFuzzDirectory::InFuzzDirectory() {
  if (gDirectory == nullptr) {
    // Opened once only, so every destructor returns to the directory current at first use.
    gOwnDirectory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    gDirectory = new std::string(makeDirectory());
    std::atexit(removeDirectory);
  }
  if (gOwnDirectory < 0 || ::chdir(gDirectory->c_str()) != 0) {
    std::perror("gifscrib fuzz: chdir");
    std::abort();
  }
}

InFuzzDirectory::~InFuzzDirectory() {
  if (::fchdir(gOwnDirectory) != 0) {
    std::perror("gifscrib fuzz: fchdir");
    std::abort();
  }
}

const std::string& InFuzzDirectory::path() const { return *gDirectory; }

void writeFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  std::FILE* out = std::fopen(name.c_str(), "wb");
  const bool written =
      out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose must run even after a short write, and its result counts because buffered bytes may
  // fail only then.
  if (out == nullptr || std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "gifscrib fuzz: cannot write %s\n", name.c_str());
    std::abort();
  }
}

Bytes readFile(const std::string& name) {
  Bytes bytes;
  std::FILE* in = std::fopen(name.c_str(), "rb");
  // A file that cannot be opened reads the same as an empty one.
  if (in == nullptr) return bytes;
  std::uint8_t block[65536];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) {
    bytes.insert(bytes.end(), block, block + n);
  }
  std::fclose(in);
  return bytes;
}

void invariantBroken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "\n%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

void FuzzRun::openGif(const std::string& name) {
  run.settings.gifName = name;
  run.gifFile = File::openReadWrite(name);
  FUZZ_CHECK(run.gifFile.has_value());
}

namespace {

// The pair rule also refuses a 0x00 inside a sub-block's data (but as its last byte) and
// wants a byte behind the terminator; following the blocks takes any data.
enum class ReferenceRule { pair, blocks };

// The two bytes at start are skipped unchecked. On failure data may hold bytes already gathered,
// so test ok first.
ReferenceComment readReference(std::span<const std::uint8_t> file, std::size_t start,
                               ReferenceRule rule) {
  ReferenceComment c;
  const std::size_t size = file.size();
  std::size_t at = start + 2;  // the first size byte
  if (at >= size) return c;
  if (file[at] == 0x00) {
    // The empty form: a zero size byte and then the terminator.
    if (at + 1 >= size || file[at + 1] != 0x00) return c;
    at += 1;
  } else {
    while (file[at] != 0x00) {
      const std::size_t length = file[at];
      // Keeps file[at] in range for the loop test. For 21 FE 02 41 42 00, at is 2 and length 2: 5
      // is below size 6, and at moves to the terminator at 5.
      if (at + length + 1 >= size) return c;  // the data and the next size byte must exist
      for (std::size_t k = 1; k <= length; ++k) {
        const std::uint8_t b = file[at + k];
        if (rule == ReferenceRule::pair && b == 0x00 && k < length) return c;
        c.data.push_back(b);
      }
      at += length + 1;
    }
  }
  // In that example 6 >= 6, so the pair rule refuses it until another byte follows.
  if (rule == ReferenceRule::pair && at + 1 >= size) return c;
  c.ok = true;
  c.endOffset = static_cast<std::int64_t>(at);
  c.blank = isBlankText(c.data);
  return c;
}

}  // namespace

ReferenceComment pairComment(std::span<const std::uint8_t> file, std::size_t candidate) {
  return readReference(file, candidate, ReferenceRule::pair);
}

ReferenceComment blockComment(std::span<const std::uint8_t> file, std::size_t start) {
  return readReference(file, start, ReferenceRule::blocks);
}

}  // namespace gifscrib::fuzz
