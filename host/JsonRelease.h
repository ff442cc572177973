// Freeing a JSON tree when memory has run out. The library's destructor
// flattens a container onto a vector it allocates, which, in the unwinding
// of std::bad_alloc, ends the process; taking the tree apart from its
// deepest last item needs nothing but a fixed path.
#pragma once

#include <array>
#include <cstddef>

namespace host {

template <class Json>
void ReleaseWithoutAllocating(Json& root) noexcept {
    const auto full = [](const Json& j) { return (j.is_array() || j.is_object()) && !j.empty(); };
    std::array<Json*, 160> path{};
    std::size_t depth = 0;
    path[depth++] = &root;
    while (depth > 0) {
        Json& top = *path[depth - 1];
        if (!full(top)) {
            --depth;
            continue;
        }
        if (top.is_array()) {
            auto& items = top.template get_ref<typename Json::array_t&>();
            if (full(items.back()) && depth < path.size()) {
                path[depth++] = &items.back();
                continue;
            }
            items.pop_back();  // a leaf, or an empty container: nothing to flatten
        } else {
            auto& members = static_cast<typename Json::object_t::Container&>(top.template get_ref<typename Json::object_t&>());
            if (full(members.back().second) && depth < path.size()) {
                path[depth++] = &members.back().second;
                continue;
            }
            members.pop_back();
        }
    }
}

}  // namespace host
