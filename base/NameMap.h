// A table from a name to what is kept of it: its probes stay in one array,
// each entry with its hash, where std::unordered_map costs a missed read or
// three a look-up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <tsl/robin_map.h>
#include <utility>

namespace base {

template <class T>
using NameMap = tsl::robin_map<std::string, T, std::hash<std::string>, std::equal_to<std::string>,
                               std::allocator<std::pair<std::string, T>>, true>;

}  // namespace base
