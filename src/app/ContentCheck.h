// `geardash --check-content`: loads every content file and checks what level generation relies on, without a
// window. Each problem is one line "<file>: <field>: <what is wrong>".
#pragma once

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace app {

// Every problem of the content folder `assetsDir` (the one holding Resources/ and Scenes/); empty when clean.
std::vector<std::string> CheckContent(const std::string& assetsDir);

// Prints the problems (or a one-line summary when clean) to stdout; returns the exit code: 0 clean, 1 otherwise.
int RunContentCheck(const AppOptions& options);

}  // namespace app
