// Runs a check where file permissions hold: in this process when it is not root,
// otherwise in a child process that has given up root for the user "nobody".
#pragma once
#include <functional>
#include <string>

namespace gifscrib::test {

// The check's result; false too when the child could not be started or died. Before it
// runs as nobody, the directory is opened to every user.
bool checkWithoutRoot(const std::string& directory, const std::function<bool()>& check);

}  // namespace gifscrib::test
