/*
 * Gives a test a working directory of its own and takes it away again. The constructor makes the
 * directory, remembers the old working directory and moves into the new one; the destructor goes
 * back first, then restores permissions and deletes the tree. The working directory belongs to the
 * whole process, so objects whose lives overlap must end in reverse order.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace gifscrib::test {
namespace {

namespace fs = std::filesystem;

// A directory of a new name under the host's temporary directory; create_directory says
// whether it was new, so two tests never share one.
std::string makeFreshDirectory() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "gifscrib-" + std::to_string(random() % 1000000000);
    const fs::path path = fs::temp_directory_path() / name;
    std::error_code ec;
    // A name already taken gives false without an error, so the loop just tries another number.
    if (fs::create_directory(path, ec)) return path.string();
  }
  throw std::runtime_error("no temporary directory could be made");
}

}  // namespace

TempDir::TempDir() : path_(makeFreshDirectory()) {
  savedCwd_ = fs::current_path().string();
  fs::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error-code overloads are used from here on because an exception must not leave a
  // destructor.
  fs::current_path(savedCwd_, ec);
  // Make everything removable again (tests make files and directories read-only).
  const auto writable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec;
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Permissions are set before increment enters a directory, so an unreadable one can still be
    // walked. Links are skipped because the change would reach their target, perhaps outside the
    // tree.
    if (!it->is_symlink(ec)) fs::permissions(it->path(), writable, ec);
  }
  fs::permissions(path_, writable, ec);
  fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

void TempDir::write(const std::string& name, const std::string& text) const {
  write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> TempDir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool TempDir::exists(const std::string& name) const {
  std::error_code ec;
  // Looks at a link itself, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(file(name), ec));
}

void TempDir::makeDir(const std::string& name) const { fs::create_directories(file(name)); }

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(path_)) {
    out.push_back(entry.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace gifscrib::test
