#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace mulvo {

// Immutable bytes shared by every copy: copying a clip, or a snapshot of the
// whole history, never copies an image. Compared by content.
class SharedBytes {
public:
    SharedBytes() : data_(empty()) {}
    explicit SharedBytes(std::string bytes) : data_(std::make_shared<const std::string>(std::move(bytes))) {}

    std::string_view view() const { return *data_; }
    std::size_t size() const { return data_->size(); }
    // True when both share one buffer (no copy was made).
    bool sharesBufferWith(const SharedBytes& other) const { return data_ == other.data_; }

    friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
        return a.data_ == b.data_ || *a.data_ == *b.data_;
    }

private:
    static const std::shared_ptr<const std::string>& empty() {
        static const auto none = std::make_shared<const std::string>();
        return none;
    }
    std::shared_ptr<const std::string> data_;
};

} // namespace mulvo
