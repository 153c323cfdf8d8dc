#pragma once
#include <cstdlib>
#include <memory>

namespace mulvo {

// A reply from xcb, freed with it.
struct FreeXcbReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeXcbReply>;

} // namespace mulvo
