#pragma once
#include <tuple>

namespace mulvo {

// The last answer of a pure function and what it was asked: a text that repeats
// itself asks the same question again and again.
template <typename Result, typename... Keys>
class LastAnswer {
public:
    template <typename Key, typename Compute>
    const Result& get(const Key& key, Compute compute) {
        if (!known_ || !(key_ == key)) {
            key_ = key;
            answer_ = compute();
            known_ = true;
        }
        return answer_;
    }

private:
    bool known_ = false;
    std::tuple<Keys...> key_;
    Result answer_{};
};

} // namespace mulvo
