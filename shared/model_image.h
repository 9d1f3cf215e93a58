// The model and settings as an image (files/state_image.h): every global
// the parameter file reaches, and every store a subsystem registers as
// going with them (KEPT_WITH_MODEL: stores no file line reaches that a
// model change rewrites). A command that changes the model as a whole in
// place computes it aside in this image.
#pragma once

#include <cstddef>

#include "files/state_image.h"

namespace ivale {

StateImage modelImage();

// A store of `size` bytes at `where` that goes with the model.
bool registerKeptWithModel(void* where, std::size_t size);
#define KEPT_WITH_MODEL(store)                                                                             \
    [[maybe_unused]] static const bool kept_with_model_##store = ::ivale::registerKeptWithModel(&(store), \
                                                                                            sizeof(store))

}  // namespace ivale
