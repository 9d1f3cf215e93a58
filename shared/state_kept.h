// The model and settings as a command found them, kept so that memory
// running out before the command was done puts them back whole: every
// global the parameter file reaches, every store a subsystem registers as
// going with them (KEPT_WITH_MODEL: stores no file line reaches that a
// model change rewrites), and what the command itself names.
#pragma once

#include <cstddef>

#include "files/parameter_layout.h"

namespace ivale {

class StateKept {
public:
    StateKept();
    // Keeps `size` bytes at `where` as well.
    void keep(void* where, std::size_t size) { snapshot_.keep(where, size); }
    template <class T>
    void keep(T& store) {
        snapshot_.keep(&store, sizeof store);
    }
    // Everything kept, as it was.
    void restore() const noexcept { snapshot_.restore(); }

private:
    paramfile::GlobalsSnapshot snapshot_;
};

// A store of `size` bytes at `where` that goes with the model (a command
// that replaces the model and is not done puts it back too).
bool registerKeptWithModel(void* where, std::size_t size);
#define KEPT_WITH_MODEL(store)                                                                             \
    [[maybe_unused]] static const bool kept_with_model_##store = ::ivale::registerKeptWithModel(&(store), \
                                                                                            sizeof(store))

}  // namespace ivale
