#include "files/state_image.h"

#include <algorithm>
#include <cstring>

namespace ivale {

void StateImage::keep(void* where, std::size_t size, std::size_t extent) {
    const auto* bytes = static_cast<const unsigned char*>(where);
    stores_.push_back({where, bytes_.size(), size, extent});
    bytes_.insert(bytes_.end(), bytes, bytes + size);
}

void StateImage::add(void* where, std::size_t size) {
    if (size > 0) keep(where, size, 0);
}

void StateImage::addSamples(float* samples, std::size_t n) {
    std::size_t used = n;
    while (used > 0 && samples[used - 1] == 0.0f) --used;
    keep(samples, used * sizeof(float), n * sizeof(float));
}

void StateImage::addStoresOf(const StateImage& other) {
    for (const Store& s : other.stores_) {
        if (s.extent > 0)
            addSamples(static_cast<float*>(s.where), s.extent / sizeof(float));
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
        if (s.extent > s.size) std::memset(to + s.size, 0, s.extent - s.size);
    }
}

}  // namespace ivale
