// A fresh temporary directory that is also the working directory while it lives; files
// are written and read by plain names relative to it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gifscrib::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  void write(const std::string& name, const std::string& text) const;
  std::vector<std::uint8_t> read(const std::string& name) const;
  bool exists(const std::string& name) const;
  void makeDir(const std::string& name) const;
  std::vector<std::string> names() const;  // entries, sorted

 private:
  std::string path_;
  std::string savedCwd_;
};

}  // namespace gifscrib::test
