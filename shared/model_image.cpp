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
    StateImage image = paramfile::imageOf(paramfile::parameterLayout(paramfile::NEWEST_VERSION));
    for (const auto& [where, size] : keptWithModel()) image.add(where, size);
    return image;
}

}  // namespace ivale
