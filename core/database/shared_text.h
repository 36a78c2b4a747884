// Text held once and shared, read-only, by everything cut from it: the database file's bytes
// as read stay in one buffer, and its lines and entries are views into it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace core {

class SharedText {
public:
    SharedText() = default;
    // A copy of text.
    explicit SharedText(std::string_view text);
    // Takes over bytes, of which the first size are the text.
    SharedText(std::unique_ptr<char[]> bytes, std::size_t size);
    // Takes over text, without a copy.
    static SharedText Adopt(std::string text);

    std::string_view View() const { return {bytes_.get(), size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    std::shared_ptr<const char[]> bytes_;
    std::size_t size_ = 0;
};

}  // namespace core
