// An empty C++ program: the resident memory that any C++ program linked like gifscrib
// starts with, to compare the program's peak against.
#include <string>

int main(int argc, char** argv) {
  const std::string name(argc > 0 ? argv[0] : "");
  return name.empty() ? 1 : 0;
}
