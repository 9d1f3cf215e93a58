#include "shared/autosave_file.h"

#include "shared/interface_state.h"

namespace ivale {

char autodatafilename[PATH_BUFFER_SIZE];

bool takeAutosaveFile(const std::string& path) { return copyToBuffer(autodatafilename, path); }

}  // namespace ivale
