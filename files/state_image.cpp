#include "files/state_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/allocators.h"

namespace ivale {

void StateImage::keep(void* where, std::size_t size, std::size_t extent, std::size_t* writtenUpTo) {
    const auto* bytes = static_cast<const unsigned char*>(where);
    // The store is listed only once its bytes are kept: an image that memory
    // ran out in puts in place only what it holds.
    if (stores_.size() == stores_.capacity()) stores_.reserve(std::max<std::size_t>(16, 2 * stores_.size()));
    const std::size_t offset = bytes_.size();
    bytes_.insert(bytes_.end(), bytes, bytes + size);
    stores_.push_back({where, offset, size, extent, writtenUpTo});
}

void StateImage::add(void* where, std::size_t size) {
    if (size > 0) keep(where, size, 0);
}

void StateImage::addSamples(float* samples, std::size_t n) { keepSamples(samples, n, nullptr); }

void StateImage::addSamples(float* samples, std::size_t n, std::size_t& writtenUpTo) {
    keepSamples(samples, n, &writtenUpTo);
}

void StateImage::keepSamples(float* samples, std::size_t n, std::size_t* writtenUpTo) {
    // The samples up to the last whose bits are not all 0, found eight at a
    // time from the end (of what was written, where that is known).
    std::size_t used = writtenUpTo ? std::min(n, *writtenUpTo) : n;
    const auto* bytes = reinterpret_cast<const unsigned char*>(samples);
    while (used >= 8) {
        std::uint64_t words[4];
        std::memcpy(words, bytes + (used - 8) * sizeof(float), sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) != 0) break;
        used -= 8;
    }
    while (used > 0) {
        std::uint32_t bits;
        std::memcpy(&bits, bytes + (used - 1) * sizeof(float), sizeof bits);
        if (bits != 0) break;
        --used;
    }
    keep(samples, used * sizeof(float), n * sizeof(float), writtenUpTo);
}

void StateImage::addStoresOf(const StateImage& other) {
    for (const Store& s : other.stores_) {
        if (s.extent > 0)
            keepSamples(static_cast<float*>(s.where), s.extent / sizeof(float), s.writtenUpTo);
        else
            add(s.where, s.size);
    }
}

StateImage StateImage::now() const {
    StateImage image;
    image.stores_.reserve(stores_.size());
    image.bytes_.reserve(bytes_.size());
    image.addStoresOf(*this);
    return image;
}

void StateImage::put() const noexcept {
    for (const Store& s : stores_) {
        auto* to = static_cast<unsigned char*>(s.where);
        if (s.size > 0) std::memcpy(to, bytes_.data() + s.offset, s.size);
        // The rest of an array of samples 0 again: as far as its owner
        // wrote it, or else by giving its pages back rather than writing
        // them.
        if (s.writtenUpTo) {
            auto* samples = reinterpret_cast<float*>(to);
            const std::size_t kept = s.size / sizeof(float);
            const std::size_t written = std::min(*s.writtenUpTo, s.extent / sizeof(float));
            if (written > kept) std::fill(samples + kept, samples + written, 0.0f);
            *s.writtenUpTo = kept;
        } else if (s.extent > s.size) {
            clearWithoutTouching(reinterpret_cast<float*>(to + s.size), (s.extent - s.size) / sizeof(float));
        }
    }
}

}  // namespace ivale
