// An image of stores of the program's state: their bytes as they are when
// the image is taken, kept so that they can be put in place again. Taking
// an image asks for memory; putting one in place asks for none and cannot
// fail, so that a command commits what it built aside in one step.
//
// A command whose work is done in the globals it reaches (a parameter file
// read through its layout, a model renumbered, a fit's trials) computes its
// result aside with computedAside: the stores it may change are imaged
// before the work, the image of what the work left in them is its result,
// and the stores are put back as they were on every way out.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace ivale {

class StateImage {
public:
    // `size` bytes at `where`.
    void add(void* where, std::size_t size);
    template <class T>
    void add(T& store) {
        add(static_cast<void*>(&store), sizeof store);
    }
    // Samples 0 .. n - 1 of an array, of which only the part up to the last
    // sample that is not 0 (+0.0) is kept: put in place, the rest is 0 again.
    void addSamples(float* samples, std::size_t n);
    // The same for an array whose owner keeps in `writtenUpTo` how far it
    // was written (every sample from there on is 0): only that far is
    // looked at, and put in place the samples from the kept part's end to
    // where it was written by then are written 0 and `writtenUpTo` is the
    // kept part's end, so that neither costs more than was written.
    void addSamples(float* samples, std::size_t n, std::size_t& writtenUpTo);
    // The stores of `other` as well, as they are now.
    void addStoresOf(const StateImage& other);

    // The same stores as they hold now.
    StateImage now() const;
    // Every store as the image holds it.
    void put() const noexcept;

    bool empty() const { return stores_.empty(); }
    // Images of the same stores holding the same bytes.
    bool operator==(const StateImage& other) const = default;

private:
    struct Store {
        void* where;
        std::size_t offset, size;   // the bytes kept, in bytes_
        std::size_t extent = 0;     // samples: the whole array's bytes (0 for plain stores)
        std::size_t* writtenUpTo = nullptr;   // samples: how far the owner wrote them, when it knows
        bool operator==(const Store& other) const = default;
    };
    void keep(void* where, std::size_t size, std::size_t extent, std::size_t* writtenUpTo = nullptr);
    void keepSamples(float* samples, std::size_t n, std::size_t* writtenUpTo);
    std::vector<Store> stores_;
    std::vector<unsigned char> bytes_;
};

// Runs `work` in the stores of `before` (an image of them as they are) and
// returns what it returns; the stores are put back as `before` holds them
// on every way out, memory running out (which goes on to the caller)
// included. For work that only looks at what it computes there.
template <class Work>
auto withStoresPutBack(const StateImage& before, Work&& work) {
    struct PutBack {
        const StateImage& image;
        ~PutBack() { image.put(); }
    } putBack{before};
    return work();
}

// The same, and the image of what the work left in the stores when it
// returns true (nothing when it returns false: nothing of it is kept).
template <class Work>
std::optional<StateImage> computedAside(const StateImage& before, Work&& work) {
    return withStoresPutBack(before, [&]() -> std::optional<StateImage> {
        if (!work()) return std::nullopt;
        return before.now();
    });
}

}  // namespace ivale
