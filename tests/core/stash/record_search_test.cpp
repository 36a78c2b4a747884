// The vector search for record starts against the portable one and against a plain loop over
// every offset, on buffers where starts are rare, dense, and placed across block boundaries.
#include "core/stash/record_search.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/stash/stash_file.h"

namespace {

using Buffer = std::vector<std::uint8_t>;

// Every record start at or after from, found by testing each offset on its own.
std::vector<std::size_t> EveryOffset(const Buffer& bytes, std::size_t from) {
    std::vector<std::size_t> starts;
    for (std::size_t p = from; p < bytes.size(); ++p) {
        if (core::IsRecordStart(bytes, p)) starts.push_back(p);
    }
    return starts;
}

template <core::SearchMethod method>
std::vector<std::size_t> Search(const Buffer& bytes, std::size_t from) {
    std::vector<std::size_t> starts;
    core::ForEachRecordStart<method>(bytes, from, [&](std::size_t p) {
        starts.push_back(p);
        return true;
    });
    return starts;
}

void ExpectAllAgree(const Buffer& bytes, std::size_t from) {
    const std::vector<std::size_t> expected = EveryOffset(bytes, from);
    EXPECT_EQ(Search<core::SearchMethod::Portable>(bytes, from), expected) << "from " << from;
    EXPECT_EQ(Search<core::SearchMethod::Vector>(bytes, from), expected) << "from " << from;
    const std::size_t next = expected.empty() ? bytes.size() : expected.front();
    EXPECT_EQ(core::NextRecordStart<core::SearchMethod::Portable>(bytes, from), next);
    EXPECT_EQ(core::NextRecordStart<core::SearchMethod::Vector>(bytes, from), next);
}

// Random bytes drawn mostly from the values that make up a signature, so that starts and near
// misses (each condition failing alone) are frequent.
Buffer SignatureRichBytes(std::mt19937& random, std::size_t size) {
    static constexpr std::uint8_t kValues[] = {0x10, 0x10, 0x10, 0x00, 0x3F, 0x40, 0x4C, 0x4D, 0x4E,
                                               0x08, 0x09, 0x0A, 0x07, 0x0B, 0xF8, 0xFA, 0xFF, 0x18};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kValues) - 1);
    Buffer bytes(size);
    for (auto& b : bytes) b = kValues[pick(random)];
    return bytes;
}

TEST(RecordSearch, VectorAndPortableAgreeOnRandomBuffers) {
    std::mt19937 random(7);
    for (std::size_t size = 0; size < 200; ++size) {
        const Buffer bytes = SignatureRichBytes(random, size);
        for (std::size_t from = 0; from <= std::min<std::size_t>(size, 20); ++from) ExpectAllAgree(bytes, from);
    }
    for (int round = 0; round < 50; ++round) ExpectAllAgree(SignatureRichBytes(random, 4096 + static_cast<std::size_t>(round)), 3);
}

TEST(RecordSearch, FindsAStartAtEveryPlaceAroundBlockBoundaries) {
    const std::uint8_t signature[7] = {0x10, 0x3F, 0xAA, 0xBB, 0xCC, 0x4C, 0xFA};
    for (std::size_t size = 7; size <= 70; ++size) {
        for (std::size_t at = 0; at + 7 <= size; ++at) {
            Buffer bytes(size, 0x00);
            std::copy(std::begin(signature), std::end(signature), bytes.begin() + static_cast<std::ptrdiff_t>(at));
            ASSERT_EQ(Search<core::SearchMethod::Vector>(bytes, 0), std::vector<std::size_t>{at}) << size << " " << at;
            ASSERT_EQ(Search<core::SearchMethod::Portable>(bytes, 0), std::vector<std::size_t>{at}) << size << " " << at;
            // A start whose seven bytes do not all lie inside the buffer is not seen.
            const Buffer cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 6));
            ASSERT_TRUE(Search<core::SearchMethod::Vector>(cut, 0).empty()) << size << " " << at;
        }
    }
}

TEST(RecordSearch, EachConditionAloneRejects) {
    // The signature with one byte changed so that exactly one of its four conditions fails.
    const Buffer good = {0x10, 0x3F, 0x00, 0x00, 0x00, 0x4C, 0x08};
    const struct {
        std::size_t at;
        std::uint8_t value;
    } misses[] = {{0, 0x11}, {1, 0x40}, {5, 0x4D}, {5, 0x4E}, {6, 0x07}, {6, 0x0B}, {6, 0xFF}};
    for (const auto& miss : misses) {
        Buffer bytes(40, 0x00);
        std::copy(good.begin(), good.end(), bytes.begin() + 17);
        bytes[17 + miss.at] = miss.value;
        EXPECT_TRUE(Search<core::SearchMethod::Vector>(bytes, 0).empty()) << miss.at << " " << int(miss.value);
        EXPECT_TRUE(Search<core::SearchMethod::Portable>(bytes, 0).empty()) << miss.at << " " << int(miss.value);
    }
}

TEST(RecordSearch, StopsWhenAsked) {
    const Buffer bytes(64, 0x10);  // 0x10 everywhere: bytes 5 and 6 fail, so no start at all
    EXPECT_EQ(core::NextRecordStart(bytes, 0), bytes.size());
    Buffer starts(64, 0x00);
    for (std::size_t p : {3u, 20u, 40u}) {
        starts[p] = 0x10;
        starts[p + 6] = 0x08;
    }
    int calls = 0;
    EXPECT_FALSE(core::ForEachRecordStart(starts, 0, [&](std::size_t) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

}  // namespace
