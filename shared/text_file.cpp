/*
 * Open-failure reporting and commit for TextFile.
 */
#include "shared/text_file.h"

#include "shared/io_error.h"
#include "platform/ui/ui.h"

namespace ivale {

void TextFile::reportOpenFailure() const { ivale::reportOpenFailure(file_); }

bool TextFile::close() {
    // A file that never opened returns false with no message.
    if (!file_.isOpen()) return false;
    // Only a successful commit replaces the target, and a lost owner or group is then reported; on
    // failure the old file stays.
    if (file_.commit()) {
        reportChangedOwnership(file_);
        return true;
    }
    ui::messagePopup("! File error", "Could not write " + file_.path() + " completely (" + file_.error() +
                                         "); any file of that name is unchanged.");
    return false;
}

}  // namespace ivale
