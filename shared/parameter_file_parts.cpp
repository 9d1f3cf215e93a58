#include "shared/parameter_file_parts.h"

namespace ivale {

const ParameterFileParts& parameterFileParts() {
    static const ParameterFileParts parts = [] {
        ParameterFileParts registered;
        registerParameterFileParts(registered);
        return registered;
    }();
    return parts;
}

namespace paramfile {

std::vector<Line> parameterLayout(int version) { return buildLayout(parameterFileParts().sections, version); }

}  // namespace paramfile
}  // namespace ivale
