/*
 * Both ways of filling a SharedText end in one shared_ptr that keeps the bytes alive for every
 * copy of the object.
 */
#include "core/database/shared_text.h"

#include <algorithm>

namespace core {

SharedText::SharedText(std::string_view text) : size_(text.size()) {
    std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(text.size());
    std::ranges::copy(text, bytes.get());
    bytes_ = std::move(bytes);
}

SharedText::SharedText(std::unique_ptr<char[]> bytes, std::size_t size) : bytes_(std::move(bytes)), size_(size) {}

SharedText SharedText::Adopt(std::string text) {
    SharedText adopted;
    // Read before the move below, which leaves text with an unspecified length.
    adopted.size_ = text.size();
    const auto owner = std::make_shared<std::string>(std::move(text));
    adopted.bytes_ = std::shared_ptr<const char[]>(owner, owner->data());  // shares the string's ownership
    return adopted;
}

}  // namespace core
