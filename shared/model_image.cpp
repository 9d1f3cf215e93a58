#include "shared/model_image.h"

#include <utility>
#include <vector>

#include "shared/parameter_file_parts.h"

namespace ivale {

namespace {

std::vector<std::pair<void*, std::size_t>>& keptWithModel() {
    static std::vector<std::pair<void*, std::size_t>> stores;
    return stores;
}

}  // namespace

bool registerKeptWithModel(void* where, std::size_t size) {
    keptWithModel().emplace_back(where, size);
    return true;
}

StateImage modelImage() {
    // Which stores the image holds is the same every time (the layout's
    // globals and the matrices start-up allocates stay where they are):
    // found once, and imaged as they are now.
    static const StateImage stores = [] {
        StateImage image = paramfile::imageOf(paramfile::parameterLayout(paramfile::NEWEST_VERSION));
        for (const auto& [where, size] : keptWithModel()) image.add(where, size);
        return image;
    }();
    return stores.now();
}

}  // namespace ivale
