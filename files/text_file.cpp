#include "files/text_file.h"

#include "platform/ui/ui.h"

namespace ivale {

bool TextFile::close() {
    if (!file_) return false;
    const bool failed = std::ferror(file_) != 0;
    const bool closeFailed = std::fclose(file_) != 0;
    file_ = nullptr;
    if (failed || closeFailed) {
        ui::messagePopup("! File error", "Could not write " + path_ + " completely.");
        return false;
    }
    return true;
}

}  // namespace ivale
